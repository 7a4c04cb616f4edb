#!/bin/sh
# SPDX-License-Identifier: MIT
# Keeps the layers apart, as docs/architecture.md draws them: every include
# points down. A file's layer is its folder under src/. It may include headers
# of its own layer and of the layers its rule names; where the rule says so,
# also system, POSIX and terminfo headers (elsewhere only the C++ standard
# library: headers without ".h" and without a folder). A folder inside a
# layer's folder is a layer of its own: it may include the layer above it,
# never the other way round. The files directly in src/ (main.cpp, which
# wires the layers together) may include everything. Prints each offending
# line with the rule it breaks, and exits 1 if there is one.
# Usage: tools/check-rooms.sh [source-folder]
src=${1:-src}

# Layer, whether it may include system headers, the layers it may include.
rules='
ports             no   -
posix             yes  -
text              no   ports
display           no   ports text
display/presenter no   ports text display
keyboard          no   ports text
menu/catalogue    no   ports
menu/screen       no   ports menu/catalogue
menu/control      no   ports menu/catalogue menu/screen
terminal          yes  ports text display display/presenter keyboard posix
terminal/session  no   ports text display display/presenter keyboard posix terminal
host              yes  ports posix
host/files        yes  ports posix host
host/system       yes  ports posix host host/files
'

files=$(find "$src" -mindepth 2 -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
[ -n "$files" ] || {
    echo "layers: no sources under $src"
    exit 1
}

# shellcheck disable=SC2086 # the file names hold no blanks
awk -v src="$src/" -v rules="$rules" '
BEGIN {
    n = split(rules, line, "\n")
    for (i = 1; i <= n; ++i) {
        if (split(line[i], f, " ") < 3) continue
        known[f[1]] = 1
        system_ok[f[1]] = f[2] == "yes"
        may[f[1]] = f[3] == "-" ? "" : f[3]
        for (j = 4; j in f; ++j) may[f[1]] = may[f[1]] " " f[j]
        for (j = 3; j in f; ++j) allowed[f[1], f[j]] = 1
    }
    status = 0
}
function fail(message) {
    print message
    status = 1
}
FNR == 1 {
    layer = substr(FILENAME, length(src) + 1)
    sub(/\/[^\/]*$/, "", layer)
    if (!(layer in known)) {
        fail(FILENAME ": the folder " layer " is in no layer: give it a rule in tools/check-rooms.sh")
        nextfile
    }
}
/^[ \t]*#[ \t]*include/ {
    header = $0
    sub(/^[^<"]*[<"]/, "", header)
    sub(/[>"].*$/, "", header)
    where = FILENAME ":" FNR ": " $0 ": "
    if ($0 ~ /</) {
        if (!system_ok[layer] && header ~ /[\/.]/)
            fail(where "the " layer " layer may include no system header")
        next
    }
    from = header
    if (!sub(/\/[^\/]*$/, "", from)) from = "(no layer)"
    if (from == layer || (layer, from) in allowed) next
    fail(where "the " layer " layer may include only " (may[layer] == "" ? "itself" : "itself, " may[layer]))
}
END {
    if (status == 0) print "layers: every include points down"
    exit status
}' $files
