#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets with clang and runs each for a fixed time.
# Fails on any crash, hang, leak or sanitizer report.
# Usage: tools/fuzz.sh [build-folder] [seconds-per-target]
set -eu
build=${1:-build-fuzz}
seconds=${2:-15}
mkdir -p "$build"
flags="-std=c++20 -O1 -g -Isrc -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all"

clang++ $flags fuzz/key_decoder_fuzz.cpp src/keyboard/*.cpp src/text/*.cpp -o "$build/key_decoder_fuzz"
clang++ $flags fuzz/text_file_fuzz.cpp src/host/files/posix_text_file.cpp src/host/files/safe_rewrite.cpp \
    src/host/host_path.cpp src/host/host_calls.cpp src/host/files/write_with_stall_limit.cpp \
    src/host/runtime_error.cpp -o "$build/text_file_fuzz"
clang++ $flags fuzz/catalogue_file_fuzz.cpp src/catalogue/catalogue_file.cpp src/catalogue/catalogue.cpp \
    src/catalogue/built_in_catalogue.cpp -o "$build/catalogue_file_fuzz"

for target in key_decoder_fuzz text_file_fuzz catalogue_file_fuzz; do
    corpus="$build/corpus-$target"
    mkdir -p "$corpus"
    echo "fuzzing $target for ${seconds}s"
    "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=0 "$corpus" >"$build/$target.log" 2>&1 || {
        tail -40 "$build/$target.log"
        echo "fuzz target $target failed" >&2
        exit 1
    }
done
echo "fuzzing passed"
