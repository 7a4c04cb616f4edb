# SPDX-License-Identifier: MIT
"""Runs the built menu in a real terminal (tmux) and reads the screen back.

Each Session owns two private tmux servers. The first ("menu") has one 80x25
pane that runs a small bash script: it records the tty modes, runs the program
in a temporary demo folder, records the exit code and the tty modes again,
reads any keystroke left over for the shell, then stays open with `cat`. The
second ("viewer") has one pane of the same size running a tmux client attached
to the first. The program's own pane tells us the terminal modes (cursor,
alternate screen, keypad); the viewer tells us what a person looking at the
terminal sees, including the colour of cells that were only erased, which
`capture-pane` of the program's own pane cannot report.

Everything is synchronised by polling the screen or a file until a condition
holds, with a generous deadline, so the tests stay reliable on a loaded machine.
"""

import contextlib
import dataclasses
import fcntl
import os
import pwd
import re
import shlex
import shutil
import subprocess
import tempfile
import termios
import time
import unittest

DEADLINE = 10.0
POLL_INTERVAL = 0.03

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.normpath(os.path.join(HERE, "..", ".."))

COLUMNS = 80
ROWS = 25

# DOS colour numbers, as the menu names them.
BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHT_GREY = range(8)
LIGHT_CYAN, LIGHT_RED, YELLOW, WHITE = 11, 12, 14, 15

# ANSI numbers the eight base colours in another order than DOS does.
ANSI_TO_DOS = [BLACK, RED, GREEN, BROWN, BLUE, MAGENTA, CYAN, LIGHT_GREY]

TOP_BORDER = "╔" + "═" * 78 + "╗"
SIDE_LINE = "║" + " " * 78 + "║"
BOTTOM_BORDER = "╚" + "═" * 78 + "╝"
MENU_LINE = "F1: PRINT LIST    F2: RUN VGS (c)    F3: SET CD-ROM    F4: SORT    F5: QUIT ME !"
TITLE_START = "-+ QUILLBARROW   V.1.0 +-" + " " * 33

FAREWELL_FIXED_ROWS = {
    1: "THANX FOR USING -+ QUILLBARROW +-",
    2: "-" * 33,
    3: "If you have any suggest or remarks for me, leave me mail at:",
    4: "",
    8: "",
    9: "We are always looking for CD COPY DEALERS !!!",
    10: "",
    11: "Hi to all my friends around the world......",
    12: "",
    13: "QUILLBARROW V.1.0 is (c) 2027 the QUILLBARROW authors, free software under the",
    14: "MIT licence: use, change and pass it on freely. It comes with no warranty.",
}


def required_binary(variable):
    path = os.environ.get(variable)
    if not path or not os.path.isfile(path):
        raise AssertionError(
            f"{variable} must name the built program (got {path!r}); ctest sets it"
        )
    return path


# ---------------------------------------------------------------------------
# The built-in catalogue as the menu must show it: the program's own printout
# in catalogue order (F4, then F1), checked against what is known of it. It is
# made once for each build of the program and kept beside it.

KNOWN_LINES = {
    1: "SUPER MARIO WORLD                      *  JAP               SF4001    ",
    111: "SUPER ZENKOKUBAN                       *  JAP               SF4111  ",
    546: "JURASSIC PARK                             USA               SF1615.1  ",
}
_catalogue_cache = None


def _print_catalogue_order():
    """The printer's bytes after F4 and F1 in a fresh menu."""
    session = Session()
    try:
        session.start()
        session.wait_text("F1: PRINT LIST")
        session.send(">", ";")
        session.wait_until(
            lambda: session.printer_bytes().count(b"\r\n") >= 676, "the catalogue's printout"
        )
        session.send("?")
        session.wait_exit()
        return session.printer_bytes()
    finally:
        session.close()


def _catalogue_printout():
    program = required_binary("QUILLBARROW_BIN")
    status = os.stat(program)
    key = f"{status.st_mtime_ns} {status.st_size}\n".encode()
    cache = program + ".catalogue-printout"
    with contextlib.suppress(FileNotFoundError), open(cache, "rb") as f:
        kept = f.read()
        if kept.startswith(key):
            return kept[len(key) :]
    printed = _print_catalogue_order()
    # Tests running side by side may each make it: the last rename wins.
    temporary = f"{cache}.{os.getpid()}"
    with open(temporary, "wb") as f:
        f.write(key + printed)
    os.replace(temporary, cache)
    return printed


def catalogue_order():
    """The 546 entries in catalogue order, each as loaded (two blanks appended),
    as text with code page 437 characters already turned into their glyphs."""
    global _catalogue_cache
    if _catalogue_cache is None:
        printed = _catalogue_printout()
        entries = [
            line.decode("cp437") for line in printed.split(b"\r\n")[:-1] if line != b" "
        ]
        if len(entries) != 546 or printout(entries) != printed:
            raise AssertionError("the printout in catalogue order is not 546 entries in pages")
        for position, line in KNOWN_LINES.items():
            if entries[position - 1] != line:
                raise AssertionError(f"position {position} is {entries[position - 1]!r}")
        _catalogue_cache = entries
    return list(_catalogue_cache)


def alphabetical_order():
    # Byte order of the code page 437 text: no case folding, shorter first.
    return sorted(catalogue_order(), key=lambda entry: entry.encode("cp437"))


def printout(entries):
    """What F1 prints: pages of 56 entry lines, each followed by 13 one-blank lines."""
    lines = []
    for first in range(0, len(entries), 56):
        lines += entries[first : first + 56] + [" "] * 13
    return b"".join(line.encode("cp437") + b"\r\n" for line in lines)


@dataclasses.dataclass
class MenuModel:
    """Where the bar and window should be: the list window's moves."""

    sorted: bool = True
    top: int = 1
    row: int = 1

    def entries(self):
        return alphabetical_order() if self.sorted else catalogue_order()

    def down(self):
        self.row += 1
        self._settle()

    def up(self):
        self.row -= 1
        self._settle()

    def page_down(self):
        self.top += 19
        self.row = 1
        self._settle()

    def page_up(self):
        self.top -= 19
        self.row = 1
        self._settle()

    def toggle(self):
        self.sorted = not self.sorted

    def _settle(self):
        if self.row > 20:
            self.row = 20
            self.top += 1
        if self.row < 1:
            self.row = 1
            self.top -= 1
        if self.top < 1:
            self.top, self.row = 1, 1
        if self.top + 19 > 546:
            self.top, self.row = 527, 20


# ---------------------------------------------------------------------------
# Screens


@dataclasses.dataclass(frozen=True)
class Cell:
    char: str = " "
    fg: object = None  # DOS colour number, None for the terminal's default
    bg: object = None
    bold: bool = False

    def shown_fg(self, bold_is_bright):
        if bold_is_bright and self.bold and isinstance(self.fg, int) and self.fg < 8:
            return self.fg + 8
        return self.fg


def _ansi_colour(n):
    if n < 16:
        return ANSI_TO_DOS[n % 8] + (8 if n >= 8 else 0)
    return ("256-colour", n)


class _Sgr:
    def __init__(self):
        self.reset()

    def reset(self):
        self.fg = None
        self.bg = None
        self.bold = False
        self.reverse = False

    def apply(self, parameters):
        values = [int(p) if p else 0 for p in parameters.replace(":", ";").split(";")]
        i = 0
        while i < len(values):
            v = values[i]
            if v == 0:
                self.reset()
            elif v == 1:
                self.bold = True
            elif v == 22:
                self.bold = False
            elif v == 7:
                self.reverse = True
            elif v == 27:
                self.reverse = False
            elif 30 <= v <= 37:
                self.fg = _ansi_colour(v - 30)
            elif 90 <= v <= 97:
                self.fg = _ansi_colour(v - 90 + 8)
            elif v == 39:
                self.fg = None
            elif 40 <= v <= 47:
                self.bg = _ansi_colour(v - 40)
            elif 100 <= v <= 107:
                self.bg = _ansi_colour(v - 100 + 8)
            elif v == 49:
                self.bg = None
            elif v in (38, 48) and i + 1 < len(values):
                if values[i + 1] == 5 and i + 2 < len(values):
                    colour = _ansi_colour(values[i + 2])
                    i += 2
                else:
                    colour = ("rgb", tuple(values[i + 2 : i + 5]))
                    i += 4
                if v == 38:
                    self.fg = colour
                else:
                    self.bg = colour
            i += 1

    def cell(self, char):
        fg, bg = (self.bg, self.fg) if self.reverse else (self.fg, self.bg)
        return Cell(char, fg, bg, self.bold)


# The VT100 line-drawing set, should a program fall back to it.
_LINE_DRAWING = dict(zip("jklmnqtuvwx", "┘┐┌└┼─├┤┴┬│"))
_ESCAPE = re.compile(r"\x1b\[([0-9;:]*)m|\x1b\[[0-9;?]*[A-Za-z]|\x1b[()][0-9A-Za-z]|\x0e|\x0f")


class Screen:
    """One capture: rows of Cells, addressed by column and row counted from 1."""

    def __init__(self, text, columns, rows):
        self.columns = columns
        self.rows = rows
        self.raw = text
        self.cells = []
        sgr = _Sgr()
        shifted = False
        lines = text.split("\n")
        for y in range(rows):
            line = lines[y] if y < len(lines) else ""
            row = []
            position = 0
            while position < len(line):
                match = _ESCAPE.match(line, position)
                if match:
                    if match.group(1) is not None:
                        sgr.apply(match.group(1))
                    elif match.group(0) == "\x0e":
                        shifted = True
                    elif match.group(0) == "\x0f":
                        shifted = False
                    position = match.end()
                    continue
                char = line[position]
                if shifted:
                    char = _LINE_DRAWING.get(char, char)
                row.append(sgr.cell(char))
                position += 1
            # tmux reports no cell past the last one written. In the viewer,
            # whose terminal type has no background-colour erase, a coloured
            # blank is always written, so the cells left out are blanks in
            # the default colours.
            while len(row) < columns:
                row.append(Cell())
            self.cells.append(row[:columns])

    def cell(self, column, row):
        return self.cells[row - 1][column - 1]

    def text(self, row, first=1, last=None):
        last = self.columns if last is None else last
        return "".join(c.char for c in self.cells[row - 1][first - 1 : last])

    def lines(self):
        return [self.text(r).rstrip() for r in range(1, self.rows + 1)]

    def contains(self, text):
        return any(text in self.text(r) for r in range(1, self.rows + 1))

    def find(self, text):
        for r in range(1, self.rows + 1):
            column = self.text(r).find(text)
            if column >= 0:
                return column + 1, r
        return None

    def dump(self):
        return "\n".join(f"{r:2d}|{self.text(r)}|" for r in range(1, self.rows + 1))


def colour_name(colour):
    names = {
        None: "default", BLACK: "black", BLUE: "blue", GREEN: "green", CYAN: "cyan",
        RED: "red", MAGENTA: "magenta", BROWN: "brown", LIGHT_GREY: "light grey",
        8: "dark grey", 9: "light blue", 10: "light green", LIGHT_CYAN: "light cyan",
        LIGHT_RED: "light red", 13: "light magenta", YELLOW: "yellow", WHITE: "white",
    }
    return names.get(colour, repr(colour))


def expected_main_screen(model, title_credit):
    """The 25 rows of (character, foreground, background) cells the main
    screen must show."""
    entries = model.entries()
    rows = [[(c, YELLOW, BLUE) for c in TOP_BORDER]]
    for window_row in range(1, 21):
        entry = entries[model.top + window_row - 2]
        background = GREEN if window_row == model.row else BLUE
        line = [(c, YELLOW, BLUE) for c in SIDE_LINE]
        for i, c in enumerate(entry):
            line[7 + i] = (c, YELLOW, background)
        rows.append(line)
    rows.append([(c, YELLOW, BLUE) for c in BOTTOM_BORDER])
    rows.append([(c, LIGHT_RED, BLUE) for c in MENU_LINE])
    rows.append([(c, WHITE, BLUE) for c in TITLE_START + title_credit])
    rows.append([(" ", None, BLUE)] * 80)
    return rows


def main_screen_differences(screen, model, bold_is_bright=False, limit=12):
    """Cells where the screen differs from the main screen the model names.
    A blank's foreground is invisible and not compared."""
    credit = screen.text(24, 59, 80)
    expected = expected_main_screen(model, credit)
    differences = []
    for y, row in enumerate(expected[: screen.rows], start=1):
        for x, (char, fg, bg) in enumerate(row, start=1):
            cell = screen.cell(x, y)
            shown = cell.shown_fg(bold_is_bright)
            bad = cell.char != char or cell.bg != bg
            if char != " " and shown != fg:
                bad = True
            if char != " " and cell.bold and not bold_is_bright:
                bad = True
            if bad:
                differences.append(
                    f"column {x} row {y}: expected {char!r} {colour_name(fg)} on "
                    f"{colour_name(bg)}, shows {cell.char!r} {colour_name(shown)}"
                    f"{' bold' if cell.bold else ''} on {colour_name(cell.bg)}"
                )
                if len(differences) >= limit:
                    return differences
    return differences


def bar_rows(screen):
    """Screen rows whose list columns show the green bar."""
    return [r for r in range(2, 22) if screen.cell(8, r).bg == GREEN]


# ---------------------------------------------------------------------------
# Sessions


def _tmux_environment():
    env = dict(os.environ)
    for name in ("TMUX", "TMUX_PANE"):
        env.pop(name, None)
    env["LANG"] = "C.UTF-8"
    env.pop("LC_ALL", None)
    return env


def _tmux_argument(text):
    # A lone ";" would separate tmux commands.
    return "\\;" if text == ";" else text


class TmuxServer:
    def __init__(self, socket):
        self.socket = socket

    def command(self):
        return ["tmux", "-u", "-S", self.socket, "-f", "/dev/null"]

    def run(self, *args):
        result = subprocess.run(
            self.command() + list(args),
            env=_tmux_environment(),
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            timeout=DEADLINE,
        )
        if result.returncode != 0:
            raise AssertionError(
                f"tmux {' '.join(args)} failed: {result.stderr.decode(errors='replace')}"
            )
        return result.stdout.decode("utf-8", errors="replace")

    def kill(self):
        subprocess.run(
            self.command() + ["kill-server"],
            env=_tmux_environment(),
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            timeout=DEADLINE,
        )


def transfer_script(session, body):
    """Lays out the session's VGS.EXE as a shell script running body."""
    path = os.path.join(session.demo, "VGS.EXE")
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + body)
    os.chmod(path, 0o755)


class Session:
    """One run of the menu in its own terminal.

    term: TERM for the program. locale: the LANG value, or None for no locale
    at all. vgs / drive: whether VGS.EXE and CDDRIVE.CDI are laid out (drive
    holds the file's bytes). printer: the QUILLBARROW_LPT1 value (default a
    file in the demo folder). unprivileged: run the program as an ordinary user.
    environment: more variables for the program. launcher: a command line
    the program's own is appended to (one that sets up signals, say). mouse:
    the QUILLBARROW_MOUSE value (None: not set). rows: the terminal's height.
    """

    def __init__(
        self,
        term="tmux-256color",
        locale="C.UTF-8",
        vgs=True,
        drive=b"E\r\n",
        printer=None,
        unprivileged=False,
        environment=None,
        launcher=(),
        mouse=None,
        rows=ROWS,
    ):
        self.term = term
        self.rows = rows
        program = required_binary("QUILLBARROW_BIN")
        standin = required_binary("VGS_STANDIN_BIN")
        prefix = (unprivileged_prefix() if unprivileged else []) + list(launcher)
        self.base = tempfile.mkdtemp(prefix="quill-e2e-")
        # Open to all, so that an unprivileged program reaches the demo folder.
        os.chmod(self.base, 0o755)
        self.out = os.path.join(self.base, "out")
        self.demo = os.path.join(self.base, "demo")
        os.mkdir(self.out)
        os.mkdir(self.demo)
        self.drive_path = os.path.join(self.demo, "CDDRIVE.CDI")
        self.standin_log = os.path.join(self.demo, "standin.log")
        self.printer = printer or os.path.join(self.demo, "printer.txt")
        if vgs:
            shutil.copy(standin, os.path.join(self.demo, "VGS.EXE"))
        if drive is not None:
            with open(self.drive_path, "wb") as f:
                f.write(drive)
        if unprivileged:
            for name in [""] + os.listdir(self.demo):
                give_to_unprivileged_user(os.path.join(self.demo, name))
            # The build folder may be closed to that user: run a copy.
            program_copy = os.path.join(self.base, "quillbarrow")
            shutil.copy(program, program_copy)
            os.chmod(program_copy, 0o755)
            program = program_copy
        self.menu = TmuxServer(os.path.join(self.base, "menu.sock"))
        self.viewer = TmuxServer(os.path.join(self.base, "viewer.sock"))
        self.environment = dict(environment or {})
        if mouse is not None:
            self.environment["QUILLBARROW_MOUSE"] = mouse
        self._write_script(program, prefix, locale)
        self._started = False

    # -- setting up -------------------------------------------------------

    def _program_environment(self, locale):
        env = {
            "HOME": self.demo,
            "PATH": "/usr/local/bin:/usr/bin:/bin",
            "TERM": self.term,
            "QUILLBARROW_LPT1": self.printer,
            "VGS_STANDIN_LOG": self.standin_log,
        }
        if locale is not None:
            env["LANG"] = locale
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        env.update(self.environment)
        return env

    def _write_script(self, program, prefix, locale):
        q = shlex.quote
        env = self._program_environment(locale)
        assignments = " ".join(f"{name}={q(value)}" for name, value in env.items())
        command = " ".join(q(part) for part in prefix + [program])
        out = q(self.out)
        script = f"""#!/bin/bash
ulimit -c 0
until [ -e {out}/go ]; do sleep 0.02; done
cd {q(self.demo)}
stty -g > {out}/stty.before
env -i {assignments} {command}
rc=$?
stty -g > {out}/stty.after
IFS= read -r -s -n 1 -t 0.3 key
printf '%s' "$key" > {out}/leftover
echo "$rc" > {out}/exit.tmp && mv {out}/exit.tmp {out}/exit
exec cat
"""
        self.script = os.path.join(self.base, "run.sh")
        with open(self.script, "w") as f:
            f.write(script)

    def start(self):
        """Opens both terminals, checks their size and lets the program run."""
        size = ["-x", str(COLUMNS), "-y", str(self.rows)]
        self.menu.run(
            "new-session", "-d", "-s", "menu", *size, "bash " + shlex.quote(self.script),
            ";", "set", "-g", "status", "off",
            ";", "set", "-g", "remain-on-exit", "on",
        )
        self._started = True
        attach = " ".join(
            ["env", "-u", "TMUX", "TERM=tmux-256color"]
            + [shlex.quote(part) for part in self.menu.command()]
            + ["attach", "-t", "menu"]
        )
        self.viewer.run(
            "new-session", "-d", "-s", "view", *size, attach,
            ";", "set", "-g", "status", "off",
        )
        wanted = f"{COLUMNS}x{self.rows}"
        self.wait_until(
            lambda: self.pane_format("#{pane_width}x#{pane_height}") == wanted
            and self.menu.run("list-clients", "-t", "menu").strip() != "",
            f"a {wanted} pane with the viewer attached",
        )
        open(os.path.join(self.out, "go"), "w").close()
        return self

    def close(self):
        if self._started:
            self.viewer.kill()
            self.menu.kill()
        shutil.rmtree(self.base, ignore_errors=True)

    # -- the terminal -----------------------------------------------------

    def pane_format(self, fmt):
        return self.menu.run("display", "-p", "-t", "menu", fmt).strip()

    def flags(self):
        names = ["cursor_flag", "alternate_on", "keypad_flag", "keypad_cursor_flag"]
        values = self.pane_format(" ".join("#{%s}" % n for n in names)).split()
        return dict(zip(names, values))

    def mouse_flags(self):
        """Whether the terminal reports the mouse, and in the SGR form."""
        return self.pane_format("#{mouse_any_flag} #{mouse_sgr_flag}")

    def cursor(self):
        x, y = self.pane_format("#{cursor_x} #{cursor_y}").split()
        return int(x) + 1, int(y) + 1

    def screen(self, direct=False):
        """What the terminal shows, through the viewer. With direct, the
        program's own pane instead: its text is right, but cells that were
        only erased come out as blanks in the default colours."""
        if direct:
            server, target = self.menu, "menu"
            size = self.pane_format("#{pane_width} #{pane_height}")
        else:
            server, target = self.viewer, "view"
            size = server.run("display", "-p", "-t", "view", "#{pane_width} #{pane_height}")
        columns, rows = (int(v) for v in size.split())
        text = server.run("capture-pane", "-p", "-e", "-N", "-t", target)
        return Screen(text, columns, rows)

    def send(self, *keys):
        """Keys by tmux's names (F1, Up, NPage, Enter, Escape, or characters)."""
        self.menu.run("send-keys", "-t", "menu", *(_tmux_argument(k) for k in keys))

    def send_text(self, text):
        self.menu.run("send-keys", "-t", "menu", "-l", _tmux_argument(text))

    def send_bytes(self, data):
        self.menu.run("send-keys", "-t", "menu", "-H", *(f"{b:02x}" for b in data))

    def input_waiting(self):
        """Bytes the terminal holds that nobody has read yet."""
        fd = os.open(self.pane_format("#{pane_tty}"), os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            buffer = fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0")
            return int.from_bytes(buffer, "little")
        finally:
            os.close(fd)

    def wait_input_read(self):
        self.wait_until(lambda: self.input_waiting() == 0, "the program to read its input")

    def resize(self, columns, rows):
        """Resizes the viewer; the program's terminal follows it."""
        self.viewer.run("resize-window", "-t", "view", "-x", str(columns), "-y", str(rows))
        wanted = f"{columns}x{rows}"
        self.wait_until(
            lambda: self.pane_format("#{pane_width}x#{pane_height}") == wanted,
            f"the terminal to become {wanted}",
        )

    # -- waiting ----------------------------------------------------------

    def wait_until(self, condition, what, deadline=DEADLINE):
        end = time.monotonic() + deadline
        while True:
            if condition():
                return
            if time.monotonic() > end:
                raise AssertionError(f"timed out waiting for {what}")
            time.sleep(POLL_INTERVAL)

    def wait_screen(self, condition, what, deadline=DEADLINE, direct=False):
        """Polls the screen until condition(screen) holds; returns that screen."""
        end = time.monotonic() + deadline
        while True:
            screen = self.screen(direct=direct)
            if condition(screen):
                return screen
            if time.monotonic() > end:
                raise AssertionError(
                    f"timed out waiting for {what}; the screen shows:\n{screen.dump()}"
                )
            time.sleep(POLL_INTERVAL)

    def wait_text(self, text, deadline=DEADLINE, direct=False):
        return self.wait_screen(lambda s: s.contains(text), repr(text), deadline, direct)

    def wait_main_screen(self, model, bold_is_bright=False, deadline=DEADLINE):
        end = time.monotonic() + deadline
        while True:
            screen = self.screen()
            differences = main_screen_differences(screen, model, bold_is_bright)
            if not differences:
                return screen
            if time.monotonic() > end:
                raise AssertionError(
                    f"the main screen (top {model.top}, bar on window row {model.row}, "
                    f"{'alphabetical' if model.sorted else 'catalogue'} order) did not show; "
                    "differences:\n  " + "\n  ".join(differences) + "\nscreen:\n" + screen.dump()
                )
            time.sleep(POLL_INTERVAL)

    # -- the run's results ------------------------------------------------

    def _read(self, name):
        with open(os.path.join(self.out, name)) as f:
            return f.read()

    def exited(self):
        return os.path.exists(os.path.join(self.out, "exit"))

    def wait_exit(self, deadline=DEADLINE):
        self.wait_until(self.exited, "the program to end", deadline)
        return int(self._read("exit"))

    def stty_before(self):
        return self._read("stty.before").strip()

    def stty_after(self):
        return self._read("stty.after").strip()

    def leftover(self):
        return self._read("leftover")

    def program_pid(self):
        """The program's process id (the pane's shell runs it as its child)."""
        shell = int(self.pane_format("#{pane_pid}"))
        found = []

        def look():
            for entry in os.listdir("/proc"):
                if not entry.isdigit():
                    continue
                try:
                    with open(f"/proc/{entry}/stat") as f:
                        stat = f.read()
                except OSError:
                    continue
                name = stat[stat.index("(") + 1 : stat.rindex(")")]
                parent = int(stat[stat.rindex(")") + 2 :].split()[1])
                if parent == shell and name == "quillbarrow":
                    found.append(int(entry))
                    return True
            return False

        self.wait_until(look, "the program's process")
        return found[0]

    def drive_file(self):
        with open(self.drive_path, "rb") as f:
            return f.read()

    def printer_bytes(self):
        try:
            with open(self.printer, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""

    def standin_runs(self):
        """The stand-in's log: one list of arguments per run."""
        try:
            with open(self.standin_log, "rb") as f:
                lines = f.read().decode("latin-1").split("\n")
        except FileNotFoundError:
            return []
        runs = []
        for line in lines:
            if line.startswith("argc="):
                runs.append([])
            elif line.startswith("[") and line.endswith("]") and runs:
                runs[-1].append(line[1:-1])
        return runs


def unprivileged_prefix():
    """The command that runs the program as an ordinary user (nobody when we
    are root, else ourselves), or a skip when there is no way to."""
    if os.geteuid() != 0:
        return []
    setpriv = shutil.which("setpriv")
    if setpriv is None:
        raise unittest.SkipTest("running as root, and no setpriv to drop privileges with")
    user = pwd.getpwnam("nobody")
    return [setpriv, f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}", "--clear-groups"]


def give_to_unprivileged_user(path):
    """Lets the unprivileged user own a file or folder (when we are root)."""
    if os.geteuid() == 0:
        user = pwd.getpwnam("nobody")
        os.chown(path, user.pw_uid, user.pw_gid)


class SessionTestCase(unittest.TestCase):
    """Gives each test its sessions and closes them however the test ends."""

    def open_session(self, start=True, **options):
        """A session closed whatever the test's outcome; with start False the
        test can change the demo folder before the program runs."""
        session = Session(**options)
        self.addCleanup(session.close)
        if start:
            session.start()
        return session

    def assert_main_screen(self, session, model, bold_is_bright=False):
        return session.wait_main_screen(model, bold_is_bright)

    @contextlib.contextmanager
    def step(self, name):
        """One step of a sequence in one menu: a failure names the step and
        ends the sequence, since the steps after it build on its outcome."""
        try:
            yield
        except AssertionError as error:
            raise AssertionError(f"step {name!r}: {error}") from None
