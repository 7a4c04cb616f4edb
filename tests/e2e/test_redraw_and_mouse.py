# SPDX-License-Identifier: MIT
"""Ctrl-L repaints what others wrote over; keys typed ahead cost one frame;
mouse reporting is on only when asked for, and only while the menu runs."""

import os
import signal
import unittest

from harness import MenuModel, SessionTestCase

# What a `wall` message or a background job might leave: the cursor shown, a
# scroll region, colours, text over the list, and lines scrolled inside it.
SCRIBBLE = (
    b"\x1b[?25h\x1b[5;12r\x1b[41;97m\x1b[7;20HBroadcast message from root"
    b"\x1b[12;3Hsystem going down\r\n\r\n\x1b[m"
)
SCRIBBLE_MARK = "Broadcast message from root"
DOWN = b"\x1b[B"


def scribble(session, data=SCRIBBLE):
    """Writes to the menu's terminal from outside, as another program would."""
    fd = os.open(session.pane_format("#{pane_tty}"), os.O_WRONLY | os.O_NOCTTY)
    try:
        os.write(fd, data)
    finally:
        os.close(fd)


def write_calls(pid):
    """How many write calls the process has made so far."""
    try:
        with open(f"/proc/{pid}/io") as f:
            for line in f:
                if line.startswith("syscw:"):
                    return int(line.split()[1])
    except OSError as error:
        raise unittest.SkipTest(f"cannot count the program's writes: {error}")
    raise unittest.SkipTest("no write count in /proc")


def visible(screen):
    """The cells as a person sees them: a blank's foreground does not show."""
    return [
        [(c.char, c.bg) if c.char == " " else (c.char, c.fg, c.bg, c.bold) for c in row]
        for row in screen.cells
    ]


class RedrawTest(SessionTestCase):
    def wait_cells(self, session, wanted, what):
        cells = visible(wanted)
        return session.wait_screen(lambda s: visible(s) == cells, what)

    def test_ctrl_l_in_the_key_loop_gives_the_exact_screen_back(self):
        session = self.open_session()
        model = MenuModel()
        session.send("Down", "Down", "Down")
        for _ in range(3):
            model.down()
        before = self.assert_main_screen(session, model)
        cursor = session.cursor()

        scribble(session)
        session.wait_text(SCRIBBLE_MARK)
        session.send("C-l")
        self.wait_cells(session, before, "the screen as it was before the scribble")
        self.assertEqual(session.flags()["cursor_flag"], "0")
        self.assertEqual(session.cursor(), cursor)

        # The bar and the keys are as they were: down to the window's last
        # row and one further, a one-entry scroll, which shows whether the
        # scroll region the scribble set was put right too.
        session.send(*["Down"] * 17)
        for _ in range(17):
            model.down()
        self.assert_main_screen(session, model)

    def test_ctrl_l_in_the_drive_dialog_repaints_and_the_dialog_goes_on(self):
        session = self.open_session()
        self.assert_main_screen(session, MenuModel())
        session.send("F3", "k")
        before = session.wait_text("SET CD PATH: K")
        scribble(session, b"\x1b[12;35H\x1b[44m=====\x1b[m" + SCRIBBLE)
        session.wait_text(SCRIBBLE_MARK)
        session.send("C-l")
        self.wait_cells(session, before, "the drive dialog as it was")
        session.send("d", "Enter")
        model = MenuModel()
        self.assert_main_screen(session, model)
        self.assertEqual(session.drive_file(), b"D\r\n")

        # A Ctrl-L typed just after the Enter is no key to throw away: the
        # dialog still ends there, and the next key reaches the menu.
        session.send("F3", "Enter", "C-l")
        session.send("Down")
        model.down()
        self.assert_main_screen(session, model)
        self.assertEqual(session.drive_file(), b"D\r\n")

    def test_ctrl_l_at_a_notice_ends_it_and_is_left_for_the_shell(self):
        # A notice reads no key at all (a keystroke cannot be looked at
        # without taking it from the terminal), so Ctrl-L ends it as any key
        # does and stays for the shell.
        session = self.open_session(vgs=False)
        session.wait_text("VGS.EXE NOT FOUND")
        session.send("C-l")
        self.assertEqual(session.wait_exit(), 0)
        self.assertEqual(session.leftover(), "\x0c")

    def test_keys_typed_ahead_cost_one_frame(self):
        session = self.open_session()
        model = MenuModel()
        self.assert_main_screen(session, model)
        pid = session.program_pid()
        writes = write_calls(pid)
        session.send_bytes(DOWN * 200)
        for _ in range(200):
            model.down()
        self.assert_main_screen(session, model)
        # One write is one frame: the final screen, none of the ones between.
        self.assertEqual(write_calls(pid) - writes, 1)


class MouseReportingTest(SessionTestCase):
    def open_mouse_session(self, mouse, **options):
        return self.open_session(mouse=mouse, **options)

    def test_on_while_the_menu_runs_off_for_the_transfer_program_and_after_f5(self):
        session = self.open_mouse_session("1")
        model = MenuModel()
        self.assert_main_screen(session, model)
        self.assertEqual(session.mouse_flags(), "1 1")
        session.send("Enter")
        session.wait_text("Press Enter to return to the menu.")
        self.assertEqual(session.mouse_flags(), "0 0")
        session.send("Enter")
        self.assert_main_screen(session, model)
        self.assertEqual(session.mouse_flags(), "1 1")
        session.send("F5")
        self.assertEqual(session.wait_exit(), 0)
        self.assertEqual(session.mouse_flags(), "0 0")

    def test_off_on_every_other_way_out(self):
        ways = [
            ("Ctrl-Break", signal.SIGINT, 255),
            ("SIGTERM", signal.SIGTERM, 128 + signal.SIGTERM),
            ("SIGHUP", signal.SIGHUP, 128 + signal.SIGHUP),
        ]
        for name, number, code in ways:
            with self.subTest(name):
                session = self.open_mouse_session("1")
                self.assert_main_screen(session, MenuModel())
                self.assertEqual(session.mouse_flags(), "1 1")
                os.kill(session.program_pid(), number)
                self.assertEqual(session.wait_exit(), code)
                self.assertEqual(session.mouse_flags(), "0 0")

    def test_never_on_without_the_setting(self):
        for value in [None, "", "0", "yes", "1 "]:
            with self.subTest(repr(value)):
                session = self.open_mouse_session(value)
                model = MenuModel()
                self.assert_main_screen(session, model)
                self.assertEqual(session.mouse_flags(), "0 0")
                session.send("F2")
                session.wait_text("Press Enter to return to the menu.")
                session.send("Enter")
                self.assert_main_screen(session, model)
                self.assertEqual(session.mouse_flags(), "0 0")


if __name__ == "__main__":
    unittest.main()
