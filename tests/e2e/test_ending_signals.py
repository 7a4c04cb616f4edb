# SPDX-License-Identifier: MIT
"""Every signal whose default action ends a process ends the menu with the
terminal given back first; a broken pipe of the printer stays a run-time
error."""

import os
import re
import shutil
import signal
import tempfile
import unittest

from harness import MenuModel, SessionTestCase
from test_ways_out import RUNTIME_ERROR, WaysOut, by_signal

ENDING = ["SIGUSR1", "SIGUSR2", "SIGALRM", "SIGVTALRM", "SIGPROF", "SIGXCPU", "SIGXFSZ",
          "SIGPIPE", "SIGQUIT", "SIGRTMIN"]


class EndingSignalsTest(WaysOut, SessionTestCase):
    cases = [
        (name, {}, None, by_signal(getattr(signal, name)), 128 + getattr(signal, name), None)
        for name in ENDING
    ]


class BrokenPrinterPipeTest(SessionTestCase):
    def test_printer_whose_reader_has_gone_is_a_runtime_error(self):
        folder = tempfile.mkdtemp(prefix="quill-fifo-")
        self.addCleanup(shutil.rmtree, folder, True)
        fifo = os.path.join(folder, "printer")
        os.mkfifo(fifo)
        # A reader while the menu opens it, gone before F1 prints.
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        try:
            session = self.open_session(printer=fifo)
            self.assert_main_screen(session, MenuModel())
        finally:
            os.close(reader)
        session.send("F1")
        code = session.wait_exit()
        self.assertNotEqual(code, 128 + signal.SIGPIPE, "SIGPIPE ended the menu")
        session.wait_screen(
            lambda s: any(re.fullmatch(RUNTIME_ERROR.format(code), line) for line in s.lines()),
            f"the report of run-time error {code}",
        )
        self.assertEqual(session.stty_after(), session.stty_before())


if __name__ == "__main__":
    unittest.main()
