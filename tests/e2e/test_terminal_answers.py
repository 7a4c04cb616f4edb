# SPDX-License-Identifier: MIT
"""The questions the menu asks the terminal after its frames, on a terminal
whose answers come late or never (answer_filter.py between tmux and the
menu): an answer is never taken for a key, never reaches the transfer
program nor the shell after the menu, and a terminal that never answers
still gets every frame."""

import os
import shutil
import signal
import sys
import tempfile
import time
import unittest

from harness import HERE, MenuModel, Session, SessionTestCase, bar_rows

FILTER = os.path.join(HERE, "answer_filter.py")
# Within the wait for a first answer, so that the menu goes on asking.
ANSWER_DELAY_MS = 600

# The transfer program: records every byte it reads in its first second, then
# waits for Enter.
RECORDER = """#!{python}
import os, select, sys, termios, time, tty
saved = termios.tcgetattr(0)
tty.setraw(0)
got = b""
end = time.monotonic() + 1.0
while time.monotonic() < end:
    if select.select([0], [], [], max(0.0, end - time.monotonic()))[0]:
        got += os.read(0, 1024)
termios.tcsetattr(0, termios.TCSANOW, saved)
with open({log!r}, "wb") as f:
    f.write(got)
sys.stdout.write("Recorded. Press Enter to return to the menu.")
sys.stdout.flush()
sys.stdin.readline()
"""

ANSWER_TEXTS = ["[?1;2c", "[0n", "?1;2c", "1;2c"]

# Run by the filter in place of the menu: the menu, then a read of whatever
# reaches the terminal after it, as a shell's prompt would read it.
AFTER_THE_MENU = """
"$1"
status=$?
IFS= read -r -s -d '' -t 1.5 got
printf '%s' "$got" > "$AFTER_THE_MENU"
exit $status
"""


class FilteredSession(Session):
    """The menu behind the answer filter, run as filter_arguments say."""

    def __init__(self, filter_arguments, **options):
        self.filter_arguments = filter_arguments
        super().__init__(**options)

    def _write_script(self, program, prefix, locale):
        wrapper = [sys.executable, FILTER] + self.filter_arguments
        super()._write_script(program, prefix + wrapper, locale)


class TerminalAnswersTest(SessionTestCase):
    def open_filtered(self, filter_arguments, start=True, **options):
        session = FilteredSession(filter_arguments, **options)
        self.addCleanup(session.close)
        if start:
            session.start()
        return session

    def assert_no_answer_shows(self, screen):
        for row in range(1, 26):
            for text in ANSWER_TEXTS:
                self.assertNotIn(text, screen.text(row), f"row {row}")

    def test_late_answers_never_reach_the_transfer_program(self):
        session = self.open_filtered(["delay", str(ANSWER_DELAY_MS)], start=False, vgs=False)
        log = os.path.join(session.demo, "recorded-input")
        recorder = os.path.join(session.demo, "VGS.EXE")
        with open(recorder, "w") as f:
            f.write(RECORDER.format(python=sys.executable, log=log))
        os.chmod(recorder, 0o755)
        session.start()
        model = MenuModel()
        self.assert_main_screen(session, model)
        with self.step("Enter while the answer to the Down's frame is on its way"):
            session.send("Down")
            model.down()
            session.wait_screen(lambda s: bar_rows(s) == [3], "the bar on the second row")
            session.send("Enter")
            session.wait_text("Recorded. Press Enter")
            with open(log, "rb") as f:
                self.assertEqual(f.read(), b"")
        with self.step("back in the menu, where the bar was"):
            session.send("Enter")
            self.assert_no_answer_shows(self.assert_main_screen(session, model))

    def test_late_answers_among_typed_keys_are_not_typed(self):
        session = self.open_filtered(["delay", str(ANSWER_DELAY_MS)])
        self.assert_main_screen(session, MenuModel())
        session.send("/")
        session.wait_screen(lambda s: s.text(25).rstrip() == "Find:", "the find line")
        # Each letter's frame asks; the answers come in among the letters.
        for letter in "zelda":
            session.send_text(letter)
            time.sleep(0.15)
        screen = session.wait_screen(
            lambda s: s.text(25).rstrip() == "Find: zelda", "the typed text alone"
        )
        self.assert_no_answer_shows(screen)
        time.sleep(ANSWER_DELAY_MS / 1000 + 0.3)  # every answer has come
        self.assertEqual(session.screen().text(25).rstrip(), "Find: zelda")

    def test_late_answer_is_taken_before_the_menu_ends(self):
        # What comes after the menu on its terminal: a shell's read, which an
        # answer arriving late would reach.
        folder = tempfile.mkdtemp(prefix="quill-e2e-after-")
        self.addCleanup(shutil.rmtree, folder, True)
        after = os.path.join(folder, "read")
        session = self.open_filtered(
            ["delay", str(ANSWER_DELAY_MS), "/bin/bash", "-c", AFTER_THE_MENU, "after"],
            environment={"AFTER_THE_MENU": after},
        )
        model = MenuModel()
        self.assert_main_screen(session, model)
        session.send("Down")
        model.down()
        session.wait_screen(lambda s: bar_rows(s) == [3], "the bar on the second row")
        session.send("F5")
        self.assertEqual(session.wait_exit(), 0)
        with open(after, "rb") as f:
            self.assertEqual(f.read(), b"")

    def test_terminal_that_never_answers_gets_every_frame(self):
        session = self.open_filtered(["swallow"])
        model = MenuModel()
        self.assert_main_screen(session, model)
        steps = [
            ("Down", model.down),
            ("Down", model.down),
            ("NPage", model.page_down),
            ("F4", model.toggle),
            ("Up", model.up),
            ("Down", model.down),
        ]
        for key, move in steps:
            with self.step(key):
                session.send(key)
                move()
                self.assert_main_screen(session, model)
        session.send("F5")
        session.wait_text("THANX FOR USING -+ QUILLBARROW +-")
        self.assertEqual(session.wait_exit(), 0)




# -- terminals as they answer, on pseudo-terminals of the tests' own ----------

from answering_terminal import AnsweringMenu  # noqa: E402
from pty_terminal import MAIN_SCREEN_TEXT  # noqa: E402

DOWN = b"\x1b[B"
ENTER = b"\r"
F5 = b"\x1b[15~"

# Counts its runs and records the line it reads.
COUNTING_VGS = """#!/bin/sh
echo run >> runs
IFS= read -r line
printf '[%s]' "$line" >> lines
"""


def read_file(path):
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return ""


class AnsweringTerminalsTest(unittest.TestCase):
    def open_menu(self, **options):
        menu = AnsweringMenu(**options)
        self.addCleanup(menu.close)
        if not options.get("shell"):
            menu.wait_output(MAIN_SCREEN_TEXT)
        return menu

    def quit(self, menu):
        menu.write(F5)
        self.assertEqual(menu.wait_exit(), 0)

    def key_shows_within(self, menu, key, seconds):
        mark = menu.mark()
        menu.write(key)
        shown = menu.frame_after(mark)
        self.assertIsNotNone(shown, "no frame after the key")
        self.assertLessEqual(shown, seconds)

    def test_keys_show_at_once_in_the_first_second(self):
        # st answers the device attributes only; some terminals answer nothing.
        for name, options in [("st", {"attributes_only": True}), ("silent", {"silent": True}),
                              ("late 0.3 s", {"delay": 0.3})]:
            with self.subTest(name):
                menu = self.open_menu(**options)
                time.sleep(max(0.0, 0.15 - (time.monotonic() - menu.started)))
                for _ in range(4):
                    self.key_shows_within(menu, DOWN, 0.3)
                    menu.read_for(0.15)
                self.quit(menu)

    def run_enter_enter(self, before=b"", settle=0.0, **options):
        menu = self.open_menu(vgs=COUNTING_VGS, **options)
        menu.read_for(settle)
        if before:
            menu.write(before)
            menu.read_for(0.05)
        menu.write(ENTER + ENTER)
        lines = os.path.join(menu.folder, "lines")
        end = time.monotonic() + 5
        while not read_file(lines) and time.monotonic() < end:
            menu.read_for(0.05)
        menu.read_for(0.8)  # a second run would have begun by now
        self.assertEqual(read_file(lines), "[]")
        self.assertEqual(read_file(os.path.join(menu.folder, "runs")), "run\n")
        self.quit(menu)

    def test_enter_enter_runs_the_transfer_program_once_and_it_reads_the_second(self):
        cases = [
            ("st, in the first second", {"attributes_only": True}, b"\x1b[B", 0.1),
            ("late 0.3 s", {"delay": 0.3}, b"\x1b[B", 0.5),
            ("late 0.15 s", {"delay": 0.15}, b"\x1b[B", 0.4),
            ("twice", {"delay": 0.05, "twice": True}, b"\x1b[B", 0.8),
        ]
        for name, options, before, settle in cases:
            with self.subTest(name):
                self.run_enter_enter(before, settle, **options)

    def test_split_or_odd_answers_are_never_keys(self):
        # The ? of a split answer would be F5, a ; F1; a cursor report F3.
        cases = [
            ("split", {"delay": 0.1, "split": True}),
            ("cursor report", {"cursor_report": True}),
            ("cursor report, late", {"cursor_report": True, "delay": 0.15}),
        ]
        for name, options in cases:
            with self.subTest(name):
                menu = self.open_menu(**options)
                for _ in range(6):  # fast enough that the frames ask
                    menu.write(DOWN)
                    menu.read_for(0.03)
                menu.read_for(1.0)
                self.assertIsNone(menu.status if menu.ended() else None)
                self.assertFalse(os.path.exists(os.path.join(menu.folder, "printer.txt"))
                                 and read_file(os.path.join(menu.folder, "printer.txt")))
                self.quit(menu)
                with open(os.path.join(menu.folder, "CDDRIVE.CDI"), "rb") as f:
                    self.assertEqual(f.read(), b"E\r\n")

    def test_a_lost_answer_delays_a_key_at_most_about_two_seconds(self):
        menu = self.open_menu(delay=0.3, lose_after=0.8)
        menu.read_for(1.0)
        menu.write(b"\x0c")  # a whole repaint
        menu.read_for(0.05)
        menu.write(DOWN)  # within the round trip: its frame asks, and its answer is lost
        menu.read_for(0.1)
        self.assertTrue(menu.lost, "no question was asked to lose an answer of")
        mark = menu.mark()
        menu.write(DOWN)
        shown = menu.frame_after(mark, deadline=15)
        self.assertIsNotNone(shown)
        self.assertLessEqual(shown, 2.0)
        # Paced again from the next answer on.
        menu.read_for(0.5)
        self.key_shows_within(menu, DOWN, 0.5)
        self.quit(menu)

    def run_signal_after_a_frame(self, number):
        menu = self.open_menu(shell=True, delay=0.15)
        menu.wait_output(MAIN_SCREEN_TEXT)
        menu.read_for(0.5)
        menu.write(DOWN)
        menu.read_for(0.03)
        mark = menu.mark()
        menu.write(DOWN)  # within the round trip: its frame asks
        menu.frame_after(mark)
        os.kill(menu.menu_pid, number)
        menu.wait_menu_gone()
        mark = menu.mark()
        menu.read_for(0.5)
        menu.type_line("echo ok-$((40+2))")
        menu.wait_output("ok-42\r\n", since=mark)
        self.assertNotIn(b"command not found", menu.output[mark:])
        self.assertNotIn(b"1;2c", menu.output[mark:])

    def test_nothing_reaches_the_shell_at_a_stop_sent_from_outside(self):
        menu = self.open_menu(shell=True, delay=0.15)
        menu.wait_output(MAIN_SCREEN_TEXT)
        menu.read_for(0.5)
        menu.write(DOWN)
        menu.read_for(0.03)
        mark = menu.mark()
        menu.write(DOWN)  # within the round trip: its frame asks
        menu.frame_after(mark)
        os.kill(menu.menu_pid, signal.SIGTSTP)
        menu.wait_output("Stopped", since=mark)
        mark = menu.mark()
        menu.read_for(0.5)
        menu.type_line("echo ok-$((40+2))")
        menu.wait_output("ok-42\r\n", since=mark)
        self.assertNotIn(b"command not found", menu.output[mark:])
        menu.type_line("fg")
        menu.wait_output(MAIN_SCREEN_TEXT, since=mark)
        menu.write(F5)
        menu.wait_menu_gone()

    def test_nothing_reaches_the_shell_after_sigterm(self):
        self.run_signal_after_a_frame(signal.SIGTERM)

    def test_nothing_reaches_the_shell_after_ctrl_break_by_kill(self):
        self.run_signal_after_a_frame(signal.SIGINT)


if __name__ == "__main__":
    unittest.main()
