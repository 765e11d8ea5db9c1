"""The page comes from the packed assets under its content security policy."""
import unittest

from harness import DrivenTestCase

# Collects policy violations while `body` runs, then answers them with body's result.
WITH_VIOLATIONS = """
const violations = [];
const note = (e) => violations.push(e.violatedDirective + ' ' + e.blockedURI);
document.addEventListener('securitypolicyviolation', note);
const result = await (async () => { %s })();
await new Promise((resolve) => setTimeout(resolve, 100));
document.removeEventListener('securitypolicyviolation', note);
return {result, violations};
"""


class PagePolicyTest(DrivenTestCase):
    def run_watched(self, body):
        return self.driver.run(WITH_VIOLATIONS % body)

    def test_page_runs_its_module_scripts_from_the_packed_assets(self):
        self.assertEqual(self.driver.url(), 'app://localhost/index.html')
        self.assertEqual(self.driver.title(), 'Scriptory')
        modules = self.driver.execute(
            "return [...document.querySelectorAll('script:not([data-test])')]"
            ".map(s => [s.type, !!s.src, s.text.trim()])")
        self.assertTrue(modules)
        for kind, external, text in modules:
            self.assertEqual((kind, external, text), ('module', True, ''))

    def test_dynamic_import_of_a_page_module_runs(self):
        # A query makes it a new module URL, so it is fetched and evaluated again.
        seen = self.run_watched("const m = await import('/logic.js?fresh=' + Math.random());"
                                " return Object.keys(m).length > 0;")
        self.assertEqual(seen, {'result': True, 'violations': []})

    def test_inline_script_is_blocked(self):
        seen = self.run_watched("const s = document.createElement('script'); s.dataset.test = '';"
                                " s.textContent = 'window.__inlineRan = true';"
                                " document.head.append(s);"
                                " return window.__inlineRan === true;")
        self.assertFalse(seen['result'])
        self.assertEqual([v.split(' ')[0] for v in seen['violations']], ['script-src-elem'])

    def test_fetch_to_the_network_or_the_page_origin_is_blocked(self):
        for address in ('https://example.com/', '/index.html', 'app://localhost/app.css'):
            with self.subTest(address=address):
                seen = self.run_watched("try { await fetch(%r); return 'fetched'; }"
                                        " catch (e) { return 'refused'; }" % address)
                self.assertEqual(seen['result'], 'refused')
                self.assertEqual(len(seen['violations']), 1, seen)
                self.assertTrue(seen['violations'][0].startswith('connect-src '), seen)

    def test_command_call_passes_the_policy(self):
        seen = self.run_watched("return await __scriptory.invoke('take_pending');")
        self.assertEqual(seen, {'result': [], 'violations': []})

    def test_an_unknown_path_serves_the_page(self):
        # Relative addresses of that page resolve under the unknown folder, so only the
        # document itself is looked at.
        self.driver.navigate('app://localhost/no/such/image.png')
        try:
            served = self.driver.run(
                "for (let i = 0; i < 200 && document.readyState !== 'complete'; i++)"
                "  await new Promise((r) => setTimeout(r, 25));"
                " return [location.pathname, document.title,"
                " !!document.querySelector('script[type=module][src]')];")
            self.assertEqual(served, ['/no/such/image.png', 'Scriptory', True])
        finally:
            self.driver.navigate('app://localhost/index.html')


if __name__ == '__main__':
    unittest.main()
