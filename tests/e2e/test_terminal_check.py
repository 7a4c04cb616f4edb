# SPDX-License-Identifier: MIT
"""A terminal that cannot address the cursor is refused before anything is
sent to it; an unknown terminal type works with the xterm forms."""

import os
import pty
import select
import shutil
import subprocess
import tempfile
import unittest

from harness import MenuModel, SessionTestCase, required_binary

# A terminfo entry that can do much but not address the cursor.
NO_CURSOR_ENTRY = "nocup|a terminal without cursor addressing,\n\tam, cols#80, lines#25, clear=\\E[H\\E[J, bel=^G,\n"


def run_on_pty(term, terminfo=None):
    """Runs the program with a pseudo terminal as its input and output; returns
    the exit code, what it wrote to standard error and to the terminal."""
    master, slave = pty.openpty()
    env = {"PATH": "/usr/bin:/bin", "TERM": term, "HOME": "/nonexistent"}
    if terminfo:
        env["TERMINFO"] = terminfo
    try:
        result = subprocess.run([required_binary("QUILLBARROW_BIN")], stdin=slave, stdout=slave,
                                stderr=subprocess.PIPE, env=env, timeout=10)
    finally:
        os.close(slave)
    shown = b""
    while select.select([master], [], [], 0)[0]:
        try:
            chunk = os.read(master, 4096)
        except OSError:
            break
        if not chunk:
            break
        shown += chunk
    os.close(master)
    return result.returncode, result.stderr.decode(), shown


class TerminalCheckTest(SessionTestCase):
    def test_terminal_without_cursor_addressing_is_refused(self):
        folder = tempfile.mkdtemp(prefix="quill-terminfo-")
        self.addCleanup(shutil.rmtree, folder, True)
        source = os.path.join(folder, "nocup.src")
        with open(source, "w") as f:
            f.write(NO_CURSOR_ENTRY)
        subprocess.run(["tic", "-o", folder, source], check=True, capture_output=True)
        for term, terminfo in [("dumb", None), ("nocup", folder)]:
            with self.subTest(term):
                code, errors, shown = run_on_pty(term, terminfo)
                self.assertEqual(code, 1)
                lines = errors.splitlines()
                self.assertEqual(len(lines), 1, errors)
                self.assertIn("cursor", lines[0])
                self.assertIn(term, lines[0])
                self.assertEqual(shown, b"", "something was sent to the terminal")

    def test_unknown_terminal_type_works(self):
        session = self.open_session(term="no-such-terminal-type")
        model = MenuModel()
        self.assert_main_screen(session, model)
        session.send("Down")
        model.down()
        self.assert_main_screen(session, model)
        session.send("F5")
        self.assertEqual(session.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
