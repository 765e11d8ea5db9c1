"""Printing, opening addresses with the system's handlers and showing files in the file manager,
through the real program and stand-ins for the desktop's programs."""
import json
import os
import unittest

from desktop import (HELPERS, FakeOpener, PageCalls, PrivateSessionBus, UnansweringMount, gtk_python,
                     install_session_service, invoke, pause, quit_program, visible_windows, wait_count, wait_window)
from harness import Home, Program

class PrintTest(unittest.TestCase):
    def test_print_answers_at_once_and_quit_still_ends_while_its_dialog_is_open(self):
        program = Program().start()
        self.addCleanup(program.stop)
        self.assertEqual(invoke(program.control, 'print'), {'ok': None})
        dialog = wait_window('^Печать$')
        # Asked again, the open dialog comes forward; no second one.
        self.assertEqual(invoke(program.control, 'print'), {'ok': None})
        self.assertEqual(visible_windows('^Печать$'), [dialog])
        self.assertEqual(quit_program(program), 0)


class OpenerTest(unittest.TestCase):
    def setUp(self):
        home = Home()
        self.opener = FakeOpener(home)
        self.program = Program(home=home).start()
        self.addCleanup(self.program.stop)

    def test_web_and_mail_addresses_reach_the_default_handler_exactly_as_given(self):
        addresses = ['https://Example.org/Путь/Doc?Q=A%20b#Part', 'HTTPS://EXAMPLE.ORG/UP',
                     'mailto:Someone@Example.org?subject=Привет']
        for address in addresses:
            self.assertEqual(invoke(self.program.control, 'open_external', {'target': address}), {'ok': None})
        self.assertEqual(sorted(self.opener.wait_opened(3)), sorted(addresses))

    def test_a_navigation_away_is_refused_and_web_and_mail_addresses_open_outside(self):
        for address in ('https://example.com/Nav?x=Ж', 'mailto:a@example.org', 'file:///etc/hostname',
                        'data:text/html,<b>x</b>', 'about:blank'):
            where = self.program.control.run(
                'location.href = %s; await new Promise((r) => setTimeout(r, 300)); return location.href;'
                % json.dumps(address))
            self.assertEqual(where, 'app://localhost/index.html', address)
        # Handed over in the web view's standard form; the other schemes open nothing.
        self.assertEqual(sorted(self.opener.wait_opened(2)),
                         ['https://example.com/Nav?x=%D0%96', 'mailto:a@example.org'])
        pause(0.5)
        self.assertEqual(len(self.opener.opened()), 2)


class RevealTest(unittest.TestCase):
    """Showing a file in its folder, on a session bus of the test's own."""

    def start(self, with_file_manager):
        home = Home()
        self.addCleanup(home.remove)
        self.opener = FakeOpener(home)
        self.shown = os.path.join(home.root, 'shown.jsonl')
        if with_file_manager:
            install_session_service(home.data, 'org.freedesktop.FileManager1',
                                    [gtk_python(), os.path.join(HELPERS, 'fake_file_manager.py'), self.shown])
        bus = PrivateSessionBus(home.env(), home.root).start()
        self.addCleanup(bus.stop)
        program = Program(home=home, env={'DBUS_SESSION_BUS_ADDRESS': bus.address})
        self.addCleanup(program.stop)  # before the bus goes
        self.folder = os.path.join(home.root, 'docs')
        os.makedirs(self.folder)
        self.file = os.path.join(self.folder, 'рисунок 1.png')
        with open(self.file, 'wb') as f:
            f.write(b'\x89PNG')
        return program.start()

    def shown_items(self):
        try:
            with open(self.shown) as f:
                return [json.loads(line) for line in f if line.strip() != 'ready']
        except FileNotFoundError:
            return []

    def test_the_file_manager_is_asked_to_show_the_item(self):
        program = self.start(with_file_manager=True)
        for path in (self.file, self.folder):
            self.assertEqual(invoke(program.control, 'open_external', {'target': path}), {'ok': None})
        calls = wait_count(self.shown_items, 2, 'two ShowItems calls')
        uri = 'file://' + self.folder.replace(' ', '%20')
        self.assertEqual(calls, [
            {'method': 'ShowItems', 'uris': [uri + '/%D1%80%D0%B8%D1%81%D1%83%D0%BD%D0%BE%D0%BA%201.png'],
             'startup_id': ''},
            {'method': 'ShowItems', 'uris': [uri], 'startup_id': ''}])
        self.assertEqual(self.opener.opened(), [])

    def test_without_a_file_manager_the_parent_folder_opens(self):
        program = self.start(with_file_manager=False)
        self.assertEqual(invoke(program.control, 'open_external', {'target': self.file}), {'ok': None})
        self.assertEqual(self.opener.wait_opened(1), [self.folder])


class UnansweringMountLinkTest(unittest.TestCase):
    def test_a_file_on_a_mount_that_stopped_answering_leaves_the_window_answering(self):
        home = Home()
        self.addCleanup(home.remove)
        program = Program(home=home)
        self.addCleanup(program.stop)
        mount = UnansweringMount(os.path.join(home.root, 'share'))
        self.addCleanup(mount.let_go)  # before the program stops: nothing of it waits then
        if not mount.mounted:
            self.skipTest('mounting is not allowed here')
        program.start()
        mount.stop_answering()
        calls = PageCalls(program.control)
        target = os.path.join(mount.docs, 'plan.md')
        call = calls.start('open_external', {'target': target})
        # The window goes on serving its page while the look-up waits for the mount.
        self.assertEqual(program.control.run('return 1 + 1;', timeout=10), 2)
        self.assertIsNone(calls.answer(call))
        mount.let_go()
        self.assertEqual(calls.wait(call), {'error': 'файл не найден: ' + target})


if __name__ == '__main__':
    unittest.main()
