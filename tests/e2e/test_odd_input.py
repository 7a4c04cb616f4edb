# SPDX-License-Identifier: MIT
"""Input no key is made of: strings of any length, with or without their
end, and a cursor report that comes after the program that asked for it
has gone. None of it may act as the menu's keys."""

import os
import unittest

from pty_terminal import MAIN_SCREEN_TEXT, STANDIN_PROMPT, PtyMenu

FAREWELL = "THANX FOR USING"
BOX = "SET CD PATH"
# Every command key of the menu's, and Enter.
COMMANDS = b"?;<=>QIPH\r"


def body(length):
    return (COMMANDS * (length // len(COMMANDS) + 1))[:length]


class OddInputTest(unittest.TestCase):
    def open_menu(self, **options):
        menu = PtyMenu(**options)
        self.addCleanup(menu.close)
        menu.wait_output(MAIN_SCREEN_TEXT)
        menu.read_for(0.3)
        return menu

    def assert_nothing_acted(self, menu, since):
        shown = menu.output[since:].decode("utf-8", "replace")
        self.assertNotIn(FAREWELL, shown)
        self.assertNotIn(BOX, shown)
        self.assertNotIn(STANDIN_PROMPT, shown)
        self.assertFalse(menu.ended())
        with open(os.path.join(menu.folder, "printer.txt"), "rb") as f:
            self.assertEqual(f.read(), b"")

    def leave(self, menu):
        menu.write(b"\x1b[15~")
        self.assertEqual(menu.wait_exit(), 0)

    def test_strings_of_any_length_are_skipped_whole(self):
        for length in (4 * 1024, 12 * 1024, 1024 * 1024):
            for label, opening, end in [
                ("OSC ended by BEL", b"\x1b]0;", b"\a"),
                ("DCS ended by ST", b"\x1bP", b"\x1b\\"),
                ("APC unended, then a key", b"\x1b_", b"\x1b[B"),
            ]:
                with self.subTest(length=length, string=label):
                    menu = self.open_menu()
                    mark = menu.mark()
                    menu.write(opening)
                    data = body(length)
                    for at in range(0, len(data), 4096):
                        menu.write(data[at : at + 4096])
                        menu.read_for(0)
                    menu.write(end)
                    menu.read_for(1.0)
                    self.assert_nothing_acted(menu, mark)
                    self.leave(menu)

    def test_unended_string_holding_commands_runs_nothing(self):
        menu = self.open_menu()
        mark = menu.mark()
        menu.write(b"\x1b]0;" + body(12 * 1024))
        menu.read_for(1.5)
        self.assert_nothing_acted(menu, mark)
        self.leave(menu)

    def test_late_cursor_report_of_row_1_opens_no_box(self):
        # The transfer program asks where the cursor is and leaves before the
        # answer: the report, ESC [1;2R, reaches the menu as Shift-F3.
        menu = self.open_menu(vgs="#!/bin/sh\nprintf '\\033[6n'\n")
        mark = menu.mark()
        menu.write(b"\r")
        menu.wait_output(MAIN_SCREEN_TEXT, since=mark + 1)
        menu.read_for(0.5)
        mark = menu.mark()
        menu.write(b"\x1b[1;2R")
        menu.read_for(1.0)
        self.assert_nothing_acted(menu, mark)
        self.leave(menu)


if __name__ == "__main__":
    unittest.main()
