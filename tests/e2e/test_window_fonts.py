"""The window's fonts: the page's font stacks leave out, in the window only, the families this
machine cannot resolve, and every text is drawn in the same font as with the stacks as written,
also when the font configuration binds a missing family to an installed one."""
import os
import subprocess
import tempfile
import unittest

from harness import Program

# For each stack and a few weights and styles: the width of one text drawn with the stack as the
# stylesheet writes it, with the property the page uses, and with plain sans-serif; and the stacks
# as written and as used.
WIDTHS = """
const declared = (file, name) => {
  for (const sheet of document.styleSheets) {
    if (!sheet.href || !sheet.href.endsWith('/' + file)) continue;
    for (const rule of sheet.cssRules) {
      const value = rule.style && rule.style.getPropertyValue(name);
      if (value) return value.trim();
    }
  }
  return null;
};
const root = getComputedStyle(document.documentElement);
const text = 'Просмотр Markdown — Scriptory 0123 Wgj';
const width = (family, weight, style) => {
  const span = document.createElement('span');
  span.style.cssText = 'position:absolute;left:0;top:0;white-space:nowrap;font-size:24px;' +
    `font-weight:${weight};font-style:${style};font-family:${family}`;
  span.textContent = text;
  document.body.append(span);
  const w = span.getBoundingClientRect().width;
  span.remove();
  return w;
};
const stacks = {};
const cases = [];
for (const [file, name] of [['app.css', '--ui'], ['app.css', '--mono'], ['markdown.css', '--md-font'], ['markdown.css', '--md-mono']]) {
  const written = declared(file, name);
  stacks[name] = {written, used: root.getPropertyValue(name).trim()};
  for (const [weight, style] of [[400, 'normal'], [550, 'normal'], [700, 'normal'], [400, 'italic']]) {
    cases.push({name, weight, style, written: width(written, weight, style),
                used: width(`var(${name})`, weight, style), sans: width('sans-serif', weight, style)});
  }
}
return {stacks, cases};
"""


def families(stack):
    return [part.strip().strip('"\'') for part in stack.split(',')]


class WindowFontsTest(unittest.TestCase):
    def measure(self, env=None):
        program = Program(env=env).start()
        try:
            return program.control.run(WIDTHS)
        finally:
            program.stop()

    def assert_same_fonts(self, seen):
        for case in seen['cases']:
            self.assertAlmostEqual(case['used'], case['written'], delta=0.01, msg=case)

    def test_missing_families_are_left_out_and_the_text_looks_the_same(self):
        seen = self.measure()
        self.assert_same_fonts(seen)
        ui = seen['stacks']['--ui']
        self.assertIn('-apple-system', families(ui['written']))
        self.assertNotIn('-apple-system', families(ui['used']))
        # Only named families go, in their order; the generic keywords stay.
        for stack in seen['stacks'].values():
            written, used = families(stack['written']), families(stack['used'])
            self.assertEqual([f for f in written if f in used], used)
            self.assertEqual(used[-1], written[-1])

    def test_a_missing_family_bound_strongly_to_an_installed_font_stays(self):
        serif = subprocess.run(['fc-match', '-f', '%{family[0]}', 'serif'], capture_output=True, text=True,
                               check=True).stdout.strip()
        self.assertTrue(serif)
        folder = tempfile.mkdtemp(prefix='scriptory-fonts-')
        self.addCleanup(subprocess.run, ['rm', '-rf', folder])
        config = os.path.join(folder, 'fonts.conf')
        with open(config, 'w', encoding='utf-8') as f:
            f.write('<?xml version="1.0"?><fontconfig>'
                    '<include ignore_missing="yes">/etc/fonts/fonts.conf</include>'
                    '<alias binding="strong"><family>SF Pro Text</family><prefer><family>%s</family></prefer></alias>'
                    '<alias binding="weak"><family>Menlo</family><accept><family>%s</family></accept></alias>'
                    '</fontconfig>' % (serif, serif))
        seen = self.measure({'FONTCONFIG_FILE': config})
        self.assert_same_fonts(seen)
        # The alias reached the engine, so a family wrongly left out would have shown.
        ui_cases = [c for c in seen['cases'] if c['name'] == '--ui']
        self.assertTrue(all(abs(c['written'] - c['sans']) > 1 for c in ui_cases), ui_cases)
        self.assertIn('SF Pro Text', families(seen['stacks']['--ui']['used']))
        self.assertIn('SF Pro Text', families(seen['stacks']['--md-font']['used']))
        # A weak fallback does not make a family installed.
        self.assertNotIn('Menlo', families(seen['stacks']['--mono']['used']))


if __name__ == '__main__':
    unittest.main()
