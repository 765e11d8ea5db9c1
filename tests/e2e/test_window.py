"""The window "main": moving it by the page's drag regions, and what the page may not do."""
import os
import re
import signal
import subprocess
import time
import unittest

from harness import Program, find_windows, wait_for

# The element under a point of the page, and whether a press there belongs to the window.
ELEMENT_AT = """
const element = document.elementFromPoint(arguments[0], arguments[1]);
return [element.tagName, element.hasAttribute('data-drag-region')];
"""


def xdotool(*args):
    return subprocess.run(['xdotool', *map(str, args)], capture_output=True, text=True, check=True).stdout


def position(window):
    found = re.search(r'Position: (\d+),(\d+)', xdotool('getwindowgeometry', window))
    return int(found.group(1)), int(found.group(2))


class WindowTest(unittest.TestCase):
    def setUp(self):
        self.program = Program().start()
        self.addCleanup(self.program.stop)
        self.window = self.program.window()

    def element_at(self, x, y):
        return self.program.control.run(ELEMENT_AT.replace('arguments[0]', str(x)).replace('arguments[1]', str(y)))

    def press_and_move(self, x, y, dx, dy):
        left, top = position(self.window)
        xdotool('mousemove', left + x, top + y)
        xdotool('mousedown', 1)
        time.sleep(0.3)
        for step in range(1, 11):
            xdotool('mousemove', left + x + dx * step // 10, top + y + dy * step // 10)
            time.sleep(0.03)
        xdotool('mouseup', 1)

    def test_a_press_on_an_empty_part_of_the_title_bar_moves_the_window(self):
        self.assertEqual(self.element_at(400, 24)[1], True)
        before = position(self.window)
        self.press_and_move(400, 24, 120, 60)
        wait_for(lambda: position(self.window), accept=lambda at: at == (before[0] + 120, before[1] + 60),
                 what='the window to move')

    def test_a_press_on_a_button_or_the_page_body_does_not(self):
        before = position(self.window)
        # The sidebar button's place depends on the platform's title-bar layout.
        button = self.program.control.run(
            "const r = document.getElementById('app-btn-sidebar').getBoundingClientRect();"
            " return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];")
        for x, y in ((640, 400), tuple(button)):  # the welcome screen; the sidebar button
            self.assertEqual(self.element_at(x, y)[1], False)
            self.press_and_move(x, y, 120, 60)
        time.sleep(0.5)
        self.assertEqual(position(self.window), before)

    def test_the_page_opens_no_window_and_shows_no_script_dialog(self):
        answer = self.program.control.run(
            "const started = performance.now();"
            " alert('x'); const confirmed = confirm('y'); const opened = window.open('app://localhost/');"
            " return [confirmed, opened === null, performance.now() - started < 5000];")
        self.assertEqual(answer, [False, True, True])
        time.sleep(0.5)
        self.assertEqual(find_windows(self.program.process.pid), [self.window])


    def test_a_crashed_page_is_started_again(self):
        self.program.control.run("window.__before = true;")
        processes = subprocess.run(['pgrep', '-P', str(self.program.process.pid), '-f', 'WebKitWebProcess'],
                                   capture_output=True, text=True).stdout.split()
        self.assertTrue(processes)
        for pid in processes:
            os.kill(int(pid), signal.SIGKILL)
        # A fresh page: ready again, without what the old one held.
        wait_for(lambda: self.program.control.ready() and
                 self.program.control.run("return window.__before === undefined"), what='the page again')
        self.assertEqual(self.program.control.run("return await __scriptory.invoke('take_pending')"), [])


if __name__ == '__main__':
    unittest.main()
