# SPDX-License-Identifier: MIT
"""The transfer program's end as the menu tells it: one that fails leaves
what it wrote on the screen with a line saying how it ended, until a key,
which is taken whole; one that ends with status 0 is followed by the menu at
once. A program that leaves the terminal non-blocking, or that stops itself
where nothing above the menu could continue it, spoils nothing."""

import os
import unittest

from harness import MenuModel, SessionTestCase, transfer_script

O_NONBLOCK = 0o4000


def descriptor_flags(pid, descriptor):
    with open(f"/proc/{pid}/fdinfo/{descriptor}") as f:
        for line in f:
            if line.startswith("flags:"):
                return int(line.split()[1], 8)
    raise AssertionError(f"no flags for descriptor {descriptor} of {pid}")


class FailedTransferTest(SessionTestCase):
    def run_transfer(self, body):
        session = self.open_session(start=False)
        transfer_script(session, body)
        session.start()
        model = MenuModel()
        self.assert_main_screen(session, model)
        session.send("F2")
        return session, model

    def test_a_failure_is_told_until_a_key(self):
        cases = [
            ("exit 3", "VGS.EXE ended with exit status 3"),
            ("kill -KILL $$", "VGS.EXE was ended by signal 9 (Killed)"),
            ("kill -SEGV $$", "VGS.EXE was ended by signal 11 (Segmentation fault)"),
        ]
        for ending, line in cases:
            with self.subTest(ending):
                session, model = self.run_transfer(f"echo 'drive E: not ready'\n{ending}\n")
                screen = session.wait_text(line)
                self.assertTrue(screen.contains("drive E: not ready"), screen.dump())
                # F1 (three bytes) is one key, taken: nothing is printed.
                session.send("F1")
                self.assert_main_screen(session, model)
                self.assertEqual(session.printer_bytes(), b"")
                session.send("P")
                model.down()
                self.assert_main_screen(session, model)

    def test_status_0_goes_straight_back(self):
        session, model = self.run_transfer("echo 'all copied'\nexit 0\n")
        self.assert_main_screen(session, model)
        session.send("P")
        model.down()
        self.assert_main_screen(session, model)

    def test_a_terminal_left_non_blocking_is_made_blocking_again(self):
        # The flag is the open file description's, which the menu shares.
        session, model = self.run_transfer(
            "python3 -c 'import fcntl, os; "
            "fcntl.fcntl(0, fcntl.F_SETFL, fcntl.fcntl(0, fcntl.F_GETFL) | os.O_NONBLOCK)'\n")
        self.assert_main_screen(session, model)
        pid = session.program_pid()
        self.assertEqual(descriptor_flags(pid, 0) & O_NONBLOCK, 0)
        # Frames larger than a pseudo-terminal's queue, in quick succession.
        for _ in range(6):
            session.send("F4")
            model.toggle()
            self.assert_main_screen(session, model)

    def test_a_program_that_stops_itself_is_continued_without_job_control(self):
        session = self.open_session(start=False)
        after = os.path.join(session.out, "after")
        transfer_script(session, f"kill -STOP $$\necho ran on > {after}\n")
        session.start()
        model = MenuModel()
        self.assert_main_screen(session, model)
        session.send("F2")
        session.wait_until(lambda: os.path.exists(after), "the program continued")
        self.assert_main_screen(session, model)
        session.send("P")
        model.down()
        self.assert_main_screen(session, model)


if __name__ == "__main__":
    unittest.main()
