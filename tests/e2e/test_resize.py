# SPDX-License-Identifier: MIT
"""Terminal size changes: a notice while too small, the whole screen after."""

import unittest

from harness import MenuModel, SessionTestCase

SMALL_SIZES = [(60, 20), (79, 25), (79, 24), (80, 23)]


def shows_size_notice(screen):
    return screen.contains("80x24") and not screen.contains("═") and not screen.contains("║")


class ResizeTest(SessionTestCase):
    def test_too_small_shows_notice_and_keeps_the_menu(self):
        session = self.open_session()
        model = MenuModel()
        session.send("P", "P", "F4")
        model.down()
        model.down()
        model.toggle()
        self.assert_main_screen(session, model)
        for columns, rows in SMALL_SIZES:
            with self.subTest(f"{columns}x{rows}"):
                session.resize(columns, rows)
                session.wait_screen(shows_size_notice, "the size notice", direct=True)
                # Large enough again: the whole screen is back without a key.
                session.resize(80, 25)
                self.assert_main_screen(session, model)
        # The menu went on where it was.
        session.send("Down")
        model.down()
        self.assert_main_screen(session, model)

    def test_larger_terminal_shows_the_screen_at_top_left(self):
        session = self.open_session()
        model = MenuModel()
        session.send("P")
        model.down()
        self.assert_main_screen(session, model)
        session.resize(100, 30)
        # A key's frame follows the one the size change brought.
        session.send("Down")
        model.down()
        screen = self.assert_main_screen(session, model)
        self.assertEqual((screen.columns, screen.rows), (100, 30))
        outside = [(c, r) for r in range(1, 31) for c in range(1, 101) if c > 80 or r > 25]
        for column, row in outside:
            cell = screen.cell(column, row)
            self.assertEqual((cell.char, cell.bg), (" ", None), f"column {column} row {row}")


if __name__ == "__main__":
    unittest.main()
