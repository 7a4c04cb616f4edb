# SPDX-License-Identifier: MIT
"""A current directory deeper than a host path can name (over 4,095 bytes):
the files found there count as not found, and the search goes on to PATH."""

import os
import shlex
import shutil
import tempfile
import unittest

from harness import MenuModel, SessionTestCase, required_binary

HOST_PATH_CAPACITY = 4095
STEP = "d" * 200


def make_deep_chain(base):
    """Makes folders in base, each inside the one before, until the deepest
    has a path longer than a host path; returns an open descriptor of the
    deepest and how many there are. Each is made and opened through the one
    before it, never by its whole path, which the system would refuse."""
    folder = os.open(base, os.O_RDONLY | os.O_DIRECTORY)
    steps = 0
    length = len(base)
    while length <= HOST_PATH_CAPACITY:
        os.mkdir(STEP, dir_fd=folder)
        inner = os.open(STEP, os.O_RDONLY | os.O_DIRECTORY, dir_fd=folder)
        os.close(folder)
        folder = inner
        steps += 1
        length += 1 + len(STEP)
    return folder, steps


def write_in(folder, name, data):
    descriptor = os.open(name, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644, dir_fd=folder)
    with os.fdopen(descriptor, "wb") as f:
        f.write(data)


class DeepCurrentFolderTest(SessionTestCase):
    def open_deep_session(self, deep_files):
        """The menu started in a chain of folders too deep to name, which holds
        deep_files; PATH names a folder with the stand-in as VGS.EXE and a
        CDDRIVE.CDI for drive F."""
        tools = tempfile.mkdtemp(prefix="quill-e2e-tools-")
        self.addCleanup(shutil.rmtree, tools, True)
        shutil.copy(required_binary("VGS_STANDIN_BIN"), os.path.join(tools, "VGS.EXE"))
        with open(os.path.join(tools, "CDDRIVE.CDI"), "wb") as f:
            f.write(b"F\r\n")
        session = self.open_session(
            start=False, vgs=False, drive=None, environment={"PATH": f"{tools}:/usr/bin:/bin"}
        )
        deepest, steps = make_deep_chain(session.demo)
        for name, data in deep_files.items():
            write_in(deepest, name, data)
        os.close(deepest)
        # The shell reaches the deepest folder one step at a time.
        with open(session.script) as f:
            script = f.read()
        start = f"cd {shlex.quote(session.demo)}\n"
        self.assertIn(start, script, "the session's script starts in its demo folder")
        descent = "".join(f" && cd {STEP}" for _ in range(steps))
        with open(session.script, "w") as f:
            f.write(script.replace(start, start.rstrip("\n") + descent + "\n"))
        return session.start()

    def test_the_files_of_path_are_taken(self):
        # Today's faults: with VGS.EXE alone there Enter ran nothing; with
        # both there start-up ended with "Runtime error 002".
        layouts = [
            ("VGS.EXE only", {"VGS.EXE": b"MZ"}),
            ("both files", {"VGS.EXE": b"MZ", "CDDRIVE.CDI": b"E\r\n"}),
        ]
        for name, deep_files in layouts:
            with self.subTest(name):
                session = self.open_deep_session(deep_files)
                self.assert_main_screen(session, MenuModel())
                session.send("Enter")
                screen = session.wait_text("Press Enter to return to the menu.")
                argument = "F:\\SF12M\\SF1221  "
                self.assertEqual(
                    screen.text(2).rstrip(),
                    f"Command line: [{argument}] ({len(argument)} characters)",
                )
                self.assertEqual(session.standin_runs(), [[argument]])
                session.send("Enter")
                self.assert_main_screen(session, MenuModel())
                session.send("F5")
                self.assertEqual(session.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
