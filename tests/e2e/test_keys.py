# SPDX-License-Identifier: MIT
"""Keys as terminals send them: the keypad in application mode, Enter as
CR LF (DEC new-line mode), and F5 at the size notice."""

import os
import time
import unittest

from harness import MenuModel, SessionTestCase
from pty_terminal import MAIN_SCREEN_TEXT, STANDIN_PROMPT, PtyMenu

# The keypad with NumLock off in application mode, as rxvt, mlterm and st
# send it, and the moves they must make.
KEYPAD_STEPS = [
    ("2 Down", b"\x1bOr", ["down"]),
    ("2 Down twice, 8 Up", b"\x1bOr\x1bOr\x1bOx", ["down", "down", "up"]),
    ("3 PgDn", b"\x1bOs", ["page_down"]),
    ("9 PgUp", b"\x1bOy", ["page_up"]),
    ("1 End", b"\x1bOq", ["end"]),
    ("7 Home", b"\x1bOw", ["home"]),
    # Keys that move nothing here, then a Down to show they were read.
    ("4 6 0 point 5, then Down", b"\x1bOt\x1bOv\x1bOp\x1bOn\x1bOu\x1bOr", ["down"]),
]


def move(model, name):
    if name == "end":
        model.top, model.row = 527, 20
    elif name == "home":
        model.top, model.row = 1, 1
    else:
        getattr(model, name)()


class KeypadTest(SessionTestCase):
    def test_application_keypad_acts_as_the_pc_keypad(self):
        session = self.open_session()
        model = MenuModel()
        self.assert_main_screen(session, model)
        for name, data, moves in KEYPAD_STEPS:
            with self.step(name):
                session.send_bytes(data)
                for step in moves:
                    move(model, step)
                self.assert_main_screen(session, model)
        with self.step("its Enter runs the transfer program"):
            session.send_bytes(b"\x1bOM")
            session.wait_until(lambda: len(session.standin_runs()) == 1, "one run")


class SizeNoticeTest(SessionTestCase):
    def test_f5_at_the_size_notice_leaves_through_the_farewell(self):
        session = self.open_session()
        self.assert_main_screen(session, MenuModel())
        session.resize(79, 24)
        session.wait_screen(lambda s: s.contains("80x2"), "the size notice", direct=True)
        session.send("Down", "F2")  # still dropped
        session.wait_input_read()
        session.send("F5")
        self.assertEqual(session.wait_exit(), 0)
        self.assertEqual(session.standin_runs(), [])


class CrLfTerminalTest(unittest.TestCase):
    """A terminal that sends CR LF for Enter: one Enter is one Enter."""

    def open_menu(self):
        menu = PtyMenu()
        self.addCleanup(menu.close)
        menu.wait_output(MAIN_SCREEN_TEXT)
        return menu

    def runs(self, menu):
        return menu.output.count(STANDIN_PROMPT.encode())

    def test_enter_at_the_menu_and_at_the_transfer_programs_prompt(self):
        menu = self.open_menu()
        for run in (1, 2, 3):
            with self.subTest(run=run):
                mark = menu.mark()
                menu.write(b"\r\n")
                menu.wait_output(STANDIN_PROMPT, since=mark)
                menu.read_for(0.2)
                mark = menu.mark()
                menu.write(b"\r\n")  # at the stand-in's prompt
                menu.wait_output(MAIN_SCREEN_TEXT, since=mark)
                menu.read_for(1.0)
                self.assertEqual(self.runs(menu), run)
        menu.write(b"\x1b[15~")
        self.assertEqual(menu.wait_exit(), 0)

    def test_a_transfer_program_that_reads_nothing_runs_once(self):
        menu = PtyMenu(vgs="#!/bin/sh\necho ran >> ran\n")
        self.addCleanup(menu.close)
        menu.wait_output(MAIN_SCREEN_TEXT)
        mark = menu.mark()
        menu.write(b"\r\n")
        menu.wait_output(MAIN_SCREEN_TEXT, since=mark + 1)
        menu.read_for(1.0)
        with open(os.path.join(menu.folder, "ran")) as f:
            self.assertEqual(f.read(), "ran\n")
        menu.write(b"\x1b[15~")
        self.assertEqual(menu.wait_exit(), 0)

    def test_enter_in_the_find_line(self):
        menu = self.open_menu()
        menu.write(b"/")
        menu.read_for(0.2)
        menu.write(b"zelda")
        menu.read_for(0.2)
        menu.write(b"\r\n")  # ends the find; a second Enter would run the program
        menu.read_for(1.0)
        self.assertEqual(self.runs(menu), 0)
        menu.write(b"\x1b[15~")
        self.assertEqual(menu.wait_exit(), 0)

    def test_typed_ahead_enter_still_ends_the_childs_line(self):
        # Enter Enter typed at once on an ordinary terminal: the second is the
        # stand-in's, as before.
        menu = self.open_menu()
        menu.write(b"\r\r")
        menu.wait_output(STANDIN_PROMPT)
        menu.wait_output(MAIN_SCREEN_TEXT, since=menu.output.rfind(STANDIN_PROMPT.encode()))
        time.sleep(0.3)
        menu.read_for(0.5)
        self.assertEqual(self.runs(menu), 1)
        menu.write(b"\x1b[15~")
        self.assertEqual(menu.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
