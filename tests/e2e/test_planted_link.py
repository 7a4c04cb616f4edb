# SPDX-License-Identifier: MIT
"""A drive file that another user has made a link to someone's file, in a
sticky folder open to all: setting the letter ends with run-time error 5 and
the file the link names stays as it was, whether root or a user runs the
menu."""

import os
import re
import unittest

from harness import MenuModel, SessionTestCase, give_to_unprivileged_user

RUNTIME_ERROR_005 = re.compile(r"Runtime error 005 at [0-9A-F]{4}:[0-9A-F]{4}\.")
PLANTER = 54321  # another user; no account is needed to own a link
VICTIM_CONTENT = b"E\r\nthe user's own file\r\n"


class PlantedLinkTest(SessionTestCase):
    def refuses_the_planted_link(self, unprivileged):
        if os.geteuid() != 0:
            raise unittest.SkipTest("needs root to lay out another user's link")
        session = self.open_session(unprivileged=unprivileged, start=False)
        victim = os.path.join(session.base, "victim")
        with open(victim, "wb") as f:
            f.write(VICTIM_CONTENT)
        if unprivileged:
            give_to_unprivileged_user(victim)
        os.chown(session.demo, 0, 0)
        os.chmod(session.demo, 0o1777)
        os.unlink(session.drive_path)
        os.symlink(victim, session.drive_path)
        os.lchown(session.drive_path, PLANTER, PLANTER)
        session.start()
        self.assert_main_screen(session, MenuModel())
        session.send("F3")
        session.wait_screen(lambda s: s.cell(45, 12).char == "E", "the drive box")
        session.send("k")
        session.wait_screen(lambda s: s.cell(45, 12).char == "K", "the typed letter")
        session.send("Enter")
        self.assertEqual(session.wait_exit(), 5)
        session.wait_screen(
            lambda s: any(RUNTIME_ERROR_005.fullmatch(line) for line in s.lines()),
            "the run-time error report",
        )
        with open(victim, "rb") as f:
            self.assertEqual(f.read(), VICTIM_CONTENT)
        self.assertTrue(os.path.islink(session.drive_path))

    def test_as_root(self):
        self.refuses_the_planted_link(unprivileged=False)

    def test_as_a_user(self):
        self.refuses_the_planted_link(unprivileged=True)


if __name__ == "__main__":
    unittest.main()
