"""Desktop pieces the window tests need around the program: other windows found and typed into
with xdotool, page calls left running while the test acts, a recording stand-in for the
system's default handlers, a private session bus, helper programs with GTK bindings and a mount
that stops answering."""
import atexit
import functools
import json
import os
import shutil
import subprocess
import tempfile
import time

from harness import ROOT, stop_process, wait_for

HELPERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'helpers')


def gtk_python():
    """A Python that has the GObject bindings (Debian's, when another one comes first in PATH)."""
    for candidate in ('/usr/bin/python3', shutil.which('python3')):
        if candidate and subprocess.run([candidate, '-c', 'import gi'], capture_output=True).returncode == 0:
            return candidate
    raise RuntimeError('no Python with the gi module (python3-gi)')


def xdotool(*args):
    return subprocess.run(['xdotool', *map(str, args)], check=True, capture_output=True, text=True).stdout


def visible_windows(name):
    """Mapped windows whose title matches the regular expression `name`."""
    out = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', name], capture_output=True, text=True)
    return [int(line) for line in out.stdout.split()]


def wait_window(name, timeout=30.0):
    return wait_for(lambda: visible_windows(name), timeout=timeout, what='a window named ' + name)[0]


def press(window, *keys):
    xdotool('windowfocus', '--sync', window)
    xdotool('key', '--clearmodifiers', *keys)


def type_into(window, text):
    xdotool('windowfocus', '--sync', window)
    xdotool('type', '--delay', 15, text)


def invoke(control, name, args=None):
    """A command through the page's bridge: {'ok': answer} or {'error': text}."""
    return control.run(
        'try { return {ok: await __scriptory.invoke(%s, %s)}; } catch (e) { return {error: e}; }'
        % (json.dumps(name), 'undefined' if args is None else json.dumps(args)))


def quit_program(program):
    """Calls quit from the page and answers the exit code; the loop ends before the page hears
    quit's answer, so the control connection closes unanswered."""
    try:
        program.control.run("await __scriptory.invoke('quit'); await new Promise(() => {});", 10)
    except (ConnectionError, OSError, RuntimeError):
        return program.wait_exit()
    raise AssertionError('quit answered and the program went on')


def wait_count(fetch, count, what, timeout=30.0):
    """Polls fetch() until its list has at least `count` items; answers the list."""
    return wait_for(fetch, accept=lambda items: len(items) >= count, timeout=timeout, what=what)


class PageCalls:
    """Commands started from the page without waiting, so the test can act while they run."""

    def __init__(self, control):
        self.control = control
        self.count = 0

    def start(self, name, args=None):
        self.count += 1
        call = self.count
        self.control.run(
            "window.__calls = window.__calls || {};"
            " __scriptory.invoke(%s, %s).then((v) => (window.__calls[%d] = {ok: v}),"
            " (e) => (window.__calls[%d] = {error: e})); return true;"
            % (json.dumps(name), 'undefined' if args is None else json.dumps(args), call, call))
        return call

    def answer(self, call):
        """The settled answer: {'ok': value} or {'error': text}; None while it runs."""
        return self.control.run('return (window.__calls || {})[%d] ?? null;' % call)

    def wait(self, call, timeout=30.0):
        return wait_for(lambda: self.answer(call), timeout=timeout, what='the answer of call %d' % call)


class FakeOpener:
    """The default handler of web and mail addresses and of folders, for one program's home:
    a .desktop entry and mimeapps.list under its XDG_DATA_HOME, recording each address given."""

    KINDS = ('x-scheme-handler/http', 'x-scheme-handler/https', 'x-scheme-handler/mailto', 'inode/directory')

    def __init__(self, home):
        applications = os.path.join(home.data, 'applications')
        os.makedirs(applications, exist_ok=True)
        self.log = os.path.join(home.root, 'opened.txt')
        recorder = os.path.join(home.root, 'record-opened.sh')
        with open(recorder, 'w') as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> \'%s\'\n' % self.log)
        os.chmod(recorder, 0o755)
        with open(os.path.join(applications, 'scriptory-test-opener.desktop'), 'w') as f:
            f.write('[Desktop Entry]\nType=Application\nName=Test opener\nNoDisplay=true\n'
                    'Exec=%s %%u\nMimeType=%s;\n' % (recorder, ';'.join(self.KINDS)))
        with open(os.path.join(applications, 'mimeapps.list'), 'w') as f:
            f.write('[Default Applications]\n')
            for kind in self.KINDS:
                f.write('%s=scriptory-test-opener.desktop\n' % kind)

    def opened(self):
        try:
            with open(self.log, encoding='utf-8') as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def wait_opened(self, count, timeout=30.0):
        return wait_count(self.opened, count, '%d opened addresses' % count, timeout)


class PrivateSessionBus:
    """A session bus of our own (dbus-run-session), ended when its stdin closes. Services are
    activated from $XDG_DATA_HOME/dbus-1/services of the given environment."""

    def __init__(self, env, root):
        self.env = env
        self.address_file = os.path.join(root, 'bus-address')
        self.process = None

    def start(self):
        self.process = subprocess.Popen(
            ['dbus-run-session', '--', 'sh', '-c', 'echo "$DBUS_SESSION_BUS_ADDRESS" > "$0"; read _', self.address_file],
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=self.env)
        wait_for(lambda: os.path.exists(self.address_file) and os.path.getsize(self.address_file), what='the session bus')
        with open(self.address_file) as f:
            self.address = f.read().strip()
        return self

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                stop_process(self.process)


def install_session_service(data_home, name, command):
    """Makes `name` activatable on a session bus whose XDG_DATA_HOME is data_home."""
    services = os.path.join(data_home, 'dbus-1', 'services')
    os.makedirs(services, exist_ok=True)
    with open(os.path.join(services, name + '.service'), 'w') as f:
        f.write('[D-BUS Service]\nName=%s\nExec=%s\n' % (name, ' '.join("'%s'" % part for part in command)))


@functools.cache
def _mount_holder():
    """helpers/unanswering_mount.cpp built once per test run, removed at exit."""
    folder = tempfile.mkdtemp(prefix='scriptory-mount-')
    program = os.path.join(folder, 'unanswering_mount')
    subprocess.run(['g++', '-std=c++20', '-O1', '-pthread', '-I', os.path.join(ROOT, 'tests'), '-o', program,
                    os.path.join(HELPERS, 'unanswering_mount.cpp')], check=True)
    atexit.register(shutil.rmtree, folder, True)
    return program


class UnansweringMount:
    """A real FUSE mount at `point` with one folder, "docs", that can stop answering, as a network
    mount whose server went away: every look-up after that waits until the mount is let go.
    `mounted` is False where mounting is not allowed."""

    def __init__(self, point):
        self.docs = os.path.join(point, 'docs')
        self.process = subprocess.Popen([_mount_holder(), point], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True)
        self.mounted = self.process.stdout.readline().strip() == 'mounted'

    def stop_answering(self):
        self.process.stdin.write('stop\n')
        self.process.stdin.flush()

    def let_go(self):
        """Fails every held request and unmounts."""
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                stop_process(self.process)


def pause(seconds):
    """A short settle time where nothing can be polled for (an event that must not come)."""
    time.sleep(seconds)
