# SPDX-License-Identifier: MIT
"""A drive file that another user has made a link to someone's file, in a
sticky folder open to all: setting the letter ends with run-time error 5 and
the file the link names stays as it was, whether root or a user runs the
menu."""

import os
import unittest

from harness import MenuModel, SessionTestCase, give_to_unprivileged_user
from test_drive_setting import set_a_letter_that_fails_with_error_5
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
        set_a_letter_that_fails_with_error_5(self, session)
        with open(victim, "rb") as f:
            self.assertEqual(f.read(), VICTIM_CONTENT)
        self.assertTrue(os.path.islink(session.drive_path))

    def test_as_root(self):
        self.refuses_the_planted_link(unprivileged=False)

    def test_as_a_user(self):
        self.refuses_the_planted_link(unprivileged=True)


if __name__ == "__main__":
    unittest.main()
