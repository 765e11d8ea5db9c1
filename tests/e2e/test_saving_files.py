"""Saving with the real program on the real file system: a document whose name is close to the
file system's limit saves in place, and the temporary file of a save killed half-way is removed
by the next save into its folder."""
import glob
import json
import os
import shutil
import signal
import tempfile
import unittest

from harness import PAGE_TYPE_AT_START, Program, slow_disk_env, wait_for

SAVE = ("try { return ['ok', await __scriptory.invoke('save_file', {path: __scpt.ui.file.path,"
        " text: __scpt.editor().text(), eol: 'lf', bom: false})]; } catch (e) { return ['error', String(e)]; }")


class SavingFilesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix='scriptory-save-')
        self.addCleanup(shutil.rmtree, self.folder, True)

    def document(self, name, text='# doc\n'):
        path = os.path.join(self.folder, name)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)
        return path

    def start(self, path, env=None):
        program = Program(path, env=env)
        self.addCleanup(program.stop)
        program.start()
        wait_for(lambda: program.control.run('return __scpt.editor().text();') == '# doc\n', what='the document')
        return program

    def test_a_document_with_a_name_near_the_limit_saves_in_place(self):
        path = self.document('я' * 125 + '.md')  # 253 bytes
        program = self.start(path)
        program.control.run(PAGE_TYPE_AT_START % json.dumps('Новое '))
        self.assertEqual(program.control.run(SAVE)[0], 'ok')
        with open(path, encoding='utf-8') as f:
            self.assertEqual(f.read(), 'Новое # doc\n')
        self.assertEqual(os.listdir(self.folder), [os.path.basename(path)])

    def test_the_temporary_file_of_a_killed_save_goes_with_the_next_save(self):
        path = self.document('a.md')
        slow = self.start(path, env=slow_disk_env(20000))
        slow.control.run(PAGE_TYPE_AT_START % json.dumps('A '))
        slow.control.run("__scriptory.invoke('save_file', {path: __scpt.ui.file.path, text: 'A # doc\\n',"
                         " eol: 'lf', bom: false}); return true;")
        pattern = os.path.join(self.folder, '.a.md.scpt-*.tmp')
        left = wait_for(lambda: glob.glob(pattern), what='the save\'s temporary file')
        slow.process.send_signal(signal.SIGKILL)  # while the disk still flushes it
        slow.process.wait(timeout=15)
        self.assertEqual(glob.glob(pattern), left)
        with open(path, encoding='utf-8') as f:
            self.assertEqual(f.read(), '# doc\n')

        program = self.start(path)
        program.control.run(PAGE_TYPE_AT_START % json.dumps('B '))
        self.assertEqual(program.control.run(SAVE)[0], 'ok')
        self.assertEqual(sorted(os.listdir(self.folder)), ['a.md'])
        with open(path, encoding='utf-8') as f:
            self.assertEqual(f.read(), 'B # doc\n')

    def test_half_of_a_pair_of_surrogates_is_saved_and_rendered_as_the_replacement_character(self):
        # A short text travels inside the call's JSON, whose reader refuses a lone surrogate.
        path = self.document('a.md')
        program = self.start(path)
        program.control.run("const app = (await import('/app.js')).testing;"
                            " app.editor.view.dispatch({changes: {from: 0, insert: 'x\\ud83d '}}); return true;")
        wait_for(lambda: program.control.run(
            "return document.getElementById('app-preview').textContent.includes('x\\ufffd ')"),
            what='the text in the preview')
        self.assertEqual(program.control.run(SAVE)[0], 'ok')
        with open(path, encoding='utf-8') as f:
            self.assertEqual(f.read(), 'x\ufffd # doc\n')


if __name__ == '__main__':
    unittest.main()
