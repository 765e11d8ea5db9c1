"""A document whose folder a tool deletes and writes again (a docs generator, a branch switch):
the window goes on following the file at the document's path, and a folder moved away shows
the document as gone at once."""
import os
import shutil
import unittest

from harness import home_and_folder, Program, stop_process, wait_for

STATE = ("const app = (await import('/app.js')).testing;"
         " return [app.editor.text(), app.ui.dirty, app.ui.diskGone];")


class RegeneratedFolderTest(unittest.TestCase):
    def setUp(self):
        self.home, self.root = home_and_folder(self, 'scriptory-regen-')
        self.folder = os.path.join(self.root, 'docs')
        self.path = os.path.join(self.folder, 'guide.md')
        os.mkdir(self.folder)
        self.write('# Первая версия\n')
        self.program = Program(self.path, home=self.home)
        self.addCleanup(lambda: stop_process(self.program.process))
        self.program.start()

    def write(self, text):
        with open(self.path, 'w', encoding='utf-8') as f:
            f.write(text)

    def shows(self, state):
        return wait_for(lambda: self.program.control.run(STATE), what='the window to show %r' % (state,),
                        accept=lambda seen: seen == state)

    def test_changes_after_the_folder_is_made_again_still_reach_the_window(self):
        shutil.rmtree(self.folder)
        os.mkdir(self.folder)
        self.write('# Вторая версия\n')
        self.shows(['# Вторая версия\n', False, False])
        self.write('# Третья версия\n')
        self.shows(['# Третья версия\n', False, False])

    def test_a_folder_moved_away_shows_the_document_gone(self):
        os.rename(self.folder, self.folder + '.old')
        self.shows(['# Первая версия\n', True, True])


if __name__ == '__main__':
    unittest.main()
