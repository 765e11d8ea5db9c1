"""Crash recovery with the real program: a draft written before a forced end comes back, byte
for byte, at the next start, and stops coming back once it is discarded."""
import json
import os
import signal
import subprocess
import time
import unittest

from harness import APP_ID, COMMAND_RUNNER, Home, Program, wait_for

# Line breaks, quotes, a backslash, a control character, Cyrillic and a character beyond the
# basic plane: everything the page may hold must survive the trip.
DRAFT = {'path': None, 'text': '# Черновик\n\tстрока "в кавычках" \\ \u0001 \U0001F600\n', 'eol': 'crlf',
         'bom': True, 'diskHash': None, 'savedAt': 12345}


class RecoveryTest(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.addCleanup(self.home.remove)

    def command(self, name, args):
        """One command through the real dispatcher in a process of its own, as at a new start."""
        out = subprocess.run([COMMAND_RUNNER, name, json.dumps(args)], env=self.home.env(),
                             capture_output=True, text=True, timeout=60)
        self.assertEqual(out.returncode, 0, out.stderr)
        return json.loads(out.stdout)

    def offered_file(self, draft_id):
        return os.path.join(self.home.data, APP_ID, 'offered-drafts', draft_id + '.json')

    def run_until_killed(self):
        """Starts the program, makes the page hold an unsaved draft, then ends it with SIGKILL."""
        program = Program(home=self.home)
        self.addCleanup(lambda: program.process and program.process.poll() is None and program.process.kill())
        program.start()
        before = int(time.time())
        program.control.run(
            "await __scriptory.invoke('set_dirty', {dirty: true});"
            "await __scriptory.invoke('update_draft', {draft: %s});"
            "return true;" % json.dumps(DRAFT))
        after = int(time.time())
        with open(self.home.recovery, 'rb') as f:
            written = f.read()
        program.process.send_signal(signal.SIGKILL)  # no exit handler runs
        self.assertEqual(program.process.wait(timeout=15), -signal.SIGKILL)
        return written, before, after

    def test_the_draft_held_at_sigkill_is_offered_byte_exact_until_discarded(self):
        written, before, after = self.run_until_killed()
        stored = json.loads(written.decode('utf-8'))
        self.assertTrue(before <= stored['savedAt'] <= after, stored['savedAt'])
        self.assertEqual(dict(stored, savedAt=DRAFT['savedAt']), DRAFT)

        data = self.command('startup', {})
        self.assertEqual(data['platform'], 'linux')
        draft_id = '%d-0' % stored['savedAt']
        self.assertEqual(data['recovery'], [{'id': draft_id, 'draft': stored, 'diskChanged': False}])
        self.assertFalse(os.path.exists(self.home.recovery))
        with open(self.offered_file(draft_id), 'rb') as f:
            self.assertEqual(f.read(), written)

        # Offered at every start until the page discards it.
        self.assertEqual(len(self.command('startup', {})['recovery']), 1)
        self.assertIsNone(self.command('discard_draft', {'id': draft_id}))
        self.assertFalse(os.path.exists(self.offered_file(draft_id)))
        self.assertEqual(self.command('startup', {})['recovery'], [])

    def test_a_long_document_edited_in_the_window_is_drafted_and_offered_at_the_next_start(self):
        # Above 2,000,000 characters the render waits as long as the draft does: both go out.
        text = '# Длинный\n\n' + 'Строка текста для черновика.\n\n' * 70_000
        path = os.path.join(self.home.root, 'long.md')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)
        program = Program(path, home=self.home)
        self.addCleanup(lambda: program.process and program.process.poll() is None and program.process.kill())
        program.start()
        wait_for(lambda: program.control.run('return window.__scpt?.editor().doc.length === %d' % len(text)),
                 timeout=60, what='the document in the editor')
        program.control.run("const editor = __scpt.editor();"
                            " editor.view.dispatch({changes: {from: 0, insert: 'правка '}, userEvent: 'input.type'});"
                            " return true;")

        def drafted():
            try:
                with open(self.home.recovery, encoding='utf-8') as f:
                    return json.load(f)
            except (OSError, ValueError):
                return None
        stored = wait_for(lambda: (drafted() or {}).get('text') == 'правка ' + text and drafted(), timeout=30,
                          what='the draft of the edited text')
        self.assertEqual(stored['path'], path)
        wait_for(lambda: program.control.run(
            "return document.getElementById('app-preview').firstElementChild?.textContent.includes('правка')"),
            timeout=30, what='the edit in the preview')
        program.process.send_signal(signal.SIGKILL)
        self.assertEqual(program.process.wait(timeout=15), -signal.SIGKILL)

        offered = self.command('startup', {})['recovery']
        self.assertEqual([o['draft'] for o in offered], [stored])

    def test_random_edits_of_a_long_document_are_drafted_byte_for_byte(self):
        # The draft of a long text goes as its change from the text held for the renders; the
        # draft on disk must be the editor's text all the same, whatever falls at the change's
        # ends. Half of a pair of surrogates is written as the replacement character.
        text = ''.join('## Раздел %d 😀\r\n\nСтрока ё € 𝄞 текста %d.\n\n' % (i, i) for i in range(4000))
        path = os.path.join(self.home.root, 'long.md')
        with open(path, 'w', encoding='utf-8', newline='') as f:
            f.write(text)
        program = Program(path, home=self.home)
        self.addCleanup(lambda: program.process and program.process.poll() is None and program.process.kill())
        program.start()
        wait_for(lambda: program.control.run('return window.__scpt?.editor().doc.length > 100000'),
                 timeout=60, what='the document in the editor')

        def drafted():
            try:
                with open(self.home.recovery, encoding='utf-8') as f:
                    return json.load(f).get('text')
            except (OSError, ValueError):
                return None
        for seed in range(1, 8):
            expected = program.control.run(RANDOM_EDITS.replace('SEED', str(seed)))
            wait_for(lambda: drafted() == expected, timeout=30, what='the draft of round %d' % seed)


# A few random edits of the editor's text; answers the text as it travels.
RANDOM_EDITS = """
const editor = __scpt.editor();
const pieces = ['a', 'ё', '€', '😀', '\\ud83d', '\\ude00', '\\n', '\\r\\n', '\\ufeff', '𝄞x', ''];
let seed = SEED;
const next = (n) => ((seed = (seed * 1103515245 + 12345) % 2147483648), seed % n);
for (let k = 0; k < 1 + next(3); k++) {
  const length = editor.view.state.doc.length;
  const from = next(length);
  const to = next(3) === 0 ? Math.min(length, from + next(40)) : from;
  editor.view.dispatch({changes: {from, to, insert: pieces[next(pieces.length)] + pieces[next(pieces.length)]}, userEvent: 'input.type'});
}
return editor.text().toWellFormed();
"""


if __name__ == '__main__':
    unittest.main()
