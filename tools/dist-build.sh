#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds as a packager does: cmake called directly in a fresh folder, the
# distribution's flags (dpkg-buildflags, hardening=+all) in the environment,
# no build type of ours. Checks that each flag reaches each compile once,
# runs the unit tests, installs into a staging folder and uninstalls again,
# leaving no file behind. A warning these flags bring out fails the build.
# Usage: tools/dist-build.sh [build-folder]   (default build-dist)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-dist}

# CMake reads the flags at the first configuration only, hence a fresh folder.
rm -rf "$build"
(
    CPPFLAGS="" CXXFLAGS="" LDFLAGS=""
    eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
    # debhelper folds CPPFLAGS into CXXFLAGS as well, since CMake reads no
    # CPPFLAGS: each flag must still reach each compile once (checked below).
    CXXFLAGS="$CXXFLAGS $CPPFLAGS"
    echo "CPPFLAGS=$CPPFLAGS"
    echo "CXXFLAGS=$CXXFLAGS"
    echo "LDFLAGS=$LDFLAGS"
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
        -DQUILLBARROW_WERROR=ON -DQUILLBARROW_E2E=OFF >/dev/null
    cmake --build "$build" -j "$(nproc)"
    commands=$(grep '"command":' "$build/compile_commands.json")
    echo "one compile: $(echo "$commands" | grep -m1 'src/main.cpp')"
    for flag in $CPPFLAGS $CXXFLAGS; do
        echo "$commands" | awk -v flag="$flag" '
            { n = 0; for (i = 1; i <= NF; i++) if ($i == flag) n++; if (n != 1) bad = 1 }
            END { exit bad }' || {
            echo "$flag does not reach every compile once" >&2
            exit 1
        }
    done
)
(cd "$build" && ctest --output-on-failure -j "$(nproc)")
DESTDIR="$PWD/$build/stage" cmake --install "$build"
(cd "$build/stage" && find . -type f | sort)
cmake --build "$build" --target uninstall >/dev/null
left=$(cd "$build/stage" && find . -type f)
[ -z "$left" ] || {
    echo "left after uninstall: $left" >&2
    exit 1
}
echo "uninstalled: no file left"
