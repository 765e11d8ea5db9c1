"""A stand-in for the desktop's file manager on a session bus: owns
org.freedesktop.FileManager1 and appends each ShowItems call to a file as one JSON line.

    fake_file_manager.py LOG_FILE

Writes LOG_FILE with the line "ready" once the name is owned.
"""
import json
import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" name="uris" direction="in"/>
      <arg type="s" name="startup_id" direction="in"/>
    </method>
    <method name="ShowFolders">
      <arg type="as" name="uris" direction="in"/>
      <arg type="s" name="startup_id" direction="in"/>
    </method>
  </interface>
</node>
"""


def main(log_file):
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)

    def write(line):
        with open(log_file, 'a') as f:
            f.write(line + '\n')

    def on_call(_connection, _sender, _path, _interface, method, params, invocation):
        uris, startup_id = params.unpack()
        write(json.dumps({'method': method, 'uris': uris, 'startup_id': startup_id}))
        invocation.return_value(None)

    def on_bus(connection, _name):
        connection.register_object('/org/freedesktop/FileManager1', node.interfaces[0], on_call)

    loop = GLib.MainLoop()
    Gio.bus_own_name(Gio.BusType.SESSION, 'org.freedesktop.FileManager1', Gio.BusNameOwnerFlags.NONE,
                     on_bus, lambda *_: write('ready'), lambda *_: loop.quit())
    loop.run()


if __name__ == '__main__':
    main(sys.argv[1])
