# SPDX-License-Identifier: MIT
"""Every way the program ends gives the terminal back as it was found."""

import os
import re
import signal
import unittest

from harness import FAREWELL_FIXED_ROWS, MenuModel, SessionTestCase

RUNTIME_ERROR = r"Runtime error {:03d} at [0-9A-F]{{4}}:[0-9A-F]{{4}}\."


def by_keys(*keys):
    def leave(test, session):
        test.assert_main_screen(session, MenuModel())
        session.send(*keys)

    return leave


def at_notice(notice):
    def leave(test, session):
        session.wait_text(notice)
        session.send("x")

    return leave


def read_only_drive_file(test, session):
    test.assert_main_screen(session, MenuModel())
    session.send("F3")
    session.wait_text("SET CD PATH: E")
    session.send("Enter")


def by_signal(number):
    def leave(test, session):
        test.assert_main_screen(session, MenuModel())
        os.kill(session.program_pid(), number)

    return leave


def make_drive_file_read_only(session):
    os.chmod(session.drive_path, 0o444)


# (name, session options, preparation, how the run is ended, exit code, a
# line the terminal must show afterwards)
FAREWELL = re.escape(FAREWELL_FIXED_ROWS[1])
KEY_CASES = [
    ("F5", {}, None, by_keys("F5"), 0, FAREWELL),
    ("question mark", {}, None, by_keys("?"), 0, FAREWELL),
    ("VGS.EXE notice", dict(vgs=False), None, at_notice("VGS.EXE NOT FOUND"), 0, FAREWELL),
    ("CDDRIVE.CDI notice", dict(drive=None), None, at_notice("CDDRIVE.CDI NOT FOUND"), 0,
     FAREWELL),
    ("read-only drive file", dict(unprivileged=True), make_drive_file_read_only,
     read_only_drive_file, 5, RUNTIME_ERROR.format(5)),
    ("printer out of paper", dict(printer="/dev/full"), None, by_keys("F1"), 159,
     RUNTIME_ERROR.format(159)),
]
SIGNAL_CASES = [
    ("SIGINT", {}, None, by_signal(signal.SIGINT), 255, r"\^C"),
    ("SIGTERM", {}, None, by_signal(signal.SIGTERM), 128 + signal.SIGTERM, None),
    ("SIGHUP", {}, None, by_signal(signal.SIGHUP), 128 + signal.SIGHUP, None),
    ("SIGSEGV", {}, None, by_signal(signal.SIGSEGV), 128 + signal.SIGSEGV, None),
]


class WaysOut:
    cases = []

    def test_terminal_is_restored(self):
        for name, options, prepare, leave, exit_code, shown in self.cases:
            with self.subTest(name):
                session = self.open_session(start=False, **options)
                if prepare:
                    prepare(session)
                session.start()
                leave(self, session)
                self.assertEqual(session.wait_exit(), exit_code)
                if shown:
                    session.wait_screen(
                        lambda s: any(re.fullmatch(shown, line) for line in s.lines()),
                        f"a line matching {shown!r}",
                    )
                self.assertEqual(session.stty_after(), session.stty_before())
                self.assertEqual(
                    session.flags(),
                    {"cursor_flag": "1", "alternate_on": "0", "keypad_flag": "0",
                     "keypad_cursor_flag": "0"},
                )
                # What the user types next appears in the terminal's own colours.
                session.send_text("typed-afterwards")
                screen = session.wait_text("typed-afterwards")
                column, row = screen.find("typed-afterwards")
                for offset in range(len("typed-afterwards")):
                    cell = screen.cell(column + offset, row)
                    self.assertEqual((cell.fg, cell.bg, cell.bold), (None, None, False))


class KeyWaysOutTest(WaysOut, SessionTestCase):
    cases = KEY_CASES


class SignalWaysOutTest(WaysOut, SessionTestCase):
    cases = SIGNAL_CASES


if __name__ == "__main__":
    unittest.main()
