# SPDX-License-Identifier: MIT
"""The programs measured and the scripted session each one is put through:
the menu, the other programs it is set beside, and the references (the floor
program, the menu drawn through ncurses and the menu linked statically).

Every script returns a Measurement: the bursts of its steps by step name, the
peak resident memory, the CPU time and the exit status. Steps a program does
not have (F4 and the transfer program for the other menus, the bar for less)
are simply absent.
"""

import os

from pty_session import PtySession, contains_all

PAGE_DOWN = b"\x1b[6~"
F4 = b"\x1bOS"
F5 = b"\x1b[15~"
ENTER = b"\r"

# Rows of the menu's list window; whiptail and dialog show 17 in a 25-row box.
MENU_WINDOW_ROWS = 20
PEER_LIST_ROWS = 17
# Keys typed ahead: a held-down arrow key, or a paste, arriving in one write.
BURST_KEYS = 200

# The menu's first screen closes with the bottom border and the menu line.
MENU_SCREEN_DONE = contains_all("\u255d".encode(), b"QUIT ME")


class Measurement:
    def __init__(self):
        self.bursts = {}
        self.peak_kib = None
        self.private_kib = None
        self.cpu_seconds = None
        self.exit_status = None


class Subject:
    """One program to measure: how to start it and which script drives it."""

    def __init__(self, name, argv, cwd, env, script, package=None):
        self.name = name
        self.argv = argv
        self.cwd = cwd
        self.env = env
        self.script = script
        self.package = package

    def measure(self, quiet):
        session = PtySession(self.argv, self.cwd, self.env, quiet)
        try:
            return self.script(session)
        except BaseException:
            session.abandon()
            raise


def _walk_to_last_row(session, rows, measurement):
    """Measures one Down from the first row, walks the bar to the last row of
    the window, then measures the Down that scrolls the list by one entry."""
    measurement.bursts["bar"] = session.press(session.cursor_key(b"B"))
    for _ in range(rows - 2):
        session.tap(session.cursor_key(b"B"))
    measurement.bursts["scroll"] = session.press(session.cursor_key(b"B"))


def _burst_of_downs(session, measurement):
    keys = session.cursor_key(b"B") * BURST_KEYS
    measurement.bursts["burst"] = session.press(keys)


def _end(session, measurement, keys):
    measurement.peak_kib = session.peak_resident_kib()
    measurement.private_kib = session.private_kib()
    measurement.exit_status, measurement.cpu_seconds = session.finish(keys)
    return measurement


def menu_script(session):
    m = Measurement()
    m.bursts["startup"] = session.burst(session.started, MENU_SCREEN_DONE)
    _walk_to_last_row(session, MENU_WINDOW_ROWS, m)
    m.bursts["page"] = session.press(PAGE_DOWN)
    m.bursts["f4"] = session.press(F4)
    session.press(ENTER, until=contains_all(b"Press Enter"))
    repaint = session.press(ENTER)
    # The line discipline echoes the Enter typed at the stand-in's prompt;
    # that echo is not the menu's repaint.
    if repaint.data.startswith(b"\r\n"):
        repaint.data = repaint.data[2:]
    m.bursts["transfer"] = repaint
    _burst_of_downs(session, m)
    return _end(session, m, F5)


def floor_script(session):
    """The floor program writes the menu's first screen and waits for a key."""
    m = Measurement()
    m.bursts["startup"] = session.burst(session.started, MENU_SCREEN_DONE)
    return _end(session, m, b"q")


def curses_menu_script(session):
    """The menu's own steps, up to F4, with ncurses putting them on screen."""
    m = Measurement()
    m.bursts["startup"] = session.burst(session.started, MENU_SCREEN_DONE)
    _walk_to_last_row(session, MENU_WINDOW_ROWS, m)
    m.bursts["page"] = session.press(PAGE_DOWN)
    m.bursts["f4"] = session.press(F4)
    return _end(session, m, F5)


def list_menu_script(session):
    m = Measurement()
    m.bursts["startup"] = session.burst(session.started, contains_all(b"Cancel"))
    _walk_to_last_row(session, PEER_LIST_ROWS, m)
    m.bursts["page"] = session.press(PAGE_DOWN)
    _burst_of_downs(session, m)
    return _end(session, m, ENTER)


def pager_script_for(file_name):
    def script(session):
        m = Measurement()
        # less names the file in its first prompt, after the text.
        m.bursts["startup"] = session.burst(session.started,
                                            contains_all(file_name.encode()))
        m.bursts["scroll"] = session.press(b"j")
        m.bursts["page"] = session.press(b" ")
        _burst_of_downs(session, m)
        return _end(session, m, b"q")

    return script


def child_environment(home, extra):
    # A bare environment with a fresh home, so no one's .dialogrc, lesskey
    # or LESS options change what is measured.
    env = {
        "HOME": home,
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "TERM": "xterm-256color",
        "LANG": "C.UTF-8",
        "LC_ALL": "C.UTF-8",
    }
    env.update(extra)
    return env


def menu_argv(items, tag_option, command):
    argv = [command, tag_option, "--menu", "Choose an image", "25", "80", str(PEER_LIST_ROWS)]
    for number, item in enumerate(items, 1):
        argv += [str(number), item]
    return argv


def menu_environment(work):
    return child_environment(work, {"QUILLBARROW_LPT1": os.path.join(work, "printer.txt")})


def reference_subjects(references, work, screen_path):
    """The floor, ncurses and static references, by name, for those built."""
    subjects = []
    if "floor" in references:
        subjects.append(Subject("floor", [references["floor"], screen_path], work,
                                child_environment(work, {}), floor_script))
    if "ncurses" in references:
        subjects.append(Subject("ncurses", [references["ncurses"]], work,
                                menu_environment(work), curses_menu_script))
    if "static" in references:
        subjects.append(Subject("static", [references["static"]], work,
                                menu_environment(work), menu_script))
    return subjects


def all_subjects(program, work, list_path, items):
    return [
        Subject("quillbarrow", [program], work, menu_environment(work), menu_script),
        Subject("whiptail", menu_argv(items, "--notags", "whiptail"), work,
                child_environment(work, {}), list_menu_script, package="whiptail"),
        Subject("dialog", menu_argv(items, "--no-tags", "dialog"), work,
                child_environment(work, {}), list_menu_script, package="dialog"),
        Subject("less", ["less", list_path], work,
                child_environment(work, {"LESSHISTFILE": "-"}),
                pager_script_for(os.path.basename(list_path)), package="less"),
    ]
