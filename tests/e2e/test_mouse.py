# SPDX-License-Identifier: MIT
"""The menu's reaction to the mouse, with QUILLBARROW_MOUSE=1: the wheel, a
click on an entry and elsewhere, a double click that runs VGS.EXE."""

import unittest

from harness import MenuModel, SessionTestCase, alphabetical_order

DIRECTORIES = {"4": ":\\SF04M\\", "8": ":\\SF08M\\", "16": ":\\SF16M\\", "12": ":\\SF12M\\",
               "10": ":\\SF10M\\"}


def press(column, row, button=0):
    """An SGR mouse report of a button press (0 the left button, 64 and 65
    the wheel up and down) at a screen cell counted from 1."""
    return f"\x1b[<{button};{column};{row}M".encode()


def release(column, row):
    return f"\x1b[<0;{column};{row}m".encode()


def click(column, row):
    return press(column, row) + release(column, row)


def command_line(entry, drive="E"):
    """What Enter gives VGS.EXE for an entry: the drive letter, the directory
    its size code selects, columns 61 to 69."""
    size = entry[62] if entry[62] != "1" else entry[62:64]
    return drive + DIRECTORIES[size] + entry[60:69]


class MouseTest(SessionTestCase):
    def open_mouse_session(self):
        return self.open_session(mouse="1")

    def test_clicks_and_the_wheel_move_the_bar(self):
        session = self.open_mouse_session()
        model = MenuModel()
        self.assert_main_screen(session, model)
        with self.step("a click on an entry puts the bar there"):
            session.send_bytes(click(30, 6))
            model.row = 5
            self.assert_main_screen(session, model)
        with self.step("clicks on the frame, the menu line and row 25 do nothing"):
            session.send_bytes(click(1, 9) + click(30, 1) + click(30, 22) + click(5, 23))
            session.send_bytes(click(5, 25))
            session.send("Down")
            model.down()
            self.assert_main_screen(session, model)
        with self.step("the wheel moves three entries down and up"):
            session.send_bytes(press(40, 12, button=65))
            for _ in range(3):
                model.down()
            self.assert_main_screen(session, model)
            session.send_bytes(press(40, 12, button=64))
            for _ in range(3):
                model.up()
            self.assert_main_screen(session, model)

    def test_double_click_runs_vgs_with_that_entry(self):
        session = self.open_mouse_session()
        self.assert_main_screen(session, MenuModel())
        session.send_bytes(click(30, 10) + click(30, 10))
        session.wait_text("Press Enter to return to the menu.")
        self.assertEqual(session.standin_runs(), [[command_line(alphabetical_order()[8])]])
        session.send("Enter")
        self.assert_main_screen(session, MenuModel(row=9))


if __name__ == "__main__":
    unittest.main()
