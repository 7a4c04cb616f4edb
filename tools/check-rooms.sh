#!/bin/sh
# Keeps the rooms apart. Only the terminal and host rooms (and main.cpp, which
# wires them) may include a system, POSIX or terminfo header: everything else
# includes the C++ standard library (headers without ".h") and our own headers
# from the rooms below it. Prints each offending line; exits 1 if there is one.
# Usage: tools/check-rooms.sh [source-folder]
src=${1:-src}
status=0

# room: the rooms of our own headers it may include.
allowed() {
    case $1 in
        ports) echo "ports" ;;
        console) echo "ports console" ;;
        keyboard) echo "ports console keyboard" ;;
        catalogue | screen | control) echo "ports catalogue screen control" ;;
        *) echo "" ;;
    esac
}

for room in ports console keyboard catalogue screen control; do
    [ -d "$src/$room" ] || continue
    rooms=$(allowed "$room")
    for file in "$src/$room"/*.h "$src/$room"/*.cpp; do
        [ -f "$file" ] || continue
        grep -n '^[[:space:]]*#[[:space:]]*include' "$file" | while IFS= read -r line; do
            header=$(printf '%s\n' "$line" | sed -n 's/.*#[[:space:]]*include[[:space:]]*[<"]\([^>"]*\)[>"].*/\1/p')
            case $line in
                *'<'*)
                    # Standard C++ headers have no extension and no folder.
                    case $header in
                        */* | *.*) echo "$file:$line: system header in the $room room" ;;
                    esac
                    ;;
                *)
                    top=${header%%/*}
                    ok=no
                    for r in $rooms; do [ "$top" = "$r" ] && ok=yes; done
                    [ $ok = yes ] || echo "$file:$line: the $room room may not include $header"
                    ;;
            esac
        done
    done
done >"${TMPDIR:-/tmp}/check-rooms.$$"

if [ -s "${TMPDIR:-/tmp}/check-rooms.$$" ]; then
    cat "${TMPDIR:-/tmp}/check-rooms.$$"
    status=1
else
    echo "rooms: every include points down"
fi
rm -f "${TMPDIR:-/tmp}/check-rooms.$$"
exit $status
