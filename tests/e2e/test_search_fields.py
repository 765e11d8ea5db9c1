"""The editor's search and replace fields in the real window, typed into with real keys: Ctrl+Z
and Ctrl+Shift+Z undo and redo the field's own typing and leave the document alone."""
import unittest

from desktop import pause, press, type_into
from harness import Program, wait_for

MOUNT = """
const app = (await import('/app.js')).testing;
app.loadText('текст документа', {path: null});
app.editor.focus();
return true;
"""

STATE = """
const field = document.activeElement;
const app = (await import('/app.js')).testing;
return {name: field.name || null, value: field.value ?? null, text: app.editor.text()};
"""


class SearchFieldUndoTest(unittest.TestCase):
    def setUp(self):
        self.program = Program().start()
        self.addCleanup(self.program.stop)
        self.window = self.program.window()
        self.assertTrue(self.program.control.run(MOUNT))

    def state(self):
        return self.program.control.run(STATE)

    def wait_value(self, name, value):
        seen = []
        try:
            return wait_for(lambda: (lambda s: seen.append(s) or (s if s['name'] == name and s['value'] == value else None))(
                self.state()), timeout=10, what='%s field holding %r' % (name, value))
        except TimeoutError as e:
            raise AssertionError('%s; last seen %r' % (e, seen[-1] if seen else None)) from None

    def test_undo_and_redo_in_the_search_and_the_replace_field(self):
        for chord, name in (('ctrl+f', 'search'), ('ctrl+alt+f', 'replace')):
            press(self.window, chord)
            self.wait_value(name, '')
            type_into(self.window, 'abc')
            self.wait_value(name, 'abc')
            pause(0.2)
            press(self.window, 'ctrl+z')
            undone = self.wait_value(name, '')
            self.assertEqual(undone['text'], 'текст документа')
            press(self.window, 'ctrl+shift+z')
            redone = self.wait_value(name, 'abc')
            self.assertEqual(redone['text'], 'текст документа')
            # The next field starts empty: clear this one for good.
            press(self.window, 'ctrl+a', 'BackSpace')
            self.wait_value(name, '')


if __name__ == '__main__':
    unittest.main()
