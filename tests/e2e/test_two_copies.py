"""Two copies of the real program running at once with one data folder, as every "Open with"
starts a new process: neither offers, moves, replaces or deletes the other's unsaved draft, and
each copy's last draft comes back after that copy is killed."""
import glob
import json
import os
import signal
import unittest

from harness import APP_ID, home_and_folder, PAGE_TYPE_AT_START, Program, stop_process, wait_for

BANNERS = "return [...document.querySelectorAll('#app-banners .banner')].map((b) => b.dataset.banner);"


class TwoCopiesTest(unittest.TestCase):
    def setUp(self):
        self.home, self.folder = home_and_folder(self, 'scriptory-two-')
        self.data = os.path.join(self.home.data, APP_ID)
        self.docs = {}
        for name in ('a.md', 'b.md'):
            self.docs[name] = os.path.join(self.folder, name)
            with open(self.docs[name], 'w', encoding='utf-8') as f:
                f.write('# %s\n' % name)

    def start(self, name, *args):
        program = Program(*args, home=self.home, name=name)
        self.addCleanup(lambda: stop_process(program.process))
        return program.start()

    def drafts(self):
        """The texts of the draft files in the data folder, by file name."""
        found = {}
        for path in glob.glob(os.path.join(self.data, 'recovery*.json')):
            try:
                with open(path, encoding='utf-8') as f:
                    found[os.path.basename(path)] = json.load(f)['text']
            except (OSError, ValueError):
                pass  # replaced while read
        return found

    def offered(self):
        texts = []
        for path in sorted(glob.glob(os.path.join(self.data, 'offered-drafts', '*.json'))):
            with open(path, encoding='utf-8') as f:
                texts.append(json.load(f)['text'])
        return texts

    def type_and_wait_for_draft(self, program, text):
        """Types at the start of the document; answers the draft file the page's timer wrote it to."""
        whole = program.control.run(PAGE_TYPE_AT_START % json.dumps(text))
        return wait_for(lambda: next((name for name, held in self.drafts().items() if held == whole), None),
                        what='the draft of ' + repr(whole))

    def test_each_copy_keeps_its_own_draft_until_it_ends(self):
        first = self.start('first', self.docs['a.md'])
        first_file = self.type_and_wait_for_draft(first, 'A1 ')

        second = self.start('second', self.docs['b.md'])
        self.assertEqual(second.control.run(BANNERS), [], 'the live copy\'s draft is offered')
        self.assertEqual(self.drafts().get(first_file), 'A1 # a.md\n')
        self.assertEqual(self.offered(), [])

        second_file = self.type_and_wait_for_draft(second, 'B1 ')
        self.assertNotEqual(second_file, first_file)
        self.assertEqual(self.type_and_wait_for_draft(first, 'A2 '), first_file)
        self.assertEqual(self.drafts(), {first_file: 'A2 A1 # a.md\n', second_file: 'B1 # b.md\n'})

        # Saving in the second copy ends its own draft only.
        self.assertTrue(second.control.run('return await __scpt.save();'))
        wait_for(lambda: second_file not in self.drafts(), what='the saved copy\'s draft to go')
        self.assertEqual(self.drafts(), {first_file: 'A2 A1 # a.md\n'})

        # The first copy dies; the next start offers its last text.
        first.process.send_signal(signal.SIGKILL)
        first.process.wait(timeout=15)
        third = self.start('third')
        self.assertEqual(len(third.control.run(BANNERS)), 1)
        self.assertEqual(self.offered(), ['A2 A1 # a.md\n'])
        self.assertEqual(second.control.run(BANNERS), [])

        # The second copy dies unsaved: its draft too comes back, and the live third copy's
        # offer stays where it is.
        self.type_and_wait_for_draft(second, 'B2 ')
        second.process.send_signal(signal.SIGKILL)
        second.process.wait(timeout=15)
        fourth = self.start('fourth')
        self.assertEqual(len(fourth.control.run(BANNERS)), 2)
        self.assertEqual(sorted(self.offered()), ['A2 A1 # a.md\n', 'B2 B1 # b.md\n'])


if __name__ == '__main__':
    unittest.main()
