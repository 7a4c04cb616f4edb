#!/bin/sh
# SPDX-License-Identifier: MIT
# Lists the project's own files, one a line, relative to the source root: in
# a git checkout the tracked ones that are there; elsewhere (an unpacked
# release tarball) the files at the top and those under the project's own
# folders, named here, so that no build tree is listed whatever it is called
# (build/, obj-x86_64-linux-gnu/ as debhelper names it, debian/).
# Usage: tools/project-files.sh [source-root]
set -eu
cd "${1:-$(dirname "$0")/..}"
folders=".ci docs examples fuzz src tests tools"
if command -v git >/dev/null 2>&1 &&
    [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
    # A tracked file deleted in the work tree is not there to be checked.
    git ls-files | while IFS= read -r file; do
        [ ! -f "$file" ] || printf '%s\n' "$file"
    done
else
    {
        find . -maxdepth 1 -type f
        for folder in $folders; do
            [ ! -d "$folder" ] || find "./$folder" -type f
        done
    } | sed 's|^\./||' | LC_ALL=C sort
fi
