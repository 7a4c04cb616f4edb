#!/bin/sh
# SPDX-License-Identifier: MIT
# tools/check-rooms.sh on a copy of the sources with one forbidden include
# planted at a time: each must fail, naming the file and the rule it breaks.
# Usage: tests/rooms/planted_includes_test.sh [source-folder]
here=$(dirname "$0")
check="$here/../../tools/check-rooms.sh"
src=${1:-$here/../../src}
work=$(mktemp -d "${TMPDIR:-/tmp}/planted-includes.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failures=0

# plant FILE LINE RULE: the copy with LINE added at the end of FILE (under
# src/) fails the check, and the report names FILE and RULE on one line.
plant() {
    rm -rf "$work/src"
    cp -R "$src" "$work/src"
    mkdir -p "$(dirname "$work/src/$1")"
    printf '%s\n' "$2" >>"$work/src/$1"
    expect "$1" "$3"
}

# expect WHAT RULE: the check fails on the copy, saying WHAT and RULE on one line.
expect() {
    if output=$(sh "$check" "$work/src" 2>&1); then
        echo "FAIL: $1 passed the check (expected: $2)"
        failures=$((failures + 1))
    elif ! printf '%s\n' "$output" | grep -F "$1" | grep -qF "$2"; then
        echo "FAIL: $1: the report does not say \"$2\":"
        printf '%s\n' "$output"
        failures=$((failures + 1))
    fi
}

# The menu's order: control above screen above catalogue.
plant menu/catalogue/catalogue.cpp '#include "menu/control/menu.h"' 'the menu/catalogue layer may include only itself, ports'
plant menu/catalogue/catalogue.h '#include "menu/screen/main_screen.h"' 'the menu/catalogue layer may include only itself, ports'
plant menu/screen/main_screen.cpp '#include "menu/control/menu.h"' 'the menu/screen layer may include only itself, ports menu/catalogue'
# The menu knows nothing of the layers below it but the ports.
plant menu/control/menu.cpp '#include "terminal/terminal.h"' 'the menu/control layer may include only itself, ports menu/catalogue menu/screen'
plant menu/screen/find_line.cpp '#include "display/cell_grid.h"' 'the menu/screen layer may include only'
# Nor of the operating system.
plant menu/screen/find_line.cpp '#include <unistd.h>' 'the menu/screen layer may include no system header'
plant display/cell_grid.cpp '#include <termios.h>' 'the display layer may include no system header'
# Input includes nothing of the output side; the text both share includes neither.
plant keyboard/key_decoder.cpp '#include "display/cell_grid.h"' 'the keyboard layer may include only itself, ports text'
plant keyboard/key_sequences.cpp '#include "display/presenter/frame_gate.h"' 'the keyboard layer may include only itself, ports text'
plant text/cp437.cpp '#include "keyboard/key_decoder.h"' 'the text layer may include only itself, ports'
plant text/device_question.h '#include "display/cell_console.h"' 'the text layer may include only itself, ports'
# Up the order from the bottom.
plant ports/console.h '#include "display/cell_grid.h"' 'the ports layer may include only itself'
plant display/cell_console.cpp '#include "keyboard/key_decoder.h"' 'the display layer may include only itself, ports text'
plant host/host_path.cpp '#include "terminal/terminal.h"' 'the host layer may include only itself, ports posix'
plant posix/signals_held.h '#include "ports/console.h"' 'the posix layer may include only itself'
# A layer never includes a folder inside its own.
plant display/cell_grid.cpp '#include "display/presenter/screen_diff.h"' 'the display layer may include only itself, ports'
plant host/host_path.cpp '#include "host/files/safe_rewrite.h"' 'the host layer may include only itself, ports posix'
# A folder without a rule, and an include that names no layer's folder.
plant extra/helper.cpp '#include "ports/console.h"' 'is in no layer'
plant menu/catalogue/catalogue.cpp '#include "catalogue.h"' 'the menu/catalogue layer may include only'

# The tree as it stands passes.
if ! output=$(sh "$check" "$src" 2>&1); then
    echo "FAIL: the sources as they stand:"
    printf '%s\n' "$output"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "planted includes: each one fails the check"
[ "$failures" -eq 0 ]
