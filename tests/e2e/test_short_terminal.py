# SPDX-License-Identifier: MIT
"""The menu in a terminal of 24 rows, as most terminals open: it shows rows 1
to 24 of the screen, whose row 25 the main screen leaves blank, and rows 2 to
25 while row 25 holds something, such as the find line."""

import re
import unittest

from harness import GREEN, MenuModel, SessionTestCase, expected_main_screen
from test_find import first_match, show_position

SHORT_ROWS = 24
RUNTIME_ERROR_159 = re.compile(r"Runtime error 159 at [0-9A-F]{4}:[0-9A-F]{4}\.")
DRIVE_BOX_MIDDLE = "║ SET CD PATH: E ║"


def row_text(model, row):
    """What row of the main screen the model names shows, as text."""
    return "".join(char for char, _, _ in expected_main_screen(model, "")[row - 1])


class ShortTerminalTest(SessionTestCase):
    def open_short(self, **options):
        return self.open_session(rows=SHORT_ROWS, **options)

    def wait_cursor(self, session, column, row, visible):
        wanted = (column, row, "1" if visible else "0")
        session.wait_until(
            lambda: session.cursor() + (session.flags()["cursor_flag"],) == wanted,
            f"the cursor at column {column} row {row}, {'shown' if visible else 'hidden'}",
        )

    def test_main_screen_moves_and_f5(self):
        session = self.open_short()
        model = MenuModel()
        screen = self.assert_main_screen(session, model)
        self.assertFalse(screen.contains("80x24"))
        for key, move in [
            ("Down", model.down),
            ("NPage", model.page_down),
            ("Up", model.up),
            ("F4", model.toggle),
            ("PPage", model.page_up),
        ]:
            with self.step(key):
                session.send(key)
                move()
                self.assert_main_screen(session, model)
                self.wait_cursor(session, 8, model.row + 1, visible=False)
        session.send("F5")
        session.wait_text("THANX FOR USING -+ QUILLBARROW +-")
        self.assertEqual(session.wait_exit(), 0)

    def test_find_line_comes_into_view(self):
        session = self.open_short()
        model = MenuModel()
        session.send("Down")
        model.down()
        self.assert_main_screen(session, model)
        with self.step("the find line opens on the last row, the view a row lower"):
            session.send("/")
            screen = session.wait_screen(
                lambda s: s.text(SHORT_ROWS).rstrip() == "Find:", "the find line on row 24"
            )
            self.assertEqual(screen.text(1), row_text(model, 2))
            self.assertTrue(screen.text(SHORT_ROWS - 1).startswith("-+ QUILLBARROW"))
            self.wait_cursor(session, 7, SHORT_ROWS, visible=True)
        with self.step("the text moves the bar, the find line still in view"):
            session.send_text("mario")
            show_position(model, first_match("MARIO", model.top + model.row - 1))
            screen = session.wait_screen(
                lambda s: s.text(SHORT_ROWS).rstrip() == "Find: mario"
                and s.cell(8, model.row).bg == GREEN
                and s.text(model.row, 8, 77) == row_text(model, model.row + 1)[7:77],
                "the text and the bar on the match, a row higher",
            )
            self.wait_cursor(session, 12, SHORT_ROWS, visible=True)
        with self.step("Enter closes it: rows 1 to 24 again"):
            session.send("Enter")
            self.assert_main_screen(session, model)
            self.wait_cursor(session, 8, model.row + 1, visible=False)

    def test_f1_and_f3(self):
        session = self.open_short()
        model = MenuModel()
        self.assert_main_screen(session, model)
        session.send("F1")
        session.wait_until(lambda: len(session.printer_bytes()) > 0, "the printed list")
        self.assert_main_screen(session, model)
        session.send("F3")
        session.wait_screen(lambda s: s.text(12, 30, 47) == DRIVE_BOX_MIDDLE, "the drive box")
        session.send("Enter")
        self.assert_main_screen(session, model)
        session.send("F5")
        self.assertEqual(session.wait_exit(), 0)

    def test_runtime_error_report_in_view(self):
        session = self.open_short(printer="/dev/full")
        self.assert_main_screen(session, MenuModel())
        session.send("F1")
        self.assertEqual(session.wait_exit(), 159)
        session.wait_screen(
            lambda s: any(RUNTIME_ERROR_159.fullmatch(line) for line in s.lines()),
            "the run-time error report",
        )


if __name__ == "__main__":
    unittest.main()
