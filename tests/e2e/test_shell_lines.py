# SPDX-License-Identifier: MIT
"""The shell's lines after a stop and an end: below what the shell showed
before the menu started, after any number of stops and continues, with the
alternate screen and without it, at 24 rows as at 25. On continue the menu
enters the alternate screen with the cursor where the shell left it, so that
leaving it again brings the cursor back there."""

import os
import re
import signal
import unittest

from harness import MenuModel, SessionTestCase
from test_job_control import PROMPT, JobShellSession, proc_stat

PICTURE_CHARACTERS = "║═╔╗╚╝"
STOPPED_LINE = re.compile(r"^\[1\]\+\s+Stopped\s+\S.*$")


def last_row_with(screen, text, before=None):
    """The last row (1-based) holding text, above row before where given."""
    rows = [number for number, line in enumerate(screen.lines(), start=1)
            if text in line and (before is None or number < before)]
    return rows[-1] if rows else None


class ShellLinesTest(SessionTestCase):
    def open_job_shell(self, rows, alternate):
        session = JobShellSession(rows=rows)
        self.addCleanup(session.close)
        session.start()
        if not alternate:
            # tmux with alternate-screen off stands for GNU screen as Debian
            # sets it up, xterm's titeInhibit and the Linux console.
            session.menu.run("set-option", "-w", "-t", "menu", "alternate-screen", "off")
        session.shell("clear")
        # A short command, so that the shell's lines (its Stopped lines repeat
        # the command) stay on one row each whatever the environment holds.
        launcher = os.path.join(session.base, "m")
        with open(launcher, "w") as f:
            f.write(f"#!/bin/sh\nexec {session.menu_command}\n")
        os.chmod(launcher, 0o755)
        session.menu_command = launcher
        session.start_menu()
        return session

    def assert_shell_line(self, session, screen, pattern, row, alternate):
        line = screen.lines()[row - 1].rstrip()
        self.assertRegex(line, pattern, f"over other text:\n{screen.dump()}")
        for below in screen.lines()[row - 1:]:
            self.assertFalse(any(c in below for c in PICTURE_CHARACTERS),
                             f"on or above the picture:\n{screen.dump()}")
        if alternate:
            # Below the command that ran the menu or brought it back.
            command_row = last_row_with(screen, PROMPT.strip(), before=row)
            self.assertIsNotNone(command_row, f"over the shell's lines:\n{screen.dump()}")

    def wait_stopped(self, session, pid, count):
        session.wait_until(lambda: proc_stat(pid)["state"] == "T", "the menu stopped")
        return session.wait_screen(
            lambda s: sum(1 for line in s.lines() if STOPPED_LINE.match(line.rstrip())) >= count
            or sum(1 for line in s.lines() if "Stopped" in line) >= count,
            f"{count} Stopped lines")

    def stops_continues_and_end(self, rows, alternate):
        session = self.open_job_shell(rows, alternate)
        model = MenuModel()
        self.assert_main_screen(session, model)
        pid = session.program_pid()
        for stop in range(1, 3):
            with self.step(f"stop {stop}"):
                os.kill(pid, signal.SIGTSTP)
                screen = self.wait_stopped(session, pid, 1 if not alternate else stop)
                row = last_row_with(screen, "Stopped")
                self.assert_shell_line(session, screen, STOPPED_LINE, row, alternate)
                session.bring_back()
                self.assert_main_screen(session, model)
        with self.step("the end"):
            os.kill(pid, signal.SIGTERM)
            session.wait_until(lambda: os.path.exists(os.path.join(session.out, "exit")),
                               "the menu's end")
            screen = session.wait_screen(
                lambda s: last_row_with(s, "Terminated") is not None
                and last_row_with(s, PROMPT.strip()) > last_row_with(s, "Terminated"),
                "Terminated and the prompt after it")
            row = last_row_with(screen, "Terminated")
            self.assert_shell_line(session, screen, r"^Terminated$", row, alternate)
            if alternate:
                # Every Stopped line of the session is still there above it.
                self.assertEqual(sum(1 for line in screen.lines() if "Stopped" in line), 2,
                                 screen.dump())
        return screen

    def test_with_the_alternate_screen_at_25_rows(self):
        self.stops_continues_and_end(25, True)

    def test_with_the_alternate_screen_at_24_rows(self):
        self.stops_continues_and_end(24, True)

    def test_without_the_alternate_screen_at_25_rows(self):
        self.stops_continues_and_end(25, False)

    def test_without_the_alternate_screen_at_24_rows(self):
        self.stops_continues_and_end(24, False)


if __name__ == "__main__":
    unittest.main()
