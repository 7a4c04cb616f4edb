#!/bin/sh
# SPDX-License-Identifier: MIT
# Lists the tree's C++ sources and headers, one a line, relative to its root:
# in a git checkout the tracked ones, elsewhere (an unpacked release tarball)
# every one outside the build folders (build*, as .gitignore has them).
set -eu
cd "$(dirname "$0")/.."
if command -v git >/dev/null 2>&1 &&
    [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
    git ls-files '*.cpp' '*.h'
else
    find . \( -path './build*' -o -name .git \) -prune -o \
        -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | LC_ALL=C sort
fi
