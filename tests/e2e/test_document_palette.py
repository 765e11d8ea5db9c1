"""The document stylesheet in the real web view: the page's theme attribute picks the palette
of rendered documents, over whatever the system prefers; blocks that open a box keep no gap above
them in the preview."""
import os
import unittest

from harness import ROOT, DrivenTestCase, Program, wait_for

FIXTURES = os.path.join(ROOT, 'tests', 'export', 'fixtures')

# Renders a small document into a fresh article, sets the theme and reads a few colours once
# the colour transitions have ended.
COLOURS_UNDER_THEME = """
const [theme, html] = args;
const article = document.createElement('article');
article.className = 'markdown-body';
article.innerHTML = html;
document.body.append(article);
if (theme === null) delete document.documentElement.dataset.theme;
else document.documentElement.dataset.theme = theme;
await Promise.all(document.getAnimations().map((animation) => animation.finished));
const colour = (selector, property) => getComputedStyle(article.querySelector(selector))[property];
const seen = {
  text: colour('p', 'color'),
  link: colour('a', 'color'),
  code: colour('code', 'backgroundColor'),
  tip: colour('.markdown-alert-tip', 'borderLeftColor'),
};
article.remove();
return seen;
"""

LIGHT = {'text': 'rgb(31, 35, 41)', 'link': 'rgb(59, 91, 219)', 'code': 'rgb(246, 247, 249)',
         'tip': 'rgb(47, 158, 68)'}
DARK = {'text': 'rgb(213, 217, 224)', 'link': 'rgb(142, 168, 255)', 'code': 'rgb(31, 33, 40)',
        'tip': 'rgb(76, 194, 107)'}


class DocumentPaletteTest(DrivenTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        status, cls.html = cls.driver.invoke('render', {'req': {
            'text': 'Text with a [link](https://example.org) and `code`.\n\n> [!TIP]\n> Hint.\n',
            'dir': None, 'remoteImages': True}})
        assert status == 'ok', cls.html

    def colours(self, theme):
        return self.driver.run(COLOURS_UNDER_THEME, theme, self.html)

    def test_the_theme_attribute_chooses_the_palette(self):
        self.assertEqual(self.colours('dark'), DARK)
        self.assertEqual(self.colours('light'), LIGHT)

    def test_without_a_theme_the_light_system_gives_the_light_palette(self):
        self.assertEqual(self.colours(None), LIGHT)


class BoxedHeadingsTest(unittest.TestCase):
    def test_a_heading_that_opens_a_box_in_the_preview_has_no_gap_above_it(self):
        program = Program(os.path.join(FIXTURES, 'boxed-headings.md'))
        self.addCleanup(program.stop)
        program.start()
        wait_for(lambda: program.control.run("return document.querySelectorAll('#app-preview h2').length;"),
                 what='the preview', accept=lambda count: count == 5)
        with open(os.path.join(FIXTURES, 'heading-gaps.js'), encoding='utf-8') as f:
            gaps = program.control.run('return (%s)(document.getElementById("app-preview"));' % f.read())
        self.assertEqual(gaps, [['В цитате', 0], ['В заметке', 0], ['В пункте', 0], ['В раскрытом', 0],
                                ['В ячейке', 0]])


if __name__ == '__main__':
    unittest.main()
