# SPDX-License-Identifier: MIT
"""Enter as every terminal sends it (CR, LF, CR LF, LF CR), in any order,
is one Enter at the menu, in the drive box and in the find line."""

import os
import unittest

from pty_terminal import MAIN_SCREEN_TEXT, STANDIN_PROMPT, PtyMenu

CR, LF, CRLF, LFCR = b"\r", b"\n", b"\r\n", b"\n\r"

# Sequences of line ends, each typed as one Enter in turn.
SEQUENCES = [
    ("CR LF, then CR", [CRLF, CR]),
    ("CR LF, then LF", [CRLF, LF]),
    ("LF CR, then CR", [LFCR, CR]),
    ("CR, CR LF, CR", [CR, CRLF, CR]),
    ("every kind in turn", [CRLF, LF, LFCR, CR, CRLF, CR]),
]


class LineEndTest(unittest.TestCase):
    def open_menu(self):
        menu = PtyMenu()
        self.addCleanup(menu.close)
        menu.wait_output(MAIN_SCREEN_TEXT)
        menu.read_for(0.3)
        return menu

    def drive_file(self, menu):
        with open(os.path.join(menu.folder, "CDDRIVE.CDI"), "rb") as f:
            return f.read()

    def runs(self, menu):
        return menu.output.count(STANDIN_PROMPT.encode())

    def runs_of(self, menu):
        """How often the VGS.EXE that notes each run has run."""
        try:
            with open(os.path.join(menu.folder, "ran")) as f:
                return f.read().count("ran")
        except FileNotFoundError:
            return 0

    def set_letter(self, menu, letter, line_end):
        menu.write(b"=")
        menu.read_for(0.15)
        menu.write(letter)
        menu.read_for(0.15)
        menu.write(line_end)
        self.wait_for(menu, lambda: self.drive_file(menu) == letter + b"\r\n", letter)

    def wait_for(self, menu, condition, what):
        for _ in range(300):
            if condition():
                return
            menu.read_for(0.02)
        self.fail(f"timed out waiting for {what!r}; output {menu.output[-300:]!r}")

    def test_in_the_drive_box(self):
        for label, ends in SEQUENCES:
            with self.subTest(label):
                menu = self.open_menu()
                for step, line_end in enumerate(ends):
                    self.set_letter(menu, b"FGHJKL"[step : step + 1], line_end)
                menu.read_for(0.5)
                self.assertEqual(self.runs(menu), 0)

    def test_in_the_find_line(self):
        for label, ends in SEQUENCES:
            with self.subTest(label):
                menu = self.open_menu()
                for step, line_end in enumerate(ends):
                    menu.write(b"/")
                    menu.read_for(0.15)
                    menu.write(b"zel")
                    menu.read_for(0.15)
                    menu.write(line_end)
                    menu.read_for(0.15)
                    # The find line is closed: "=" opens the drive box.
                    self.set_letter(menu, b"FGHJKL"[step : step + 1], CR)
                menu.read_for(0.5)
                self.assertEqual(self.runs(menu), 0)

    def test_at_the_menu(self):
        for label, ends in SEQUENCES:
            with self.subTest(label):
                menu = PtyMenu(vgs="#!/bin/sh\necho ran >> ran\n")
                self.addCleanup(menu.close)
                menu.wait_output(MAIN_SCREEN_TEXT)
                menu.read_for(0.3)
                for step, line_end in enumerate(ends, start=1):
                    menu.write(line_end)
                    self.wait_for(menu, lambda: self.runs_of(menu) >= step, f"run {step}")
                    menu.read_for(0.5)
                    self.assertEqual(self.runs_of(menu), step, f"after Enter {step}")


if __name__ == "__main__":
    unittest.main()
