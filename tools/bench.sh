#!/bin/sh
# SPDX-License-Identifier: MIT
# `make bench`: runs the scripted session on the built menu and on whiptail,
# dialog and less in an 80x25 pseudo-terminal and prints the figures side by
# side. Usage: tools/bench.sh BUILD_DIR [--runs N] [--quiet SECONDS] [--dump FOLDER]
# Prints figures only and always exits 0, so it never fails a build.
here=$(dirname "$0")
build=${1:-build}
[ $# -gt 0 ] && shift
python=$(command -v python3 || true)
if [ -z "$python" ]; then
    echo "bench: python3 not found; nothing measured"
    exit 0
fi
"$python" -B "$here/bench/bench.py" "$build" "$@" || echo "bench: the benchmark stopped early"
exit 0
