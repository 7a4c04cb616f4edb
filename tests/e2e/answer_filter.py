# SPDX-License-Identifier: MIT
"""Runs a program on a pseudo-terminal of its own between it and the real
terminal, passing every byte on, except that the terminal's answers to the
questions a program asks it (device attributes, CSI c; status, CSI 5 n)
are held back or never come:

    answer_filter.py delay MS PROGRAM [ARGUMENT...]  each answer comes MS later
    answer_filter.py swallow PROGRAM [ARGUMENT...]   the questions never reach
                                                     the terminal: no answers

It ends with the program's exit status, the terminal's modes as it found them.
"""

import fcntl
import os
import re
import select
import sys
import termios
import time
import tty

QUESTIONS = re.compile(rb"\x1b\[0?c|\x1b\[5n")
# The beginnings a read may leave a question cut at.
QUESTION_STARTS = (b"\x1b", b"\x1b[", b"\x1b[0", b"\x1b[5")
# The terminal writes each answer whole.
ANSWERS = re.compile(rb"\x1b\[\?[0-9;]*c|\x1b\[[03]n")


def _cut_question(data):
    """Where a question cut by the read starts, or None."""
    for start in QUESTION_STARTS:
        if data.endswith(start):
            return len(data) - len(start)
    return None


class Filter:
    def __init__(self, mode, delay):
        self.mode = mode
        self.delay = delay
        self.output_tail = b""  # program bytes held: they may start a question
        self.held_answers = []  # (when due, bytes)

    def from_program(self, data):
        """What goes on to the terminal."""
        if self.mode != "swallow":
            return data
        data = QUESTIONS.sub(b"", self.output_tail + data)
        start = _cut_question(data)
        self.output_tail = data[start:] if start is not None else b""
        return data[:start] if start is not None else data

    def from_terminal(self, data, now):
        """What goes on to the program at once; answers are held back."""
        if self.mode != "delay":
            return data
        for answer in ANSWERS.findall(data):
            self.held_answers.append((now + self.delay, answer))
        return ANSWERS.sub(b"", data)

    def due_answers(self, now):
        due = b"".join(answer for when, answer in self.held_answers if when <= now)
        self.held_answers = [(when, a) for when, a in self.held_answers if when > now]
        return due

    def next_due(self, now):
        if not self.held_answers:
            return None
        return max(0.0, min(when for when, _ in self.held_answers) - now)


def main():
    mode = sys.argv[1]
    delay = float(sys.argv[2]) / 1000 if mode == "delay" else 0.0
    argv = sys.argv[3:] if mode == "delay" else sys.argv[2:]
    size = fcntl.ioctl(0, termios.TIOCGWINSZ, b"\0" * 8)
    pid, master = os.forkpty()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, size)
        os.execv(argv[0], argv)
    saved = termios.tcgetattr(0)
    tty.setraw(0)
    filter_ = Filter(mode, delay)
    try:
        while True:
            now = time.monotonic()
            due = filter_.due_answers(now)
            if due:
                os.write(master, due)
            ready, _, _ = select.select([0, master], [], [], filter_.next_due(now))
            if master in ready:
                try:
                    data = os.read(master, 65536)
                except OSError:
                    data = b""
                if not data:
                    break
                os.write(1, filter_.from_program(data))
            if 0 in ready:
                data = os.read(0, 65536)
                os.write(master, filter_.from_terminal(data, time.monotonic()))
    finally:
        termios.tcsetattr(0, termios.TCSANOW, saved)
    _, status = os.waitpid(pid, 0)
    sys.exit(os.waitstatus_to_exitcode(status))


if __name__ == "__main__":
    main()
