# SPDX-License-Identifier: MIT
"""Starts a program with some signals blocked or ignored, as a parent may
leave them: with_signals.py [--block NAMES] [--ignore NAMES] PROGRAM ARGS...
(NAMES comma-separated, e.g. SIGWINCH,SIGTERM)."""

import os
import signal
import sys


def numbers(names):
    return [getattr(signal, name) for name in names.split(",") if name]


def main(arguments):
    blocked, ignored = [], []
    while arguments and arguments[0] in ("--block", "--ignore"):
        option, names, arguments = arguments[0], arguments[1], arguments[2:]
        (blocked if option == "--block" else ignored).extend(numbers(names))
    for number in ignored:
        signal.signal(number, signal.SIG_IGN)
    signal.pthread_sigmask(signal.SIG_BLOCK, blocked)
    os.execv(arguments[0], arguments)


if __name__ == "__main__":
    main(sys.argv[1:])
