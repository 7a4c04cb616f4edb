# SPDX-License-Identifier: MIT
"""A pseudo-terminal that answers the menu's questions as real terminals and
links do: late, only the device attributes (st), never, twice, with one
answer lost, split into packets, or with a cursor position report for the
status. Built on pty_terminal.PtyMenu; the answers are written by the
reading loop when they are due, so every wait of a test lets them come."""

import os
import re
import time

from pty_terminal import PtyMenu

QUESTIONS = re.compile(rb"\x1b\[c|\x1b\[5n")
ATTRIBUTES = b"\x1b[?1;2c"
STATUS = b"\x1b[0n"
CURSOR_REPORT = b"\x1b[1;1R"


class AnsweringMenu(PtyMenu):
    """delay: seconds from a question to its answer. attributes_only: as st.
    silent: no answers. twice: every answer again 0.3 s later. lose_after:
    the first answer to a question asked this long after start never comes.
    split: after ESC and after ESC [, split_gap seconds apart (50 ms by
    default). cursor_report: the status answered with ESC [1;1R."""

    def __init__(self, delay=0.0, attributes_only=False, silent=False, twice=False,
                 lose_after=None, split=False, cursor_report=False, split_gap=0.05,
                 **options):
        self.delay = delay
        self.attributes_only = attributes_only
        self.silent = silent
        self.twice = twice
        self.lose_after = lose_after
        self.lost = False
        self.split = split
        self.split_gap = split_gap
        self.cursor_report = cursor_report
        self.started = time.monotonic()
        self.scheduled = []  # (when, bytes), in order
        self.questions = []  # (when, question)
        super().__init__(**options)

    def _answer_questions(self):
        while True:
            found = QUESTIONS.search(self.output, self._asked)
            if not found:
                return
            self._asked = found.end()
            self._schedule(found.group())

    def _schedule(self, question):
        now = time.monotonic()
        self.questions.append((now - self.started, question))
        if self.silent:
            return
        if question == b"\x1b[5n":
            if self.attributes_only:
                return
            answer = CURSOR_REPORT if self.cursor_report else STATUS
        else:
            answer = ATTRIBUTES
        if (self.lose_after is not None and not self.lost
                and now - self.started >= self.lose_after):
            self.lost = True
            return
        for copy in range(2 if self.twice else 1):
            at = max(now + self.delay + copy * max(0.3, 3 * self.split_gap),
                     self.scheduled[-1][0] if self.scheduled else 0.0)
            if self.split:
                parts = [answer[:1], answer[1:2], answer[2:]]
                for i, part in enumerate(parts):
                    self.scheduled.append((at + self.split_gap * i, part))
            else:
                self.scheduled.append((at, answer))

    def _send_due(self):
        now = time.monotonic()
        while self.scheduled and self.scheduled[0][0] <= now:
            _, answer = self.scheduled.pop(0)
            if self.fd is not None:
                try:
                    os.write(self.fd, answer)
                except OSError:
                    pass

    def read_for(self, seconds):
        end = time.monotonic() + seconds
        while True:
            self._send_due()
            now = time.monotonic()
            left = end - now
            step = left
            if self.scheduled:
                step = min(step, max(0.0, self.scheduled[0][0] - now))
            if not super().read_for(max(0.0, min(step, 0.02))):
                return False
            if time.monotonic() >= end:
                self._send_due()
                return True

    def answers_pending(self):
        return bool(self.scheduled)

    def frame_after(self, mark, deadline=5.0):
        """Seconds until the menu writes anything but questions after mark."""
        start = time.monotonic()
        while time.monotonic() - start < deadline:
            if QUESTIONS.sub(b"", self.output[mark:]):
                return time.monotonic() - start
            self.read_for(0.005)
        return None
