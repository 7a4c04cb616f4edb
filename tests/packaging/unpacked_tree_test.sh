#!/bin/sh
# SPDX-License-Identifier: MIT
# The file checks (licence lines, the C++ files the format check is given)
# look at the project's files alone, wherever it is built: in a tree unpacked
# from `git archive` with a build folder of the name debhelper gives it
# (obj-x86_64-linux-gnu, configured there, so CMake's own generated sources
# are in it) and others beside it, and in a checkout with such a folder. A
# source file without its licence line is still found in either.
# Skips (exit 77) without git or outside a git checkout.
# Usage: tests/packaging/unpacked_tree_test.sh SOURCE_DIR [CMAKE]
set -eu
source_dir=$(cd "$1" && pwd -P)
cmake=${2:-cmake}
skip() {
    echo "skipped: $1"
    exit 77
}
command -v git >/dev/null 2>&1 || skip "needs git (Debian package git)"
[ "$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null)" = "$source_dir" ] ||
    skip "$source_dir is not a git checkout, so there is no archive to unpack"

work=$(mktemp -d "${TMPDIR:-/tmp}/quill-packaging-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $1" >&2
    exit 1
}
# plant FOLDER: a C++ file without a licence line and out of format there.
plant() {
    mkdir -p "$1"
    printf 'int  planted ( ) {return 0;}\n' >"$1/planted.cpp"
}

# The tree as released: the work tree's tracked files (committed or not), as
# `git archive` writes them.
commit=$(git -C "$source_dir" -c user.name=test -c user.email=test@localhost \
    stash create 2>/dev/null || :)
tree=$work/tree
mkdir "$tree"
git -C "$source_dir" archive "${commit:-HEAD}" | tar -x -C "$tree"
expected=$(git -C "$source_dir" ls-files '*.cpp' '*.h')

"$cmake" -S "$tree" -B "$tree/obj-x86_64-linux-gnu" -DQUILLBARROW_TESTS=OFF >/dev/null ||
    fail "the unpacked tree does not configure"
generated=$(find "$tree/obj-x86_64-linux-gnu" -name '*.cpp' | head -n 1)
[ -n "$generated" ] || fail "configuring wrote no C++ file to check the checks against"
for folder in obj-x86_64-linux-gnu build-dist _build out debian/tmp; do
    plant "$tree/$folder"
done

checks() {
    sh "$1/tools/check-licence-lines.sh" "$1" || fail "the licence check fails in $2"
    listed=$(sh "$1/tools/cxx-files.sh")
    [ "$listed" = "$expected" ] || fail "the C++ files listed in $2 are not the project's:
$(printf '%s\n' "$listed" | diff - "$work/expected" | head -n 20)"
    if command -v clang-format >/dev/null 2>&1; then
        # As .ci/run gives them to it, one word a file.
        # shellcheck disable=SC2086
        (cd "$1" && clang-format --dry-run --Werror $listed) ||
            fail "the format check fails in $2"
    else
        echo "clang-format not there (Debian package clang-format): format check not run"
    fi
}
printf '%s\n' "$expected" >"$work/expected"
checks "$tree" "the unpacked tree"

# A checkout of the same files with untracked build folders: the tracked
# files only.
git -C "$source_dir" archive "${commit:-HEAD}" | (mkdir "$work/clone" && tar -x -C "$work/clone")
git -C "$work/clone" init -q
git -C "$work/clone" add .
for folder in obj-x86_64-linux-gnu build; do
    plant "$work/clone/$folder"
done
checks "$work/clone" "a checkout"

# The checks still see a source file of the project's own.
for where in "$tree" "$work/clone"; do
    plant "$where/src/host"
    if git -C "$where" rev-parse --git-dir >/dev/null 2>&1; then
        git -C "$where" add src/host/planted.cpp
    fi
    report=$(sh "$where/tools/check-licence-lines.sh" "$where") &&
        fail "a source file without its licence line passes in $where"
    printf '%s\n' "$report" | grep -qx 'src/host/planted.cpp' ||
        fail "the licence check does not name the file: $report"
    sh "$where/tools/cxx-files.sh" | grep -qx 'src/host/planted.cpp' ||
        fail "the planted source is not given to the format check in $where"
done
echo "the file checks look at the project's files alone"
