#!/bin/sh
# SPDX-License-Identifier: MIT
# The manual page as `MANWIDTH=80 man` shows it: groff gives no warning, no
# line is wider than 80 columns, and no word is hyphenated at a line's end
# (a line may end only in a hyphen the text holds, as in "read-only"), so
# that paths, commands, options and signal names read whole.
# Skips (exit 77) where groff is missing.
# Usage: tests/packaging/manual_page_test.sh MANUAL
set -eu
manual=$1
command -v groff >/dev/null 2>&1 || {
    echo "skipped: needs groff (Debian package groff-base)"
    exit 77
}
fail() {
    echo "FAIL: $1" >&2
    exit 1
}
# man-db renders a page for MANWIDTH=80 at a line length of 80 ens.
render() {
    LC_ALL=C groff -man -Tascii -rLL=80n -rLT=80n "$@" "$manual"
}
warnings=$(render -ww -z 2>&1) || fail "groff fails on $manual: $warnings"
[ -z "$warnings" ] || fail "groff warns about $manual:
$warnings"
# Overstriking (bold, underline) taken out: what a terminal shows.
page=$(render 2>/dev/null | sed 's/.\x08//g')
[ -n "$page" ] || fail "the page renders empty"
wide=$(printf '%s\n' "$page" | awk 'length > 80 { print length ": " $0 }')
[ -z "$wide" ] || fail "lines wider than 80 columns:
$wide"
# Each line ending in a hyphen after a letter, joined to the next line's word:
# a hyphen the source holds (- or \-) is the text's own; any other is groff's.
hyphenated=$(printf '%s\n' "$page" | awk '
    broken != "" { sub(/^ */, ""); word = $0; sub(/[^A-Za-z0-9].*/, "", word)
                   print broken "\t" word; broken = "" }
    /[A-Za-z]-$/ { broken = $NF; sub(/-$/, "", broken); sub(/^.*[^A-Za-z0-9]/, "", broken) }
' | while IFS="$(printf '\t')" read -r before after; do
    grep -qF -e "$before-$after" -e "$before\\-$after" "$manual" || printf ' %s' "$before-$after"
done)
[ -z "$hyphenated" ] || fail "words hyphenated at a line's end:$hyphenated"
echo "the manual page reads whole at 80 columns"
