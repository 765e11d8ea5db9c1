"""The document life cycle in the real program: the file named on the command line opens in the
editor and the preview, typing makes it unsaved, saving through the bridge writes it back with
its own line ends and byte-order mark, and an outside change reaches the editor; a draft of an
earlier run is offered and restored."""
import json
import os
import shutil
import tempfile
import time
import unittest

from harness import APP_ID, Home, Program, WebDriver, wait_for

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
        wait_for(lambda: self.driver.execute(PAGE_READY), timeout=60, what='the page to start')

    def shown(self):
        return self.driver.execute(SHOWN)

    def test_open_edit_save_and_an_outside_change(self):
        opened = wait_for(self.shown, accept=lambda s: s['heading'], what='the preview')
        self.assertEqual(opened, {'editor': '# Заметки\n\nПервая строка.\n', 'heading': 'Заметки', 'name': 'Заметки.md',
                                  'dot': False, 'title': 'Заметки.md', 'noDoc': False})
        self.assertEqual(self.driver.execute('return __scpt.ui.file.eol + " " + __scpt.ui.file.bom'), 'crlf true')

        # Real key presses into the editor's content, at its start.
        content = self.driver.find('.cm-content')
        self.driver.send_keys(content, 'Новое ')
        edited = wait_for(self.shown, accept=lambda s: s['dot'], what='the unsaved dot')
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
        reloaded = wait_for(self.shown, accept=lambda s: s['editor'] == '# Снаружи\n',
                            what='the outside change')
        self.assertFalse(reloaded['dot'])
        wait_for(self.shown, accept=lambda s: s['heading'] == 'Снаружи', what='the preview of the new text')


if __name__ == '__main__':
    unittest.main()


class RecoveryOfferTest(unittest.TestCase):
    """A draft left by an earlier run is offered at start and restored into the editor."""

    DRAFT = {'path': None, 'text': '# Черновик\n\nне сохранён\n', 'eol': 'lf', 'bom': False, 'diskHash': None,
             'savedAt': 1700000000}

    def setUp(self):
        self.home = Home()
        folder = os.path.join(self.home.data, APP_ID)
        os.makedirs(folder)
        with open(os.path.join(folder, 'recovery.json'), 'w', encoding='utf-8') as f:
            json.dump(self.DRAFT, f, ensure_ascii=False, separators=(',', ':'))
        self.program = Program(home=self.home).start()
        self.addCleanup(self.program.stop)
        self.offered = os.path.join(folder, 'offered-drafts')

    def test_the_offer_restores_the_text_and_is_discarded_once_the_new_draft_is_written(self):
        run = self.program.control.run
        offer = run("return [...document.querySelectorAll('#app-banners .banner')]"
                    ".map((b) => [b.dataset.banner, b.querySelector('.banner-text').textContent]);")
        self.assertEqual(len(offer), 1, offer)
        self.assertEqual(offer[0][0], 'recovery-1700000000-0')
        self.assertTrue(offer[0][1].startswith('Найдены несохранённые изменения в безымянном документе ('), offer)
        self.assertEqual(os.listdir(self.offered), ['1700000000-0.json'])

        run("[...document.querySelectorAll('#app-banners button')]"
            ".find((b) => b.textContent === 'Восстановить').click(); return true;")
        wait_for(lambda: not os.listdir(self.offered), what='the offer to be discarded')
        self.assertEqual(run('return [__scpt.editor().text(), __scpt.ui.dirty, document.title];'),
                         [self.DRAFT['text'], True, 'Без названия — изменён'])
        # The restored text is the current draft now.
        with open(self.home.recovery, encoding='utf-8') as f:
            current = json.load(f)
        self.assertEqual(dict(current, savedAt=0), dict(self.DRAFT, savedAt=0))
