# SPDX-License-Identifier: MIT
"""The notices for a missing VGS.EXE or CDDRIVE.CDI, and how they end."""

import unittest

from harness import FAREWELL_FIXED_ROWS, SessionTestCase

# (what is laid out, the notice's middle line, its first column)
CASES = [
    ("no VGS.EXE", dict(vgs=False), "║ VGS.EXE NOT FOUND ║", 29),
    ("neither file", dict(vgs=False, drive=None), "║ VGS.EXE NOT FOUND ║", 29),
    ("no CDDRIVE.CDI", dict(drive=None), "║ CDDRIVE.CDI NOT FOUND ║", 27),
]


def framed(middle):
    inner = len(middle) - 2
    return ["╔" + "═" * inner + "╗", middle, "╚" + "═" * inner + "╝"]


class MissingFileNoticeTest(SessionTestCase):
    def test_notice_then_farewell_leaving_the_key_for_the_shell(self):
        for name, layout, middle, column in CASES:
            with self.subTest(name):
                session = self.open_session(**layout)
                screen = session.wait_text(middle)
                lines = framed(middle)
                last = column + len(middle) - 1
                for row, line in zip((11, 12, 13), lines):
                    self.assertEqual(screen.text(row, column, last), line, f"row {row}")
                    # Nothing else on the screen: the notice stands alone.
                    self.assertEqual(screen.text(row, 1, column - 1).strip(), "")
                    self.assertEqual(screen.text(row, last + 1).strip(), "")
                    # In the terminal's own colours: none has been set yet.
                    cell = screen.cell(column, row)
                    self.assertEqual((cell.fg, cell.bg), (None, None), f"row {row}")
                for row in list(range(1, 11)) + list(range(14, 26)):
                    self.assertEqual(screen.text(row).strip(), "", f"row {row}")

                session.send("x")
                self.assertEqual(session.wait_exit(), 0)
                screen = session.wait_text(FAREWELL_FIXED_ROWS[1])
                self.assertEqual(screen.text(1).rstrip(), FAREWELL_FIXED_ROWS[1])
                # The key that ended the wait was never read by the menu.
                self.assertEqual(session.leftover(), "x")


if __name__ == "__main__":
    unittest.main()
