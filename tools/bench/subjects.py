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
# One key's time is a few tenths of a millisecond, most of it the kernel's
# way through the pseudo-terminal, and varies by a tenth or more from key to
# key: each session times this many single Downs (j for less) and the figure
# is the median of them all.
KEY_SAMPLES = 5

# The menu's first screen closes with the bottom border and the menu line.
MENU_SCREEN_DONE = contains_all("\u255d".encode(), b"QUIT ME")
# whiptail's and dialog's close with their buttons.
LIST_MENU_DONE = contains_all(b"Cancel")
# A start takes a millisecond or two and varies as much as a key: each
# session's start is timed, and this many starts a round in all, the figure
# the median of them all.
START_SAMPLES = 5


class Measurement:
    def __init__(self):
        self.bursts = {}
        self.samples = {}  # step -> further timings (seconds) of the same step
        self.peak_kib = None
        self.private_kib = None
        self.cpu_seconds = None
        self.exit_status = None

    def seconds(self, step):
        """Every timing of the step: its burst's, then the further ones."""
        return [self.bursts[step].seconds] + self.samples.get(step, [])


class Subject:
    """One program to measure: how to start it, what shows its first screen
    complete and which script drives it."""

    def __init__(self, name, argv, cwd, env, ready, script, package=None):
        self.name = name
        self.argv = argv
        self.cwd = cwd
        self.env = env
        self.ready = ready
        self.script = script
        self.package = package

    def _session(self, quiet):
        return PtySession(self.argv, self.cwd, self.env, quiet)

    def measure(self, quiet):
        session = self._session(quiet)
        try:
            measurement = self.script(session, self.ready)
        except BaseException:
            session.abandon()
            raise
        measurement.samples["startup"] = [self._time_start(quiet)
                                          for _ in range(START_SAMPLES - 1)]
        return measurement

    def _time_start(self, quiet):
        """A start to the first complete screen alone; the program is then
        ended with a signal."""
        session = self._session(quiet)
        try:
            return session.burst(session.started, self.ready).seconds
        finally:
            session.abandon()


def _time_again(session, measurement, step, key):
    """Presses the key KEY_SAMPLES - 1 more times, each after the output has
    been quiet as before the first, and keeps their times."""
    measurement.samples[step] = [session.press(key).seconds for _ in range(KEY_SAMPLES - 1)]


def _walk_to_last_row(session, rows, measurement):
    """Measures one Down from the first row and times a few more, walks the
    bar to the last row of the window, then measures the Down that scrolls
    the list by one entry."""
    down = session.cursor_key(b"B")
    measurement.bursts["bar"] = session.press(down)
    _time_again(session, measurement, "bar", down)
    for _ in range(rows - 1 - KEY_SAMPLES):
        session.tap(down)
    measurement.bursts["scroll"] = session.press(down)


def _burst_of_downs(session, measurement):
    keys = session.cursor_key(b"B") * BURST_KEYS
    measurement.bursts["burst"] = session.press(keys)


def _end(session, measurement, keys):
    measurement.peak_kib = session.peak_resident_kib()
    measurement.private_kib = session.private_kib()
    measurement.exit_status, measurement.cpu_seconds = session.finish(keys)
    return measurement


def menu_script(session, ready):
    m = Measurement()
    m.bursts["startup"] = session.burst(session.started, ready)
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


def floor_script(session, ready):
    """The floor program writes the menu's first screen, then answers each
    j with the menu's bar move."""
    m = Measurement()
    m.bursts["startup"] = session.burst(session.started, ready)
    m.bursts["bar"] = session.press(b"j")
    _time_again(session, m, "bar", b"j")
    return _end(session, m, b"q")


def curses_menu_script(session, ready):
    """The menu's own steps, up to F4, with ncurses putting them on screen."""
    m = Measurement()
    m.bursts["startup"] = session.burst(session.started, ready)
    _walk_to_last_row(session, MENU_WINDOW_ROWS, m)
    m.bursts["page"] = session.press(PAGE_DOWN)
    m.bursts["f4"] = session.press(F4)
    return _end(session, m, F5)


def list_menu_script(session, ready):
    m = Measurement()
    m.bursts["startup"] = session.burst(session.started, ready)
    _walk_to_last_row(session, PEER_LIST_ROWS, m)
    m.bursts["page"] = session.press(PAGE_DOWN)
    _burst_of_downs(session, m)
    return _end(session, m, ENTER)


def pager_script(session, ready):
    m = Measurement()
    m.bursts["startup"] = session.burst(session.started, ready)
    m.bursts["scroll"] = session.press(b"j")
    m.bursts["page"] = session.press(b" ")
    _burst_of_downs(session, m)
    # Timed last, so that the steps before start where they always have.
    _time_again(session, m, "scroll", b"j")
    return _end(session, m, b"q")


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


def reference_subjects(references, work, screen_path, bar_path):
    """The floor, ncurses and static references, by name, for those built."""
    subjects = []
    if "floor" in references:
        subjects.append(Subject("floor", [references["floor"], screen_path, bar_path], work,
                                child_environment(work, {}), MENU_SCREEN_DONE, floor_script))
    if "ncurses" in references:
        subjects.append(Subject("ncurses", [references["ncurses"]], work, menu_environment(work),
                                MENU_SCREEN_DONE, curses_menu_script))
    if "static" in references:
        subjects.append(Subject("static", [references["static"]], work, menu_environment(work),
                                MENU_SCREEN_DONE, menu_script))
    return subjects


def all_subjects(program, work, list_path, items):
    # less names the file in its first prompt, after the text.
    pager_done = contains_all(os.path.basename(list_path).encode())
    return [
        Subject("quillbarrow", [program], work, menu_environment(work), MENU_SCREEN_DONE,
                menu_script),
        Subject("whiptail", menu_argv(items, "--notags", "whiptail"), work,
                child_environment(work, {}), LIST_MENU_DONE, list_menu_script,
                package="whiptail"),
        Subject("dialog", menu_argv(items, "--no-tags", "dialog"), work,
                child_environment(work, {}), LIST_MENU_DONE, list_menu_script,
                package="dialog"),
        Subject("less", ["less", list_path], work,
                child_environment(work, {"LESSHISTFILE": "-"}), pager_done, pager_script,
                package="less"),
    ]
