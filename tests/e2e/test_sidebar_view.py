"""The sidebar and the view settings in the real program: the outline is built from the real
renderer's headings, the files tab lists the document's folder through list_folder (again when
one of its files no longer opens), and view changes reach settings.json once, 300 ms after the
last of them."""
import json
import os
import time
import unittest

from harness import APP_ID, DrivenTestCase, Program, home_and_folder, wait_for

# The editing section and the view, built into the page as start-up does, on `folder`/note.md.
MOUNT = """
const app = (await import('/app.js')).testing;
app.ui.settings = (await app.call('startup')).settings;
app.ui.open = true;
app.ui.file = {...app.UNTITLED, path: arguments[0] + '/note.md', name: 'note.md', dir: arguments[0]};
document.body.classList.remove('no-doc');
if (!app.editor) {
  app.mountEditing();
  app.wireView();
}
app.applyView();
app.editor.load(arguments[1]);
app.updateStatus();
await app.renderNow();
return true;
"""

OUTLINE = """
return [...document.getElementById('app-outline').children].map((n) => [n.className, n.textContent]);
"""

FILES = """
return [...document.getElementById('app-files').children].map((n) => [n.className, n.textContent, n.title]);
"""

TEXT = """# Привет, мир!

Вступление.

## Раздел *два*

<details>
<summary>Ещё</summary>

## Внутри

</details>

<h2>Сырой заголовок</h2>

### Третий
"""


class SidebarViewTest(DrivenTestCase):
    def setUp(self):
        self.folder = os.path.join(self.driver.home.root, 'Документы')
        os.makedirs(self.folder, exist_ok=True)
        for name in ('note.md', 'b.md', 'A.markdown', 'рисунок.png'):
            with open(os.path.join(self.folder, name), 'w', encoding='utf-8') as f:
                f.write('# x\n')
        self.assertTrue(self.driver.run(MOUNT, self.folder, TEXT))

    def test_outline_follows_the_rendered_headings(self):
        self.assertEqual(self.driver.execute(OUTLINE), [
            ['side-item lvl-1 on', 'Привет, мир!'],
            ['side-item lvl-2', 'Раздел два'],
            ['side-item lvl-3', 'Третий'],
        ])
        entries = self.driver.run("const app = (await import('/app.js')).testing; return app.ui.outline.map((e) => [e.level, e.line, e.id]);")
        self.assertEqual(entries, [[1, 1, 'u-привет-мир'], [2, 5, 'u-раздел-два'], [3, 16, 'u-третий']])

    def test_editor_pane_takes_its_share_of_the_room_beside_the_sidebar(self):
        seen = self.driver.run(
            "const app = (await import('/app.js')).testing;"
            "app.ui.settings.split = 0.3; app.applySplit(); app.setMode('split', {save: false});"
            "await new Promise((r) => setTimeout(r, 400));"
            "const box = (id) => document.getElementById(id).getBoundingClientRect();"
            "const hidden = document.body.classList.contains('sidebar-hidden');"
            "return {workspace: box('app-workspace').width, sidebar: hidden ? 0 : box('app-sidebar').width,"
            "        editor: box('app-editor-pane').width};")
        room = seen['workspace'] - seen['sidebar'] - 1
        self.assertAlmostEqual(seen['editor'], 0.3 * room, delta=1, msg=seen)

    def test_files_tab_lists_the_folder_and_view_changes_are_saved_once(self):
        settings_path = os.path.join(self.driver.home.config, APP_ID, 'settings.json')
        before = os.stat(settings_path).st_mtime_ns if os.path.exists(settings_path) else None
        start = self.driver.run("const app = (await import('/app.js')).testing; const s = {...app.ui.settings};"
                                "app.setSideTab('files'); app.zoom(1); app.stepTheme(); return s;")
        listed = wait_for(lambda: self.driver.execute(FILES), accept=lambda rows: len(rows) > 1,
                          what='the folder listing')
        self.assertEqual(listed[0][:2], ['recent-title', 'Документы'])
        self.assertEqual(sorted(row[1] for row in listed[1:]), ['A.markdown', 'b.md', 'note.md'])
        marked = [row[1] for row in listed[1:] if 'on' in row[0].split()]
        self.assertEqual(marked, ['note.md'])

        def saved():
            if not os.path.exists(settings_path) or os.stat(settings_path).st_mtime_ns == before:
                return None
            with open(settings_path, encoding='utf-8') as f:
                return json.load(f)
        stored = wait_for(saved, what='settings.json written')
        following = {'auto': 'light', 'light': 'dark', 'dark': 'auto'}
        self.assertEqual((stored['sidebarTab'], stored['fontSize'], stored['theme']),
                         ('files', start['fontSize'] + 1, following[start['theme']]))
        page = self.driver.run("const app = (await import('/app.js')).testing; return app.ui.settings;")
        self.assertEqual(stored, page)
        # Nothing more is written for that burst.
        written = os.stat(settings_path).st_mtime_ns
        time.sleep(0.6)
        self.assertEqual(os.stat(settings_path).st_mtime_ns, written)


class VanishedFileTest(unittest.TestCase):
    def test_a_file_gone_from_the_folder_leaves_the_list_when_it_fails_to_open(self):
        home, folder = home_and_folder(self, 'scriptory-files-')
        for name in ('note.md', 'old.md'):
            with open(os.path.join(folder, name), 'w', encoding='utf-8') as f:
                f.write('# %s\n' % name)
        program = Program(os.path.join(folder, 'note.md'), home=home)
        self.addCleanup(program.stop)
        program.start()
        names = lambda: [row[1] for row in program.control.run(FILES)[1:]]
        program.control.run("(await import('/app.js')).testing.setSideTab('files'); return null;")
        wait_for(names, what='the folder listing', accept=lambda seen: seen == ['note.md', 'old.md'])
        os.remove(os.path.join(folder, 'old.md'))
        program.control.run("[...document.querySelectorAll('#app-files .side-item')]"
                            ".find((b) => b.textContent === 'old.md').click(); return null;")
        wait_for(names, what='the listing without the gone file', accept=lambda seen: seen == ['note.md'])
        self.assertEqual(program.control.run("return (await import('/app.js')).testing.editor.text();"), '# note.md\n')


if __name__ == '__main__':
    unittest.main()
