"""The road of a keystroke in the real program: text typed into the editor reaches the renderer
and comes back into the preview as a heading, a highlighted code block and a local image served
through "mdfile"; only the newest text waiting behind a running render is sent."""
import os
import struct
import unittest
import zlib

from harness import DrivenTestCase, wait_for

ENTER = '\ue007'

# Makes an empty document of `folder` current in the started page.
MOUNT = """
const app = (await import('/app.js')).testing;
app.loadText('', {path: arguments[0] + '/note.md', name: 'note.md', dir: arguments[0]});
// Every result applied is the answer to one request the back end received; the document a
// preview was rendered from is recorded right after it is shown.
const rendered = (window.__rendered = []);
const update = app.preview.update.bind(app.preview);
app.preview.update = (html) => {
  queueMicrotask(() => rendered.push(app.ui.renderedDoc.toString()));
  return update(html);
};
app.editor.focus();
return true;
"""

PREVIEW = """
const article = document.getElementById('app-preview');
const h1 = article.querySelector('h1');
const code = article.querySelector('pre code');
const img = article.querySelector('img');
return {
  heading: h1 && h1.textContent,
  highlighted: code ? code.querySelectorAll('span[class^="hl-"]').length : 0,
  copy: article.querySelectorAll('pre .copy-btn').length,
  image: img && {src: img.getAttribute('src'), width: img.naturalWidth, broken: img.classList.contains('broken')},
};
"""


PILE_UP = """
const app = (await import('/app.js')).testing;
const base = app.editor.text();
const waits = [];
for (const tail of ['A', 'AB', 'ABC']) {
  app.editor.replaceAll(base + '\\n\\n' + tail);
  waits.push(app.renderNow());
}
await Promise.all(waits);
await new Promise((resolve) => setTimeout(resolve, 300));
return {base, rendered: window.__rendered.slice(-2), shown: document.querySelector('#app-preview').lastElementChild.textContent};
"""

def png(width, height):
    """A small opaque PNG image."""
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    rows = b''.join(b'\x00' + b'\x20\x80\xc0' * width for _ in range(height))
    header = struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b'')


class KeystrokeTest(DrivenTestCase):
    def test_typed_markdown_is_rendered_into_the_preview(self):
        folder = os.path.join(self.driver.home.root, 'Документы')
        os.makedirs(folder)
        with open(os.path.join(folder, 'рисунок.png'), 'wb') as f:
            f.write(png(3, 2))
        self.assertTrue(self.driver.run(MOUNT, folder))

        content = self.driver.find('.cm-content')
        typed = ['# Заголовок', ENTER, ENTER, '```js', ENTER, 'const answer = 42;', ENTER, '```', ENTER, ENTER,
                 '![рисунок](рисунок.png)']
        self.driver.send_keys(content, ''.join(typed))

        text = '# Заголовок\n\n```js\nconst answer = 42;\n```\n\n![рисунок](рисунок.png)'
        # Typed key by key through the web view's input: slow on a busy machine.
        wait_for(lambda: self.driver.run("const app = (await import('/app.js')).testing; return app.editor.text();"),
                 accept=lambda seen: seen == text, timeout=90, what='the typed text in the editor')
        shown = wait_for(lambda: self.driver.execute(PREVIEW), accept=lambda s: s['image'] and s['image']['width'],
                         timeout=60, what='the rendered preview with its image')
        self.assertEqual(shown['heading'], 'Заголовок')
        self.assertGreater(shown['highlighted'], 0, shown)
        self.assertEqual(shown['copy'], 1)
        self.assertEqual(shown['image']['width'], 3)
        self.assertFalse(shown['image']['broken'])
        self.assertTrue(shown['image']['src'].startswith('mdfile'), shown['image']['src'])

        rendered = self.driver.execute('return window.__rendered')
        self.assertEqual(rendered[-1], text, 'the last render holds the whole text')
        for earlier, later in zip(rendered, rendered[1:]):
            self.assertTrue(text.startswith(earlier) and len(later) > len(earlier), rendered)

        # Requests made while a render runs: the middle one is replaced before it is sent.
        piled = self.driver.run(PILE_UP)
        self.assertEqual(piled['rendered'], [piled['base'] + '\n\nA', piled['base'] + '\n\nABC'])
        self.assertEqual(piled['shown'], 'ABC')


if __name__ == '__main__':
    unittest.main()
