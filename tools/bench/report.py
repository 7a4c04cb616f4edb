# SPDX-License-Identifier: MIT
"""The tables: our figure, its target, and each other program's figure with
the ratio ours / theirs (below 1: we send less, start faster, use less).
The first sets the menu beside whiptail, dialog and less; the second beside
the references: the floor program, the menu drawn through ncurses and the
menu linked statically."""

import statistics

# (key, label, byte target)
STEPS = [
    ("startup", "start-up paint", 2000),
    ("bar", "bar move (Down)", 170),
    ("scroll", "one-entry scroll (Down, last row)", 200),
    ("page", "PgDn", 900),
    ("f4", "F4 (order switch)", None),
    ("transfer", "repaint after transfer program", None),
    ("burst", "200 Down keys in one write", None),
]

PEER_STEP_NAMES = {"less": {"scroll": "j", "page": "space", "burst": "200 lines"}}

# The time to the first complete screen, the floor's taken off both (the
# spawn, the loader of a static program, the screen's bytes through the
# pseudo-terminal), may be at most this share of less's; one Down at most this
# share of less's line down; the peak memory at most less's, the private
# memory at most this many times less's, all in the same run.
START_SHARE_OF_LESS = 0.75
DOWN_SHARE_OF_LESS = 0.95
PRIVATE_SHARE_OF_LESS = 1.25


class Summary:
    """The runs of one program folded into one figure per cell: bytes of the
    first run (they do not vary, and a note says so if they do), medians of
    times, memory and CPU."""

    def __init__(self, name, runs):
        self.name = name
        self.runs = runs
        self.notes = []
        first = runs[0]
        self.bytes = {step: burst.size for step, burst in first.bursts.items()}
        for step in self.bytes:
            sizes = sorted({run.bursts[step].size for run in runs})
            if len(sizes) > 1:
                self.notes.append("%s: %s bytes varied between runs (%d-%d)"
                                  % (name, step, sizes[0], sizes[-1]))
        self.writes = {step: burst.writes for step, burst in first.bursts.items()}
        # A step timed more than once a session counts every timing.
        self.milliseconds = {
            step: statistics.median(seconds * 1000 for run in runs for seconds in run.seconds(step))
            for step in self.bytes
        }
        peaks = [run.peak_kib for run in runs if run.peak_kib is not None]
        self.peak_kib = statistics.median(peaks) if peaks else None
        privates = [run.private_kib for run in runs if run.private_kib is not None]
        self.private_kib = statistics.median(privates) if privates else None
        self.cpu_ms = statistics.median(run.cpu_seconds * 1000 for run in runs)
        statuses = sorted({run.exit_status for run in runs})
        self.exit_statuses = statuses


def _ratio(ours, theirs):
    if ours is None or theirs is None or theirs == 0:
        return "-"
    return "%.2f" % (ours / theirs)


def _number(value, digits):
    if value is None:
        return "-"
    return "%.*f" % (digits, value) if digits else "%d" % value


class Table:
    """Rows of figures: ours, the target and its verdict, then each peer's
    figure and the ratio."""

    def __init__(self, ours, peers, floor=None):
        self.ours = ours
        self.peers = peers
        self.floor = floor
        self.lines = []

    def _row(self, label, ours_value, target, verdict, peer_values, digits):
        cells = ["%-46s" % label, "%9s" % _number(ours_value, digits),
                 "%-14s" % target, "%-4s" % verdict]
        for value in peer_values:
            cells.append("%9s %5s" % (_number(value, digits), _ratio(ours_value, value)))
        self.lines.append(" ".join(cells).rstrip())

    def _header(self, title=""):
        cells = ["%-46s" % title, "%9s" % "ours", "%-14s" % "target", "%-4s" % ""]
        for peer in self.peers:
            cells.append("%9s %5s" % (peer.name, "ratio"))
        self.lines.append(" ".join(cells).rstrip())
        self.lines.append("-" * len(self.lines[-1]))

    def _peer(self, name):
        return next((peer for peer in self.peers if peer.name == name), None)

    def _step_title(self, step, label):
        names = [(peer.name, PEER_STEP_NAMES.get(peer.name, {}).get(step)) for peer in self.peers]
        suffix = ", ".join("%s: %s" % (peer, name) for peer, name in names if name)
        return label + (" [%s]" % suffix if suffix else "")

    def _byte_row(self, step, label, byte_target):
        ours_bytes = self.ours.bytes[step]
        if byte_target is None:
            target, verdict = "", ""
        else:
            target = "<= %d" % byte_target
            verdict = _verdict(ours_bytes <= byte_target)
        self._row(self._step_title(step, label), ours_bytes, target, verdict,
                  [peer.bytes.get(step) for peer in self.peers], 0)

    def _start_time_row(self):
        self._row("  time to first complete screen, ms", self.ours.milliseconds["startup"], "", "",
                  [peer.milliseconds.get("startup") for peer in self.peers], 1)
        if self.floor is None:
            return
        floor_ms = self.floor.milliseconds["startup"]

        def above_floor(summary):
            value = summary.milliseconds.get("startup") if summary else None
            return None if value is None else value - floor_ms

        ours_ms = above_floor(self.ours)
        less_ms = above_floor(self._peer("less"))
        verdict = "n/a" if less_ms is None else _verdict(ours_ms <= START_SHARE_OF_LESS * less_ms)
        self._row("  the same less the floor's %.2f ms (no spawn)" % floor_ms, ours_ms,
                  "<= %.2f less" % START_SHARE_OF_LESS, verdict,
                  [above_floor(peer) for peer in self.peers], 2)

    def _down_time_row(self):
        """One Down against less's line down (j): the bar moves, less scrolls."""
        ours_ms = self.ours.milliseconds["bar"]
        less = self._peer("less")
        less_ms = less.milliseconds.get("scroll") if less else None
        verdict = "n/a" if less_ms is None else _verdict(ours_ms <= DOWN_SHARE_OF_LESS * less_ms)
        peer_ms = [less_ms if peer is less else peer.milliseconds.get("bar")
                   for peer in self.peers]
        self._row("  time, ms", ours_ms, "<= %.2f less j" % DOWN_SHARE_OF_LESS, verdict,
                  peer_ms, 2)
        floor_ms = self.floor.milliseconds.get("bar") if self.floor else None
        if floor_ms is None:
            return
        # The least any program can take: its ratio to less bounds ours.
        self._row("  the floor's: a key read, the same bytes written", floor_ms, "", "",
                  peer_ms, 2)

    def _time_row(self, step):
        self._row("  time, ms", self.ours.milliseconds[step], "", "",
                  [peer.milliseconds.get(step) for peer in self.peers], 1)

    def _writes_row(self, step):
        self._row("  write calls", self.ours.writes.get(step), "", "",
                  [peer.writes.get(step) for peer in self.peers], 0)

    def _steps(self):
        for step, label, byte_target in STEPS:
            if step not in self.ours.bytes:
                continue
            self._byte_row(step, label, byte_target)
            if step == "startup":
                self._start_time_row()
                continue
            if step == "burst":
                self._writes_row(step)
            if step == "bar":
                self._down_time_row()
                continue
            self._time_row(step)

    def _resources(self):
        less = self._peer("less")
        less_kib = less.peak_kib if less else None
        if less_kib is None:
            verdict = "n/a"
        else:
            verdict = _verdict(self.ours.peak_kib is not None and self.ours.peak_kib <= less_kib)
        self._row("peak resident memory (VmHWM), KB", self.ours.peak_kib, "<= less", verdict,
                  [peer.peak_kib for peer in self.peers], 0)
        less_private = less.private_kib if less else None
        if less_private is None:
            verdict = "n/a"
        else:
            verdict = _verdict(self.ours.private_kib is not None
                               and self.ours.private_kib <= PRIVATE_SHARE_OF_LESS * less_private)
        self._row("private memory at the end, KB", self.ours.private_kib,
                  "<= %.2f less" % PRIVATE_SHARE_OF_LESS, verdict,
                  [peer.private_kib for peer in self.peers], 0)
        self._row("CPU time, user+system, whole session, ms", self.ours.cpu_ms, "", "",
                  [peer.cpu_ms for peer in self.peers], 1)

    def render(self):
        self._header()
        self._steps()
        self._resources()
        return "\n".join(self.lines)


class ReferenceTable(Table):
    """Ours beside the floor (start-up time and memory: the least any
    program needs), ncurses (bytes per step: ours must send fewer) and the
    static link (what linking everything in would change)."""

    def _below_ncurses(self, step):
        ncurses = self._peer("ncurses")
        theirs = ncurses.bytes.get(step) if ncurses else None
        if theirs is None:
            return "", ""
        return "< ncurses", _verdict(self.ours.bytes[step] < theirs)

    # Linked as ncurses programs usually are (shared), so only its bytes count.
    BYTES_ONLY = {"ncurses"}

    def _timing(self, values):
        return [None if peer.name in self.BYTES_ONLY else value
                for peer, value in zip(self.peers, values)]

    def render(self):
        self._header("references")
        for step, label, _ in STEPS:
            if step not in self.ours.bytes or not any(step in p.bytes for p in self.peers):
                continue
            target, verdict = self._below_ncurses(step)
            self._row(label + ", bytes", self.ours.bytes[step], target, verdict,
                      [peer.bytes.get(step) for peer in self.peers], 0)
            if step == "startup":
                self._row("  time to first complete screen, ms",
                          self.ours.milliseconds[step], "", "",
                          self._timing(peer.milliseconds.get(step) for peer in self.peers), 1)
            if step == "bar":
                self._row("  time, ms", self.ours.milliseconds[step], "", "",
                          self._timing(peer.milliseconds.get(step) for peer in self.peers), 2)
        self._row("peak resident memory (VmHWM), KB", self.ours.peak_kib, "", "",
                  self._timing(peer.peak_kib for peer in self.peers), 0)
        self._row("private memory at the end, KB", self.ours.private_kib, "", "",
                  self._timing(peer.private_kib for peer in self.peers), 0)
        return "\n".join(self.lines)


def _verdict(met):
    return "ok" if met else "OVER"
