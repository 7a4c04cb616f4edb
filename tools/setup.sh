#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the Debian packages that are missing for what is asked:
#   build  the program: a C++ compiler, cmake, make, terminfo (libncurses-dev)
#   test   that and the tests: GoogleTest (libgtest-dev), tmux, python3,
#          locales (the locale sources), xorriso (CD images for the example
#          transfer program's test), groff-base (groff, for the manual page's test)
#   ci     that and what .ci/run and tools/fuzz.sh add: clang, clang-format,
#          clang-tidy, libclang-rt-14-dev (the fuzzer and sanitizer runtimes of clang),
#          dpkg-dev (dpkg-buildflags: the distribution's flags), shellcheck,
#          pyflakes3 (the Python checker); git is used where it is there,
#          not needed
# with apt-get when run as root, through sudo when it is there; otherwise it
# prints the one apt-get line to run and stops. Installs nothing when all is
# there, and shows apt-get's progress when it installs. Recommended packages
# are left out: nothing here needs them.
# Usage: tools/setup.sh [build|test|ci]
set -eu
what=${1:-build}
missing=""

has_command() { command -v "$1" >/dev/null 2>&1; }
has_package() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
# need_command COMMAND PACKAGE; need_package PACKAGE (libraries, known to dpkg only)
need_command() { has_command "$1" || missing="$missing $2"; }
need_package() { ! has_command dpkg-query || has_package "$1" || missing="$missing $1"; }

case $what in
    build | test | ci) ;;
    *)
        echo "usage: tools/setup.sh [build|test|ci]" >&2
        exit 2
        ;;
esac

has_command c++ || has_command g++ || has_command clang++ || missing="$missing g++"
need_command cmake cmake
need_command make make
need_package libncurses-dev
if [ "$what" != build ]; then
    need_package libgtest-dev
    need_package locales  # locale sources, for the locale test's localedef
    need_command tmux tmux
    need_command python3 python3
    need_command xorriso xorriso
    need_command groff groff-base
fi
if [ "$what" = ci ]; then
    need_command dpkg-buildflags dpkg-dev
    need_command clang++ clang
    need_command clang-format clang-format
    need_command clang-tidy clang-tidy
    need_package libclang-rt-14-dev
    need_command shellcheck shellcheck
    need_command pyflakes3 pyflakes3
fi

[ -n "$missing" ] || exit 0

if ! has_command apt-get; then
    echo "setup: missing:$missing (Debian package names); install them and run again" >&2
    exit 1
fi
if [ "$(id -u)" = 0 ]; then
    as_root=""
elif has_command sudo; then
    as_root="sudo"
else
    echo "setup: missing Debian packages:$missing. Install them as root with:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends$missing" >&2
    exit 1
fi
echo "setup: missing:$missing"
echo "setup: apt-get update (the package lists)"
$as_root env DEBIAN_FRONTEND=noninteractive apt-get update
echo "setup: apt-get install --no-install-recommends$missing"
# shellcheck disable=SC2086 # one word a package
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
echo "setup: installed$missing"
