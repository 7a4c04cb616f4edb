#!/bin/sh
# SPDX-License-Identifier: MIT
# Keeps the program's shared link to the C library and terminfo (and the
# loader), as a C program's: the program needs no C++ run-time library. For
# each other library it names the program's undefined symbols that library
# defines and, given the folders of the program's object files, the objects
# that refer to each. Exits 1 if there is any other library.
# Usage: tools/check-needed.sh PROGRAM [OBJECT-FOLDER...]
program=$1
shift
if [ ! -f "$program" ]; then
    echo "check-needed: $program not found"
    exit 1
fi

needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
status=0
for library in $needed; do
    case $library in
        libc.so.* | libtinfo.so.* | ld-linux*.so.*) continue ;;
    esac
    status=1
    echo "$program needs $library, which only libc and libtinfo may be"
    path=$(ldd "$program" | sed -n "s|^[[:space:]]*$library => \([^ ]*\).*|\1|p")
    if [ -z "$path" ] || [ ! -f "$path" ]; then
        echo "  (not found on this system: no symbols named)"
        continue
    fi
    # The program's undefined symbols the library defines, by their linker names.
    nm -D --defined-only "$path" | awk '{ print $NF }' | sed 's/@.*//' | sort -u >"${TMPDIR:-/tmp}/needed.$$.defined"
    nm -D --undefined-only "$program" | awk '{ print $NF }' | sed 's/@.*//' | sort -u |
        comm -12 - "${TMPDIR:-/tmp}/needed.$$.defined" | while read -r symbol; do
            echo "  $(echo "$symbol" | c++filt)"
            [ $# -gt 0 ] || continue
            find "$@" -name '*.o' | sort | while read -r object; do
                if nm --undefined-only "$object" | awk '{ print $NF }' | grep -qxF "$symbol"; then
                    echo "      in ${object##*/}"
                fi
            done
        done
    rm -f "${TMPDIR:-/tmp}/needed.$$.defined"
done
[ $status -eq 0 ] && echo "$program needs: $(printf '%s\n' "$needed" | paste -sd ' ')"
exit $status
