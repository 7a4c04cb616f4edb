#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks that every source file (C++, Python, shell, CMake, the Makefile, the
# CI script, the manual page) names its licence in an SPDX line among its
# first three lines. Prints each file without one; exits 1 if there is one.
# Works in a git checkout and in an unpacked tree alike.
# Usage: tools/check-licence-lines.sh [source-root]
set -eu
cd "${1:-$(dirname "$0")/..}"
line='SPDX-License-Identifier: MIT'
missing=$(
    find . \( -path './build*' -o -name .git \) -prune -o -type f \( \
        -name '*.cpp' -o -name '*.h' -o -name '*.py' -o -name '*.sh' -o \
        -name '*.cmake' -o -name CMakeLists.txt -o -name Makefile -o -name '*.1' -o \
        -path ./.ci/run \) -print | LC_ALL=C sort | while read -r file; do
        head -n 3 "$file" | grep -qF "$line" || echo "$file"
    done
)
if [ -n "$missing" ]; then
    echo "licence: no \"$line\" line at the top of:"
    echo "$missing"
    exit 1
fi
echo "licence: every source file names its licence"
