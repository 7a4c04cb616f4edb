# SPDX-License-Identifier: MIT
"""Moving the bar and the window, and switching the order, from the keyboard."""

import unittest

from harness import MenuModel, SessionTestCase, bar_rows, catalogue_order

# Keys sent together, and what they must do to the window. Where a key must
# change nothing, a later key in the same step shows that it has been read.
STEPS = [
    ("Down", ["Down"], ["down"]),
    ("Down Down Up", ["Down", "Down", "Up"], ["down", "down", "up"]),
    ("q is ignored, P moves down", ["q", "P"], ["down"]),
    ("Q pages down", ["Q"], ["page_down"]),
    ("H moves up across the window's top", ["H"], ["up"]),
    ("I pages up", ["I"], ["page_up"]),
    ("Up stops at the first entry", ["Up"] * 3 + ["Down"], ["up"] * 3 + ["down"]),
    ("Up back to the first entry", ["Up"], ["up"]),
    ("PgDn 28 times reaches the end", ["NPage"] * 28, ["page_down"] * 28),
    ("Down stops at the last entry", ["Down", "Up"], ["down", "up"]),
    ("Down back to the last entry", ["Down"], ["down"]),
    ("PgUp from the end", ["PPage"], ["page_up"]),
    ("F4 keeps the window, shows catalogue order", ["F4"], ["toggle"]),
    ("F4 again gives alphabetical order back", [">"], ["toggle"]),
]


class NavigationTest(SessionTestCase):
    def test_keys_move_bar_and_window(self):
        session = self.open_session()
        model = MenuModel()
        self.assert_main_screen(session, model)
        for name, keys, moves in STEPS:
            with self.step(name):
                session.send(*keys)
                for move in moves:
                    getattr(model, move)()
                self.assert_main_screen(session, model)

    def test_end_of_list_after_28_page_downs(self):
        session = self.open_session()
        self.assert_main_screen(session, MenuModel())
        session.send(*["NPage"] * 28)
        model = MenuModel(top=527, row=20)
        screen = self.assert_main_screen(session, model)
        self.assertEqual(bar_rows(screen), [21])
        self.assertEqual(screen.text(21, 8, 23), "ZELDA NODENSETSU")

    def test_f4_shows_catalogue_order_from_the_first_entry(self):
        session = self.open_session()
        self.assert_main_screen(session, MenuModel())
        session.send("F4")
        screen = self.assert_main_screen(session, MenuModel(sorted=False))
        self.assertEqual(screen.text(2, 8, 77), catalogue_order()[0])
        self.assertTrue(screen.text(2).startswith("║      SUPER MARIO WORLD"))
        self.assertEqual(screen.text(2, 68, 73), "SF4001")


if __name__ == "__main__":
    unittest.main()
