# SPDX-License-Identifier: MIT
"""What a terminal answers of its own: the benchmark's terminals answer the two
questions a program may ask about them, as xterm does, so that a program
that waits for an answer is measured as it runs on a real terminal."""

import re

# Primary Device Attributes (CSI c or CSI 0 c) and the status report (CSI 5 n).
_QUESTION = re.compile(rb"\x1b\[0?c|\x1b\[5n")
ATTRIBUTES_ANSWER = b"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"  # xterm as a VT420
STATUS_ANSWER = b"\x1b[0n"
_LONGEST_QUESTION = 4


class TerminalAnswers:
    """Finds the questions in what a program writes, wherever a read splits
    them, and gives the answers in order."""

    def __init__(self):
        self._tail = b""
        self.questions = 0

    def feed(self, data):
        text = self._tail + data
        answers = bytearray()
        end = 0
        for match in _QUESTION.finditer(text):
            answers += ATTRIBUTES_ANSWER if match.group().endswith(b"c") else STATUS_ANSWER
            end = match.end()
            self.questions += 1
        # Keep only what may be the start of a question not yet complete.
        rest = text[end:]
        start = rest.rfind(b"\x1b")
        self._tail = rest[start:] if start >= 0 and len(rest) - start < _LONGEST_QUESTION else b""
        return bytes(answers)
