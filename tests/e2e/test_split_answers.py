# SPDX-License-Identifier: MIT
"""Answers to the menu's questions that a link splits, seconds apart in all,
or that come twice: none of their bytes acts as a key (the ? of one is F5,
its ; is F1), at start-up and mid-session."""

import unittest

from answering_terminal import AnsweringMenu
from pty_terminal import MAIN_SCREEN_TEXT, STANDIN_PROMPT

FAREWELL = "THANX FOR USING"
GAPS = (0.05, 0.2, 0.5, 1.0)


class SplitAnswerTest(unittest.TestCase):
    def assert_still_at_the_menu(self, menu, since=0):
        shown = menu.output[since:].decode("utf-8", "replace")
        self.assertNotIn(FAREWELL, shown)
        self.assertNotIn(STANDIN_PROMPT, shown)
        self.assertFalse(menu.ended())

    def leave(self, menu):
        menu.write(b"\x1b[15~")
        self.assertEqual(menu.wait_exit(), 0)

    def split_at_start_up(self, twice):
        for gap in GAPS:
            with self.subTest(twice=twice, gap=gap):
                menu = AnsweringMenu(delay=0.3, split=True, split_gap=gap, twice=twice)
                self.addCleanup(menu.close)
                menu.wait_output(MAIN_SCREEN_TEXT)
                while menu.answers_pending():
                    menu.read_for(0.05)
                menu.read_for(1.5)
                self.assert_still_at_the_menu(menu)
                self.leave(menu)

    def test_at_start_up(self):
        self.split_at_start_up(twice=False)

    def test_at_start_up_twice(self):
        self.split_at_start_up(twice=True)

    def test_mid_session_in_the_find_line(self):
        # A copy of an answer, its ESC taken for the Esc that closes the find
        # line, the rest arriving after it.
        for gap in GAPS:
            with self.subTest(gap=gap):
                menu = AnsweringMenu()
                self.addCleanup(menu.close)
                menu.wait_output(MAIN_SCREEN_TEXT)
                menu.read_for(0.5)
                mark = menu.mark()
                menu.write(b"/")
                menu.read_for(0.2)
                menu.write(b"zel")
                menu.read_for(0.2)
                menu.write(b"\x1b")
                menu.read_for(gap)
                menu.write(b"[?1;")
                menu.read_for(gap)
                menu.write(b"2c")
                menu.read_for(1.5)
                self.assert_still_at_the_menu(menu, mark)
                self.assertNotIn(b"zel?", menu.output[mark:])
                # Where an answer was awaited the ESC was its start and the
                # find line is still open: an Esc on its own closes it.
                menu.write(b"\x1b")
                menu.read_for(1.5)
                self.leave(menu)


if __name__ == "__main__":
    unittest.main()
