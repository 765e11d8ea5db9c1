"""The real program shows the page's frame, styled, and the controller reaches the back end."""
import unittest

from harness import DrivenTestCase, artifact, image_spread

# The controller's test namespace, from the module the page itself loaded.
APP = "const app = (await import('/app.js')).testing;"


class PageFrameTest(DrivenTestCase):
    def test_the_frame_is_shown_with_its_ids(self):
        frame = self.driver.run("""
            const ids = [...document.querySelectorAll('[id^=app-]')].map((node) => node.id);
            return {
              ids,
              body: [...document.body.classList],
              welcome: getComputedStyle(document.getElementById('app-welcome')).display,
              workspace: getComputedStyle(document.getElementById('app-workspace')).display,
              symbols: document.querySelectorAll('body > svg > symbol').length,
            };
        """)
        for name in ('app-btn-sidebar', 'app-doc-name', 'app-modes', 'app-banners', 'app-workspace',
                     'app-editor', 'app-preview', 'app-status', 'app-welcome', 'app-drop', 'app-toasts',
                     'app-modal', 'app-modal-actions'):
            self.assertIn(name, frame['ids'])
        self.assertIn('mode-split', frame['body'])
        self.assertIn('no-doc', frame['body'])
        self.assertEqual((frame['welcome'], frame['workspace']), ('flex', 'none'))
        self.assertEqual(frame['symbols'], 26)

    def test_stylesheets_and_logo_come_from_the_packed_assets(self):
        seen = self.driver.run("""
            const logo = document.querySelector('.welcome-logo');
            if (!logo.complete) await new Promise((resolve) => logo.addEventListener('load', resolve, {once: true}));
            const bar = document.querySelector('.titlebar').getBoundingClientRect();
            const dark = matchMedia('(prefers-color-scheme: dark)').matches;
            return {
              logo: [logo.naturalWidth, logo.naturalHeight],
              titlebar: bar.height,
              background: getComputedStyle(document.body).backgroundColor,
              dark,
            };
        """)
        self.assertEqual(seen['logo'], [256, 256])
        self.assertEqual(seen['titlebar'], 48)
        # The palette resolves in this web view too (each colour holds its light and dark value).
        self.assertEqual(seen['background'], 'rgb(16, 17, 20)' if seen['dark'] else 'rgb(244, 245, 247)')

    def test_themes_switch_the_palette(self):
        seen = self.driver.run("""
            const root = document.documentElement;
            const colours = [];
            for (const theme of ['dark', 'light']) {
              root.setAttribute('data-theme', theme);
              colours.push(getComputedStyle(document.body).backgroundColor);
            }
            root.removeAttribute('data-theme');
            return colours;
        """)
        self.assertEqual(seen, ['rgb(16, 17, 20)', 'rgb(244, 245, 247)'])

    def test_call_round_trip_from_the_controller(self):
        seen = self.driver.run(APP + """
            const pending = await app.call('take_pending');
            let failure = null;
            try {
              await app.call('read_file', {path: '/nonexistent/scriptory-e2e.md'});
            } catch (e) {
              failure = app.errText(e);
            }
            return {pending, failure};
        """)
        self.assertEqual(seen, {'pending': [], 'failure': 'файл не найден'})

    def test_notices_show_in_the_window(self):
        self.driver.run(APP + """
            app.banner('disk', {text: 'Файл «заметки.md» изменён на диске.',
                                actions: [{label: 'Загрузить с диска', primary: true, run() {}}]});
            app.toast('Сохранено', '', 60000);
            // Let the notices finish sliding in before the picture is taken.
            await new Promise((resolve) => setTimeout(resolve, 500));
        """)
        path = self.driver.screenshot(artifact('page-frame.png'))
        self.assertGreater(image_spread(path), 0.01)
        chosen = self.driver.run(APP + """
            const answer = app.modal({title: 'Сохранить изменения?', buttons: [
              {id: 'cancel', label: 'Отмена'}, {id: 'save', label: 'Сохранить', kind: 'primary'}]});
            // The dialog shows once the queue reaches it, a moment after the call.
            while (!app.modalOpen()) await new Promise((resolve) => setTimeout(resolve, 10));
            const focused = document.activeElement.dataset.id;
            document.activeElement.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}));
            const id = await answer;
            app.dropBanner('disk');
            return {focused, id, open: app.modalOpen(), banners: document.getElementById('app-banners').children.length};
        """)
        self.assertEqual(chosen, {'focused': 'save', 'id': 'save', 'open': False, 'banners': 0})


if __name__ == '__main__':
    unittest.main()
