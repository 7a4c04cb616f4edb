#!/bin/sh
# SPDX-License-Identifier: MIT
# Lays out the demo folder: the stand-in transfer program as VGS.EXE and a
# drive file selecting drive E. An existing drive file is kept, so a letter
# set with F3 survives the next `make run`.
set -eu
build=${1:-build}
demo="$build/demo"
mkdir -p "$demo"
cp "$build/vgs_standin" "$demo/VGS.EXE"
[ -f "$demo/CDDRIVE.CDI" ] || printf 'E\r\n' > "$demo/CDDRIVE.CDI"
: >> "$demo/printer.txt"
