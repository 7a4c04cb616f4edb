# SPDX-License-Identifier: MIT
"""Measures what the menu sends to an 80x25 terminal, how fast its first
screen appears and what it costs in memory and CPU, beside whiptail, dialog
and less given a list of the same size and width, and beside three references:
the floor (a static program that only writes the same first screen and
answers a key with the same bar move), the
menu's own screens put on the terminal by ncurses, and the menu linked
statically. Prints figures only: it always exits 0, so it can never fail a
build.

    bench.py BUILD_DIR [--runs N] [--quiet SECONDS] [--slow-rounds N] [--no-costs]
             [--dump FOLDER]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import traceback

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import costs  # noqa: E402
import peer_list  # noqa: E402
import slow_link  # noqa: E402
from report import ReferenceTable, Summary, Table  # noqa: E402
from subjects import all_subjects, reference_subjects  # noqa: E402

# The reference programs: CMake targets left out of `make`, built here.
REFERENCE_TARGETS = {
    "floor": "bench_floor",
    "ncurses": "bench_ncurses",
    "static": "bench_static",
}


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", help="the CMake build folder holding quillbarrow")
    parser.add_argument("--runs", type=int, default=9,
                        help="sessions per program; times are their medians (default 9)")
    parser.add_argument("--quiet", type=float, default=0.15,
                        help="seconds of silence that end a burst of output (default 0.15)")
    parser.add_argument("--slow-rounds", type=int, default=3,
                        help="rounds of the slow-link sessions; 0 leaves them out (default 3)")
    parser.add_argument("--no-costs", dest="costs", action="store_false",
                        help="leave out the instruction and system-call counts "
                             "(callgrind, strace), which take a minute or two")
    parser.add_argument("--dump", metavar="FOLDER",
                        help="also write each step's bytes of the first session to "
                             "FOLDER/<program>-<step>.out, to see what was sent")
    return parser.parse_args()


def apt_install(packages):
    """Installs the missing Debian packages; refreshes the package lists only
    when a first attempt fails. Returns an error text, or None."""
    if not shutil.which("apt-get"):
        return "apt-get not available"
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    command = ["apt-get", "install", "-y", "-q", "--no-install-recommends"] + packages
    print("installing %s ..." % " ".join(packages), flush=True)
    for attempt in range(2):
        if attempt:
            subprocess.run(["apt-get", "update", "-q"], env=env, capture_output=True)
        done = subprocess.run(command, env=env, capture_output=True, text=True)
        if done.returncode == 0:
            return None
    lines = (done.stderr or done.stdout).strip().splitlines()
    return "apt-get install failed: " + (lines[-1] if lines else "exit %d" % done.returncode)


def ensure_peers(subjects):
    """Returns the subjects that can run, with a reason for each that cannot."""
    missing = [s for s in subjects if s.package and not shutil.which(s.argv[0])]
    reasons = {}
    if missing:
        error = apt_install(sorted({s.package for s in missing}))
        for s in missing:
            if not shutil.which(s.argv[0]):
                reasons[s.name] = error or "%s still not found after installing" % s.argv[0]
    return [s for s in subjects if s.name not in reasons], reasons


def package_version(package):
    done = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package],
                          capture_output=True, text=True)
    return done.stdout.strip() if done.returncode == 0 else "?"


def lay_out_work_folder(work, build):
    """A fresh folder each time: the stand-in as VGS.EXE, drive E, a printer
    file and the peers' list, so no earlier session changes this one."""
    shutil.copy(os.path.join(build, "vgs_standin"), os.path.join(work, "VGS.EXE"))
    with open(os.path.join(work, "CDDRIVE.CDI"), "wb") as drive_file:
        drive_file.write(b"E\r\n")
    list_path = os.path.join(work, "images.lst")
    return list_path, peer_list.write(list_path)


def measure_once(subject, quiet, number, runs):
    """One session's Measurement, or a text saying why it failed."""
    try:
        return subject.measure(quiet)
    except Exception as error:  # any failure is reported, never raised
        detail = traceback.format_exception_only(type(error), error)[-1].strip()
        return "run %d of %d failed: %s" % (number, runs, detail)


def dump_bursts(folder, summary):
    os.makedirs(folder, exist_ok=True)
    for step, burst in summary.runs[0].bursts.items():
        with open(os.path.join(folder, "%s-%s.out" % (summary.name, step)), "wb") as out:
            out.write(burst.data)


def build_references(build):
    """Builds the reference programs; returns their paths by name and a
    reason for each that could not be built."""
    paths, reasons = {}, {}
    for name, target in REFERENCE_TARGETS.items():
        try:
            done = subprocess.run(["cmake", "--build", build, "--target", target],
                                  capture_output=True, text=True)
        except OSError as error:
            reasons[name] = "target %s not built: %s" % (target, error)
            continue
        path = os.path.join(build, target)
        if done.returncode == 0 and os.access(path, os.X_OK):
            paths[name] = path
            continue
        lines = (done.stdout + done.stderr).strip().splitlines()
        reasons[name] = "target %s not built: %s" % (target, lines[-1] if lines else "?")
    return paths, reasons


def write_floor_files(screen_path, bar_path, measurement):
    """The menu's first screen and its first bar move, for the floor program
    to write."""
    for path, step in ((screen_path, "startup"), (bar_path, "bar")):
        with open(path, "wb") as out:
            out.write(measurement.bursts[step].data)


def built_programs(build):
    """The menu and the stand-in, or None with a word on what is missing."""
    program = os.path.join(build, "quillbarrow")
    for needed in (program, os.path.join(build, "vgs_standin")):
        if not os.access(needed, os.X_OK):
            print("bench: %s is not built; nothing measured" % needed)
            return None
    return program


def print_header(args, items, subjects):
    print("QUILLBARROW benchmark: 80x25 pseudo-terminal, TERM=xterm-256color, LC_ALL=C.UTF-8")
    print("%d session(s) per program; bytes from the first, times the median; "
          "a burst ends after %.0f ms of silence" % (args.runs, args.quiet * 1000))
    print("peers: %d-line list, %d-%d characters a line; %s" % (
        len(items), min(map(len, items)), max(map(len, items)),
        ", ".join("%s %s" % (s.name, package_version(s.package))
                  for s in subjects if s.package)))
    print()


def measure_all(subjects, args, reasons, floor_paths):
    """Runs the sessions in rounds, one of each program a round, so that a
    change in the machine's load falls on all of them alike. The menu comes
    first; its first session's first screen and bar move are what the floor
    writes."""
    runs = {subject.name: [] for subject in subjects}
    for number in range(1, args.runs + 1):
        for subject in subjects:
            if subject.name in reasons:
                continue
            outcome = measure_once(subject, args.quiet, number, args.runs)
            if isinstance(outcome, str):
                reasons[subject.name] = outcome
                continue
            runs[subject.name].append(outcome)
            if subject.name == "quillbarrow" and number == 1:
                write_floor_files(*floor_paths, outcome)
    summaries = {}
    for subject in subjects:
        if subject.name in reasons:
            continue
        summaries[subject.name] = Summary(subject.name, runs[subject.name])
        if args.dump:
            dump_bursts(args.dump, summaries[subject.name])
    return summaries


def print_results(summaries, references, reasons):
    ours = summaries.pop("quillbarrow", None)
    if ours is None:
        print("quillbarrow could not be measured: %s" % reasons.pop("quillbarrow", "?"))
        print_reasons(reasons)
        return
    print(Table(ours, list(summaries.values()), references.get("floor")).render())
    if references:
        print()
        print(ReferenceTable(ours, list(references.values())).render())
    print()
    print("ratio = ours / theirs: below 1 means quillbarrow sends fewer bytes, "
          "is faster or uses less.")
    print("quillbarrow's CPU time includes the stand-in transfer program it runs and waits for.")
    print("floor: a static program that writes quillbarrow's first screen in one write "
          "and answers each j (one blocking read) with its bar move in another; "
          "ncurses: the menu's own screens through refresh(); "
          "static: quillbarrow linked statically.")
    for summary in [ours] + list(summaries.values()) + list(references.values()):
        for note in summary.notes:
            print("note: " + note)
        if summary.exit_statuses != [0]:
            print("note: %s exit status %s" % (summary.name, summary.exit_statuses))
    print_reasons(reasons)


def print_reasons(reasons):
    for name, reason in reasons.items():
        print("not measured: %s: %s" % (name, reason))


def main():
    args = parse_arguments()
    program = built_programs(os.path.abspath(args.build))
    if program is None:
        return
    with tempfile.TemporaryDirectory(prefix="quillbarrow-bench-") as work:
        list_path, items = lay_out_work_folder(work, os.path.dirname(program))
        subjects, reasons = ensure_peers(all_subjects(program, work, list_path, items))
        reference_paths, reference_reasons = build_references(os.path.dirname(program))
        reasons.update(reference_reasons)
        floor_paths = (os.path.join(work, "first-screen.out"), os.path.join(work, "bar-move.out"))
        references = reference_subjects(reference_paths, work, *floor_paths)
        print_header(args, items, subjects)
        summaries = measure_all(subjects + references, args, reasons, floor_paths)
        reference_summaries = {s.name: summaries.pop(s.name)
                               for s in references if s.name in summaries}
        print_results(summaries, reference_summaries, reasons)
        if args.costs:
            # The counters of the work table, installed as the peers are.
            tools = [t for t in ("valgrind", "strace") if not shutil.which(t)]
            if tools:
                apt_install(tools)
            print()
            print(costs.render(costs.measure(program, work, list_path)))
        if args.slow_rounds > 0:
            print()
            results, failures = slow_link.run(program, work, list_path, args.slow_rounds)
            print(slow_link.render(results, failures, args.slow_rounds))


if __name__ == "__main__":
    try:
        main()
    except Exception:  # the benchmark never fails a build
        traceback.print_exc()
    sys.exit(0)
