# SPDX-License-Identifier: MIT
"""F1 prints the list on the printer file; a full printer ends the run."""

import re
import unittest

from harness import MenuModel, SessionTestCase, alphabetical_order, catalogue_order, printout

RUNTIME_ERROR_159 = re.compile(r"Runtime error 159 at [0-9A-F]{4}:[0-9A-F]{4}\.")


class PrintingTest(SessionTestCase):
    def test_f1_prints_the_list_in_the_order_shown(self):
        session = self.open_session()
        model = MenuModel()
        self.assert_main_screen(session, model)
        expected = printout(alphabetical_order())
        self.assertEqual(expected.count(b"\r\n"), 676)

        session.send("F1")
        session.wait_until(lambda: len(session.printer_bytes()) >= len(expected), "676 lines")
        self.assertEqual(session.printer_bytes(), expected)
        # Printing leaves the screen as it was.
        self.assert_main_screen(session, model)

        session.send("F4", ";")
        expected += printout(catalogue_order())
        session.wait_until(lambda: len(session.printer_bytes()) >= len(expected), "a second list")
        self.assertEqual(session.printer_bytes(), expected)

    def test_full_printer_ends_with_runtime_error_159(self):
        session = self.open_session(printer="/dev/full")
        self.assert_main_screen(session, MenuModel())
        session.send("F1")
        self.assertEqual(session.wait_exit(), 159)
        session.wait_screen(
            lambda s: any(RUNTIME_ERROR_159.fullmatch(line) for line in s.lines()),
            "the run-time error report",
        )


if __name__ == "__main__":
    unittest.main()
