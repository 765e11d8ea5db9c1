"""Start-up and the ways the program ends, read from the real process."""
import os
import subprocess
import unittest

from harness import PROGRAM, Home, Program, artifact, image_spread, screenshot_root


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

    def test_the_window_shows_the_page(self):
        program = self.start()
        shot = screenshot_root(artifact('window.png'))
        uniform = artifact('uniform.png')
        subprocess.run(['/usr/bin/convert', '-size', '64x64', 'xc:#f6f4ef', uniform], check=True)
        self.assertEqual(image_spread(uniform), 0.0)
        self.assertGreater(image_spread(shot), 0.01)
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
