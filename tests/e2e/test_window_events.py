"""Close requests, files dropped from another program and new-window requests, on the real
program."""
import json
import os
import subprocess
import unittest

from desktop import HELPERS, gtk_python, invoke, pause, quit_program, visible_windows, wait_count, xdotool
from harness import PAGE_UNSAVED, Program, find_windows, stop_process, wait_for

LISTEN = """
window.__events = window.__events || {};
const seen = (window.__events[%(event)s] = []);
await __scriptory.listen(%(event)s, (e) => seen.push({payload: e.payload,
  keys: e.payload && typeof e.payload === 'object' ? Object.keys(e.payload) : null}));
return true;
"""


class WindowTestCase(unittest.TestCase):
    program_env = {}

    def setUp(self):
        self.program = Program(env=self.program_env).start()
        self.addCleanup(self.program.stop)

    def listen(self, event):
        self.program.control.run(LISTEN % {'event': json.dumps(event)})

    def events(self, event):
        return self.program.control.run('return window.__events[%s];' % json.dumps(event))

    def wait_events(self, event, count):
        return wait_count(lambda: self.events(event), count, '%d "%s" events' % (count, event))

    def invoke(self, name, args=None):
        return invoke(self.program.control, name, args)


class CloseRequestTest(WindowTestCase):
    """close_window takes the road of the window manager's close (tested with the exit)."""

    def test_close_window_while_dirty_answers_null_keeps_the_window_and_asks_the_page(self):
        self.listen('confirm-quit')
        self.assertTrue(self.program.control.run(PAGE_UNSAVED))
        window = self.program.window()
        for asked in (1, 2):
            self.assertEqual(self.invoke('close_window'), {'ok': None})
            self.assertEqual([e['payload'] for e in self.wait_events('confirm-quit', asked)], [None] * asked)
        self.assertEqual(find_windows(self.program.process.pid), [window])
        self.assertEqual(quit_program(self.program), 0)
        self.assertFalse(os.path.exists(self.program.home.recovery))


class FileDropTest(WindowTestCase):
    """A GTK window of another process drags three files onto ours, moved by xdotool."""

    scale = 1  # physical pixels per page pixel
    device_scale = 1  # the display's scale factor, which the page sees as its devicePixelRatio

    def setUp(self):
        super().setUp()
        self.paths = []
        for name in ('b.md', 'a c.png', 'z.md'):
            path = os.path.join(self.program.home.root, name)
            with open(path, 'w') as f:
                f.write('x')
            self.paths.append(path)
        ready = os.path.join(self.program.home.root, 'source-ready')
        source = subprocess.Popen([gtk_python(), os.path.join(HELPERS, 'drag_source.py'), ready, *self.paths])
        self.addCleanup(stop_process, source)
        wait_for(lambda: os.path.exists(ready) and visible_windows('^drag-source$'), what='the drag source')
        self.program.window()
        self.listen('drag')

    def drag(self, to, release_at=None):
        """Presses on the source (top-left corner), moves in steps to `to`, then to release_at,
        and lets go. Answers the screen points the pointer passed."""
        start, steps, visited = (60, 60), 16, []
        xdotool('mousemove', *start)
        pause(0.1)
        xdotool('mousedown', 1)
        for a, b in ((start, to), (to, release_at)) if release_at else ((start, to),):
            for i in range(1, steps + 1):
                point = (a[0] + (b[0] - a[0]) * i // steps, a[1] + (b[1] - a[1]) * i // steps)
                xdotool('mousemove', *point)
                visited.append(point)
                pause(0.03)
        pause(0.3)
        xdotool('mouseup', 1)
        return visited

    def wait_last_state(self, state):
        return wait_for(lambda: self.events('drag'), accept=lambda seen: seen and seen[-1]['payload']['state'] == state,
                        what='a "%s" report' % state)

    def window_origin(self):
        out = xdotool('getwindowgeometry', '--shell', self.program.window())
        fields = dict(line.split('=', 1) for line in out.split())
        return int(fields['X']), int(fields['Y'])

    def passed(self, visited, left, top, x, y):
        """Whether the page point (x, y) is under one of the screen points the pointer passed."""
        def under(p, origin, v):
            return -1e-6 <= p - origin - v * self.scale < self.scale
        return any(under(px, left, x) and under(py, top, y) for px, py in visited)

    def test_three_dropped_files_arrive_as_one_drop_with_their_paths_in_order(self):
        self.assertEqual(self.program.control.run('return devicePixelRatio;'), self.device_scale)
        # The page's zoom: window pixels per page pixel.
        self.assertAlmostEqual(self.program.control.run('return outerWidth / innerWidth;'),
                               self.scale / self.device_scale, places=2)
        left, top = self.window_origin()
        visited = self.drag((left + 500 * self.scale, top + 300 * self.scale))
        self.wait_last_state('drop')
        pause(0.4)  # longer than the delay of a leave, which must not follow the drop
        seen = self.events('drag')
        states = [e['payload']['state'] for e in seen]
        self.assertEqual(states[0], 'enter')
        self.assertEqual(states[-1], 'drop')
        self.assertEqual(set(states[1:-1]), {'over'})
        self.assertEqual(seen[0]['keys'], ['state'])
        self.assertEqual(seen[1]['keys'], ['state', 'x', 'y'])
        drop = seen[-1]
        self.assertEqual(drop['keys'], ['state', 'paths', 'x', 'y'])
        self.assertEqual(drop['payload']['paths'], self.paths)
        # Page pixels from the web view's corner, at points the pointer passed; the drop is
        # where the last report put it (the source may skip positions while we are busy).
        overs = [(e['payload']['x'], e['payload']['y']) for e in seen[1:-1]]
        for x, y in overs:
            self.assertTrue(self.passed(visited, left, top, x, y), (x, y))
        self.assertEqual((drop['payload']['x'], drop['payload']['y']), overs[-1])

    def test_a_drag_that_leaves_again_tells_leave_and_drops_nothing(self):
        left, top = self.window_origin()
        self.drag((left + 400 * self.scale, top + 200 * self.scale), release_at=(60, 60))
        seen = self.wait_last_state('leave')
        states = [e['payload']['state'] for e in seen]
        self.assertEqual(states[0], 'enter')
        self.assertNotIn('drop', states)
        self.assertEqual(seen[-1]['keys'], ['state'])


class ScaledFileDropTest(FileDropTest):
    """The same on a display scaled to 200 %: positions are still page pixels. The window then
    fills the screen, and the source lies above it."""

    scale = 2
    device_scale = 2
    program_env = {'GDK_SCALE': '2'}


class FontScaledFileDropTest(FileDropTest):
    """The same with the desktop's fonts scaled to 150 %: the web view zooms the page by that
    much, so a page pixel is 1.5 screen pixels while the display itself is not scaled."""

    scale = 1.5
    program_env = {'GDK_DPI_SCALE': '1.5'}


class NewWindowTest(WindowTestCase):
    def test_a_link_with_a_new_window_target_opens_nothing_and_the_page_stays(self):
        where = self.program.control.run(
            "const a = document.createElement('a'); a.href = 'app://localhost/about.html';"
            " a.target = '_blank'; document.body.append(a); a.click(); a.remove();"
            " await new Promise((r) => setTimeout(r, 500)); return location.href;")
        self.assertEqual(where, 'app://localhost/index.html')
        self.assertEqual(len(find_windows(self.program.process.pid)), 1)


if __name__ == '__main__':
    unittest.main()
