"""A small window of another program that drags a list of files: the source for drop tests.

    drag_source.py READY_FILE PATH...

Shows a 120 x 120 window at the screen's top-left corner whose whole area starts a drag of the
paths as a text/uri-list; writes READY_FILE once the window is on screen.
"""
import sys

import gi

gi.require_version('Gtk', '3.0')
gi.require_version('Gdk', '3.0')
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main(ready_file, paths):
    uris = [GLib.filename_to_uri(path, None) for path in paths]
    window = Gtk.Window(title='drag-source')
    window.set_default_size(120, 120)
    window.move(0, 0)
    area = Gtk.EventBox()
    area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK,
                         [Gtk.TargetEntry.new('text/uri-list', 0, 0)], Gdk.DragAction.COPY)
    area.connect('drag-data-get', lambda _w, _c, data, _i, _t: data.set_uris(uris))
    window.add(area)
    window.connect('destroy', Gtk.main_quit)

    def on_mapped(*_):
        with open(ready_file, 'w') as f:
            f.write('ready\n')
        return False

    window.connect('map-event', on_mapped)
    window.show_all()
    Gtk.main()


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2:])
