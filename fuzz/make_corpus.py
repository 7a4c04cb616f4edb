#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the fuzz targets' seed corpus (fuzz/corpus/<target>/) from the
cases of the unit tests' tables: what the key decoder is fed, the catalogue
and drive files they read, the terminals and screens the presenter is
checked on. Run it again after changing it; the files are kept in the tree.
Usage: fuzz/make_corpus.py"""
import hashlib
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.join(HERE, "..", "tests", "unit")


def write(target, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    name = hashlib.sha1(data).hexdigest()[:16]
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def c_strings(path, pattern):
    """The escape sequences of the file's C string literals matching pattern."""
    with open(path, encoding="latin-1") as f:
        text = f.read()
    found = []
    for literal in re.findall(r'"((?:[^"\\]|\\.)*)"', text):
        if re.search(pattern, literal):
            decoded = re.sub(r"\\x([0-9a-fA-F]{2})", lambda m: chr(int(m.group(1), 16)), literal)
            decoded = re.sub(r"\\([0-7]{1,3})", lambda m: chr(int(m.group(1), 8)), decoded)
            decoded = decoded.encode("latin-1").decode("unicode_escape")
            found.append(decoded.encode("latin-1"))
    return sorted(set(found))


def key_decoder():
    # Each sequence whole, then split in two pieces a few milliseconds apart.
    for sequence in c_strings(os.path.join(TESTS, "key_decoder_test.cpp"), r"\\033|\\x1[bB]"):
        for mouse in (0, 1):
            whole = bytes([mouse])
            rest = sequence
            while rest:
                whole += bytes([0x10 | min(len(rest), 15)]) + rest[:15]
                rest = rest[15:]
            write("key_decoder", whole)
        if 1 < len(sequence) <= 15:
            half = len(sequence) // 2
            write("key_decoder", bytes([1, half]) + sequence[:half] +
                  bytes([0x30 | (len(sequence) - half)]) + sequence[half:])


def entry_line(title, mark, region, image, after=""):
    line = title.ljust(39) + mark + "  " + region
    return line.ljust(60) + image + after


def catalogue_file():
    mario = entry_line("SUPER MARIO WORLD", "*", "JAP", "SF4001", "    ")
    drift = entry_line("DRIFT KINGS", " ", "USA", "SF1203")
    dragon = entry_line("DRAGON SAGA", " ", "USA", "SF1601.1", "  ")
    for text in [
        "\r\n".join([mario, drift, dragon]) + "\r\n",
        "\n".join([mario, drift, dragon]) + "\n",
        mario + "\r\n" + drift + "\n" + dragon,
        "\r\n \r\n" + mario + "\n\n" + " " * 90 + "\n" + drift + "\r\n   ",
        entry_line("A", " ", "USA", "SF4") + "\n" + entry_line("B", " ", "USA", "SF8"),
        entry_line("\x01\x1b\x7f\xf8\xff", " ", "JAP", "SF1001"),
        mario[:50] + "\n",
        mario + "\x00" + drift,
        "",
    ]:
        write("catalogue_file", text.encode("latin-1"))


def text_file():
    for text in ["E\r\n", "E:\\\r\nsecond line\r\n", "", "\x1a", "F", "\r\n", "e\n", "G\x1aH\r\n",
                 "\r" * 300 + "x", "a" * 5000 + "\r\nb"]:
        write("text_file", text.encode("latin-1"))


def presenter():
    # Capabilities of the tables' terminals (xterm-256color, Linux console,
    # no bce, am without xenl, vt100, NO_COLOR), at 80x25 and larger; the
    # steps paint the menu's blue screen, its frame, a bar and a scroll.
    terminals = [0x3B, 0x80 | 0x3B, 0x0A, 0x08, 0x4E, 0x3F]
    steps = [
        bytes([1, 0, 0, 0, 0x1E]),  # clear in yellow on blue
        bytes([0, 0, 0, 79, 0x1E]),  # a run along the top row
        bytes([0, 7, 3, 67, 0x2F]),  # the bar in white on green
        bytes([3, 0, 0, 0, 0]),  # a frame
        bytes([2, 0, 24, 20, 0x4C]),  # a line at the bottom: the model scrolls
        bytes([0, 79, 24, 0, 0x1E]),  # the bottom-right cell
        bytes([3, 1, 0, 0, 0]),  # a frame with the cursor shown
        bytes([4, 40, 12, 0, 0]),
    ]
    for caps in terminals:
        for size in (0, 1, 41):
            write("presenter", bytes([caps, size]) + b"".join(steps))


key_decoder()
catalogue_file()
text_file()
presenter()
