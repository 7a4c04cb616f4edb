# SPDX-License-Identifier: MIT
"""What a key and a start cost in work rather than in time: instructions
(callgrind) per Down and per PgDn, for the menu and for less; system calls
(strace) per Down; and the instructions of a start to the first screen and
straight out with F5, with the built-in catalogue and with an own catalogue
file of 600 entries. Each figure is the difference between a session with N
keys and the same session with none, divided by N, so that the start and the
ending fall out.
"""

import os
import random
import shutil
import tempfile

from pty_session import PtySession, contains_all
from subjects import F5, MENU_SCREEN_DONE, child_environment, menu_environment

PAGE_DOWN = b"\x1b[6~"
# Downs from the first row that only move the bar (the window shows 20 rows).
BAR_DOWNS = 18
PAGE_DOWNS = 10
# Seconds of silence after a key: under valgrind a frame takes a while.
QUIET = 0.4
LIMIT = 60.0
OWN_FILE_ENTRIES = 600

TARGET_INSTRUCTIONS_PER_DOWN = 120_000
TARGET_CALLS_PER_DOWN = 8
TARGET_OWN_FILE_SHARE = 1.3


class CostError(Exception):
    pass


def own_catalogue(path):
    """600 invented entries in the built-in lines' columns, not in order."""
    rng = random.Random(OWN_FILE_ENTRIES)
    words = ["ALPHA", "BRAVO", "COMET", "DELTA", "EMBER", "FALCON", "GLYPH", "HARBOR",
             "INDIGO", "JADE", "KESTREL", "LUMEN", "MARBLE", "NOVA", "ORBIT", "PRISM"]
    with open(path, "w", encoding="ascii") as out:
        for serial in range(1, OWN_FILE_ENTRIES + 1):
            title = "%s %s %d" % (rng.choice(words), rng.choice(words), rng.randrange(100))
            line = (title.ljust(39) + rng.choice("* ") + "  " + rng.choice(["USA", "JAP"])
                    + " " * 15 + "SF8%03d" % (serial % 1000))
            out.write(line + "\r\n")


def _run(argv, cwd, env, ready, keys):
    """One session: waits for the first screen, then each key and its frame
    one at a time, so that no frame is left out for keys waiting."""
    session = PtySession(argv, cwd, env, QUIET)
    try:
        session.burst(session.started, ready, limit=LIMIT)
        for key in keys:
            session.press(key)
        return session
    except BaseException:
        session.abandon()
        raise


def _finish(session, quit_keys):
    session.finish(quit_keys, limit=LIMIT)


def callgrind_instructions(argv, cwd, env, ready, keys, quit_keys):
    with tempfile.TemporaryDirectory(prefix="quillbarrow-callgrind-") as folder:
        out = os.path.join(folder, "callgrind.out")
        command = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + argv
        _finish(_run(command, cwd, env, ready, keys), quit_keys)
        with open(out) as data:
            for line in data:
                if line.startswith(("summary:", "totals:")):
                    return int(line.split()[1])
    raise CostError("callgrind wrote no totals")


def strace_calls(argv, cwd, env, ready, keys, quit_keys):
    with tempfile.TemporaryDirectory(prefix="quillbarrow-strace-") as folder:
        out = os.path.join(folder, "strace.out")
        command = ["strace", "-c", "-o", out] + argv
        _finish(_run(command, cwd, env, ready, keys), quit_keys)
        with open(out) as data:
            for line in data:
                fields = line.split()
                # "% time, seconds, usecs/call, calls, [errors,] total"
                if fields[-1:] == ["total"]:
                    return int(fields[3])
    raise CostError("strace wrote no total")


def per_key(measure, argv, cwd, env, ready, key, count, quit_keys):
    base = measure(argv, cwd, env, ready, [], quit_keys)
    more = measure(argv, cwd, env, ready, [key] * count, quit_keys)
    return (more - base) / count


class Costs:
    def __init__(self):
        self.figures = {}  # (program, what) -> value
        self.failures = {}


def measure(program, work, list_path):
    costs = Costs()
    menu_env = menu_environment(work)
    down = b"\x1b[B"
    jobs = []
    if shutil.which("valgrind"):
        jobs += [
            (("quillbarrow", "instructions per Down"), callgrind_instructions,
             [program], menu_env, MENU_SCREEN_DONE, down, BAR_DOWNS, F5),
            (("quillbarrow", "instructions per PgDn"), callgrind_instructions,
             [program], menu_env, MENU_SCREEN_DONE, PAGE_DOWN, PAGE_DOWNS, F5),
        ]
        less_env = child_environment(work, {"LESSHISTFILE": "-"})
        less_ready = contains_all(os.path.basename(list_path).encode())
        jobs += [
            (("less", "instructions per Down"), callgrind_instructions,
             ["less", list_path], less_env, less_ready, b"j", BAR_DOWNS, b"q"),
            (("less", "instructions per PgDn"), callgrind_instructions,
             ["less", list_path], less_env, less_ready, b" ", PAGE_DOWNS, b"q"),
        ]
    else:
        costs.failures["instructions"] = "valgrind not found"
    if shutil.which("strace"):
        jobs.append((("quillbarrow", "system calls per Down"), strace_calls,
                     [program], menu_env, MENU_SCREEN_DONE, down, BAR_DOWNS, F5))
        jobs.append((("less", "system calls per Down"), strace_calls,
                     ["less", list_path], child_environment(work, {"LESSHISTFILE": "-"}),
                     contains_all(os.path.basename(list_path).encode()), b"j", BAR_DOWNS, b"q"))
    else:
        costs.failures["system calls"] = "strace not found"
    for name, how, argv, env, ready, key, count, quit_keys in jobs:
        try:
            costs.figures[name] = per_key(how, argv, work, env, ready, key, count, quit_keys)
        except Exception as error:  # any failure is reported, never raised
            costs.failures["%s %s" % name] = str(error) or type(error).__name__
    if shutil.which("valgrind"):
        own_path = os.path.join(work, "own-catalogue.txt")
        own_catalogue(own_path)
        own_env = dict(menu_env, QUILLBARROW_CATALOGUE=own_path)
        for label, env in (("built-in start to F5", menu_env), ("own-file start to F5", own_env)):
            try:
                costs.figures[("quillbarrow", label)] = callgrind_instructions(
                    [program], work, env, MENU_SCREEN_DONE, [], F5)
            except Exception as error:
                costs.failures[label] = str(error) or type(error).__name__
    return costs


ROW = "%-46s %11s %-14s %-4s %11s %6s"


def _verdict(met):
    return "ok" if met else "OVER"


def render(costs):
    f = costs.figures
    lines = [ROW % ("work per key and per start", "ours", "target", "", "less", "ratio")]
    lines.append("-" * len(lines[0]))

    def row(what, target_text, met, digits=0):
        ours = f.get(("quillbarrow", what))
        less = f.get(("less", what))
        lines.append(ROW % (
            what, "-" if ours is None else "%.*f" % (digits, ours), target_text,
            "" if met is None or ours is None else _verdict(met(ours)),
            "-" if less is None else "%.*f" % (digits, less),
            "-" if ours is None or not less else "%.2f" % (ours / less)))

    row("instructions per Down", "<= %d K" % (TARGET_INSTRUCTIONS_PER_DOWN // 1000),
        lambda v: v <= TARGET_INSTRUCTIONS_PER_DOWN)
    row("instructions per PgDn", "", None)
    row("system calls per Down", "<= %d" % TARGET_CALLS_PER_DOWN,
        lambda v: v <= TARGET_CALLS_PER_DOWN, 1)
    built_in = f.get(("quillbarrow", "built-in start to F5"))
    own = f.get(("quillbarrow", "own-file start to F5"))
    for label, value in (("built-in start to F5", built_in), ("own-file start to F5", own)):
        lines.append(ROW % ("instructions, " + label, "-" if value is None else "%d" % value,
                            "", "", "", ""))
    if built_in and own:
        share = own / built_in
        lines.append(ROW % ("  own 600-entry file / built-in", "%.2f" % share,
                            "<= %.2f" % TARGET_OWN_FILE_SHARE,
                            _verdict(share <= TARGET_OWN_FILE_SHARE), "", ""))
    for what, reason in costs.failures.items():
        lines.append("not measured: %s: %s" % (what, reason))
    return "\n".join(lines)
