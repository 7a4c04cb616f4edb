# SPDX-License-Identifier: MIT
"""Signals that end the menu in the middle of something: the drive file's
rewrite leaves no temporary file behind, a file-size limit is a run-time
error, and Ctrl-Break at a missing-file notice."""

import glob
import os
import random
import re
import signal
import time
import unittest

from harness import MenuModel, SessionTestCase
from pty_terminal import MAIN_SCREEN_TEXT, PtyMenu

F3 = b"\x1bOR"
DRIVE_BOX = "SET CD PATH"
TRIES = min(40, int(os.environ.get("QUILL_STRESS_TRIES", "40")))  # at most that many
RUNTIME_ERROR_101 = re.compile(r"Runtime error 101 at [0-9A-F]{4}:[0-9A-F]{4}\.")


def drive_file(menu):
    with open(os.path.join(menu.folder, "CDDRIVE.CDI"), "rb") as f:
        return f.read()


def temporaries(menu):
    return glob.glob(os.path.join(menu.folder, ".CDDRIVE.CDI.new-*"))


class DriveFileRewriteTest(unittest.TestCase):
    def test_ending_signals_just_after_enter_leave_no_temporary_file(self):
        # SIGTERM and SIGHUP end the menu at once, SIGINT at its next key;
        # 0 to 5 ms after the drive box's Enter, some land in the rewrite.
        endings = [signal.SIGTERM, signal.SIGHUP, signal.SIGINT]
        for attempt in range(TRIES):
            number = endings[attempt % len(endings)]
            with self.subTest(attempt=attempt, signal=signal.Signals(number).name):
                menu = PtyMenu()
                try:
                    menu.wait_output(MAIN_SCREEN_TEXT)
                    menu.write(F3)
                    menu.wait_output(DRIVE_BOX)
                    menu.write(b"k")
                    menu.read_for(0.05)
                    menu.write(b"\r")
                    time.sleep(random.uniform(0, 0.005))
                    os.kill(menu.pid, number)
                    menu.wait_exit()
                    self.assertEqual(temporaries(menu), [])
                    self.assertIn(drive_file(menu), (b"E\r\n", b"K\r\n"))
                finally:
                    menu.close()



class FileSizeLimitTest(SessionTestCase):
    def test_a_file_size_limit_is_a_disk_write_error(self):
        # Started by a shell under `ulimit -f 0`, SIGXFSZ at its default.
        session = self.open_session(launcher=["bash", "-c", 'ulimit -f 0 && exec "$@"', "limit"])
        self.assert_main_screen(session, MenuModel())
        session.send("F3")
        session.wait_text(DRIVE_BOX)
        session.send("k", "Enter")
        self.assertEqual(session.wait_exit(), 101)
        session.wait_screen(lambda s: any(RUNTIME_ERROR_101.search(line) for line in s.lines()),
                            "the run-time error report", direct=True)
        with open(os.path.join(session.demo, "CDDRIVE.CDI"), "rb") as f:
            self.assertEqual(f.read(), b"E\r\n", "the old content kept")
        self.assertEqual(glob.glob(os.path.join(session.demo, ".CDDRIVE.CDI.new-*")), [])


class InterruptAtANoticeTest(unittest.TestCase):
    def test_sigint_at_a_missing_file_notice_is_ctrl_break(self):
        menu = PtyMenu(vgs=False)
        self.addCleanup(menu.close)
        menu.wait_output("NOT FOUND")
        menu.read_for(0.2)
        mark = menu.mark()
        os.kill(menu.pid, signal.SIGINT)
        self.assertEqual(menu.wait_exit(), 255)
        self.assertIn(b"^C\r", menu.output[mark:])
        self.assertNotIn(b"THANX", menu.output[mark:], "no farewell before the break")


if __name__ == "__main__":
    unittest.main()
