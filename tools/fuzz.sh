#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets (the CMake targets of fuzz/, over the layers'
# own libraries) in a build folder configured with clang, and runs each for a
# fixed time from its seed corpus in fuzz/corpus/<target> (left as it is: what
# the run finds goes to the build folder). Fails on any crash, hang, leak or
# sanitizer report, and on a screen the emulated terminal shows otherwise
# than the model.
# Usage: tools/fuzz.sh [build-folder] [seconds-per-target]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-15}
targets="key_decoder_fuzz text_file_fuzz catalogue_file_fuzz presenter_fuzz"

if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQUILLBARROW_FUZZ=ON -DQUILLBARROW_SANITIZE=ON -DQUILLBARROW_TESTS=OFF \
        -DQUILLBARROW_WERROR=ON >/dev/null
fi
# shellcheck disable=SC2086 # one word a target
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target $targets

for target in $targets; do
    found="$build/corpus-$target"
    mkdir -p "$found"
    echo "fuzzing $target for ${seconds}s from $(find "fuzz/corpus/${target%_fuzz}" -type f | wc -l) seeds"
    "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/$target-" -print_final_stats=1 \
        "$found" "fuzz/corpus/${target%_fuzz}" >"$build/$target.log" 2>&1 || {
        tail -40 "$build/$target.log"
        echo "fuzz target $target failed" >&2
        exit 1
    }
    grep -E '^stat::number_of_executed_units' "$build/$target.log" | sed "s/^/  /"
done
echo "fuzzing passed"
