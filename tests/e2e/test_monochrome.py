# SPDX-License-Identifier: MIT
"""The menu without colour: NO_COLOR set, or a terminal type without colours.

Every cell is in the terminal's default colours; what colour alone marks on
a colour screen stands out in reverse video: the bar over exactly the columns
it covers, the drive box with its letter. The farewell is plain.
"""

import re
import time
import unittest

from harness import (
    DEADLINE,
    FAREWELL_FIXED_ROWS,
    POLL_INTERVAL,
    MenuModel,
    Session,
    SessionTestCase,
    expected_main_screen,
)

LIST_COLUMN = 8
BOX_ROWS = (11, 12, 13)
BOX_COLUMNS = range(30, 48)
BOX_MIDDLE = "║ SET CD PATH: {} ║"
FAREWELL_TITLE = FAREWELL_FIXED_ROWS[1]

_ESCAPE = re.compile(r"\x1b\[([0-9;:]*)m|\x1b\[[0-9;?]*[A-Za-z]|\x1b[()][0-9A-Za-z]|\x0e|\x0f")


def _sgr_parameters(text):
    return [int(p) if p else 0 for p in text.replace(":", ";").split(";")]


def _sets_a_colour(parameter):
    return 30 <= parameter <= 38 or 40 <= parameter <= 48 or 90 <= parameter <= 107


def reverse_cells(screen):
    """The (column, row) cells the capture shows in reverse video."""
    cells = set()
    reverse = False
    for y, line in enumerate(screen.raw.split("\n")[: screen.rows], start=1):
        x = 0
        position = 0
        while position < len(line):
            match = _ESCAPE.match(line, position)
            if match:
                if match.group(1) is not None:
                    for p in _sgr_parameters(match.group(1)):
                        if p == 0 or p == 27:
                            reverse = False
                        elif p == 7:
                            reverse = True
                position = match.end()
                continue
            x += 1
            if reverse:
                cells.add((x, y))
            position += 1
    return cells


def colour_codes(screen):
    """The SGR parameters in the capture that set a colour."""
    found = []
    for match in _ESCAPE.finditer(screen.raw):
        if match.group(1) is not None:
            found += [p for p in _sgr_parameters(match.group(1)) if _sets_a_colour(p)]
    return found


def coloured_cells(screen):
    return [
        (x, y)
        for y in range(1, screen.rows + 1)
        for x in range(1, screen.columns + 1)
        if screen.cell(x, y).fg is not None or screen.cell(x, y).bg is not None
    ]


def bar_cells(model):
    entry = model.entries()[model.top + model.row - 2]
    row = model.row + 1
    return {(x, row) for x in range(LIST_COLUMN, LIST_COLUMN + len(entry))}


def box_cells():
    return {(x, y) for y in BOX_ROWS for x in BOX_COLUMNS}


def monochrome_differences(screen, model, reversed_cells, covered=frozenset()):
    """What differs from the main screen in monochrome: its characters (but
    for the covered cells), no colour anywhere, and reverse video on exactly
    the cells given."""
    differences = []
    credit = screen.text(24, 59, 80)
    for y, row in enumerate(expected_main_screen(model, credit), start=1):
        for x, (char, _, _) in enumerate(row, start=1):
            if (x, y) not in covered and screen.cell(x, y).char != char:
                differences.append(f"column {x} row {y}: {screen.cell(x, y).char!r}, not {char!r}")
    shown = reverse_cells(screen)
    if shown != reversed_cells:
        differences.append(
            f"reverse video on {sorted(shown - reversed_cells)[:6]} too, "
            f"missing on {sorted(reversed_cells - shown)[:6]}"
        )
    coloured = coloured_cells(screen)
    if coloured:
        differences.append(f"colours on {coloured[:6]}")
    if colour_codes(screen):
        differences.append(f"colour SGR {sorted(set(colour_codes(screen)))}")
    return differences[:12]


class NoColourSession(Session):
    """A session whose program runs with NO_COLOR set to value."""

    def __init__(self, value, **options):
        self.no_colour = value
        super().__init__(**options)

    def _program_environment(self, locale):
        env = super()._program_environment(locale)
        env["NO_COLOR"] = self.no_colour
        return env


def wait_monochrome_screen(session, model, box=False):
    """Waits for the main screen in monochrome, with the drive box over it if
    box; returns that screen."""
    wanted = bar_cells(model) | (box_cells() if box else set())
    covered = box_cells() if box else frozenset()
    end = time.monotonic() + DEADLINE
    while True:
        screen = session.screen()
        differences = monochrome_differences(screen, model, wanted, covered)
        if not differences:
            return screen
        if time.monotonic() > end:
            raise AssertionError(
                "the monochrome main screen did not show:\n  "
                + "\n  ".join(differences)
                + "\nscreen:\n"
                + screen.dump()
            )
        time.sleep(POLL_INTERVAL)


class MonochromeChecks:
    """Each test class opens its sessions through open_monochrome_session."""

    def test_bar_moves_in_reverse_video(self):
        session = self.open_monochrome_session()
        model = MenuModel()
        wait_monochrome_screen(session, model)
        for key, move in [("Down", model.down), ("Down", model.down), ("NPage", model.page_down),
                          ("Up", model.up), ("PPage", model.page_up)]:
            with self.step(key):
                session.send(key)
                move()
                wait_monochrome_screen(session, model)

    def test_drive_box_and_letter_in_reverse_video(self):
        session = self.open_monochrome_session()
        model = MenuModel()
        wait_monochrome_screen(session, model)
        session.send("F3")
        screen = session.wait_screen(
            lambda s: s.text(12, 30, 47) == BOX_MIDDLE.format("E"), "the drive box"
        )
        wait_monochrome_screen(session, model, box=True)
        self.assertIn((45, 12), reverse_cells(screen))  # the letter
        session.send("q")
        session.wait_screen(lambda s: s.cell(45, 12).char == "Q", "the typed letter")
        wait_monochrome_screen(session, model, box=True)
        session.send("Enter")
        wait_monochrome_screen(session, model)

    def test_farewell_is_plain(self):
        session = self.open_monochrome_session()
        wait_monochrome_screen(session, MenuModel())
        session.send("F5")
        self.assertEqual(session.wait_exit(), 0)
        screen = session.wait_text(FAREWELL_TITLE)
        self.assertEqual(screen.text(1).rstrip(), FAREWELL_TITLE)
        for row in range(15, screen.rows + 1):
            self.assertEqual(screen.text(row).strip(), "", f"row {row} under the farewell")
        self.assertEqual(reverse_cells(screen), set())
        self.assertEqual(coloured_cells(screen), [])


class NoColorTest(MonochromeChecks, SessionTestCase):
    """NO_COLOR=1 on a colour terminal."""

    def open_monochrome_session(self):
        session = NoColourSession("1")
        self.addCleanup(session.close)
        return session.start()

    def test_empty_no_color_keeps_the_colours(self):
        session = NoColourSession("")
        self.addCleanup(session.close)
        session.start()
        screen = self.assert_main_screen(session, MenuModel())
        self.assertEqual(reverse_cells(screen), set())


class Vt100Test(MonochromeChecks, SessionTestCase):
    """TERM=vt100: a terminfo entry without colours."""

    def open_monochrome_session(self):
        return self.open_session(term="vt100")


if __name__ == "__main__":
    unittest.main()
