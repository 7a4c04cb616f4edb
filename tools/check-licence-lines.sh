#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks that every source file of the project (C++, Python, shell, CMake,
# the Makefile, the CI script, the manual page) names its licence in an SPDX
# line among its first three lines. The files are those tools/project-files.sh
# lists: tracked in a checkout, in the project's own folders in an unpacked
# tarball, never a build tree's (CMake writes sources of its own there).
# Prints each file without one; exits 1 if there is one.
# Usage: tools/check-licence-lines.sh [source-root]
set -eu
root=${1:-$(dirname "$0")/..}
line='SPDX-License-Identifier: MIT'
sources=$("$(dirname "$0")/project-files.sh" "$root" | grep -E \
    '\.(cpp|h|py|sh|cmake|1)$|(^|/)(CMakeLists\.txt|Makefile)$|^\.ci/run$' || :)
if [ -z "$sources" ]; then
    echo "licence: no source file found under $root"
    exit 1
fi
missing=$(
    cd "$root"
    printf '%s\n' "$sources" | while IFS= read -r file; do
        head -n 3 "$file" | grep -qF "$line" || echo "$file"
    done
)
if [ -n "$missing" ]; then
    echo "licence: no \"$line\" line at the top of:"
    echo "$missing"
    exit 1
fi
echo "licence: each of the $(printf '%s\n' "$sources" | wc -l) source files names its licence"
