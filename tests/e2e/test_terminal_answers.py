"""The questions the menu asks the terminal after its frames, on a terminal
whose answers come late or never (answer_filter.py between tmux and the
menu): an answer is never taken for a key, never reaches the transfer
program nor the shell after the menu, and a terminal that never answers
still gets every frame."""

import os
import shutil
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


if __name__ == "__main__":
    unittest.main()
