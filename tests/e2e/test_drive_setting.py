# SPDX-License-Identifier: MIT
"""The drive box of F3 and "=", the drive file it writes, and a read-only one."""

import os
import re
import unittest

from harness import (
    LIGHT_CYAN,
    RED,
    YELLOW,
    MenuModel,
    SessionTestCase,
)

BOX = ["╔════════════════╗", "║ SET CD PATH: {} ║", "╚════════════════╝"]
RUNTIME_ERROR_005 = re.compile(r"Runtime error 005 at [0-9A-F]{4}:[0-9A-F]{4}\.")


def set_a_letter_that_fails_with_error_5(test, session):
    """F3, K and Enter where the drive file may not be written: the program
    ends with 5 and its run-time error report; the screen of that report."""
    session.send("F3")
    session.wait_screen(lambda s: s.cell(45, 12).char == "E", "the drive box")
    session.send("k")
    session.wait_screen(lambda s: s.cell(45, 12).char == "K", "the typed letter")
    session.send("Enter")
    test.assertEqual(session.wait_exit(), 5)
    return session.wait_screen(
        lambda s: any(RUNTIME_ERROR_005.fullmatch(line) for line in s.lines()),
        "the run-time error report",
    )


# (key that opens the box, letter typed, drive file afterwards, argument that
# Enter on the first entry then gives)
CASES = [
    ("F3", "k", b"K\r\n", "K:\\SF12M\\SF1221  "),
    ("=", "Z", b"Z\r\n", "Z:\\SF12M\\SF1221  "),
]


class DriveSettingTest(SessionTestCase):
    def assert_box(self, screen, letter):
        for row, line in zip((11, 12, 13), BOX):
            line = line.format(letter)
            self.assertEqual(screen.text(row, 30, 47), line, f"row {row}")
            for column in range(30, 48):
                cell = screen.cell(column, row)
                self.assertEqual(cell.bg, RED, f"column {column} row {row}")
                if cell.char != " " and (column, row) != (45, 12):
                    self.assertEqual(cell.fg, YELLOW, f"column {column} row {row}")
        self.assertEqual(screen.cell(45, 12).fg, LIGHT_CYAN)
        # What lies around the box is still the list.
        self.assertEqual(screen.cell(29, 12).bg, screen.cell(48, 12).bg)
        self.assertNotEqual(screen.cell(29, 12).bg, RED)

    def test_letter_is_written_and_used(self):
        for key, typed, written, argument in CASES:
            with self.subTest(key):
                session = self.open_session()
                model = MenuModel()
                session.send("P")
                model.down()
                self.assert_main_screen(session, model)

                session.send(key)
                screen = session.wait_screen(
                    lambda s: s.text(12, 30, 47) == BOX[1].format("E"), "the drive box"
                )
                self.assert_box(screen, "E")
                session.send(typed)
                screen = session.wait_screen(
                    lambda s: s.cell(45, 12).char == typed.upper(), "the typed letter"
                )
                self.assert_box(screen, typed.upper())
                session.send("Enter")
                self.assert_main_screen(session, model)
                session.wait_until(lambda: session.drive_file() == written, "the drive file")

                # The closing Enter ran nothing; the next one uses the new letter.
                self.assertEqual(session.standin_runs(), [])
                session.send("Up", "Enter")
                session.wait_text("Press Enter to return to the menu.")
                self.assertEqual(session.standin_runs(), [[argument]])

    def test_unfinished_string_typed_ahead_does_not_eat_the_next_key(self):
        # An OSC string that never ends arrives right after the closing Enter:
        # the dialog drops it with the keys typed ahead, and the Down typed
        # after it still moves the bar.
        session = self.open_session()
        model = MenuModel()
        session.send("F3")
        session.wait_screen(lambda s: s.cell(45, 12).char == "E", "the drive box")
        session.send_bytes(b"\r\x1b]0;no end")
        session.wait_until(lambda: session.drive_file() == b"E\r\n", "the drive file")
        self.assert_main_screen(session, model)
        session.send("Down")
        model.down()
        self.assert_main_screen(session, model)

    def test_read_only_drive_file_ends_with_runtime_error_5(self):
        session = self.open_session(unprivileged=True, start=False)
        os.chmod(session.drive_path, 0o444)
        session.start()
        self.assert_main_screen(session, MenuModel())
        screen = set_a_letter_that_fails_with_error_5(self, session)
        self.assertNotIn("╔", screen.raw)
        self.assertEqual(session.drive_file(), b"E\r\n")


if __name__ == "__main__":
    unittest.main()
