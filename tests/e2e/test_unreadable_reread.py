"""A clean document whose file another program rewrites into something the program cannot read:
another encoding, or past the size it opens. The window says so, keeps its text, and the file
keeps the other program's bytes until the user saves."""
import os
import shutil
import tempfile
import unittest

from harness import Home, Program, stop_process, wait_for

STATE = ("const app = (await import('/app.js')).testing;"
         " const banner = document.querySelector('[data-banner=\"disk\"] .banner-text');"
         " return [app.editor.text(), app.ui.dirty, banner ? banner.textContent : null];")


class UnreadableRereadTest(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.addCleanup(self.home.remove)
        self.root = tempfile.mkdtemp(prefix='scriptory-unreadable-')
        self.addCleanup(shutil.rmtree, self.root, True)
        self.path = os.path.join(self.root, 'notes.md')
        with open(self.path, 'w', encoding='utf-8') as f:
            f.write('# Заметки\n')
        self.program = Program(self.path, home=self.home)
        self.addCleanup(lambda: stop_process(self.program.process))
        self.program.start()
        self.shows(lambda seen: seen == ['# Заметки\n', False, None])

    def shows(self, accept):
        return wait_for(lambda: self.program.control.run(STATE), what='the window', accept=accept)

    def rewritten_is_warned_of_and_kept(self, data, reason):
        with open(self.path, 'wb') as f:
            f.write(data)
        text, dirty, banner = self.shows(lambda seen: seen[2] is not None)
        self.assertEqual([text, dirty], ['# Заметки\n', False])
        self.assertIn('«notes.md» изменён на диске, но прочитать его не удалось: ' + reason, banner)
        with open(self.path, 'rb') as f:
            self.assertEqual(f.read(), data)

    def test_rewritten_in_another_encoding(self):
        self.rewritten_is_warned_of_and_kept('# Заметки, новая версия\n'.encode('cp1251'), 'файл не в кодировке UTF-8')

    def test_grown_past_the_size_opened(self):
        self.rewritten_is_warned_of_and_kept(b'# big\n' + b'a' * (21 * 1024 * 1024), 'файл слишком большой')


if __name__ == '__main__':
    unittest.main()
