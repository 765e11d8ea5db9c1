"""The end-to-end harness: the real program under a private Xvfb, driven through WebKit's
WebDriver or started directly with its test control socket. Shared by every tests/e2e/test_*.py.

    python3 tests/e2e/harness.py [unittest args]   starts Xvfb, runs every test_*.py, stops it

Needs a test build (SCRIPTORY_TEST_HOOKS on) in $SCRIPTORY_BUILD or build/.
"""
import atexit
import base64
import contextlib
import ctypes
import ctypes.util
import functools
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get('SCRIPTORY_BUILD') or os.path.join(ROOT, 'build')
PROGRAM = os.path.join(BUILD, 'src', 'main', 'scriptory')
COMMAND_RUNNER = os.path.join(BUILD, 'tools', 'scriptory-cmd')
APP_ID = 'org.scriptory.Scriptory'
ARTIFACTS = os.path.join(ROOT, 'test-artifacts', 'e2e')

# The page has loaded and its own start-up has finished.
PAGE_LOADED = ("return document.readyState === 'complete' && !!window.__scriptory"
               " && document.body.dataset.ready === '1'")

# Makes the page's own document unsaved the way typing does (a new document, one edit), so the
# page itself answers close requests with its question; answers the page's unsaved flag.
# The page does not wait for its own report of the flip; the repeated report here is waited for,
# so the back end holds the flag when the script answers.
PAGE_UNSAVED = ("const app = (await import('/app.js')).testing; await app.newDocument();"
                " app.editor.view.dispatch({changes: {from: 0, insert: 'x'}});"
                " await app.call('set_dirty', {dirty: app.ui.dirty}); return app.ui.dirty;")
# Inserts the JSON text given by %s at the start of the editor's document as one edit, the way
# typing there does; answers the editor's whole text.
PAGE_TYPE_AT_START = ("const app = (await import('/app.js')).testing;"
                      " app.editor.view.dispatch({changes: {from: 0, insert: %s}}); return app.editor.text();")
# Takes that edit back, so the page is clean again (reported likewise); answers its unsaved flag.
PAGE_CLEAN = ("const app = (await import('/app.js')).testing; app.editor.undo();"
              " await app.call('set_dirty', {dirty: app.ui.dirty}); return app.ui.dirty;")


def wait_for(check, timeout=30.0, interval=0.05, what='condition', accept=bool):
    """Polls check() until accept(answer) holds; that answer is returned. The bound is generous
    because the machine may be busy; a time-out names what it waited for and what it last saw."""
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if accept(value):
            return value
        if time.monotonic() > deadline:
            raise TimeoutError('timed out after %g s waiting for %s; last saw %r' % (timeout, what, value))
        time.sleep(interval)


def stop_process(process, grace=5.0):
    """Ends a child we started: SIGTERM, then SIGKILL after the grace time."""
    if process and process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


# ---------------------------------------------------------------- the display


class Xvfb:
    """A private X server on the first free display number; stopped by its PID."""

    def __init__(self, width=1600, height=1000):
        self.size = (width, height)
        self.process = None
        self.display = None

    def start(self):
        for number in range(90, 200):
            if os.path.exists('/tmp/.X%d-lock' % number) or os.path.exists('/tmp/.X11-unix/X%d' % number):
                continue
            process = subprocess.Popen(
                ['Xvfb', ':%d' % number, '-screen', '0', '%dx%dx24' % self.size, '-nolisten', 'tcp'],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                wait_for(lambda: process.poll() is not None or os.path.exists('/tmp/.X11-unix/X%d' % number),
                         timeout=10, what='Xvfb')
            except TimeoutError:
                process.kill()
                continue
            if process.poll() is None:
                self.process, self.display = process, ':%d' % number
                return self
        raise RuntimeError('no free X display for Xvfb')

    def stop(self):
        stop_process(self.process)


def screenshot(path, window='root'):
    """An X window (by default the whole screen) as a PNG."""
    subprocess.run(['/usr/bin/import', '-window', str(window), path], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return path


def image_spread(path):
    """The standard deviation of the image's pixels: 0 for a uniform image."""
    out = subprocess.run(['/usr/bin/convert', path, '-colorspace', 'Gray', '-format',
                          '%[fx:standard_deviation]', 'info:'], check=True, capture_output=True, text=True)
    return float(out.stdout.strip())


class _XClientMessage(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('serial', ctypes.c_ulong), ('send_event', ctypes.c_int),
                ('display', ctypes.c_void_p), ('window', ctypes.c_ulong), ('message_type', ctypes.c_ulong),
                ('format', ctypes.c_int), ('data', ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [('xclient', _XClientMessage), ('pad', ctypes.c_long * 24)]


def send_delete_window(window_id):
    """Asks a window to close as a window manager's close button does (WM_DELETE_WINDOW)."""
    x11 = ctypes.CDLL(ctypes.util.find_library('X11') or 'libX11.so.6')
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise RuntimeError('cannot open the X display')
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window_id
        event.xclient.message_type = x11.XInternAtom(display, b'WM_PROTOCOLS', 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b'WM_DELETE_WINDOW', 0)
        event.xclient.data[1] = 0  # CurrentTime
        x11.XSendEvent(display, window_id, 0, 0, ctypes.byref(event))
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)


def find_windows(pid):
    """The X windows of a process that are mapped, by xdotool."""
    out = subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid', str(pid), '--name', '.'],
                         capture_output=True, text=True)
    return [int(line) for line in out.stdout.split()]


@functools.cache
def _slow_fsync_shim():
    """helpers/slow_fsync.c built once per test run, removed at exit."""
    folder = tempfile.mkdtemp(prefix='scriptory-shim-')
    shim = os.path.join(folder, 'slow_fsync.so')
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'helpers', 'slow_fsync.c')
    subprocess.run(['cc', '-shared', '-fPIC', '-O2', '-o', shim, source, '-ldl'], check=True)
    atexit.register(shutil.rmtree, folder, True)
    return shim


def slow_disk_env(ms):
    """The environment that gives the program a slow disk: a shim preloaded into it so that
    every fsync and fdatasync waits `ms` milliseconds first."""
    return {'LD_PRELOAD': _slow_fsync_shim(), 'SLOW_FSYNC_PROGRAM': 'scriptory', 'SLOW_FSYNC_MS': str(ms)}


# ---------------------------------------------------------------- the program


class Home:
    """Private configuration and data folders for one run of the program."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix='scriptory-e2e-')
        self.config = os.path.join(self.root, 'config')
        self.data = os.path.join(self.root, 'data')
        os.makedirs(self.config)
        os.makedirs(self.data)

    @property
    def recovery(self):
        return os.path.join(self.data, APP_ID, 'recovery.json')

    def env(self):
        env = dict(os.environ)
        env.update(XDG_CONFIG_HOME=self.config, XDG_DATA_HOME=self.data, GSETTINGS_BACKEND='memory',
                   NO_AT_BRIDGE='1')
        return env

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


def home_and_folder(test, prefix):
    """A private Home and a scratch folder for `test`'s files, both removed after it."""
    home = Home()
    test.addCleanup(home.remove)
    folder = tempfile.mkdtemp(prefix=prefix)
    test.addCleanup(shutil.rmtree, folder, True)
    return home, folder


class ControlSocket:
    """Runs the body of an async function in the page of a running program."""

    def __init__(self, path):
        self.path = path

    def request(self, message, timeout=20.0):
        with socket.socket(socket.AF_UNIX) as s:
            s.settimeout(timeout)
            s.connect(self.path)
            s.sendall((json.dumps(message) + '\n').encode())
            reply = s.makefile(encoding='utf-8').readline()
        if not reply:
            raise ConnectionError('the program closed the control socket')
        answer = json.loads(reply)
        if not answer['ok']:
            raise RuntimeError(answer['error'])
        return answer.get('value')

    def run(self, body, timeout=20.0):
        return self.request({'script': body}, timeout)

    def emit_from_worker(self, event, count):
        """Makes the program emit `count` events {"n": i} from one worker thread."""
        return self.request({'emit_from_worker': {'event': event, 'count': count}})

    def ready(self):
        try:
            return self.run(PAGE_LOADED, 2)
        except (OSError, RuntimeError, ValueError):
            return False


class Program:
    """The program started directly (not through WebDriver), so its exit code can be read."""

    def __init__(self, *args, home=None, env=None, name='control'):
        """`name` tells apart the sockets of copies that share one home."""
        self.home = home or Home()
        self.socket_path = os.path.join(self.home.root, name + '.sock')
        self.control = ControlSocket(self.socket_path)
        self.stderr_path = os.path.join(self.home.root, name + '-stderr.txt')
        full_env = self.home.env()
        full_env.update(env or {})
        self.env = full_env
        self.args = [PROGRAM, '--control-socket=' + self.socket_path, *args]
        self.process = None

    def start(self, wait_ready=True):
        with open(self.stderr_path, 'wb') as err:
            self.process = subprocess.Popen(self.args, env=self.env, stdout=subprocess.DEVNULL, stderr=err)
        if wait_ready:
            wait_for(lambda: self.process.poll() is not None or self.control.ready(), timeout=60,
                     what='the page to be ready')
            if self.process.poll() is not None:
                raise RuntimeError('the program ended at start: ' + self.stderr())
        return self

    def stderr(self):
        """What the program wrote to stderr, without the web engine's warning that it cannot
        reach the accessibility bus: the web process shares our stderr, and now and then the
        test session's bus is not there for it. That line is the engine's, not ours."""
        with open(self.stderr_path, encoding='utf-8', errors='replace') as f:
            text = f.read()
        return re.sub(r"\n?\*\* \(WebKitWebProcess:\d+\): WARNING \*\*: [\d:.]+: Can't connect to a11y bus: [^\n]*\n",
                      '', text)

    def window(self):
        return wait_for(lambda: find_windows(self.process.pid), what='the window')[0]

    def request_close(self):
        send_delete_window(self.window())

    def wait_exit(self, timeout=30.0):
        return self.process.wait(timeout=timeout)

    def stop(self):
        stop_process(self.process)
        self.home.remove()


# ---------------------------------------------------------------- WebDriver


class WebDriverError(Exception):
    pass


class WebDriver:
    """A small W3C WebDriver client over urllib for WebKitWebDriver and the program."""

    def __init__(self, *args, home=None, control_socket=True):
        self.home = home or Home()
        self.port = free_port()
        self.socket_path = os.path.join(self.home.root, 'control.sock') if control_socket else None
        self.control = ControlSocket(self.socket_path) if control_socket else None
        program_args = ['--automation']
        if self.socket_path:
            program_args.append('--control-socket=' + self.socket_path)
        self.program_args = program_args + list(args)
        self.driver = None
        self.session = None

    def start(self):
        self.driver = subprocess.Popen(['WebKitWebDriver', '--port=%d' % self.port], env=self.home.env(),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(self._driver_up, what='WebKitWebDriver')
        caps = {'capabilities': {'alwaysMatch': {
            'webkitgtk:browserOptions': {'binary': PROGRAM, 'args': self.program_args}}}}
        self.session = self._request('POST', '/session', caps)['sessionId']
        wait_for(lambda: self.execute(PAGE_LOADED),
                 timeout=60, what='the page to be ready')
        return self

    def _driver_up(self):
        try:
            self._request('GET', '/status')
            return True
        except (OSError, WebDriverError):
            return False

    def _request(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request('http://127.0.0.1:%d%s' % (self.port, path), data=data, method=method,
                                         headers={'Content-Type': 'application/json; charset=utf-8'})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                reply = json.loads(response.read().decode())
        except urllib.error.HTTPError as error:
            reply = json.loads(error.read().decode() or '{}')
            value = reply.get('value', {})
            raise WebDriverError('%s: %s' % (value.get('error'), value.get('message'))) from None
        return reply.get('value')

    def _session(self, method, path, body=None):
        return self._request(method, '/session/%s%s' % (self.session, path), body)

    def execute(self, script, *args):
        """Runs a function body in the page; its return value comes back."""
        return self._session('POST', '/execute/sync', {'script': script, 'args': list(args)})

    def execute_async(self, script, *args):
        """Runs a function body whose last argument is the callback to call with the result."""
        return self._session('POST', '/execute/async', {'script': script, 'args': list(args)})

    def run(self, body, *args):
        """Runs the body of an async function; its awaited result comes back."""
        wrapped = ('const done = arguments[arguments.length - 1];'
                   '(async (...args) => {' + body + '})(...Array.from(arguments).slice(0, -1))'
                   '.then(v => done({ok: true, value: v}), e => done({ok: false, error: String(e)}));')
        answer = self.execute_async(wrapped, *args)
        if not answer['ok']:
            raise RuntimeError(answer['error'])
        return answer['value']

    def invoke(self, name, args=None):
        """A command through the page's bridge: ('ok', value) or ('error', text)."""
        return tuple(self.run(
            "try { return ['ok', await __scriptory.invoke(arguments[0], arguments[1] ?? undefined)]; }"
            " catch (e) { return ['error', e]; }", name, args))

    def navigate(self, url):
        self._session('POST', '/url', {'url': url})

    def url(self):
        return self._session('GET', '/url')

    def title(self):
        return self._session('GET', '/title')

    def find(self, css):
        element = self._session('POST', '/element', {'using': 'css selector', 'value': css})
        return next(iter(element.values()))

    def send_keys(self, element_id, text):
        """Types `text` into the element as the user would (WebDriver key codes allowed)."""
        self._session('POST', '/element/%s/value' % element_id, {'text': text})

    def switch_to_frame(self, element_id=None):
        frame = None if element_id is None else {'element-6066-11e4-a52e-4f735466cecf': element_id}
        self._session('POST', '/frame', {'id': frame})

    def screenshot(self, path):
        with open(path, 'wb') as f:
            f.write(base64.b64decode(self._session('GET', '/screenshot')))
        return path

    def quit(self):
        try:
            if self.session:
                self._request('DELETE', '/session/' + self.session, timeout=20)
        except (OSError, WebDriverError):
            pass
        stop_process(self.driver)
        self.home.remove()


@contextlib.contextmanager
def driven(*args, **kwargs):
    """A WebDriver session on a freshly started program, ended afterwards."""
    driver = WebDriver(*args, **kwargs)
    try:
        yield driver.start()
    finally:
        driver.quit()


class DrivenTestCase(unittest.TestCase):
    """Tests sharing one WebDriver session on one program, as `self.driver`."""

    program_args = ()

    @classmethod
    def setUpClass(cls):
        cls._session = driven(*cls.program_args)
        cls.driver = cls._session.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls._session.__exit__(None, None, None)


def artifact(name):
    os.makedirs(ARTIFACTS, exist_ok=True)
    return os.path.join(ARTIFACTS, name)


def main(argv):
    if not os.access(PROGRAM, os.X_OK):
        print('e2e: no program at ' + PROGRAM, file=sys.stderr)
        return 1
    xvfb = Xvfb().start()
    os.environ.update(DISPLAY=xvfb.display, GSETTINGS_BACKEND='memory', NO_AT_BRIDGE='1')
    os.environ.pop('WAYLAND_DISPLAY', None)
    try:
        here = os.path.dirname(os.path.abspath(__file__))
        sys.path.insert(0, here)
        suite = unittest.defaultTestLoader.discover(here, pattern='test_*.py', top_level_dir=here)
        if argv:
            suite = unittest.defaultTestLoader.loadTestsFromNames(argv)
        result = unittest.TextTestRunner(verbosity=2).run(suite)
        if result.testsRun == 0:
            print('e2e: no test ran', file=sys.stderr)
            return 1
        return 0 if result.wasSuccessful() else 1
    finally:
        xvfb.stop()


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
