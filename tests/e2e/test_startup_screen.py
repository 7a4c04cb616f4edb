# SPDX-License-Identifier: MIT
"""The start-up screen as a person sees it on the terminal."""

import unittest

from harness import (
    BLUE,
    GREEN,
    YELLOW,
    MenuModel,
    SessionTestCase,
    bar_rows,
)


class StartupScreenTest(SessionTestCase):
    def test_main_screen_cell_for_cell(self):
        session = self.open_session()
        # Frame, list in alphabetical order, bar, menu, title and the blank
        # bottom row, each cell's glyph and colours.
        screen = self.assert_main_screen(session, MenuModel())

        self.assertEqual(screen.text(2, 8, 26), "2020 SUPER BASEBALL")
        self.assertEqual(bar_rows(screen), [2])
        for column in (8, 75):
            self.assertEqual(screen.cell(column, 2).bg, GREEN)
        for column in (7, 76):
            self.assertEqual(screen.cell(column, 2).bg, BLUE)
        self.assertEqual(screen.cell(8, 2).fg, YELLOW)
        self.assertEqual(screen.text(25).strip(), "")

    def test_no_cursor_is_shown(self):
        session = self.open_session()
        self.assert_main_screen(session, MenuModel())
        self.assertEqual(session.flags()["cursor_flag"], "0")


if __name__ == "__main__":
    unittest.main()
