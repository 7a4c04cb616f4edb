"""The table: our figure, its target, and each other program's figure with
the ratio ours / theirs (below 1: we send less, start faster, use less)."""

import statistics

# (key, label, unit, byte target)
STEPS = [
    ("startup", "start-up paint", 2000),
    ("bar", "bar move (Down)", 170),
    ("scroll", "one-entry scroll (Down, last row)", 200),
    ("page", "PgDn", 900),
    ("f4", "F4 (order switch)", None),
    ("transfer", "repaint after transfer program", None),
]

PEER_STEP_NAMES = {"less": {"scroll": "j", "page": "space"}}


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
        self.milliseconds = {
            step: statistics.median(run.bursts[step].seconds * 1000 for run in runs)
            for step in self.bytes
        }
        peaks = [run.peak_kib for run in runs if run.peak_kib is not None]
        self.peak_mib = statistics.median(peaks) / 1024 if peaks else None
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
    def __init__(self, ours, peers):
        self.ours = ours
        self.peers = peers
        self.lines = []

    def _row(self, label, ours_value, target, verdict, peer_values, digits):
        cells = ["%-46s" % label, "%9s" % _number(ours_value, digits),
                 "%-11s" % target, "%-4s" % verdict]
        for value in peer_values:
            cells.append("%9s %5s" % (_number(value, digits), _ratio(ours_value, value)))
        self.lines.append(" ".join(cells).rstrip())

    def _header(self):
        cells = ["%-46s" % "", "%9s" % "ours", "%-11s" % "target", "%-4s" % ""]
        for peer in self.peers:
            cells.append("%9s %5s" % (peer.name, "ratio"))
        self.lines.append(" ".join(cells).rstrip())
        self.lines.append("-" * len(self.lines[-1]))

    def _below_every_peer(self, ours_value, peer_values):
        measured = [value for value in peer_values if value is not None]
        if ours_value is None or not measured:
            return "n/a"
        return "ok" if ours_value < min(measured) else "OVER"

    def _steps(self):
        for step, label, byte_target in STEPS:
            if step not in self.ours.bytes:
                continue
            names = [PEER_STEP_NAMES.get(peer.name, {}).get(step) for peer in self.peers]
            suffix = ", ".join("%s: %s" % (peer.name, name)
                               for peer, name in zip(self.peers, names) if name)
            title = label + (" [%s]" % suffix if suffix else "")
            ours_bytes = self.ours.bytes[step]
            if byte_target is None:
                target, verdict = "", ""
            else:
                target = "<= %d" % byte_target
                verdict = "ok" if ours_bytes <= byte_target else "OVER"
            peer_bytes = [peer.bytes.get(step) for peer in self.peers]
            self._row(title, ours_bytes, target, verdict, peer_bytes, 0)
            peer_ms = [peer.milliseconds.get(step) for peer in self.peers]
            ours_ms = self.ours.milliseconds[step]
            if step == "startup":
                self._row("  time to first complete screen, ms", ours_ms, "< peers",
                          self._below_every_peer(ours_ms, peer_ms), peer_ms, 1)
            else:
                self._row("  time, ms", ours_ms, "", "", peer_ms, 1)

    def _resources(self):
        peer_peaks = [peer.peak_mib for peer in self.peers]
        self._row("peak resident memory (VmHWM), MB", self.ours.peak_mib, "< peers",
                  self._below_every_peer(self.ours.peak_mib, peer_peaks), peer_peaks, 2)
        self._row("CPU time, user+system, whole session, ms", self.ours.cpu_ms, "", "",
                  [peer.cpu_ms for peer in self.peers], 1)

    def render(self):
        self._header()
        self._steps()
        self._resources()
        return "\n".join(self.lines)
