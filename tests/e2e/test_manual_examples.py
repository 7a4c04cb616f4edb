# SPDX-License-Identifier: MIT
"""The manual page's EXAMPLES as a new user follows them: the lines taken from
docs/quillbarrow.1 itself, typed into a shell of an account with a fresh home
(no ~/bin, nothing on PATH but the system's), and then the menu they start,
through the example transfer program to the user's own transfer command and
back, for a mounted CD and for a CD image file."""

import os
import shutil
import stat
import subprocess
import tempfile
import unittest

from harness import SOURCE_DIR, MenuModel, SessionTestCase, required_binary

MANUAL = os.path.join(SOURCE_DIR, "docs", "quillbarrow.1")
SCRIPT = os.path.join(SOURCE_DIR, "examples", "vgs-mount.sh")

# Where `make install` puts what the lines use, and the CD they name: the test
# stands a staging folder in for the first and a folder of its own for the
# second, and changes nothing else in the lines.
PREFIX = "/usr/local"
MOUNT = "/mnt/cd"
IMAGE = "$HOME/cd.iso"

# The user's transfer program that the last line names: it writes its
# arguments to $RECORD_LOG, one a line.
TRANSFER = "my-transfer"
RECORDER = """#!/bin/sh
printf '%s\\n' "$@" > "$RECORD_LOG"
"""

# roff escapes the lines may hold, and what they stand for.
ROFF_ESCAPES = [("\\-", "-"), ("\\&", ""), ("\\e", "\\"), ("\\(ti", "~"), ("\\(aq", "'")]


def example_blocks():
    """The example blocks (.nf to .fi) in EXAMPLES, each as its lines, a line
    continued with a backslash at its end joined to the next as the shell
    joins it."""
    with open(MANUAL, encoding="utf-8") as f:
        text = f.read()
    section = text.split("\n.SH EXAMPLES\n", 1)[1].split("\n.SH ", 1)[0]
    blocks = []
    for part in section.split("\n.nf\n")[1:]:
        lines = []
        for line in part.split("\n.fi\n", 1)[0].splitlines():
            for escape, meaning in ROFF_ESCAPES:
                line = line.replace(escape, meaning)
            continued = line.endswith(" \\")
            line = line.removesuffix("\\")
            if "\\" in line or line.startswith("."):
                raise AssertionError(f"an example line this test cannot read: {line!r}")
            if lines and lines[-1].endswith(" \\"):
                lines[-1] = lines[-1][:-1] + line.lstrip()
            else:
                lines.append(line)
            if continued:
                lines[-1] += "\\"
        blocks.append(lines)
    return blocks


def example_lines():
    """The lines that put the script in place and start the menu for a
    mounted CD (the first block), or with the second block's last line, for a
    CD image file."""
    first, image = example_blocks()
    return first, first[:-1] + image


class ManualExamplesTest(SessionTestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="quill-examples-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        # What `make install` puts under the prefix, as it places it.
        self.prefix = os.path.join(self.folder, "stage") + PREFIX
        bin_dir = os.path.join(self.prefix, "bin")
        examples = os.path.join(self.prefix, "share", "doc", "quillbarrow", "examples")
        os.makedirs(bin_dir)
        os.makedirs(examples)
        shutil.copy(required_binary("QUILLBARROW_BIN"), os.path.join(bin_dir, "quillbarrow"))
        shutil.copy(SCRIPT, os.path.join(examples, "vgs-mount.sh"))
        # A CD mounted without name mapping, as the kernel shows ISO 9660 names.
        self.mount = os.path.join(self.folder, "cd")
        os.makedirs(os.path.join(self.mount, "SF08M"))
        self.image = os.path.join(self.mount, "SF08M", "SF8282.;1")
        open(self.image, "w").close()
        # The user's own programs, on the system's PATH.
        self.programs = os.path.join(self.folder, "programs")
        os.mkdir(self.programs)
        transfer = os.path.join(self.programs, TRANSFER)
        with open(transfer, "w") as f:
            f.write(RECORDER)
        os.chmod(transfer, 0o755)
        self.log = os.path.join(self.folder, "transfer.log")

    def shell_lines(self, lines, where, standing_for):
        text = "\n".join(lines)
        for name, standing in [("prefix", PREFIX + "/"), ("CD", where + " ")]:
            self.assertIn(standing, text, f"the examples no longer name the {name} {standing!r}")
        self.assertIn(TRANSFER, text)
        return [
            line.replace(PREFIX + "/", self.prefix + "/").replace(where + " ", standing_for + " ")
            for line in lines
        ]

    def test_the_lines_run_as_written_in_a_fresh_home_and_start_the_menu(self):
        mounted, _ = example_lines()
        self.run_lines(self.shell_lines(mounted, MOUNT, self.mount), self.image)

    def test_the_lines_for_a_cd_image_file_run_as_written(self):
        if not shutil.which("xorriso"):
            self.skipTest("needs xorriso (Debian package xorriso; tools/setup.sh test installs it)")
        # A plain ISO 9660 image of the CD, which records the name as SF8282.;1.
        tree = os.path.join(self.folder, "tree")
        os.makedirs(os.path.join(tree, "SF08M"))
        open(os.path.join(tree, "SF08M", "SF8282"), "w").close()
        image = os.path.join(self.folder, "cd.iso")
        subprocess.run(["xorriso", "-as", "mkisofs", "--norock", "-o", image, tree],
                       check=True, capture_output=True, timeout=30)
        shutil.rmtree(self.mount)
        _, from_image = example_lines()
        lines = self.shell_lines(from_image, IMAGE, image)
        # The command gets a copy, named as the image names the file.
        self.run_lines(lines, None)

    def run_lines(self, lines, image):
        """Runs the lines, then Enter on E:\\SF08M\\SF8282 reaches the transfer
        command with the path of IMAGE, or of a copy when None, and back."""
        script = "set -e\n" + "\n".join(lines) + "\n"
        session = self.open_session(
            start=False, vgs=False, drive=None,
            # The lines run in sh, in the home folder; the program the harness
            # would start is left unused ($1): the lines start their own.
            launcher=["sh", "-c", script, "sh"],
            environment={
                "PATH": f"{self.prefix}/bin:{self.programs}:/usr/bin:/bin",
                "RECORD_LOG": self.log,
            },
        )
        home = session.demo
        self.assertEqual(os.listdir(home), [])
        session.start()
        model = MenuModel()
        with self.step("the menu starts"):
            self.assert_main_screen(session, model)
        installed = os.path.join(home, "bin", "VGS.EXE")
        self.assertEqual(stat.S_IMODE(os.stat(installed).st_mode), 0o755)
        with open(os.path.join(home, "bin", "CDDRIVE.CDI"), "rb") as f:
            self.assertEqual(f.read(1), b"E")
        with self.step("Enter on the third entry, E:\\SF08M\\SF8282"):
            session.send("P", "P")
            model.down()
            model.down()
            self.assert_main_screen(session, model)
            session.send("Enter")
            screen = session.wait_text("Press Enter to return to the menu.")
            with open(self.log) as f:
                arguments = f.read().splitlines()
            self.assertEqual(arguments[:2], ["--port", "/dev/ttyUSB0"])
            if image is not None:
                self.assertTrue(screen.contains("vgs-mount: " + image), screen.dump())
                self.assertEqual(arguments[2:], [image])
            else:
                self.assertTrue(screen.contains("in the CD image"), screen.dump())
                [copy] = arguments[2:]
                self.assertEqual(os.path.basename(copy), "SF8282")
        with self.step("back in the menu, and out"):
            session.send("Enter")
            self.assert_main_screen(session, model)
            session.send("F5")
            self.assertEqual(session.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
