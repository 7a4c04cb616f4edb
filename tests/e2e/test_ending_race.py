# SPDX-License-Identifier: MIT
"""A signal that ends the menu while it gives the terminal back on its own
way out (F5): whichever comes first, the terminal ends up given back, the
alternate screen left and the cursor shown. The signal is sent at once after
F5 and up to a few milliseconds later, many times, so that it lands in
every part of the restore. QUILLBARROW_RACE_ROUNDS sets how many (for a run
under load); QUILL_STRESS_TRIES caps them, as for every stress case."""

import os
import random
import signal
import time
import unittest

from harness import MenuModel, SessionTestCase

GIVEN_BACK = {"cursor_flag": "1", "alternate_on": "0"}
ROUNDS = int(
    os.environ.get("QUILLBARROW_RACE_ROUNDS")
    or min(30, int(os.environ.get("QUILL_STRESS_TRIES", "30")))
)


class EndingRaceTest(SessionTestCase):
    def test_a_signal_during_f5_still_gives_the_terminal_back(self):
        delays = random.Random(37)
        for number in range(ROUNDS):
            delay = 0.0 if number % 3 == 0 else delays.uniform(0.0, 0.012)
            with self.step(f"{delay * 1000:.1f} ms after F5, round {number + 1}"):
                session = self.open_session()
                self.assert_main_screen(session, MenuModel())
                pid = session.program_pid()
                session.send("F5")
                time.sleep(delay)
                try:
                    os.kill(pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass  # it ended first
                session.wait_exit()
                flags = session.flags()
                self.assertEqual({k: flags[k] for k in GIVEN_BACK}, GIVEN_BACK)
                session.close()

if __name__ == "__main__":
    unittest.main()
