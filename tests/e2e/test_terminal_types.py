# SPDX-License-Identifier: MIT
"""The menu on every common terminal type, with and without a locale.

One test class per TERM value, so that each runs as its own CTest test. In each,
the start-up screen must be right cell for cell and colour for colour, and every
common form of the keys the menu uses must work: tmux's own key names (tmux
translates them as the terminal it emulates) and the raw byte forms of the
Linux console, the VT220, xterm in both cursor modes and rxvt.
"""

import time
import unittest

from harness import (
    BLUE,
    WHITE,
    MenuModel,
    SessionTestCase,
    alphabetical_order,
    printout,
)
from test_monochrome import wait_monochrome_screen

TERMS = ["xterm-256color", "tmux-256color", "screen", "xterm", "linux", "vt220"]
LOCALES = [("UTF-8 locale", "C.UTF-8"), ("no locale", None)]

# Where a bright colour may come as bold on a base colour.
BOLD_IS_BRIGHT = {"linux"}

# Entries without colours: the menu draws in monochrome there.
MONOCHROME = {"vt220"}


def name(label):
    return ("keys", [label])


def raw(data):
    return ("bytes", data)


# (what is sent, how it is sent, what it must do); in this order the moves
# change the screen at every step.
KEY_FORMS = [
    ("Down", name("Down"), "down"),
    ("ESC [ B", raw(b"\x1b[B"), "down"),
    ("ESC O B", raw(b"\x1bOB"), "down"),
    ("Ctrl-Down ESC [ 1 ; 5 B", raw(b"\x1b[1;5B"), "down"),
    ("Up", name("Up"), "up"),
    ("ESC [ A", raw(b"\x1b[A"), "up"),
    ("ESC O A", raw(b"\x1bOA"), "up"),
    ("NPage", name("NPage"), "page_down"),
    ("ESC [ 6 ~", raw(b"\x1b[6~"), "page_down"),
    ("PPage", name("PPage"), "page_up"),
    ("ESC [ 5 ~", raw(b"\x1b[5~"), "page_up"),
    ("lone Esc, then P", None, "lone_escape"),
    ("F4", name("F4"), "toggle"),
    ("F4 ESC O S", raw(b"\x1bOS"), "toggle"),
    ("F4 ESC [ [ D", raw(b"\x1b[[D"), "toggle"),
    ("F4 ESC [ 1 4 ~", raw(b"\x1b[14~"), "toggle"),
    ("F1", name("F1"), "print"),
    ("F1 ESC O P", raw(b"\x1bOP"), "print"),
    ("F1 ESC [ [ A", raw(b"\x1b[[A"), "print"),
    ("F1 ESC [ 1 1 ~", raw(b"\x1b[11~"), "print"),
    ("F2", name("F2"), "transfer"),
    ("F2 ESC O Q", raw(b"\x1bOQ"), "transfer"),
    ("F2 ESC [ [ B", raw(b"\x1b[[B"), "transfer"),
    ("F2 ESC [ 1 2 ~", raw(b"\x1b[12~"), "transfer"),
    ("F3", name("F3"), "drive"),
    ("F3 ESC O R", raw(b"\x1bOR"), "drive"),
    ("F3 ESC [ [ C", raw(b"\x1b[[C"), "drive"),
    ("F3 ESC [ 1 3 ~", raw(b"\x1b[13~"), "drive"),
]

# F5 ends the run, so each session tries one of its forms, in turn.
F5_FORMS = [
    ("F5", name("F5")),
    ("F5 ESC [ [ E", raw(b"\x1b[[E")),
    ("F5 ESC [ 1 5 ~", raw(b"\x1b[15~")),
    ("F5 ESC O T", raw(b"\x1bOT")),
]

LIST_LENGTH = len(printout(alphabetical_order()))


class TerminalTypeChecks:
    term = None
    index = 0

    def assert_main_screen(self, session, model, bold_is_bright=False):
        if self.term in MONOCHROME:
            return wait_monochrome_screen(session, model)
        return super().assert_main_screen(session, model, bold_is_bright)

    def send(self, session, form):
        kind, value = form
        if kind == "keys":
            session.send(*value)
        else:
            session.send_bytes(value)

    def test_startup_screen(self):
        """The start-up screen, cell for cell and colour for colour."""
        for label, locale in LOCALES:
            with self.subTest(label):
                session = self.open_session(term=self.term, locale=locale)
                self.assert_main_screen(
                    session, MenuModel(), bold_is_bright=self.term in BOLD_IS_BRIGHT
                )
                session.send("F5")
                self.assertEqual(session.wait_exit(), 0)

    def test_keys_are_recognised(self):
        for number, (label, locale) in enumerate(LOCALES):
            with self.subTest(label):
                session = self.open_session(term=self.term, locale=locale)
                self.run_key_forms(session, F5_FORMS[(self.index * 2 + number) % len(F5_FORMS)])

    def run_key_forms(self, session, f5_form):
        bold = self.term in BOLD_IS_BRIGHT
        model = MenuModel()
        printed = 0
        self.assert_main_screen(session, model, bold)
        for label, form, effect in KEY_FORMS:
            with self.step(label):
                if effect == "lone_escape":
                    # Esc does nothing; once the menu has read it and its short
                    # wait is over, a P is a key of its own.
                    session.send("Escape")
                    session.wait_input_read()
                    time.sleep(0.15)
                    session.send("P")
                    model.down()
                elif effect == "print":
                    self.send(session, form)
                    printed += LIST_LENGTH
                    session.wait_until(
                        lambda: len(session.printer_bytes()) == printed, "the printed list"
                    )
                elif effect == "transfer":
                    self.send(session, form)
                    session.wait_text("Command line: empty")
                    session.send("Enter")
                elif effect == "drive":
                    self.send(session, form)
                    session.wait_text("SET CD PATH: E")
                    session.send("Enter")
                else:
                    self.send(session, form)
                    getattr(model, effect)()
                self.assert_main_screen(session, model, bold)
        label, form = f5_form
        with self.step(label):
            self.send(session, form)
            session.wait_text("THANX FOR USING -+ QUILLBARROW +-")
            self.assertEqual(session.wait_exit(), 0)


class UnknownTerminalTypeTest(SessionTestCase):
    """A terminal type with no terminfo entry (a new emulator's name) is
    driven as the xterm family is: the whole screen painted, its last cell
    included."""

    TERM = "quillbarrow-unknown-terminal"

    def test_whole_screen_with_the_last_cell(self):
        # 80x25: the blank row 25 in the screen's blue; 80x24: the credit's
        # last letter, white on blue.
        for rows, blank in [(25, True), (24, False)]:
            with self.subTest(f"80x{rows}"):
                session = self.open_session(term=self.TERM, rows=rows)
                model = MenuModel()
                self.assert_main_screen(session, model)
                session.send("Down")
                model.down()
                screen = self.assert_main_screen(session, model)
                cell = screen.cell(80, rows)
                self.assertEqual((cell.char == " ", cell.bg), (blank, BLUE))
                if not blank:
                    self.assertEqual(cell.fg, WHITE)
                session.send("F5")
                self.assertEqual(session.wait_exit(), 0)


class CursorFamilyTest(SessionTestCase):
    """The cursor hidden and shown by one family of sequences: cons25 has
    cnorm (CSI = 0 C) but no civis, so both come from the xterm pair."""

    def test_cons25_cursor_is_shown_again(self):
        session = self.open_session(term="cons25")
        session.wait_text("F5: QUIT ME !")
        session.wait_until(lambda: session.flags()["cursor_flag"] == "0", "the cursor hidden")
        session.send("/")
        session.wait_text("Find:")
        session.wait_until(lambda: session.flags()["cursor_flag"] == "1", "the cursor shown")
        session.send("Escape")
        session.wait_until(lambda: session.flags()["cursor_flag"] == "0", "the cursor hidden")
        session.send("F5")
        self.assertEqual(session.wait_exit(), 0)
        session.wait_until(lambda: session.flags()["cursor_flag"] == "1", "the cursor shown")


def _class_name(term):
    return "Term_" + term.replace("-", "_") + "_Test"


for _index, _term in enumerate(TERMS):
    globals()[_class_name(_term)] = type(
        _class_name(_term),
        (TerminalTypeChecks, SessionTestCase),
        {"term": _term, "index": _index},
    )
del _index, _term


if __name__ == "__main__":
    unittest.main()
