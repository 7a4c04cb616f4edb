# SPDX-License-Identifier: MIT
"""A flood of keys that run no command leaves a consistent menu behind."""

import random
import unittest

from harness import GREEN, MenuModel, SessionTestCase, alphabetical_order, bar_rows

# Keys that move, do nothing, or are not keys at all; none of them runs a
# command (F1-F5, Enter and ; < = > ? are left out, and so are Ctrl-J and
# Ctrl-M, which are Enter too).
NAMED = ["Up", "Down", "PPage", "NPage", "Left", "Right", "Home", "End", "IC", "DC", "BSpace",
         "Tab", "Escape"]
CHARACTERS = [c for c in "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"]
STRAY_SEQUENCES = [
    b"\x1b[99z",  # a CSI sequence no terminal sends
    b"\x1bOx",  # an SS3 sequence of no key
    b"\x1b[1;5A",  # Ctrl-Up
    b"\x1b[24~",  # F12
    b"\x1b[[J",  # a Linux console form past F5
]
HIGH_BYTES = list(range(0xA0, 0x100))
TOTAL_KEYS = 2000


def flood(seed):
    """Batches of keys, each to be sent with one tmux command. After an Esc
    comes neither "O" nor "[", which would make the start of a real key's
    sequence (ESC O R is F3) of whatever follows."""
    chooser = random.Random(seed)
    batches = []
    sent = 0
    after_escape = False
    while sent < TOTAL_KEYS:
        kind = chooser.random()
        if kind < 0.75:
            names = []
            for _ in range(50):
                if chooser.random() < 0.5:
                    key = chooser.choice(NAMED)
                else:
                    key = chooser.choice(CHARACTERS)
                if after_escape and key == "O":
                    key = "o"
                names.append(key)
                after_escape = key == "Escape"
            batches.append(("keys", names))
            sent += len(names)
        elif kind < 0.9:
            data = b"".join(chooser.choice(STRAY_SEQUENCES) for _ in range(5))
            batches.append(("bytes", data))
            sent += 5
            after_escape = False
        else:
            data = bytes(chooser.choice(HIGH_BYTES) for _ in range(10))
            batches.append(("bytes", data))
            sent += 10
            after_escape = False
    return batches


def consistent_main_screen(screen):
    """One bar, and the 20 rows showing 20 consecutive entries, the bar's
    text being the entry on its row."""
    bars = bar_rows(screen)
    if len(bars) != 1:
        return False
    entries = alphabetical_order()
    shown = [screen.text(row, 8, 77) for row in range(2, 22)]
    for top in range(527):
        if all(shown[i] == entries[top + i][:70].ljust(70) for i in range(20)):
            bar = bars[0]
            entry = entries[top + bar - 2]
            return all(screen.cell(8 + i, bar).bg == GREEN for i in range(len(entry))) and (
                screen.cell(8 + len(entry), bar).bg != GREEN
            )
    return False


class FloodTest(SessionTestCase):
    def test_flood_leaves_a_valid_screen_and_f5_still_works(self):
        for seed in (1994, 2718, 31337):
            with self.subTest(seed=seed):
                session = self.open_session()
                self.assert_main_screen(session, MenuModel())
                for kind, value in flood(seed):
                    if kind == "keys":
                        session.send(*value)
                    else:
                        session.send_bytes(value)
                session.wait_input_read()
                session.wait_screen(consistent_main_screen, "one bar over a consistent list")
                session.send("F5")
                self.assertEqual(session.wait_exit(), 0)
                session.wait_text("THANX FOR USING -+ QUILLBARROW +-")


if __name__ == "__main__":
    unittest.main()
