"""A save on a slow disk races its own file watch: the file is renamed into place, the watcher
reports it 250 ms later, and the save's answer comes only after further flushes. The real
program, with every fsync slowed by a preloaded shim, must never take its own save for another
program's change: no false "file updated" notice, no conflict banner for text typed meanwhile."""
import json
import os
import shutil
import tempfile
import unittest

from harness import PAGE_TYPE_AT_START, Program, slow_disk_env, wait_for

SLOW_FSYNC_MS = 800

# Every toast and banner the page shows from now on, in order, even one that goes again at once.
WATCH_NOTICES = ("window.__shown = [];"
                 " for (const id of ['app-toasts', 'app-banners'])"
                 " new MutationObserver((changes) => { for (const c of changes) for (const n of c.addedNodes)"
                 " window.__shown.push(n.textContent); }).observe(document.getElementById(id), {childList: true});"
                 " return true;")
STATE = ("return {banner: document.querySelector('[data-banner=\"disk\"] .banner-text')?.textContent ?? null,"
         " text: __scpt.editor().text(), dirty: __scpt.ui.dirty, shown: window.__shown};")


class SaveWatchRaceTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix='scriptory-race-')
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.path = os.path.join(self.folder, 'doc.md')
        with open(self.path, 'w', encoding='utf-8') as f:
            f.write('# doc\n')
        self.program = Program(self.path, env=slow_disk_env(SLOW_FSYNC_MS))
        self.addCleanup(self.program.stop)
        self.program.start()
        self.run_js = self.program.control.run
        wait_for(lambda: self.run_js('return __scpt.editor().text();') == '# doc\n', what='the document')
        self.run_js(WATCH_NOTICES)

    def state(self):
        return self.run_js(STATE)

    def write_outside(self, text):
        with open(self.path, 'w', encoding='utf-8') as f:
            f.write(text)

    def test_a_page_that_holds_the_saved_text_shows_no_false_update(self):
        self.run_js(PAGE_TYPE_AT_START % json.dumps('X'))
        self.assertTrue(self.run_js('return await __scpt.save();', timeout=90))
        # Another program's change now: its report comes after every report of the save.
        self.write_outside('# снаружи\n')
        wait_for(lambda: self.state()['text'] == '# снаружи\n', timeout=30, what='the outside change')
        state = self.state()
        self.assertEqual(state['shown'], ['Сохранено', 'Файл обновлён с диска'], state)
        self.assertEqual((state['banner'], state['dirty']), (None, False), state)

    def test_text_typed_during_the_save_gets_no_conflict_banner(self):
        # The save takes its text at once; typing goes on while the slow disk writes it.
        self.run_js(PAGE_TYPE_AT_START % json.dumps('X'))
        self.run_js("window.__saved = __scpt.save(); " + PAGE_TYPE_AT_START % json.dumps('Y'))
        self.assertTrue(self.run_js('return await window.__saved;', timeout=90))
        with open(self.path, encoding='utf-8') as f:
            self.assertEqual(f.read(), 'X# doc\n')
        state = self.state()
        self.assertEqual(state, {'banner': None, 'text': 'YX# doc\n', 'dirty': True, 'shown': ['Сохранено']})

        # A real outside change is still told apart from our own save.
        self.write_outside('# снаружи\n')
        changed = wait_for(lambda: self.state()['banner'], timeout=30, what='the changed banner')
        self.assertIn('изменён на диске', changed)
        self.assertEqual(self.state()['text'], 'YX# doc\n')


if __name__ == '__main__':
    unittest.main()
