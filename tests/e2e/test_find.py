# SPDX-License-Identifier: MIT
"""Home, End and the find line in a real terminal, and the hidden cursor that
follows the bar."""

import unittest

from harness import MenuModel, SessionTestCase, alphabetical_order, bar_rows

LAST_TOP = 527


def show_position(model, position):
    """Where the find puts the window: a match in the window moves only the
    bar; any other comes to the first row, or near the end the window stops
    at the last 20 entries."""
    if not model.top <= position <= model.top + 19:
        model.top = min(position, LAST_TOP)
    model.row = position - model.top + 1


def first_match(text, start):
    """The first position from start on whose entry holds text, wrapping."""
    entries = alphabetical_order()
    for offset in range(len(entries)):
        position = (start - 1 + offset) % len(entries) + 1
        if text.upper() in entries[position - 1].upper():
            return position
    return None


def looks_alike(a, b):
    """Whether two screens show the same: characters and backgrounds
    everywhere, foregrounds where a character shows them (a blank's is
    invisible, and the presenter leaves it as it finds it)."""
    for row in range(1, 26):
        for column in range(1, 81):
            x, y = a.cell(column, row), b.cell(column, row)
            if (x.char, x.bg) != (y.char, y.bg):
                return False
            if x.char != " " and (x.fg, x.bold) != (y.fg, y.bold):
                return False
    return True


class FindTest(SessionTestCase):
    def wait_cursor(self, session, column, row, visible):
        wanted = (column, row, "1" if visible else "0")
        session.wait_until(
            lambda: session.cursor() + (session.flags()["cursor_flag"],) == wanted,
            f"the cursor at column {column} row {row}, {'shown' if visible else 'hidden'}",
        )

    def test_end_shows_the_last_window_and_home_the_first(self):
        session = self.open_session()
        self.assert_main_screen(session, MenuModel())
        session.send("End")
        screen = self.assert_main_screen(session, MenuModel(top=LAST_TOP, row=20))
        self.assertEqual(bar_rows(screen), [21])
        first = alphabetical_order()[526]
        self.assertEqual(screen.text(2, 8, 7 + len(first)), first)
        self.assertEqual(screen.text(21, 8, 23), "ZELDA NODENSETSU")
        session.send("Home")
        self.assert_main_screen(session, MenuModel())
        # The typed G and O, which share the DOS codes of Home and End, do
        # nothing; the Down after them shows they were read.
        session.send("O", "G", "Down")
        self.assert_main_screen(session, MenuModel(row=2))

    def test_find_mario_then_enter(self):
        session = self.open_session()
        model = MenuModel()
        self.assert_main_screen(session, model)
        session.send("Down", "Down", "Down")
        for _ in range(3):
            model.down()
        self.assert_main_screen(session, model)
        with self.step("the find line opens with the cursor shown after the prompt"):
            session.send("/")
            session.wait_screen(lambda s: s.text(25).rstrip() == "Find:", "the find line")
            self.wait_cursor(session, 7, 25, visible=True)
        with self.step("the text moves the bar"):
            session.send_text("mario")
            screen = session.wait_screen(
                lambda s: s.text(25).rstrip() == "Find: mario", "the text on the find line"
            )
            self.assertEqual(screen.cell(80, 25).char, " ")
            self.wait_cursor(session, 12, 25, visible=True)
        with self.step("Enter keeps the bar on the first entry holding MARIO"):
            session.send("Enter")
            position = first_match("MARIO", model.top + model.row - 1)
            show_position(model, position)
            screen = self.assert_main_screen(session, model)
            self.assertIn("MARIO", screen.text(model.row + 1, 8, 77))
            self.assertEqual(screen.text(25), " " * 80)
            self.wait_cursor(session, 8, model.row + 1, visible=False)
        with self.step("/ Enter finds the next match of the previous text"):
            session.send("/", "Enter")
            show_position(model, first_match("MARIO", position + 1))
            self.assert_main_screen(session, model)

    def test_esc_gives_the_screen_back_exactly(self):
        session = self.open_session()
        model = MenuModel()
        session.send("NPage", "Down", "Down")
        model.page_down()
        model.down()
        model.down()
        before = self.assert_main_screen(session, model)
        self.wait_cursor(session, 8, model.row + 1, visible=False)
        session.send("/")
        session.send_text("zel")
        session.wait_screen(lambda s: s.text(25).rstrip() == "Find: zel", "the find line")
        session.wait_screen(lambda s: bar_rows(s) == [21], "the bar on the last entry's row")
        session.send("Escape")
        session.wait_screen(lambda s: looks_alike(s, before), "the screen before the find")
        self.wait_cursor(session, 8, model.row + 1, visible=False)

    def test_hidden_cursor_follows_the_bar(self):
        session = self.open_session()
        model = MenuModel()
        self.assert_main_screen(session, model)
        self.wait_cursor(session, 8, 2, visible=False)

        def home():
            model.top, model.row = 1, 1

        def end():
            model.top, model.row = LAST_TOP, 20

        steps = [
            ("Down", model.down),
            ("Down", model.down),
            ("NPage", model.page_down),
            ("End", end),
            ("Up", model.up),
            ("Home", home),
            ("F4", model.toggle),
        ]
        for key, move in steps:
            with self.step(key):
                session.send(key)
                move()
                self.assert_main_screen(session, model)
                self.wait_cursor(session, 8, model.row + 1, visible=False)


if __name__ == "__main__":
    unittest.main()
