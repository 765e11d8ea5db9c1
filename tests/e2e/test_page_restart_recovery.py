"""The page's web process ends while the document holds unsaved text: the window starts a fresh
page, which must offer that text, restore it exactly, and keep the offer through its own saves
and quit until the user answers it."""
import json
import os
import signal
import subprocess
import unittest

from harness import APP_ID, home_and_folder, PAGE_TYPE_AT_START, Program, stop_process, wait_for

BANNERS = "return [...document.querySelectorAll('#app-banners .banner')].map((b) => b.dataset.banner);"
RESTORE = ("document.querySelector('#app-banners .banner button.primary').click();"
           " const app = (await import('/app.js')).testing;"
           " for (let i = 0; i < 200 && !app.ui.open; i++) await new Promise((r) => setTimeout(r, 50));"
           " return [app.ui.file.path, app.editor.text(), app.ui.dirty];")


class PageRestartRecoveryTest(unittest.TestCase):
    def setUp(self):
        self.home, self.folder = home_and_folder(self, 'scriptory-restart-')
        self.data = os.path.join(self.home.data, APP_ID)

    def draft_text(self):
        try:
            with open(os.path.join(self.data, 'recovery.json'), encoding='utf-8') as f:
                return json.load(f)['text']
        except (OSError, ValueError):
            return None

    def end_web_process(self, program):
        pids = subprocess.run(['pgrep', '-P', str(program.process.pid), '-f', 'WebKitWebProcess'],
                              capture_output=True, text=True).stdout.split()
        self.assertTrue(pids, 'no web process')
        program.control.run('window.__earlierPage = true;')
        for pid in pids:
            os.kill(int(pid), signal.SIGKILL)
        wait_for(lambda: program.control.ready() and program.control.run('return window.__earlierPage === undefined'),
                 timeout=60, what='the fresh page')

    def test_the_unsaved_text_of_an_ended_page_is_offered_by_the_fresh_one(self):
        path = os.path.join(self.folder, 'заметка.md')
        with open(path, 'w', encoding='utf-8') as f:
            f.write('# На диске\n')
        program = Program(path, home=self.home)
        self.addCleanup(lambda: stop_process(program.process))
        program.start()
        typed = program.control.run(PAGE_TYPE_AT_START % json.dumps('Несохранённое «слово» 😀\n'))
        wait_for(lambda: self.draft_text() == typed, what='the draft of the typed text')

        self.end_web_process(program)
        wait_for(lambda: program.control.run(BANNERS), what='the offer in the fresh page')
        self.assertEqual(program.control.run(BANNERS), ['recovery-' + os.listdir(os.path.join(
            self.data, 'offered-drafts'))[0][:-len('.json')]])

        self.assertEqual(program.control.run(RESTORE), [path, typed, True])
        self.assertTrue(program.control.run('return await __scpt.save();'))
        with open(path, encoding='utf-8') as f:
            self.assertEqual(f.read(), typed)

    def test_the_offer_survives_closing_the_window_of_the_fresh_page(self):
        program = Program(home=self.home)
        self.addCleanup(lambda: stop_process(program.process))
        program.start()
        typed = program.control.run("const app = (await import('/app.js')).testing; await app.newDocument();"
                                    " app.editor.view.dispatch({changes: {from: 0, insert: 'без имени'}});"
                                    " return app.editor.text();")
        wait_for(lambda: self.draft_text() == typed, what='the draft of the untitled text')

        self.end_web_process(program)
        program.request_close()  # the window's close button
        self.assertEqual(program.wait_exit(), 0)

        again = Program(home=self.home, name='again')
        self.addCleanup(lambda: stop_process(again.process))
        again.start()
        wait_for(lambda: again.control.run(BANNERS), what='the offer at the next start')
        self.assertEqual(again.control.run(RESTORE)[1:], [typed, True])


if __name__ == '__main__':
    unittest.main()
