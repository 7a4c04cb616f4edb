#!/bin/sh
# Keeps the rooms apart. Only the terminal and host rooms, the POSIX helpers
# they share (posix) and main.cpp, which wires them, may include a system,
# POSIX or terminfo header: everything else includes the C++ standard library
# (headers without ".h") and our own headers from the rooms below it. Prints
# each offending line; exits 1 if there is one.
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
        posix) echo "posix" ;;
        terminal) echo "ports console keyboard posix terminal" ;;
        host) echo "ports posix host" ;;
        *) echo "" ;;
    esac
}

# The rooms that reach the operating system.
system_allowed() {
    case $1 in
        posix | terminal | host) return 0 ;;
        *) return 1 ;;
    esac
}

for room in ports console keyboard catalogue screen control posix terminal host; do
    [ -d "$src/$room" ] || continue
    rooms=$(allowed "$room")
    # A room's files, and those of the folders it is divided into.
    for file in "$src/$room"/*.h "$src/$room"/*.cpp "$src/$room"/*/*.h "$src/$room"/*/*.cpp; do
        [ -f "$file" ] || continue
        grep -n '^[[:space:]]*#[[:space:]]*include' "$file" | while IFS= read -r line; do
            header=$(printf '%s\n' "$line" | sed -n 's/.*#[[:space:]]*include[[:space:]]*[<"]\([^>"]*\)[>"].*/\1/p')
            case $line in
                *'<'*)
                    system_allowed "$room" && continue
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
