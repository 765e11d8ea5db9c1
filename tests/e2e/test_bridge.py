"""The command bridge and events between the page and the back end."""
import json
import os
import subprocess
import time
import unittest

from harness import COMMAND_RUNNER, PAGE_CLEAN, PAGE_UNSAVED, DrivenTestCase, driven, send_delete_window, wait_for


def runner_failure(name, args):
    """The failure text the dispatcher gives without a window, as the page must see it."""
    out = subprocess.run([COMMAND_RUNNER, name, args], capture_output=True, text=True, timeout=30)
    assert out.returncode == 1, out
    return out.stderr.strip()


def main_window(title='^Scriptory$'):
    out = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', title],
                         capture_output=True, text=True)
    return [int(w) for w in out.stdout.split()]


COLLECT = """
window.__seen = window.__seen || {};
const seen = (window.__seen[arguments[0]] = []);
window.__unlisten = await __scriptory.listen(arguments[0], (e) => seen.push([e.event, e.payload]));
return true;
"""


class BridgeTest(DrivenTestCase):
    def collected(self, event):
        return self.driver.execute('return window.__seen[arguments[0]]', event)

    def test_a_command_answers_json(self):
        self.assertEqual(self.driver.invoke('take_pending'), ('ok', []))
        self.assertEqual(self.driver.invoke('set_dirty', {'dirty': False}), ('ok', None))

    def test_a_text_answer_arrives_exactly_as_the_command_gives_it(self):
        # Markdown whose HTML holds quotes, reverse solidi, non-ASCII and line breaks; and an
        # empty document, whose preview is the empty text.
        for text in ('# "Заголовок" \\ <i>x</i>\n\n```\na\tb\n```\n', ''):
            args = {'req': {'text': text, 'dir': None, 'remoteImages': True}}
            out = subprocess.run([COMMAND_RUNNER, 'render', json.dumps(args)], capture_output=True,
                                 text=True, timeout=30)
            self.assertEqual(out.returncode, 0, out)
            expected = json.loads(out.stdout)
            self.assertIsInstance(expected, str)
            self.assertEqual(self.driver.invoke('render', args), ('ok', expected))

    def test_large_text_answers_in_a_row_arrive_exactly(self):
        # A preview large enough to travel as its change from the previous answer: each answer
        # in a row of edits (non-ASCII and four-byte letters at its start, middle and end, an
        # unchanged text, a small one between, a preview that starts with a byte-order mark)
        # equals the command's own answer.
        lines = ['- *д%d* **b** `c` [л](u) 😀' % n for n in range(1200)]
        texts = ['\n'.join(lines)]
        texts.append(texts[-1].replace('д600*', 'дЖ600* 𝄞', 1))
        texts.append('Ж' + texts[-1])
        texts.append(texts[-1] + '\n\n# конец 😀\n')
        texts.append(texts[-1])
        texts.append('# мало\n')
        texts.append(texts[-3].replace('😀', '😁', 1))
        texts.append(texts[-1].replace('д700*', 'д700* ё', 1))
        # The comment is dropped, so the preview's first letter is the mark.
        texts.append('<!-- c -->\ufeffabc\n\n' + texts[-1])
        texts.append(texts[-1].replace('д900*', 'д900* ю', 1))
        self.driver.run("window.__bodies = []; const read = Response.prototype.arrayBuffer;"
                        " Response.prototype.arrayBuffer = async function () { const b = await read.call(this);"
                        " if (this.url.includes('/render')) window.__bodies.push(b.byteLength); return b; };"
                        " return true;")
        for i, text in enumerate(texts):
            args = {'req': {'text': text, 'dir': None, 'remoteImages': True}}
            out = subprocess.run([COMMAND_RUNNER, 'render', json.dumps(args)], capture_output=True,
                                 text=True, timeout=30)
            self.assertEqual(out.returncode, 0, out)
            expected = json.loads(out.stdout)
            if i != 5:
                self.assertGreater(len(expected), 64 * 1024)
            got = self.driver.invoke('render', args)
            self.assertEqual(got[0], 'ok')
            self.assertTrue(got[1] == expected, 'answer %d differs' % i)
        bodies = self.driver.run('return window.__bodies')
        # Edits inside the list travelled as their changed middles; a heading after the list
        # changes the list's own source position at the start, so that answer is nearly whole;
        # the small text is never kept, and both sides forget the large one then.
        self.assertGreater(bodies[0], 64 * 1024)
        self.assertGreater(bodies[6], 64 * 1024)
        self.assertLess(max(bodies[i] for i in (1, 2, 4, 7, 9)), 2000, bodies)

    def test_a_long_answer_gives_its_start_once_before_it_has_all_arrived(self):
        # Megabytes of preview dense with two-, three- and four-byte letters, so that the pieces
        # it arrives in cut through their sequences: the start given is exactly the beginning of
        # the answer, given once while the answer was still on its way; an answer that comes as a
        # change of the last one is no text's start and gives none. Each is held as many pieces,
        # never as one string, and its parts read from them are the answer's own.
        lines = ['- ж%d 😀 €ё𝄞 **б** 😁 ю' % n for n in range(30000)]
        texts = ['\n'.join(lines), '\n'.join(lines).replace('ж15000 ', 'ж15000 Ж ', 1)]
        for i, text in enumerate(texts):
            args = {'req': {'text': text, 'dir': None, 'remoteImages': True}}
            out = subprocess.run([COMMAND_RUNNER, 'render', '-'], input=json.dumps(args), capture_output=True,
                                 text=True, timeout=60)
            self.assertEqual(out.returncode, 0, out.stderr)
            expected = json.loads(out.stdout)
            self.assertGreater(len(expected.encode()), 2 * 1024 * 1024)
            got = self.driver.run(
                "const starts = []; let resolved = false;"
                " const answer = await __scriptory.invokeText('render', arguments[0], {chars: arguments[1],"
                "   then: (start) => starts.push({start, resolved})}).then((a) => { resolved = true; return a; });"
                " const n = answer.value.length, cuts = [[0, n], [1, 2], [n - 3, n], [12345, 1234567], [n >> 1, (n >> 1) + 70000]];"
                " return {value: answer.value, starts, change: answer.change !== null, pieces: answer.parts(0, n).length,"
                "   parts: cuts.map(([a, b]) => answer.parts(a, b).join('') === answer.value.slice(a, b)),"
                "   slices: answer.change && cuts.map(([a, b]) => answer.change.slice(a, b) === answer.value.slice(a, b))};",
                args, 300000)
            self.assertTrue(got['value'] == expected, 'answer %d differs' % i)
            self.assertGreater(got['pieces'], 1)
            self.assertEqual(got['parts'], [True] * 5)
            if i == 0:
                self.assertEqual(len(got['starts']), 1)
                start = got['starts'][0]
                self.assertFalse(start['resolved'])
                self.assertGreaterEqual(len(start['start'].encode('utf-16-le')) // 2, 300000)
                self.assertLess(len(start['start']), len(expected))
                self.assertTrue(expected.startswith(start['start']), 'the start is the answer\'s beginning')
            else:
                self.assertTrue(got['change'])
                self.assertEqual(got['slices'], [True] * 5)
                self.assertEqual(got['starts'], [])

    def test_long_text_arguments_arrive_byte_exact(self):
        # Long texts travel after the JSON of the arguments as themselves: quotes, reverse solidi,
        # control characters, NUL, non-ASCII, letters beyond the basic plane and text that looks
        # like the stand-in of a long text all arrive unchanged.
        piece = 'a"b\\c\u0001\u0000\n\tд😀𝄞 {"\u0000":5} '
        text = piece * (70000 // len(piece) + 1)
        path = os.path.join(self.driver.home.root, 'длинный.md')
        answer = self.driver.run(
            "return await __scriptory.invoke('save_file', {path: arguments[0], text: arguments[1] + arguments[1],"
            " eol: 'lf', bom: false});", path, text)
        with open(path, 'rb') as f:
            self.assertTrue(f.read() == (text + text).encode('utf-8'), 'the saved bytes are the text')
        self.assertEqual(answer['name'], 'длинный.md')
        # Two long texts in one call, in order, beside short ones.
        markdown = '# Заголовок\n\n' + 'слово *и* `код` 😀\n' * 5000
        args = {'req': {'text': markdown, 'dir': None, 'remoteImages': True}}
        out = subprocess.run([COMMAND_RUNNER, 'render', '-'], input=json.dumps(args), capture_output=True,
                             text=True, timeout=60)
        self.assertEqual(out.returncode, 0, out)
        self.assertTrue(self.driver.invoke('render', args) == ('ok', json.loads(out.stdout)))

    def test_a_failing_command_rejects_with_its_exact_text(self):
        expected = runner_failure('set_dirty', '{"dirty": "yes"}')
        self.assertIn('dirty', expected)
        self.assertEqual(self.driver.invoke('set_dirty', {'dirty': 'yes'}), ('error', expected))

    def test_a_name_outside_the_commands_fails_naming_it(self):
        expected = runner_failure('no_such_command', '{}')
        self.assertIn('no_such_command', expected)
        self.assertEqual(self.driver.invoke('no_such_command'), ('error', expected))

    def test_events_from_a_worker_thread_arrive_in_order(self):
        self.driver.run(COLLECT, 'test-sequence')
        self.driver.control.emit_from_worker('test-sequence', 300)
        seen = wait_for(lambda: self.collected('test-sequence'), accept=lambda s: len(s) >= 300,
                        what='300 events')
        self.assertEqual(seen, [['test-sequence', {'n': n}] for n in range(300)])

    def test_unlisten_stops_the_handler(self):
        self.driver.run(COLLECT, 'test-unlisten')
        self.driver.control.emit_from_worker('test-unlisten', 1)
        wait_for(lambda: self.collected('test-unlisten'), what='the first event')
        self.driver.run('window.__unlisten(); return true;')
        self.driver.control.emit_from_worker('test-unlisten', 5)
        self.driver.control.emit_from_worker('test-sequence-end', 1)
        time.sleep(0.3)
        self.assertEqual(self.collected('test-unlisten'), [['test-unlisten', {'n': 0}]])

    def test_window_operations(self):
        self.assertEqual(self.driver.run("return await __scriptory.window.isFullscreen();"), False)
        self.driver.run("await __scriptory.window.setTitle('Заметки.md — изменён'); return true;")
        name = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', 'Заметки.md'],
                              capture_output=True, text=True).stdout.split()
        self.assertEqual(len(name), 1)
        self.driver.run("await __scriptory.window.setTitle('Scriptory'); return true;")
        for theme in ('dark', 'light', None):
            self.assertIsNone(self.driver.run('return await __scriptory.window.setTheme(arguments[0]);', theme))
        refused = self.driver.run("try { await __scriptory.window.setTheme('sepia'); return 'set'; }"
                                  " catch (e) { return e; }")
        self.assertEqual(refused, 'неизвестная тема окна: sepia')

    def test_other_window_operations_are_out_of_the_pages_reach(self):
        for operation in ('close', 'set_size', 'set_position', 'minimize', 'open_devtools'):
            with self.subTest(operation=operation):
                refused = self.driver.run(
                    "const r = await fetch('ipc://localhost/window/' + arguments[0], {method: 'POST',"
                    " body: '{}', headers: {'Content-Type': 'text/plain'}});"
                    " return [r.status, await r.text()];", operation)
                self.assertEqual(refused, [400, 'неизвестная операция окна: ' + operation])
        self.assertEqual(len(main_window()), 1)


class ForeignOriginTest(unittest.TestCase):
    """A call from any origin but the page's own is refused before any command runs."""

    def test_a_call_from_a_foreign_origin_has_no_effect(self):
        with driven() as driver:
            window = wait_for(main_window, what='the window')[0]
            # Control: from the page, the unsaved flag keeps the window open on a close request.
            driver.run(COLLECT, 'confirm-quit')
            self.assertTrue(driver.run(PAGE_UNSAVED))
            send_delete_window(window)
            wait_for(lambda: driver.execute("return window.__seen['confirm-quit'].length"), what='confirm-quit')
            # The window now carries the unsaved document's title.
            self.assertEqual(main_window('^Без названия — изменён$'), [window])
            # The page asks whether to save; the answer comes later.
            wait_for(lambda: driver.execute("return !document.getElementById('app-modal').hidden"), what='the question')
            driver.run("document.querySelector('#app-modal-actions button[data-id=cancel]').click(); return true;")
            self.assertFalse(driver.run(PAGE_CLEAN))

            # A sandboxed frame has an opaque origin ("null"): its call must be refused.
            driver.run("const f = document.createElement('iframe'); f.id = 'foreign';"
                       " f.sandbox = 'allow-scripts'; f.src = '/foreign';"
                       " const loaded = new Promise((r) => (f.onload = r));"
                       " document.body.append(f); await loaded; return true;")
            driver.switch_to_frame(driver.find('#foreign'))
            answer = driver.run(
                "try { const r = await fetch('ipc://localhost/set_dirty', {method: 'POST',"
                " body: JSON.stringify({dirty: true}), headers: {'Content-Type': 'text/plain'}});"
                " return [self.origin, r.status]; } catch (e) { return [self.origin, 'failed']; }")
            self.assertEqual(answer, ['null', 'failed'])
            driver.switch_to_frame(None)

            # Not dirty, so the close goes through and the program ends.
            self.assertEqual(main_window('^Без названия$'), [window])
            send_delete_window(window)
            wait_for(lambda: not main_window('^Без названия$'), what='the window to close')


if __name__ == '__main__':
    unittest.main()
