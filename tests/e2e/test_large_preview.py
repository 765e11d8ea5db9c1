"""A large document edited in the real window: each render after an edit comes over the bridge
as its change from the last one, and the preview still gets exactly the renderer's HTML."""
import json
import subprocess
import unittest

from harness import COMMAND_RUNNER, DrivenTestCase

# Every render applied records its HTML and whether the preview was told where it changed.
MOUNT = """
const app = (await import('/app.js')).testing;
app.loadText(arguments[0], {path: '/tmp/large.md', name: 'large.md', dir: '/tmp'});
const seen = (window.__applied = []);
const update = app.preview.update.bind(app.preview);
app.preview.update = (html, edit) => {
  seen.push({html, told: !!edit});
  return update(html, edit);
};
await app.renderNow();
return app.preview.windowed;
"""

# Makes one edit, waits for its render to be shown, and answers whether the preview was told the
# change.
EDIT = """
const app = (await import('/app.js')).testing;
const [from, to, insert] = arguments[0];
app.editor.view.dispatch({changes: {from, to, insert}, userEvent: 'input.type'});
// A render already running when asked may answer first; the edit's own render comes after it.
app.renderNow();
while (app.ui.renderedDoc !== app.editor.doc) await new Promise((r) => setTimeout(r, 20));
return window.__applied.at(-1).told;
"""

# Everything held out of the page is put in, as for printing, before the preview's text is read.
LAST = """
const app = (await import('/app.js')).testing;
app.preview.flush();
return {text: app.editor.text(), html: window.__applied.at(-1).html,
        shown: app.preview.article.textContent.includes(arguments[0])};
"""


def section(i):
    return ('## Раздел %d 😀\n\n- *пункт %d* **b** `c` [ссылка](u%d)\n- [ ] задача\n\n'
            '| a | b |\n|---|---|\n| %d | ё |\n\n```js\nconst x%d = "<p>";\n```\n\n' % (i, i, i, i, i))


class LargePreviewTest(DrivenTestCase):
    def test_edits_of_a_large_document_render_exactly_over_the_bridge(self):
        text = ''.join(section(i) for i in range(3000))
        self.assertTrue(self.driver.run(MOUNT, text), 'large enough to be held as HTML text')
        middle = text.index('## Раздел 1500')
        # Offsets in the text as it is when each edit is made.
        edits = [
            (middle + 3, middle + 3, 'Жжж '),          # a word far from the screen
            (0, 0, 'Новая строка\n\n'),                # every later source line moves
            (len(text) - 300, len(text) - 100, ''),    # a cut near the end
            (middle + 30, middle + 30, '𝄞 '),          # a letter beyond the basic plane
        ]
        told = [self.driver.run(EDIT, list(edit)) for edit in edits]
        self.assertEqual(told.count(True), len(edits), told)
        last = self.driver.run(LAST, 'Жжж')
        out = subprocess.run([COMMAND_RUNNER, 'render', '-'], capture_output=True, text=True, timeout=60,
                             input=json.dumps({'req': {'text': last['text'], 'dir': '/tmp', 'remoteImages': True}}))
        self.assertEqual(out.returncode, 0, out.stderr)
        expected = json.loads(out.stdout)
        self.assertTrue(last['html'] == expected, 'the last HTML is the renderer\'s')
        self.assertTrue(last['shown'], 'the preview shows the edit far from the screen')


    def test_a_large_preview_is_drawn_from_its_start_and_keeps_those_blocks(self):
        # The first screen is drawn from the start of the first render while the rest is still
        # arriving, before the answer is complete; the update of the whole keeps the blocks drawn
        # then, and each code block has one copy button.
        text = ''.join(section(i) for i in range(3000))
        seen = self.driver.run("""
const app = (await import('/app.js')).testing;
app.loadText(arguments[0], {path: '/tmp/large.md', name: 'large.md', dir: '/tmp'});
const drawn = [];
const drawStart = app.preview.drawStart.bind(app.preview);
app.preview.drawStart = (html) => {
  const rendered = app.ui.renderedDoc !== null;
  const did = drawStart(html);
  drawn.push({did, rendered, at: performance.now(), nodes: did ? [...app.preview.article.children] : []});
  return did;
};
let html = null;
const update = app.preview.update.bind(app.preview);
app.preview.update = (given, edit) => {
  html = given;
  return update(given, edit);
};
await app.renderNow();
app.preview.flush();
const first = drawn.find((d) => d.did);
const pres = [...app.preview.article.querySelectorAll('pre')];
const answered = performance.getEntriesByName('render:answered', 'mark').at(-1).startTime;
return {html, early: !!first && first.at < answered, rendered: drawn.some((d) => d.rendered), startBlocks: first ? first.nodes.length : 0,
        kept: !!first && first.nodes.every((node) => node.isConnected),
        pres: pres.length, oneButton: pres.every((pre) => pre.querySelectorAll('.copy-btn').length === 1)};
""", text)
        out = subprocess.run([COMMAND_RUNNER, 'render', '-'], capture_output=True, text=True, timeout=60,
                             input=json.dumps({'req': {'text': text, 'dir': '/tmp', 'remoteImages': True}}))
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertTrue(seen['html'] == json.loads(out.stdout), 'the preview got the renderer\'s HTML')
        self.assertFalse(seen['rendered'])
        self.assertTrue(seen['early'], 'drawn before the answer was complete')
        self.assertGreater(seen['startBlocks'], 0)
        self.assertTrue(seen['kept'], 'the blocks drawn first stay')
        self.assertEqual(seen['pres'], 3000)
        self.assertTrue(seen['oneButton'])

if __name__ == '__main__':
    unittest.main()
