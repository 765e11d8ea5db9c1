"""Start-up and the ways the program ends, read from the real process."""
import json
import os
import signal
import subprocess
import unittest

from harness import PAGE_UNSAVED, PROGRAM, Home, Program, artifact, find_windows, image_spread, screenshot, wait_for

DRAFT = {'path': None, 'text': 'несохранённый текст\n', 'eol': 'lf', 'bom': False, 'diskHash': None,
         'savedAt': 1700000000}


class ExitTest(unittest.TestCase):
    def setUp(self):
        self.program = None

    def tearDown(self):
        if self.program:
            self.program.stop()

    def start(self, *args):
        self.program = Program(*args).start()
        return self.program

    def test_closing_the_window_when_not_dirty_ends_with_0_and_writes_no_draft(self):
        program = self.start()
        program.request_close()
        self.assertEqual(program.wait_exit(), 0)
        self.assertFalse(os.path.exists(program.home.recovery))
        self.assertEqual(program.stderr(), '')

    def test_quit_ends_with_0(self):
        program = self.start()
        with self.assertRaises((ConnectionError, OSError, RuntimeError)):
            # The loop ends before the page hears the answer.
            program.control.run("await __scriptory.invoke('quit'); await new Promise(() => {});", 10)
        self.assertEqual(program.wait_exit(), 0)
        self.assertFalse(os.path.exists(program.home.recovery))

    def test_a_close_with_unsaved_changes_asks_the_page_and_keeps_the_window(self):
        program = self.start()
        program.control.run("window.__asked = 0;"
                            " await __scriptory.listen('confirm-quit', () => window.__asked++);")
        self.assertTrue(program.control.run(PAGE_UNSAVED))
        window = program.window()
        for asked in (1, 2):
            program.request_close()
            wait_for(lambda: program.control.run('return window.__asked'), accept=lambda n: n == asked, what='confirm-quit')
        self.assertEqual(find_windows(program.process.pid), [window])
        self.assertIsNone(program.process.poll())
        with self.assertRaises((ConnectionError, OSError, RuntimeError)):
            program.control.run("await __scriptory.invoke('quit'); await new Promise(() => {});", 10)
        self.assertEqual(program.wait_exit(), 0)
        self.assertFalse(os.path.exists(program.home.recovery))

    def test_stopped_by_the_system_with_unsaved_changes_it_keeps_the_last_draft(self):
        program = self.start()
        program.control.run("await __scriptory.invoke('set_dirty', {dirty: true});"
                            " await __scriptory.invoke('update_draft', {draft: arguments[0]});".replace(
                                'arguments[0]', json.dumps(DRAFT)))
        with open(program.home.recovery, encoding='utf-8') as f:
            written = f.read()
        os.remove(program.home.recovery)
        program.process.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait_exit(), 0)
        with open(program.home.recovery, encoding='utf-8') as f:
            self.assertEqual(f.read(), written)
        self.assertEqual(json.loads(written)['text'], DRAFT['text'])

    def test_the_window_shows_the_page(self):
        program = self.start()
        uniform = artifact('uniform.png')
        subprocess.run(['/usr/bin/convert', '-size', '64x64', 'xc:#f4f5f7', uniform], check=True)
        self.assertEqual(image_spread(uniform), 0.0)
        # Only the window, not the screen around it; the first paint may follow the load.
        window, shot = program.window(), artifact('window.png')
        wait_for(lambda: image_spread(screenshot(shot, window)) > 0.01, what='a painted window')
        geometry = subprocess.run(['xdotool', 'getwindowgeometry', str(window)], capture_output=True,
                                  text=True, check=True).stdout
        self.assertIn('Geometry: 1280x820', geometry)
        self.assertIn('Position: 160,90 ', geometry)  # centred on the 1600 x 1000 screen
        program.request_close()
        self.assertEqual(program.wait_exit(), 0)

    def test_without_a_display_it_says_so_and_ends_with_101(self):
        home = Home()
        try:
            env = home.env()
            env.pop('DISPLAY', None)
            env.pop('WAYLAND_DISPLAY', None)
            out = subprocess.run([PROGRAM], env=env, capture_output=True, text=True, timeout=30)
        finally:
            home.remove()
        self.assertEqual(out.returncode, 101)
        lines = out.stderr.splitlines()
        self.assertTrue(lines and lines[-1].startswith('не удалось запустить окно: '), out.stderr)
        self.assertGreater(len(lines[-1]), len('не удалось запустить окно: '))


if __name__ == '__main__':
    unittest.main()
