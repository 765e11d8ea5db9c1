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
app.preview.update = (html, edit, ...rest) => {
  seen.push({html, told: !!edit});
  return update(html, edit, ...rest);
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


# A few random edits from `seed`, then a render; answers whether it went as a change and whether
# the preview got what a request of the whole text gets. The pieces matter at a change's ends:
# halves of a pair, line breaks of all kinds, a byte-order mark, letters of two to four bytes.
RANDOM_ROUND = """
const app = (await import('/app.js')).testing;
const pieces = ['a', 'ё', '€', '😀', '\\ud83d', '\\ude00', '\\n', '\\r\\n', '\\r', '\\ufeff', '𝄞x', '## h\\n\\n', ''];
let seed = arguments[0];
const next = (n) => ((seed = (seed * 1103515245 + 12345) % 2147483648), seed % n);
for (let k = 0; k < 1 + next(3); k++) {
  const length = app.editor.doc.length;
  const from = next(length);
  const to = next(3) === 0 ? Math.min(length, from + next(40)) : from;
  app.editor.view.dispatch({changes: {from, to, insert: pieces[next(pieces.length)] + pieces[next(pieces.length)]}, userEvent: 'input.type'});
}
app.renderNow();
while (app.ui.renderedDoc !== app.editor.doc) await new Promise((r) => setTimeout(r, 20));
const mark = (name) => performance.getEntriesByName(name, 'mark').at(-1)?.startTime ?? -1;
const shown = window.__applied.at(-1).html;
const whole = await __scriptory.invokeText('render', {req: {text: app.editor.text(), dir: '/tmp', remoteImages: true}});
// Both marks may fall on the same tick of the page's clock.
return {change: mark('render:change') >= mark('render:asked'), same: shown === whole.value};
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


    def test_random_edits_travel_as_changes_and_render_as_the_whole_text(self):
        # Each render request after the first carries only its change from the text the back end
        # holds; what the preview gets must be what a request of the whole text gets, whatever
        # falls at the change's ends: halves of a pair, line breaks of both kinds, a byte-order
        # mark, letters of two, three and four bytes.
        text = ''.join(section(i) for i in range(1500)).replace('\n\n- ', '\r\n\n- ')
        self.assertTrue(self.driver.run(MOUNT, text), 'large enough to be held as HTML text')
        seen = [self.driver.run(RANDOM_ROUND, seed) for seed in range(1, 16)]
        self.assertEqual([r['change'] for r in seen], [True] * len(seen), 'each render went as a change')
        self.assertEqual([r['same'] for r in seen], [True] * len(seen), 'each preview is the whole text\'s')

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
