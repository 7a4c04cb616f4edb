#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs the
# unit tests, then the end-to-end tests against the sanitized program. Every
# report goes to a file of its own in the build folder: any report fails the
# run, whatever the tests saw. The stress cases make the few tries of the
# developer's loop.
# Usage: tools/sanitize.sh [build-folder]   (default build-sanitize)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-sanitize}

rm -rf "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DQUILLBARROW_SANITIZE=ON \
    -DQUILLBARROW_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
reports="$PWD/$build/reports"
mkdir -p "$reports"
(
    export ASAN_OPTIONS="log_path=$reports/asan"
    export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1"
    cd "$build"
    ctest --output-on-failure -j 4 -LE e2e | tee ctest-unit.log
    # LeakSanitizer's check at the end starts a thread, which the case of the
    # process limit forbids; the program's storage is static in any case.
    ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" \
        ctest --output-on-failure -j 4 -L e2e | tee ctest-e2e.log
)
grep -h -E 'tests passed' "$build/ctest-unit.log" "$build/ctest-e2e.log"
if [ -n "$(ls -A "$reports")" ]; then
    cat "$reports"/* >&2
    echo "sanitizer reports above" >&2
    exit 1
fi
echo "sanitizers: no report"
