# SPDX-License-Identifier: MIT
"""The example transfer program (examples/vgs-mount.sh): the menu's command
line turned into a path under the mount point, or inside a CD image file, the
command run on it, and every name that could leave the mount point refused."""

import contextlib
import hashlib
import os
import shutil
import subprocess
import tempfile
import unittest

from harness import SOURCE_DIR, MenuModel, SessionTestCase

SCRIPT = os.path.join(SOURCE_DIR, "examples", "vgs-mount.sh")
# The script as the menu starts it (its #! line), and under each POSIX shell
# there is: it must need no more than dash gives.
SHELLS = [()] + [
    shell for shell in [("dash",), ("bash", "--posix"), ("busybox", "sh")] if shutil.which(shell[0])
]

# Writes each run's arguments to $RECORD_LOG: "run", then "+argument" each,
# every field ended by a NUL, so that any byte of an argument survives.
RECORDER = """#!/bin/sh
printf 'run\\0' >> "$RECORD_LOG"
for argument do printf '+%s\\0' "$argument" >> "$RECORD_LOG"; done
"""

# Files of the fake CD-ROM for the cases below, relative to its mount point.
CD_FILES = ["SF08M/SF8282", "SF16M/SF1601.1", "sf04m/sf4001", "SF08M/a $(touch x); *"]

# (case, command line, the path under the mount point the command gets)
FOUND = [
    ("upper-case names", "E:\\SF08M\\SF8282  ", "SF08M/SF8282"),
    ("16M image", "E:\\SF16M\\SF1601.1 ", "SF16M/SF1601.1"),
    ("mounted in lower case", "E:\\SF04M\\SF4001   ", "sf04m/sf4001"),
    ("any drive letter", "Q:\\SF08M\\SF8282", "SF08M/SF8282"),
    ("shell characters", "E:\\SF08M\\a $(touch x); *  ", "SF08M/a $(touch x); *"),
]

# How a CD's names look, mounted in each way, as (case, the CD's files, the
# file the command gets, or None: the image is not on that CD). The menu asks
# for E:\SF08M\SF8118 or, for the 16M image, E:\SF16M\SF1601.1.
IMAGE = "E:\\SF08M\\SF8118  "
IMAGE_16M = "E:\\SF16M\\SF1601.1 "
TREES = [
    ("exact names (Joliet, Rock Ridge)", IMAGE, ["SF08M/SF8118"], "SF08M/SF8118"),
    ("lower case (plain ISO 9660, map=normal)", IMAGE, ["sf08m/sf8118"], "sf08m/sf8118"),
    ("mixed case (Rock Ridge names as written)", IMAGE, ["Sf08m/sF8118"], "Sf08m/sF8118"),
    ("version suffix and trailing dot (map=off)", IMAGE, ["SF08M/SF8118.;1"], "SF08M/SF8118.;1"),
    ("version suffix without the dot", IMAGE, ["SF08M/SF8118;1"], "SF08M/SF8118;1"),
    ("version suffix after an extension (map=off)", IMAGE_16M, ["SF16M/SF1601.1;1"],
     "SF16M/SF1601.1;1"),
    ("another version", IMAGE, ["SF08M/SF8118.;2"], "SF08M/SF8118.;2"),
    ("lower case with version suffix", IMAGE, ["sf08m/sf8118.;1"], "sf08m/sf8118.;1"),
    ("the exact name before a versioned one", IMAGE, ["SF08M/SF8118", "SF08M/SF8118.;1"],
     "SF08M/SF8118"),
    ("any case before a versioned one", IMAGE, ["SF08M/SF8118.;1", "SF08M/sf8118"],
     "SF08M/sf8118"),
    ("a name that only starts the same", IMAGE, ["SF08M/SF81180.;1", "SF08M/SF811"], None),
    ("an extension is no trailing dot", IMAGE, ["SF08M/SF8118.1;1"], None),
    ("the image in another folder", IMAGE, ["SF16M/SF8118"], None),
    ("the folder without the image", IMAGE, ["sf08m/sf8119.;1"], None),
]


# (case, command line): refused before anything runs.
REFUSED = [
    ("parent folder", "E:\\..\\SF8282  "),
    ("parent as the image", "E:\\SF08M\\..  "),
    ("current folder", "E:\\.\\SF08M\\SF8282"),
    ("slash inside a name", "E:\\SF08M\\a/b  "),
    ("absolute after the drive", "E:\\/etc/passwd"),
    ("empty name", "E:\\SF08M\\\\SF8282"),
    ("directory only", "E:\\SF08M\\"),
    ("no drive", "SF08M\\SF8282"),
    ("blanks only", "   "),
]


class ExampleScriptFixture(SessionTestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="quill-example-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.mount = os.path.join(self.folder, "cd")
        for name in CD_FILES:
            path = os.path.join(self.mount, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            open(path, "w").close()
        self.recorder = os.path.join(self.folder, "record")
        with open(self.recorder, "w") as f:
            f.write(RECORDER)
        os.chmod(self.recorder, 0o755)
        self.log = os.path.join(self.folder, "record.log")

    def settings(self, command=None):
        return {
            "VGS_MOUNT": self.mount,
            "VGS_COMMAND": command or self.recorder,
            "RECORD_LOG": self.log,
        }

    def runs(self):
        """The arguments of each run of the recorder."""
        try:
            with open(self.log, "rb") as f:
                fields = f.read().decode("utf-8").split("\0")[:-1]
        except FileNotFoundError:
            return []
        runs = []
        for field in fields:
            if field == "run":
                runs.append([])
            else:
                runs[-1].append(field[1:])
        return runs


class ScriptTest(ExampleScriptFixture):
    """The script alone, as the menu would start it, without a terminal."""

    def run_script(self, *arguments, command=None, mount=None, shell=()):
        env = dict(os.environ, **self.settings(command))
        if mount is not None:
            env["VGS_MOUNT"] = mount
        return subprocess.run(
            [*shell, SCRIPT, *arguments], env=env, cwd=self.folder, stdin=subprocess.DEVNULL,
            capture_output=True, text=True, timeout=10,
        )

    def test_the_command_gets_the_file_under_the_mount_point(self):
        for name, command_line, relative in FOUND:
            with self.subTest(name):
                with contextlib.suppress(FileNotFoundError):
                    os.remove(self.log)
                done = self.run_script(command_line)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(self.runs(), [[os.path.join(self.mount, relative)]])
        self.assertFalse(os.path.exists(os.path.join(self.folder, "x")))

    def test_names_that_leave_the_folder_are_refused(self):
        for name, command_line in REFUSED:
            with self.subTest(name):
                done = self.run_script(command_line)
                self.assertEqual(done.returncode, 2)
                self.assertIn("vgs-mount: ", done.stderr)
                self.assertEqual(self.runs(), [])

    def make_cd(self, name, files):
        """A folder standing in for a mounted CD, holding the files given."""
        mount = os.path.join(self.folder, name)
        for relative in files:
            path = os.path.join(mount, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            open(path, "w").close()
        return mount

    def test_the_image_is_found_however_the_cd_was_mounted(self):
        for number, (name, command_line, files, relative) in enumerate(TREES):
            mount = self.make_cd(f"cd{number}", files)
            for shell in SHELLS:
                with self.subTest(name, shell=" ".join(shell) or "#!"):
                    with contextlib.suppress(FileNotFoundError):
                        os.remove(self.log)
                    done = self.run_script(command_line, mount=mount, shell=shell)
                    if relative is None:
                        self.assertEqual(done.returncode, 2, done.stderr)
                        self.assertIn(": not on the CD mounted at " + mount, done.stderr)
                        self.assertEqual(self.runs(), [])
                    else:
                        self.assertEqual(done.returncode, 0, done.stderr)
                        self.assertEqual(self.runs(), [[os.path.join(mount, relative)]])

    def test_a_missing_image_is_named_as_looked_for_and_nothing_runs(self):
        # The folder is there in lower case; the path named is the menu's own.
        mount = self.make_cd("cd", ["sf08m/sf8282"])
        done = self.run_script("E:\\SF08M\\SF8118  ", mount=mount)
        self.assertEqual(done.returncode, 2)
        self.assertIn(
            "vgs-mount: " + os.path.join(mount, "SF08M", "SF8118") + ": not on the CD mounted at "
            + mount, done.stderr)
        self.assertNotIn("sf08m", done.stderr)
        self.assertEqual(self.runs(), [])

    def test_no_cd_mounted_is_told_apart_from_a_missing_image(self):
        empty = os.path.join(self.folder, "empty")
        os.mkdir(empty)
        for name, mount in [("no such folder", os.path.join(self.folder, "none")),
                            ("an empty folder", empty)]:
            with self.subTest(name):
                done = self.run_script("E:\\SF08M\\SF8282  ", mount=mount)
                self.assertEqual(done.returncode, 2)
                self.assertIn("vgs-mount: no CD mounted at " + mount, done.stderr)
                self.assertNotIn("not on the CD", done.stderr)
                self.assertEqual(self.runs(), [])

    def test_no_argument_runs_the_command_alone(self):
        done = self.run_script()
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.runs(), [[]])

    def test_the_command_is_split_at_blanks_without_wildcards(self):
        done = self.run_script("E:\\SF08M\\SF8282  ", command=self.recorder + " --port  * -v")
        self.assertEqual(done.returncode, 0, done.stderr)
        path = os.path.join(self.mount, "SF08M", "SF8282")
        self.assertEqual(self.runs(), [["--port", "*", "-v", path]])

    def test_the_commands_exit_status_is_the_scripts(self):
        done = self.run_script("E:\\SF08M\\SF8282", command="false")
        self.assertEqual(done.returncode, 1)


class ThroughTheMenuTest(ExampleScriptFixture):
    """The script as VGS.EXE in the menu's folder."""

    def open_menu(self):
        session = self.open_session(start=False, vgs=False, environment=self.settings())
        shutil.copy(SCRIPT, os.path.join(session.demo, "VGS.EXE"))
        return session.start()

    def test_enter_runs_the_command_on_the_image_and_comes_back(self):
        session = self.open_menu()
        model = MenuModel()
        self.assert_main_screen(session, model)
        # The third entry in alphabetical order is E:\SF08M\SF8282.
        session.send("P", "P")
        model.down()
        model.down()
        self.assert_main_screen(session, model)
        session.send("Enter")
        path = os.path.join(self.mount, "SF08M", "SF8282")
        screen = session.wait_text("Press Enter to return to the menu.")
        self.assertTrue(screen.contains("vgs-mount: " + path), screen.dump())
        self.assertEqual(self.runs(), [[path]])
        session.send("Enter")
        self.assert_main_screen(session, model)

    def test_f2_runs_the_command_alone(self):
        session = self.open_menu()
        self.assert_main_screen(session, MenuModel())
        session.send("F2")
        session.wait_text("Press Enter to return to the menu.")
        self.assertEqual(self.runs(), [[]])
        session.send("Enter")
        self.assert_main_screen(session, MenuModel())


# Writes, for each run, the path it was given last, the mode of the folder
# that holds it and the file's content to $RECORD_LOG, each ended by a NUL.
CONTENT_RECORDER = """#!/bin/sh
for last do :; done
printf '%s\\0%s\\0%s\\0' "$last" "$(stat -c %a "${last%/*}")" "$(cat "$last")" >> "$RECORD_LOG"
"""

# How each kind of image is made (xorriso as mkisofs; Rock Ridge is its
# default), and which tree xorriso then reads the names from.
IMAGE_KINDS = {
    "plain ISO 9660": ["--norock"],
    "Joliet": ["--norock", "-J"],
    "Rock Ridge": [],
}

# (case, image kind, the image's files, command line, the file the command
# gets, or None: not in the image). Each file holds its own name.
IMAGE_CASES = [
    ("upper-case names", "plain ISO 9660", ["SF08M/SF8118"], IMAGE, "SF08M/SF8118"),
    ("16M image, an extension", "plain ISO 9660", ["SF16M/SF1601.1"], IMAGE_16M,
     "SF16M/SF1601.1"),
    ("mixed case", "Joliet", ["Sf08m/sF8118"], IMAGE, "Sf08m/sF8118"),
    ("lower case", "Rock Ridge", ["sf08m/sf8118"], IMAGE, "sf08m/sf8118"),
    ("version suffix and trailing dot", "Rock Ridge", ["SF08M/SF8118.;1"], IMAGE,
     "SF08M/SF8118.;1"),
    ("exact name before another case", "Joliet", ["SF08M/sf8118", "SF08M/SF8118"], IMAGE,
     "SF08M/SF8118"),
    ("a wildcard is a name", "Rock Ridge", ["S*/SF8118", "SF08M/SF8118"], "E:\\S*\\SF8118",
     "S*/SF8118"),
    ("shell characters", "Rock Ridge", ["SF08M/a $(touch x); *"], "E:\\SF08M\\a $(touch x); *",
     "SF08M/a $(touch x); *"),
    ("a name that only starts the same", "Rock Ridge", ["SF08M/SF81180", "SF08M/SF811"], IMAGE,
     None),
    ("the image in another folder", "Joliet", ["SF16M/SF8118"], IMAGE, None),
]


class ImageFixture(ExampleScriptFixture):
    """CD image files made with xorriso, and a recorder of what the command
    found in the copy it was given."""

    def setUp(self):
        if not shutil.which("xorriso"):
            self.skipTest("needs xorriso (Debian package xorriso; tools/setup.sh test installs it)")
        super().setUp()
        with open(self.recorder, "w") as f:
            f.write(CONTENT_RECORDER)
        # The script's temporary copies go here, to be seen gone.
        self.temporary = os.path.join(self.folder, "tmp")
        os.mkdir(self.temporary)

    def make_image(self, name, kind, files):
        tree = os.path.join(self.folder, name + ".tree")
        for relative in files:
            path = os.path.join(tree, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(relative)
        image = os.path.join(self.folder, name + ".iso")
        subprocess.run(["xorriso", "-as", "mkisofs", *IMAGE_KINDS[kind], "-o", image, tree],
                       check=True, capture_output=True, timeout=30)
        os.chmod(image, 0o444)
        return image

    def settings(self, command=None):
        return dict(super().settings(command), TMPDIR=self.temporary)

    def copies(self):
        """(path given, its folder's mode, the content) of each run."""
        try:
            with open(self.log, "rb") as f:
                fields = f.read().decode("utf-8").split("\0")[:-1]
        except FileNotFoundError:
            return []
        return [tuple(fields[i:i + 3]) for i in range(0, len(fields), 3)]

    def assert_copied(self, relative):
        """The command got one copy of the image's file RELATIVE, alone in a
        private folder of its own."""
        [(path, mode, content)] = self.copies()
        self.assertEqual(content, relative)
        self.assertEqual(os.path.basename(path), os.path.basename(relative))
        self.assertEqual(os.path.dirname(os.path.dirname(path)), self.temporary)
        self.assertEqual(mode, "700")

    def assert_copies_gone(self):
        self.assertEqual(os.listdir(self.temporary), [])


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


class ImageScriptTest(ImageFixture):
    """The script alone, VGS_MOUNT naming a CD image file."""

    def run_script(self, image, *arguments, command=None, path=None, shell=()):
        env = dict(os.environ, **self.settings(command))
        env["VGS_MOUNT"] = image
        if path is not None:
            env["PATH"] = path
        return subprocess.run(
            [*shell, SCRIPT, *arguments], env=env, cwd=self.folder, stdin=subprocess.DEVNULL,
            capture_output=True, text=True, timeout=30,
        )

    def test_the_file_is_found_in_each_kind_of_image_and_copied_for_the_command(self):
        for number, (name, kind, files, command_line, relative) in enumerate(IMAGE_CASES):
            image = self.make_image(f"cd{number}", kind, files)
            for shell in SHELLS:
                with self.subTest(name, kind=kind, shell=" ".join(shell) or "#!"):
                    self.check_one_image(image, command_line, relative, shell)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "x")))

    def check_one_image(self, image, command_line, relative, shell):
        before = digest(image)
        with contextlib.suppress(FileNotFoundError):
            os.remove(self.log)
        done = self.run_script(image, command_line, shell=shell)
        if relative is None:
            self.assertEqual(done.returncode, 2, done.stderr)
            self.assertIn(": not in the CD image " + image, done.stderr)
            self.assertEqual(self.copies(), [])
        else:
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assert_copied(relative)
            self.assertIn(f"vgs-mount: /{relative} in the CD image {image}", done.stdout)
        self.assertEqual(digest(image), before)
        self.assert_copies_gone()

    def test_the_copy_is_removed_on_every_way_out(self):
        image = self.make_image("cd", "Rock Ridge", ["SF08M/SF8118"])
        # (case, what the command does after recording, the script's status)
        endings = [
            ("the command fails", "exit 3", 3),
            ("the script is terminated", "kill -TERM $PPID", 143),
            ("the script is hung up on", "kill -HUP $PPID", 129),
            ("the script gets Ctrl-C", "kill -INT $PPID", 130),
        ]
        for name, ending, status in endings:
            with self.subTest(name):
                command = os.path.join(self.folder, "command")
                with open(command, "w") as f:
                    f.write(CONTENT_RECORDER + ending + "\n")
                os.chmod(command, 0o755)
                with contextlib.suppress(FileNotFoundError):
                    os.remove(self.log)
                done = self.run_script(image, IMAGE, command=command)
                self.assertEqual(done.returncode, status, done.stderr)
                self.assert_copied("SF08M/SF8118")
                self.assert_copies_gone()

    def test_without_xorriso_it_names_the_package(self):
        image = self.make_image("cd", "plain ISO 9660", ["SF08M/SF8118"])
        # Every tool the script and the recorder use but xorriso.
        tools = os.path.join(self.folder, "tools")
        os.mkdir(tools)
        for tool in ["sh", "tr", "dd", "head", "tail", "mktemp", "rm", "stat", "cat"]:
            os.symlink(shutil.which(tool), os.path.join(tools, tool))
        done = self.run_script(image, IMAGE, path=tools)
        self.assertEqual(done.returncode, 2)
        self.assertIn("needs xorriso: install the Debian package xorriso", done.stderr)
        self.assertEqual(self.copies(), [])

    def test_a_file_that_is_no_cd_image_is_refused(self):
        for name, data in [("text", b"SF08M/SF8118\n" * 3000), ("empty", b"")]:
            with self.subTest(name):
                path = os.path.join(self.folder, name + ".iso")
                with open(path, "wb") as f:
                    f.write(data)
                done = self.run_script(path, IMAGE)
                self.assertEqual(done.returncode, 2)
                self.assertIn(f"vgs-mount: {path}: not an ISO 9660 CD image", done.stderr)
                self.assertEqual(self.copies(), [])


class ImageThroughTheMenuTest(ImageFixture):
    """The script as VGS.EXE, the menu's Enter reaching into each kind of image."""

    def test_enter_runs_the_command_on_a_copy_from_the_image(self):
        for kind, relative in [("plain ISO 9660", "SF08M/SF8282"), ("Joliet", "sf08m/Sf8282"),
                               ("Rock Ridge", "SF08M/SF8282.;1")]:
            with self.subTest(kind):
                image = self.make_image(kind.replace(" ", "-"), kind, [relative])
                with contextlib.suppress(FileNotFoundError):
                    os.remove(self.log)
                environment = self.settings()
                environment["VGS_MOUNT"] = image
                session = self.open_session(start=False, vgs=False, environment=environment)
                shutil.copy(SCRIPT, os.path.join(session.demo, "VGS.EXE"))
                session.start()
                model = MenuModel()
                self.assert_main_screen(session, model)
                # The third entry in alphabetical order is E:\SF08M\SF8282.
                session.send("P", "P")
                model.down()
                model.down()
                session.send("Enter")
                screen = session.wait_text("Press Enter to return to the menu.")
                self.assertTrue(screen.contains("in the CD image"), screen.dump())
                self.assert_copied(relative)
                session.send("Enter")
                self.assert_main_screen(session, model)
                self.assert_copies_gone()
                session.send("F5")
                self.assertEqual(session.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
