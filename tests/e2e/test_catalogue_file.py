# SPDX-License-Identifier: MIT
"""QUILLBARROW_CATALOGUE: the menu shows a catalogue file's entries, and
refuses a bad file before it touches the terminal; --help and --version."""

import os
import subprocess
import tempfile
import unittest

from harness import (
    SIDE_LINE,
    SOURCE_DIR,
    SessionTestCase,
    bar_rows,
    catalogue_order,
    printout,
    required_binary,
)


def entry_line(title, mark, region, image, after=""):
    """An entry in the fixed columns: title 1-39, mark 40, region 43-45,
    image file name from 61."""
    return title.ljust(39) + mark + "  " + region + " " * 15 + image + after


# In file order; alphabetically DRAGON, DRIFT, SUPER.
THREE = [
    entry_line("SUPER MARIO WORLD", "*", "JAP", "SF4001", "    "),
    entry_line("DRIFT KINGS", " ", "USA", "SF1203"),
    entry_line("DRAGON SAGA", " ", "USA", "SF1601.1", "  "),
]
THREE_SORTED = sorted(THREE)


def list_row(entry):
    """A window row's text showing entry from column 8."""
    return SIDE_LINE[:7] + entry + SIDE_LINE[7 + len(entry) :]


def numbered_lines(count):
    return [entry_line(f"GAME {k}", " ", "USA", f"SF8{k:03d}") for k in range(1, count + 1)]


def run_program(arguments=(), environment=None):
    """Runs the program without a terminal; returns (status, stdout, stderr)."""
    env = {"PATH": "/usr/bin:/bin", "TERM": "xterm"}
    env.update(environment or {})
    result = subprocess.run(
        [required_binary("QUILLBARROW_BIN"), *arguments],
        env=env,
        stdin=subprocess.DEVNULL,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        timeout=10,
    )
    return result.returncode, result.stdout, result.stderr


class RefusedFileTest(unittest.TestCase):
    """Each refusal: one line on standard error naming the file, the line and
    what is wrong, and exit status 2, also without a terminal."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="quill-catalogue-")
        self.addCleanup(self.folder.cleanup)

    def write(self, name, data):
        path = os.path.join(self.folder.name, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_each_refusal_names_the_file_the_line_and_what_is_wrong(self):
        good = "\r\n".join(THREE).encode("cp437") + b"\r\n"
        many = "\n".join(numbered_lines(601)).encode()
        cases = [
            ("missing", None, "No such file or directory"),
            ("empty", b"", "the file is empty"),
            ("blank", b" \r\n\r\n", "no entries, only blank lines"),
            (
                "size code",
                good + entry_line("X", " ", "USA", "SF7001").encode(),
                '4: size code "7" in column 63 is not 4, 8, 10, 12 or 16',
            ),
            ("no SF", good + entry_line("X", " ", "USA", "XX4001").encode(),
             '4: "XX" in columns 61-62 is not "SF"'),
            ("long line", good + good[:70] + b" " * 11, "4: line of 81 characters, more than 80"),
            ("NUL byte", good + b"AB\0", "4: NUL byte in column 3"),
            ("601 entries", many, "601: more than 600 entries"),
            (
                "over 64 KiB",
                good + b"\n" * (65537 - len(good)),
                "larger than 65536 bytes, the most a catalogue file may hold",
            ),
        ]
        for name, data, problem in cases:
            with self.subTest(name):
                path = os.path.join(self.folder.name, name)
                if data is not None:
                    self.write(name, data)
                status, out, err = run_program(environment={"QUILLBARROW_CATALOGUE": path})
                separator = ":" if problem[0].isdigit() else ": "
                self.assertEqual(err.decode(), f"quillbarrow: {path}{separator}{problem}\n")
                self.assertEqual(status, 2)
                self.assertEqual(out, b"")

    def test_a_directory_is_refused(self):
        path = self.folder.name
        status, _, err = run_program(environment={"QUILLBARROW_CATALOGUE": path})
        self.assertEqual((status, err.decode()), (2, f"quillbarrow: {path}: Is a directory\n"))


class HelpAndVersionTest(unittest.TestCase):
    """Both answer on standard output and exit 0 without a terminal."""

    def test_version(self):
        # As GNU programs give it, the copyright line word for word as LICENSE has it.
        with open(os.path.join(SOURCE_DIR, "LICENSE"), encoding="utf-8") as f:
            copyright_line = next(line for line in f if line.startswith("Copyright"))
        status, out, err = run_program(["--version"])
        self.assertEqual((status, err), (0, b""))
        self.assertEqual(
            out.decode("ascii").splitlines(keepends=True),
            ["quillbarrow 1.0\n",
             copyright_line,
             "License MIT: <https://spdx.org/licenses/MIT.html>.\n",
             "This is free software: you are free to change and redistribute it.\n",
             "There is NO WARRANTY, to the extent permitted by law.\n"])

    def test_help(self):
        for arguments in (["--help"], ["extra", "--help", "--version"]):
            with self.subTest(arguments):
                status, out, err = run_program(arguments, {"TERM": ""})
                self.assertEqual((status, err), (0, b""))
                text = out.decode("ascii")
                self.assertTrue(text.startswith("Usage: quillbarrow [--help | --version]\n"))
                for needed in ["Home, End", "/ ", "Ctrl-L", "PATH", "QUILLBARROW_LPT1",
                               "QUILLBARROW_CATALOGUE", "QUILLBARROW_MOUSE", "NO_COLOR", "TERM"]:
                    self.assertIn(needed, text)
                # It ends by naming the manual page.
                self.assertTrue(text.endswith("man quillbarrow (quillbarrow(1))\n"), text[-80:])
                self.assertNotIn("\x1b", text)

    def test_help_answers_whatever_the_catalogue_file(self):
        # --help answers even where the catalogue file would be refused.
        status, out, _ = run_program(["--help"], {"QUILLBARROW_CATALOGUE": "/nonexistent"})
        self.assertEqual(status, 0)
        self.assertTrue(out.startswith(b"Usage:"))


class CatalogueFileMenuTest(SessionTestCase):
    def open_with_catalogue(self, data):
        """A menu started with a catalogue file holding data; the file's path
        is self.catalogue."""
        folder = tempfile.TemporaryDirectory(prefix="quill-cat-")
        self.addCleanup(folder.cleanup)
        self.catalogue = os.path.join(folder.name, "CATALOG.TXT")
        with open(self.catalogue, "wb") as f:
            f.write(data)
        return self.open_session(environment={"QUILLBARROW_CATALOGUE": self.catalogue})

    def test_three_entries_in_the_window_enter_and_f1(self):
        data = ("\r\n".join(THREE[:2]) + "\n" + THREE[2]).encode("cp437")
        session = self.open_with_catalogue(data)
        screen = session.wait_text(THREE_SORTED[0])
        for row, entry in enumerate(THREE_SORTED, start=2):
            self.assertEqual(screen.text(row), list_row(entry), f"row {row}")
        for row in range(5, 22):
            self.assertEqual(screen.text(row), SIDE_LINE, f"row {row}")
        self.assertEqual(bar_rows(screen), [2])

        session.send("Enter")
        session.wait_text("Press Enter to return to the menu.")
        self.assertEqual(session.standin_runs(), [["E:\\SF16M\\SF1601.1 "]])
        session.send("Enter")
        session.wait_text(THREE_SORTED[0])

        session.send("F1")
        expected = printout(THREE_SORTED)
        session.wait_until(lambda: len(session.printer_bytes()) >= len(expected), "the printout")
        self.assertEqual(session.printer_bytes(), expected)

        # F4 gives the file's order back, and F1 prints it.
        session.send("F4")
        screen = session.wait_screen(lambda s: s.text(2) == list_row(THREE[0]), "file order")
        self.assertEqual([screen.text(r) for r in (3, 4)], [list_row(e) for e in THREE[1:]])
        session.send("F1")
        expected += printout(THREE)
        session.wait_until(lambda: len(session.printer_bytes()) >= len(expected), "the printout")
        self.assertEqual(session.printer_bytes(), expected)

    def test_no_key_takes_the_bar_past_the_third_entry(self):
        session = self.open_with_catalogue("\n".join(THREE).encode("cp437"))
        session.wait_text(THREE_SORTED[0])
        for keys in (["Down"] * 3, ["End"], ["NPage"], ["NPage", "Down"]):
            with self.step(" ".join(keys)):
                session.send(*keys)
                session.wait_input_read()
                screen = session.wait_screen(lambda s: bar_rows(s) == [4], "the bar on row 4")
                rows = [screen.text(r) for r in range(2, 22)]
                self.assertEqual(rows, [list_row(e) for e in THREE_SORTED] + [SIDE_LINE] * 17)
        session.send("Enter")
        session.wait_text("Press Enter to return to the menu.")
        self.assertEqual(session.standin_runs(), [["E:\\SF04M\\SF4001   "]])
        session.send("Enter")
        # F4 keeps the bar on position 3, which holds the file's third line.
        session.send("F4")
        screen = session.wait_screen(lambda s: s.text(2) == list_row(THREE[0]), "file order")
        self.assertEqual([screen.text(r) for r in range(2, 22)],
                         [list_row(e) for e in THREE] + [SIDE_LINE] * 17)
        self.assertEqual(bar_rows(screen), [4])

    def test_six_hundred_entries_reach_to_the_last(self):
        lines = numbered_lines(600)
        session = self.open_with_catalogue("\r\n".join(lines).encode())
        session.wait_text(sorted(lines)[0])
        session.send("F4", "End")
        screen = session.wait_screen(lambda s: bar_rows(s) == [21], "the bar on row 21")
        self.assertEqual([screen.text(r) for r in range(2, 22)],
                         [list_row(e) for e in lines[580:]])

    def test_a_printout_of_the_built_in_list_reads_back_as_it_was_printed(self):
        printed = printout(catalogue_order())
        session = self.open_with_catalogue(printed)
        session.wait_text("F1: PRINT LIST")
        session.send("F4", "F1")
        session.wait_until(lambda: len(session.printer_bytes()) >= len(printed), "the printout")
        self.assertEqual(session.printer_bytes(), printed)

    def test_a_refused_file_leaves_the_terminal_as_it_was(self):
        session = self.open_with_catalogue(b"")
        self.assertEqual(session.wait_exit(), 2)
        message = f"quillbarrow: {self.catalogue}: the file is empty"
        screen = session.wait_text(message, direct=True)
        self.assertEqual(session.stty_after(), session.stty_before())
        self.assertEqual(session.flags()["alternate_on"], "0")
        self.assertEqual(session.flags()["cursor_flag"], "1")
        # The message is the only thing written.
        self.assertEqual([line for line in screen.lines() if line], [message])


if __name__ == "__main__":
    unittest.main()
