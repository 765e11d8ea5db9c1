"""The page printed by the real print operation to a PDF file, read back with poppler's tools:
the paper keeps the document's 15 mm margins, body text is 11.5 pt as the stylesheet says, and
no h1 to h3 ends a page alone; a print that fails is told in the window."""
import json
import os
import re
import subprocess
import unittest
import zlib
from collections import Counter

from harness import Program, wait_for

MARGIN_PT = 15 / 25.4 * 72
BODY_PT = 11.5

SHOW = """
const app = (await import('/app.js')).testing;
app.loadText(arguments[0], {path: null});
await app.renderNow();
return document.querySelectorAll('#app-preview > *').length;
"""

# Keeps the text of every toast shown from now on in window.__toasts, however soon it goes.
KEEP_TOASTS = """
window.__toasts = [];
new MutationObserver((changes) => {
  for (const change of changes)
    for (const node of change.addedNodes) if (node.classList?.contains('toast')) window.__toasts.push(node.textContent);
}).observe(document.getElementById('app-toasts'), {childList: true});
return null;
"""


def page_words(pdf):
    """Per page: (width, height, [(text, x_min, y_min, x_max, y_max), ...]), in points."""
    xml = subprocess.run(['pdftotext', '-bbox', pdf, '-'], check=True, capture_output=True, text=True).stdout
    pages = []
    for page in re.finditer(r'<page width="([\d.]+)" height="([\d.]+)">(.*?)</page>', xml, re.S):
        words = [(m.group(5), *map(float, m.group(1, 2, 3, 4))) for m in re.finditer(
            r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', page.group(3))]
        pages.append((float(page.group(1)), float(page.group(2)), words))
    return pages


def text_sizes(pdf):
    """How many glyph runs were shown at each font size on paper (the size of Tf times the
    scale of the transformation in force), rounded to hundredths of a point."""
    data = open(pdf, 'rb').read()
    sizes = Counter()
    for stream in re.finditer(rb'stream\r?\n(.*?)\r?\nendstream', data, re.S):
        try:
            content = zlib.decompress(stream.group(1)).decode('latin1')
        except zlib.error:
            continue
        scale, stack, operands, size = 1.0, [], [], None
        for token in re.findall(r'<[0-9A-Fa-f]*>|\[[^\]]*\]|\([^)]*\)|/?[^\s<\[(/]+', content):
            if token == 'q':
                stack.append(scale)
            elif token == 'Q':
                scale = stack.pop() if stack else 1.0
            elif token == 'cm':
                a, b, c, d = map(float, operands[-6:-2])
                scale *= abs(a * d - b * c) ** 0.5
            elif token == 'Tf':
                size = float(operands[-1]) * scale
            elif token in ('Tj', 'TJ') and size:
                sizes[round(size, 2)] += 1
            if re.fullmatch(r'-?[\d.]+', token) or token.startswith('/'):
                operands.append(token)
            else:
                operands = []
    return sizes


class PrintedPageTest(unittest.TestCase):
    def setUp(self):
        self.program = Program().start()
        self.addCleanup(self.program.stop)

    def print_text(self, text, paper):
        self.assertGreater(self.program.control.run(SHOW.replace('arguments[0]', json.dumps(text))), 0)
        pdf = os.path.join(self.program.home.root, 'printed-%s.pdf' % paper)
        self.program.control.request({'print_to_file': {'path': pdf, 'paper': paper}}, timeout=60)
        return pdf

    def test_margins_and_text_size_on_a4_and_letter(self):
        # A word too long for a line breaks at the right edge of the text, so its lines show
        # where that edge is; the paragraphs fill more than a page.
        text = '# Поля страницы\n\n' + 'ж' * 700 + '\n\n' + '\n\n'.join(
            'Абзац %d: обычный текст документа, чтобы заполнить страницу.' % i for i in range(60))
        for paper, size in (('iso_a4', (595.3, 841.9)), ('na_letter', (612.0, 792.0))):
            pdf = self.print_text(text, paper)
            pages = page_words(pdf)
            self.assertGreater(len(pages), 1, paper)
            width, height, words = pages[0]
            self.assertTrue(abs(width - size[0]) < 1 and abs(height - size[1]) < 1, (paper, width, height))
            where = '%s: %s' % (paper, words[:3])
            self.assertAlmostEqual(min(w[1] for w in words), MARGIN_PT, delta=1.5, msg=where)
            self.assertTrue(MARGIN_PT <= min(w[2] for w in words) < MARGIN_PT + 12, where)
            edge = max(w[3] for w in words if w[0].startswith('жжж'))
            self.assertTrue(MARGIN_PT - 1 <= width - edge < MARGIN_PT + 10, '%s: right edge at %.2f' % (paper, edge))
            bottom = max(w[4] for w in words)
            self.assertTrue(MARGIN_PT - 1 <= height - bottom < MARGIN_PT + 40, '%s: last line ends at %.2f' % (paper, bottom))
            sizes = text_sizes(pdf)
            body, _ = sizes.most_common(1)[0]
            self.assertAlmostEqual(body, BODY_PT, delta=0.06, msg='%s: %s' % (paper, sizes.most_common(4)))

    def test_no_heading_ends_a_page(self):
        # Sections of every length, so that headings fall all over the pages.
        sections = []
        for i in range(45):
            sections.append('%s Раздел %d' % ('#' * (1 + i % 3), i))
            sections.append(' '.join(['Предложение текста раздела, довольно длинное.'] * (1 + i * 7 % 11)))
        pdf = self.print_text('\n\n'.join(sections), 'iso_a4')
        pages = page_words(pdf)
        self.assertGreater(len(pages), 4)
        for number, (_, _, words) in enumerate(pages, 1):
            last = max(w[2] for w in words)
            line = [w[0] for w in words if abs(w[2] - last) < 3]
            self.assertNotIn('Раздел', line, 'page %d ends with %s' % (number, ' '.join(line)))

    def test_a_print_that_fails_is_told_in_the_window_and_the_window_goes_on(self):
        # The print command answers before its dialog closes, so a failure after the dialog is
        # told to the page on its own. A document with nothing to print fails in the print
        # operation too; the window stays and prints the next one.
        self.program.control.run(KEEP_TOASTS)
        missing = os.path.join(self.program.home.root, 'нет такой папки', 'out.pdf')
        failures = []
        for text, path in (('# Заметки\n', missing), ('', os.path.join(self.program.home.root, 'empty.pdf'))):
            self.assertEqual(self.program.control.run(SHOW.replace('arguments[0]', json.dumps(text))), 1 if text else 0)
            with self.assertRaises(RuntimeError) as failed:
                self.program.control.request({'print_to_file': {'path': path, 'paper': 'iso_a4'}}, timeout=60)
            failures.append(str(failed.exception))
            shown = wait_for(lambda: self.program.control.run('return window.__toasts.splice(0);'),
                             what='the failure shown', accept=lambda toasts: len(toasts) > 0)
            self.assertEqual(shown, ['Печать недоступна: ' + failures[-1]])
        self.assertIn('out.pdf', failures[0])
        pdf = self.print_text('# Дальше\n', 'iso_a4')
        self.assertEqual(page_words(pdf)[0][2][0][0], 'Дальше')


if __name__ == '__main__':
    unittest.main()
