"""A document whose path comes to lead elsewhere without its own folder being touched: a folder
above it renamed, a link on the way pointed at another folder ("ln -sfn v2 current"), or the
document's own link pointed at a file elsewhere. The window follows the file at the document's
path, not the one it first found there."""
import os
import unittest

from harness import home_and_folder, Program, stop_process, wait_for

STATE = ("const app = (await import('/app.js')).testing;"
         " return [app.editor.text(), app.ui.dirty, app.ui.diskGone];")


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


class MovedPathTest(unittest.TestCase):
    def setUp(self):
        self.home, self.root = home_and_folder(self, 'scriptory-moved-')

    def open(self, path):
        self.program = Program(path, home=self.home)
        self.addCleanup(lambda: stop_process(self.program.process))
        self.program.start()

    def shows(self, state):
        return wait_for(lambda: self.program.control.run(STATE), what='the window to show %r' % (state,),
                        accept=lambda seen: seen == state)

    def test_a_folder_above_renamed_and_made_again_is_followed(self):
        project = os.path.join(self.root, 'site')
        path = os.path.join(project, 'docs', 'guide.md')
        write(path, '# Первая версия\n')
        self.open(path)
        self.shows(['# Первая версия\n', False, False])
        os.rename(project, project + '.old')
        self.shows(['# Первая версия\n', True, True])
        # The same text back at the path: the document is there again and clean.
        write(path, '# Первая версия\n')
        self.shows(['# Первая версия\n', False, False])
        write(path, '# Вторая версия\n')
        self.shows(['# Вторая версия\n', False, False])

    def test_a_link_pointed_at_another_folder_brings_its_file(self):
        write(os.path.join(self.root, 'v1', 'guide.md'), '# Выпуск 1\n')
        write(os.path.join(self.root, 'v2', 'guide.md'), '# Выпуск 2\n')
        current = os.path.join(self.root, 'current')
        os.symlink('v1', current)
        self.open(os.path.join(current, 'guide.md'))
        self.shows(['# Выпуск 1\n', False, False])
        os.symlink('v2', current + '.new')
        os.replace(current + '.new', current)
        self.shows(['# Выпуск 2\n', False, False])
        write(os.path.join(self.root, 'v2', 'guide.md'), '# Выпуск 2, правка\n')
        self.shows(['# Выпуск 2, правка\n', False, False])

    def test_a_document_link_pointed_at_a_file_elsewhere_brings_its_changes(self):
        write(os.path.join(self.root, 'drafts', 'plan.md'), '# Черновик\n')
        write(os.path.join(self.root, 'final', 'plan.md'), '# Итог\n')
        link = os.path.join(self.root, 'plan.md')
        os.symlink(os.path.join('drafts', 'plan.md'), link)
        self.open(link)
        self.shows(['# Черновик\n', False, False])
        os.symlink(os.path.join('final', 'plan.md'), link + '.new')
        os.replace(link + '.new', link)
        self.shows(['# Итог\n', False, False])
        write(os.path.join(self.root, 'final', 'plan.md'), '# Итог, правка\n')
        self.shows(['# Итог, правка\n', False, False])


if __name__ == '__main__':
    unittest.main()
