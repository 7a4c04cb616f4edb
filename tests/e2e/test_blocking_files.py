# SPDX-License-Identifier: MIT
"""Nothing blocks for ever: a FIFO as the printer or in place of the drive file."""

import fcntl
import os
import re
import signal
import stat
import termios
import unittest

from harness import MenuModel, SessionTestCase

STALL_DEADLINE = 40.0  # the printer is given up on after 10 s without progress
PIPE_SIZE = 4096  # smaller than one printout, so that F1 fills it
LONGEST_LINE = 72  # an entry of 70 characters, CR, LF


def runtime_error(number):
    return re.compile(rf"Runtime error {number:03d} at [0-9A-F]{{4}}:[0-9A-F]{{4}}\.")


def bytes_waiting(descriptor):
    buffer = fcntl.ioctl(descriptor, termios.FIONREAD, b"\0\0\0\0")
    return int.from_bytes(buffer, "little")


class BlockingFilesTest(SessionTestCase):
    def assert_shows(self, session, pattern):
        session.wait_screen(
            lambda s: any(pattern.fullmatch(line) for line in s.lines()), pattern.pattern
        )

    def fifo_printer(self, with_reader):
        """A session whose printer is a FIFO; with a reader that never reads,
        its pipe shrunk to less than a printout."""
        session = self.open_session(start=False)
        os.mkfifo(session.printer)
        reader = None
        if with_reader:
            reader = os.open(session.printer, os.O_RDONLY | os.O_NONBLOCK)
            self.addCleanup(os.close, reader)
            fcntl.fcntl(reader, fcntl.F_SETPIPE_SZ, PIPE_SIZE)
        session.start()
        self.assert_main_screen(session, MenuModel())
        return session, reader

    def start_stalled_printout(self, session, reader):
        # Full but for less than one line: the next line does not fit.
        room = fcntl.fcntl(reader, fcntl.F_GETPIPE_SZ) - LONGEST_LINE
        session.send("F1")
        session.wait_until(lambda: bytes_waiting(reader) > room, "the printer's pipe to fill")

    def test_fifo_without_reader_fails_at_f1(self):
        session, _ = self.fifo_printer(with_reader=False)
        session.send("F1")
        self.assertEqual(session.wait_exit(), 152)
        self.assert_shows(session, runtime_error(152))

    def test_printer_that_stops_taking_gives_error_160(self):
        session, reader = self.fifo_printer(with_reader=True)
        self.start_stalled_printout(session, reader)
        self.assertEqual(session.wait_exit(STALL_DEADLINE), 160)
        self.assert_shows(session, runtime_error(160))
        self.assertEqual(session.stty_after(), session.stty_before())

    def test_ctrl_break_while_the_printer_waits(self):
        session, reader = self.fifo_printer(with_reader=True)
        self.start_stalled_printout(session, reader)
        os.kill(session.program_pid(), signal.SIGINT)
        self.assertEqual(session.wait_exit(), 255)
        self.assert_shows(session, re.compile(r"\^C"))
        self.assertEqual(session.stty_after(), session.stty_before())

    def test_drive_file_replaced_by_fifo_gives_error_5_at_f3(self):
        session = self.open_session()
        self.assert_main_screen(session, MenuModel())
        os.remove(session.drive_path)
        os.mkfifo(session.drive_path)
        session.send("F3")
        session.wait_text("SET CD PATH: E")
        session.send("Enter")
        self.assertEqual(session.wait_exit(), 5)
        self.assert_shows(session, runtime_error(5))
        self.assertTrue(stat.S_ISFIFO(os.lstat(session.drive_path).st_mode))


if __name__ == "__main__":
    unittest.main()
