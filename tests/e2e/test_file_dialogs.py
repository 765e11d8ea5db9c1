"""The system's file dialogs shown by the real program and answered with xdotool."""
import os
import unittest

from desktop import PageCalls, press, type_into, visible_windows, wait_window
from harness import Program, find_windows, wait_for


class FileDialogTest(unittest.TestCase):
    def setUp(self):
        self.program = Program().start()
        self.addCleanup(self.program.stop)
        self.calls = PageCalls(self.program.control)
        self.folder = os.path.join(self.program.home.root, 'docs')
        os.makedirs(self.folder)

    def write(self, name):
        path = os.path.join(self.folder, name)
        with open(path, 'w') as f:
            f.write('# x\n')
        return path

    def test_open_dialog_answers_a_typed_path(self):
        path = self.write('notes one.md')
        call = self.calls.start('open_dialog', {'dir': self.folder})
        dialog = wait_window('^Открыть Markdown$')
        self.assertIsNone(self.calls.answer(call))  # the worker waits while the dialog is open
        press(dialog, 'ctrl+l')
        type_into(dialog, path)
        press(dialog, 'Return')
        self.assertEqual(self.calls.wait(call), {'ok': path})
        wait_for(lambda: not visible_windows('^Открыть Markdown$'), what='the dialog to close')

    def test_escape_answers_null(self):
        for name, args, title in (('open_dialog', {}, 'Открыть Markdown'),
                                  ('pick_image', {'dir': None}, 'Вставить картинку'),
                                  ('save_dialog', {'name': 'a.md', 'export': False}, 'Сохранить')):
            with self.subTest(command=name):
                call = self.calls.start(name, args)
                press(wait_window('^%s$' % title), 'Escape')
                self.assertEqual(self.calls.wait(call), {'ok': None})

    def test_save_dialog_proposes_the_name_in_the_start_folder(self):
        call = self.calls.start('save_dialog', {'name': 'Отчёт.html', 'dir': self.folder, 'export': True})
        press(wait_window('^Экспорт в HTML$'), 'Return')
        self.assertEqual(self.calls.wait(call), {'ok': os.path.join(self.folder, 'Отчёт.html')})

    def test_save_dialog_asks_before_replacing_a_file(self):
        existing = self.write('old.md')
        call = self.calls.start('save_dialog', {'name': 'old.md', 'dir': self.folder, 'export': False})
        dialog = wait_window('^Сохранить$')
        windows = lambda: find_windows(self.program.process.pid)  # noqa: E731
        self.assertEqual(len(windows()), 2)
        press(dialog, 'Return')
        question = wait_for(lambda: set(windows()) - {dialog, self.program.window()}, what='the question')
        self.assertIsNone(self.calls.answer(call))
        press(question.pop(), 'Escape')  # keep the file: back in the dialog
        wait_for(lambda: len(windows()) == 2, what='the question to close')
        self.assertIsNone(self.calls.answer(call))
        press(dialog, 'Escape')
        self.assertEqual(self.calls.wait(call), {'ok': None})
        with open(existing) as f:
            self.assertEqual(f.read(), '# x\n')


if __name__ == '__main__':
    unittest.main()
