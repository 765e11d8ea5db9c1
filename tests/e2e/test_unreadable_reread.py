"""A clean document whose file another program rewrites into something the program cannot read:
another encoding, or past the size it opens; or a file that comes back so after it was gone. The
window says so, keeps its text, and the file keeps the other program's bytes until the user saves."""
import os
import time
import unittest

from harness import home_and_folder, Program, stop_process, wait_for

STATE = ("const app = (await import('/app.js')).testing;"
         " const banner = document.querySelector('[data-banner=\"disk\"] .banner-text');"
         " return [app.editor.text(), app.ui.dirty, banner ? banner.textContent : null];")

QUESTION = ("const modal = document.getElementById('app-modal');"
            " return modal.hidden ? null : [document.getElementById('app-modal-title').textContent,"
            " document.getElementById('app-modal-text').textContent];")



class UnreadableRereadTest(unittest.TestCase):
    def setUp(self):
        self.home, self.root = home_and_folder(self, 'scriptory-unreadable-')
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

    def test_the_programs_own_save_past_that_size_is_not_warned_of(self):
        # A text saved past the size opened never reads back; that is no other program's change.
        self.program.control.run(
            "const app = (await import('/app.js')).testing;"
            " app.editor.view.dispatch({changes: {from: 0, insert: '# big\\n\\n' + 'A line of plain text, one of many.\\n'.repeat(21 * 1048576 / 34 + 1)}});"
            " app.save(); return null;")
        state = ("const app = (await import('/app.js')).testing;"
                 " const banner = document.querySelector('[data-banner=\"disk\"] .banner-text');"
                 " return [app.ui.dirty, banner ? banner.textContent : null];")
        wait_for(lambda: self.program.control.run(state), timeout=60, what='the save', accept=lambda seen: seen[0] is False)
        self.assertGreater(os.path.getsize(self.path), 21 * 1048576)
        # Long enough for the notice and its reread to come and go.
        time.sleep(2)
        dirty, banner = self.program.control.run(state, timeout=60)
        self.assertEqual([dirty, banner], [False, None])

    def test_back_but_unreadable_after_it_was_gone(self):
        # The file is there again, so closing asks as for any unsaved text, not as for a lost file.
        os.remove(self.path)
        self.shows(lambda seen: 'удалён или перемещён' in (seen[2] or ''))
        data = '# Заметки, новая версия\n'.encode('cp1251')
        with open(self.path, 'wb') as f:
            f.write(data)
        text, dirty, _ = self.shows(lambda seen: 'прочитать его не удалось' in (seen[2] or ''))
        self.assertEqual([text, dirty], ['# Заметки\n', True])
        self.program.request_close()
        question = wait_for(lambda: self.program.control.run(QUESTION), what='the close question',
                            accept=lambda seen: seen is not None)
        self.assertEqual(question, ['Сохранить изменения в «notes.md»?', 'Если не сохранить, изменения пропадут.'])
        with open(self.path, 'rb') as f:
            self.assertEqual(f.read(), data)


if __name__ == '__main__':
    unittest.main()
