# SPDX-License-Identifier: MIT
"""The slow-link rows: the menu and less on an 80x25 pseudo-terminal whose
output reaches the terminal at 9600 baud (960 bytes a second), as on a
serial console or a slow ssh link, in two models of the line:

- kernel: the line takes the program's bytes from the pseudo-terminal only as
  fast as it carries them, so the rest waits in the kernel's buffer, which
  fills (and then holds the program's writes);
- relay: an ssh-like relay reads the pseudo-terminal at once and queues the
  bytes itself, so the kernel shows no back-pressure at all.

At the far end the terminal takes the bytes in and answers the questions a
terminal answers (terminal_answers.py) once it has taken them in. Keys and
answers go back to the program at once. Each step's time ends with the last
byte that reaches the terminal before the line has been quiet for QUIET
seconds; the quiet itself is not counted.
"""

import os
import select
import signal
import statistics
import threading
import time

from pty_session import PtySession, SessionError
from subjects import MENU_SCREEN_DONE, child_environment, menu_environment
from terminal_answers import TerminalAnswers

BYTES_PER_SECOND = 960
QUIET = 0.3
TICK = 0.002
MODELS = [("kernel", "kernel buffer fills"), ("relay", "ssh-like relay queues")]

PACED_KEYS, PACED_INTERVAL = 20, 0.05
HELD_KEYS, HELD_INTERVAL = 60, 1 / 30
BURST_KEYS = 200

# Starting a program changes the working folder for a moment.
_SPAWNING = threading.Lock()

# (key, label, our target: ms, or a share of less's time)
STEPS = [
    ("first", "first screen", ("share", 0.8)),
    ("paced", "20 Down keys 50 ms apart: last key until final", ("ms", 400)),
    # At 9600 baud the rows a held key scrolls in cost more than the line
    # carries: the screen must fall behind, and one repaint of the list after
    # the release is the least that can follow.
    ("held", "Down held 2 s (60 keys, 30/s): release until final", ("ms", 1200)),
    ("burst", "200 Down keys in one write: until final", ("ms", 1000)),
]


class SlowLine:
    """One program behind the slow line; the terminal at its far end."""

    def __init__(self, argv, cwd, env, model):
        self.model = model
        with _SPAWNING:
            self.started = time.monotonic()
            self.pid, self.fd = PtySession._spawn(argv, cwd, env)
        os.set_blocking(self.fd, False)
        self.queue = bytearray()  # the relay's bytes not yet on the line
        self.line_clock = self.started  # when the line finishes what it carries
        self.delivered = bytearray()  # everything that reached the terminal
        self.last_delivery = self.started
        self.answers = TerminalAnswers()
        self.closed = False

    # The line ---------------------------------------------------------------

    def _read(self, limit):
        try:
            data = os.read(self.fd, limit)
        except BlockingIOError:
            return b""
        except OSError:
            data = b""
        if not data:
            self.closed = True
        return data

    def _carry(self, now):
        """Puts on the line what it can carry by now; returns the bytes that
        reached the terminal."""
        room = int((now - self.line_clock) * BYTES_PER_SECOND)
        if room <= 0:
            return b""
        if self.model == "relay":
            data = bytes(self.queue[:room])
            del self.queue[:room]
        else:
            data = self._read(room) if not self.closed else b""
        if len(data) < room:
            self.line_clock = now  # the line ran dry: it starts again at once
        else:
            self.line_clock += room / BYTES_PER_SECOND
        return data

    def pump(self, seconds):
        """Runs the line and the terminal for the given time."""
        end = time.monotonic() + seconds
        while True:
            now = time.monotonic()
            if self.model == "relay" and not self.closed:
                ready, _, _ = select.select([self.fd], [], [], 0)
                while ready and not self.closed:
                    chunk = self._read(65536)
                    self.queue += chunk
                    ready = chunk and select.select([self.fd], [], [], 0)[0]
            data = self._carry(now)
            if data:
                self.delivered += data
                self.last_delivery = now
                answers = self.answers.feed(data)
                if answers and not self.closed:
                    os.write(self.fd, answers)
            if now >= end:
                return
            time.sleep(min(TICK, max(end - now, 0)))

    def settle(self, since=0.0):
        """Runs until nothing has reached the terminal for QUIET seconds,
        counted from since at the earliest; returns the time of the last byte
        that did."""
        while True:
            quiet_for = time.monotonic() - max(self.last_delivery, since)
            if quiet_for >= QUIET and not self.queue:
                return self.last_delivery
            self.pump(max(QUIET - quiet_for, TICK))

    def send(self, keys):
        os.write(self.fd, keys)
        return time.monotonic()

    def cursor_down(self):
        on = self.delivered.rfind(b"\x1b[?1h")
        off = self.delivered.rfind(b"\x1b[?1l")
        return b"\x1bOB" if on > off else b"\x1b[B"

    def end(self):
        """Ends the program; what it still writes is read at once, so that a
        program held by a full line can end."""
        for sig in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.kill(self.pid, sig)
            except ProcessLookupError:
                break
            if self._reaped_within(1.0):
                break
        os.close(self.fd)

    def _reaped_within(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if os.waitpid(self.pid, os.WNOHANG)[0] == self.pid:
                return True
            if not self.closed:
                self._read(65536)
            time.sleep(0.01)
        return False


def _first_screen(line, done):
    deadline = time.monotonic() + 10
    while not done(bytes(line.delivered)):
        if line.closed or time.monotonic() > deadline:
            raise SessionError("no first screen")
        line.pump(TICK)
    return (line.settle() - line.started) * 1000, len(line.delivered)


def _keys_every(line, keys, count, interval):
    """Sends count keys interval apart; ms from the last until the screen is
    final, and the bytes sent meanwhile."""
    before = len(line.delivered)
    start = time.monotonic()
    last = start
    for number in range(count):
        line.pump(max(start + number * interval - time.monotonic(), 0))
        last = line.send(keys)
    final = line.settle(since=last)
    return max(final - last, 0) * 1000, len(line.delivered) - before


def measure(argv, cwd, env, model, done):
    """One session: the four measures by step, as (ms, bytes)."""
    line = SlowLine(argv, cwd, env, model)
    try:
        results = {"first": _first_screen(line, done)}
        down = line.cursor_down()
        results["paced"] = _keys_every(line, down, PACED_KEYS, PACED_INTERVAL)
        results["held"] = _keys_every(line, down, HELD_KEYS, HELD_INTERVAL)
        results["burst"] = _keys_every(line, down * BURST_KEYS, 1, 0)
        return results
    finally:
        line.end()


def _subjects(program, work, list_path):
    name = os.path.basename(list_path).encode()
    return {
        "quillbarrow": ([program], menu_environment(work), MENU_SCREEN_DONE),
        "less": (["less", list_path], child_environment(work, {"LESSHISTFILE": "-"}),
                 lambda data: name in data),
    }


def run(program, work, list_path, rounds):
    """Every session of every round, the sessions of a round side by side
    (the line, not the machine, is what they wait on). Returns the results
    by (program, model): a list of step dictionaries, and the failures."""
    subjects = _subjects(program, work, list_path)
    results = {(name, model): [] for name in subjects for model, _ in MODELS}
    failures = {}

    def one(name, model):
        argv, env, done = subjects[name]
        try:
            results[(name, model)].append(measure(argv, work, env, model, done))
        except Exception as error:  # reported, never raised
            failures[(name, model)] = "%s: %s" % (type(error).__name__, error)

    for _ in range(rounds):
        threads = [threading.Thread(target=one, args=key) for key in results]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    return results, failures


def _median(runs, step, index):
    return statistics.median(run[step][index] for run in runs) if runs else None


def _cell(value):
    return "-" if value is None else "%.0f" % value


ROW = "%-58s %8s %-13s %-4s %8s %5s"


def _step_rows(step, label, target, ours, less):
    kind, figure = target
    our_ms, less_ms = _median(ours, step, 0), _median(less, step, 0)
    limit = figure if kind == "ms" else (less_ms * figure if less_ms else None)
    shown = "<= %d ms" % figure if kind == "ms" else "<= %.2f less" % figure
    verdict = "" if our_ms is None or limit is None else ("ok" if our_ms <= limit else "OVER")
    ratio = "-" if not our_ms or not less_ms else "%.2f" % (our_ms / less_ms)
    return [(ROW % (label + ", ms", _cell(our_ms), shown, verdict, _cell(less_ms), ratio)).rstrip(),
            (ROW % ("  bytes", _cell(_median(ours, step, 1)), "", "",
                    _cell(_median(less, step, 1)), "")).rstrip()]


def render(results, failures, rounds):
    lines = ["slow link: 9600 baud (%d bytes/s) to the terminal, keys at once; "
             "medians of %d rounds, the sessions of a round side by side"
             % (BYTES_PER_SECOND, rounds)]
    for model, title in MODELS:
        header = ROW % (model + ": " + title, "ours", "target", "", "less", "ratio")
        lines += ["", header, "-" * len(header)]
        ours = results.get(("quillbarrow", model), [])
        less = results.get(("less", model), [])
        for step, label, target in STEPS:
            lines += _step_rows(step, label, target, ours, less)
    for (name, model), reason in failures.items():
        lines.append("not measured: %s on the %s line: %s" % (name, model, reason))
    return "\n".join(lines)
