"""The document life cycle in the real program: the file named on the command line opens in the
editor and the preview, typing makes it unsaved, saving through the bridge writes it back with
its own line ends and byte-order mark, and an outside change reaches the editor."""
import os
import shutil
import tempfile
import time
import unittest

from harness import WebDriver, wait_for

ORIGINAL = '\ufeff# Заметки\r\n\r\nПервая строка.\r\n'.encode('utf-8')

PAGE_READY = "return document.body.dataset.ready === '1'"

SHOWN = """
const name = document.getElementById('app-doc-name');
return {
  editor: __scpt.editor().text(),
  heading: document.querySelector('#app-preview h1')?.textContent ?? null,
  name: name.textContent,
  dot: !document.getElementById('app-dirty').hidden,
  title: document.title,
  noDoc: document.body.classList.contains('no-doc'),
};
"""


class DocumentLifecycleTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix='scriptory-doc-')
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.path = os.path.join(self.folder, 'Заметки.md')
        with open(self.path, 'wb') as f:
            f.write(ORIGINAL)
        self.driver = WebDriver(self.path).start()
        self.addCleanup(self.driver.quit)
        wait_for(lambda: self.driver.execute(PAGE_READY), timeout=20, what='the page to start')

    def shown(self):
        return self.driver.execute(SHOWN)

    def test_open_edit_save_and_an_outside_change(self):
        opened = wait_for(lambda: (lambda s: s if s['heading'] else None)(self.shown()), what='the preview')
        self.assertEqual(opened, {'editor': '# Заметки\n\nПервая строка.\n', 'heading': 'Заметки', 'name': 'Заметки.md',
                                  'dot': False, 'title': 'Заметки.md', 'noDoc': False})
        self.assertEqual(self.driver.execute('return __scpt.ui.file.eol + " " + __scpt.ui.file.bom'), 'crlf true')

        # Real key presses into the editor's content, at its start.
        content = self.driver.find('.cm-content')
        self.driver.send_keys(content, 'Новое ')
        edited = wait_for(lambda: (lambda s: s if s['dot'] else None)(self.shown()), what='the unsaved dot')
        self.assertEqual(edited['title'], 'Заметки.md — изменён')
        text = edited['editor']
        self.assertEqual(text.replace('Новое ', '', 1), '# Заметки\n\nПервая строка.\n')

        saved = self.driver.run('return await __scpt.save();')
        self.assertTrue(saved)
        with open(self.path, 'rb') as f:
            on_disk = f.read()
        # The text as typed, with the file's own byte-order mark and line ends.
        self.assertEqual(on_disk, ('\ufeff' + text.replace('\n', '\r\n')).encode('utf-8'))
        after = self.shown()
        self.assertEqual((after['dot'], after['title']), (False, 'Заметки.md'))

        # Another program rewrites the clean document: the editor follows without a question.
        time.sleep(0.5)  # the watcher's report of our own save passes first
        with open(self.path, 'wb') as f:
            f.write('\ufeff# Снаружи\r\n'.encode('utf-8'))
        reloaded = wait_for(lambda: (lambda s: s if s['editor'] == '# Снаружи\n' else None)(self.shown()),
                            what='the outside change')
        self.assertFalse(reloaded['dot'])
        wait_for(lambda: self.shown()['heading'] == 'Снаружи', what='the preview of the new text')


if __name__ == '__main__':
    unittest.main()
