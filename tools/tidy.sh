#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs clang-tidy with the checks in .clang-tidy over the program's sources
# (src/), one file a process on every processor, each file compiled as the
# build compiles it (the build folder's compile_commands.json; the folder is
# configured first when it has none). Prints the findings; fails on any.
# Usage: tools/tidy.sh [build-folder]   (CLANG_TIDY names another binary)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
tidy=${CLANG_TIDY:-clang-tidy}
command -v "$tidy" >/dev/null || {
    echo "tidy: no $tidy (Debian package clang-tidy)" >&2
    exit 1
}
[ -f "$build/compile_commands.json" ] || cmake -S . -B "$build" >/dev/null

# Each file's report is held until its run ends, so that reports of files
# checked side by side do not interleave.
# shellcheck disable=SC2016 # the inner shell expands them
find src -name '*.cpp' | sort | xargs -P "$(nproc 2>/dev/null || echo 2)" -n 1 sh -c '
    report=$("$0" -p "$1" --quiet --warnings-as-errors="*" "$2" 2>&1) || {
        printf "%s\n" "$report" | grep -v "warnings\? generated\.$"
        exit 1
    }' "$tidy" "$build" || {
    echo "tidy: findings above" >&2
    exit 1
}
echo "tidy: no findings"
