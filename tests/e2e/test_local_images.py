"""Local images reach the page through the mdfile scheme; a missing one is broken and a plain
http image is refused by the page's policy."""
import os
import shutil
import tempfile
import unittest
import urllib.parse

from harness import ROOT, DrivenTestCase

PICTURE = os.path.join(ROOT, 'tests', 'export', 'fixtures', 'picture.png')

# Loads one image from args[0] in the page and reports how it ended, its natural width and the
# policy violations seen meanwhile.
LOAD_IMAGE = """
const violations = [];
const note = (e) => violations.push(e.violatedDirective);
document.addEventListener('securitypolicyviolation', note);
const img = document.createElement('img');
const outcome = await new Promise((resolve) => {
  img.onload = () => resolve('loaded');
  img.onerror = () => resolve('broken');
  setTimeout(() => resolve('timeout'), 10000);
  img.src = args[0];
  document.body.append(img);
});
await new Promise((resolve) => setTimeout(resolve, 100));
document.removeEventListener('securitypolicyviolation', note);
img.remove();
return [outcome, img.naturalWidth, violations];
"""

# Puts rendered HTML into the page and waits for its one image.
SHOW_RENDERED = """
const box = document.createElement('div');
box.innerHTML = args[0];
const img = box.querySelector('img');
const outcome = new Promise((resolve) => {
  img.onload = () => resolve('loaded');
  img.onerror = () => resolve('broken');
  setTimeout(() => resolve('timeout'), 10000);
});
document.body.append(box);
const result = [await outcome, img.naturalWidth, img.getAttribute('src')];
box.remove();
return result;
"""


def mdfile_url(path):
    return 'mdfile://localhost' + urllib.parse.quote(path, safe='/')


class LocalImagesTest(DrivenTestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix='scpt-images ё ')
        shutil.copy(PICTURE, os.path.join(cls.folder, 'my picture.png'))
        with open(os.path.join(cls.folder, 'notes.txt'), 'w') as f:
            f.write('not an image')
        super().setUpClass()

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def load(self, url):
        return self.driver.run(LOAD_IMAGE, url)

    def test_a_rendered_local_image_shows_through_the_scheme(self):
        status, html = self.driver.invoke('render', {'req': {
            'text': '![a picture](<my picture.png>)', 'dir': self.folder, 'remoteImages': True}})
        self.assertEqual(status, 'ok', html)
        outcome, width, src = self.driver.run(SHOW_RENDERED, html)
        self.assertEqual(src, mdfile_url(os.path.join(self.folder, 'my picture.png')))
        self.assertEqual((outcome, width), ('loaded', 240))

    def test_a_query_does_not_change_the_answer(self):
        url = mdfile_url(os.path.join(self.folder, 'my picture.png')) + '?x=1'
        self.assertEqual(self.load(url), ['loaded', 240, []])

    def test_missing_and_non_image_files_are_broken(self):
        for name in ('missing.png', 'notes.txt'):
            with self.subTest(name=name):
                self.assertEqual(self.load(mdfile_url(os.path.join(self.folder, name))), ['broken', 0, []])

    def test_a_plain_http_image_is_blocked_by_the_policy(self):
        outcome, width, violations = self.load('http://127.0.0.1:9/a.png')
        self.assertEqual((outcome, width), ('broken', 0))
        self.assertEqual(violations, ['img-src'])


if __name__ == '__main__':
    unittest.main()
