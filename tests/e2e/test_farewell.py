# SPDX-License-Identifier: MIT
"""The farewell that F5 and "?" bring, and the shell that follows it."""

import unittest

from harness import BLACK, FAREWELL_FIXED_ROWS, WHITE, MenuModel, SessionTestCase


class FarewellTest(SessionTestCase):
    def test_farewell_stays_above_the_shell(self):
        for key in ("F5", "?"):
            with self.subTest(key):
                session = self.open_session()
                self.assert_main_screen(session, MenuModel())
                session.send(key)
                self.assertEqual(session.wait_exit(), 0)

                screen = session.screen()
                for row, text in FAREWELL_FIXED_ROWS.items():
                    self.assertEqual(screen.text(row).rstrip(), text, f"row {row}")
                for row in (5, 6, 7, 13, 14):
                    self.assertNotEqual(screen.text(row).strip(), "", f"row {row}")
                for row in range(15, 26):
                    self.assertEqual(screen.text(row).strip(), "", f"row {row}")
                first = screen.cell(1, 1)
                self.assertEqual((first.fg, first.bg), (WHITE, BLACK))
                self.assertEqual(session.cursor(), (1, 15))

                # The shell's terminal echoes again, on the row below.
                session.send_text("echo after farewell")
                screen = session.wait_text("echo after farewell")
                self.assertEqual(screen.find("echo after farewell"), (1, 15))


if __name__ == "__main__":
    unittest.main()
