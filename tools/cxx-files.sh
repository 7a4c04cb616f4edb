#!/bin/sh
# SPDX-License-Identifier: MIT
# Lists the project's C++ sources and headers, one a line, relative to its
# root: of the files tools/project-files.sh lists (tracked in a checkout, in
# the project's own folders in an unpacked tarball), never a build tree's.
# Usage: tools/cxx-files.sh [source-root]
set -eu
tools=$(dirname "$0")
"$tools/project-files.sh" "${1:-$tools/..}" | grep -E '\.(cpp|h)$' || :
