#!/bin/bash
# vgs-mount.sh: a transfer program for quillbarrow, for a CD-ROM mounted on
# this host. Put in place as VGS.EXE (see EXAMPLES in quillbarrow(1)).
#
# The menu runs VGS.EXE with one argument, the image's DOS path on the
# CD-ROM: the drive letter, a directory and the image name with blanks after
# it, such as "E:\SF08M\SF8118  ". This script finds that file under the
# mount point, each name exactly or else differing only in letter case (as
# CD-ROMs often mount), and runs the command with the file's path as its last
# argument. The drive letter is not used: the mount point stands for the
# drive. With no argument (F2) it runs the command alone.
#
# The two settings below may also be given in the environment, for example
#   VGS_MOUNT=/mnt/cd VGS_COMMAND="my-transfer --port /dev/ttyUSB0" quillbarrow

# Where the CD-ROM is mounted.
VGS_MOUNT=${VGS_MOUNT:-/media/cdrom}
# The command to run: its words split at blanks (no quoting, no wildcards);
# the image's path is added as one more argument.
VGS_COMMAND=${VGS_COMMAND:-ls -l --}
# "yes": wait for Enter before going back to the menu, which repaints the
# screen, so that what the command wrote can be read.
VGS_WAIT=${VGS_WAIT:-yes}

set -u
shopt -s nullglob

finish() {
    if [ "$VGS_WAIT" = yes ] && [ -t 0 ]; then
        read -r -p "Press Enter to return to the menu. " _
    fi
    exit "$1"
}

refuse() {
    printf 'vgs-mount: %s\n' "$1" >&2
    finish 2
}

# path becomes the entry of folder $1 named $2, or else one whose name
# differs only in letter case, or else (to be reported missing) $1/$2.
enter() {
    local folder=$1 name=$2 entry base
    path=$folder/$name
    [ -e "$path" ] && return
    for entry in "$folder"/*; do
        base=${entry##*/}
        if [ "${base,,}" = "${name,,}" ]; then
            path=$entry
            return
        fi
    done
}

read -r -a command <<<"$VGS_COMMAND"
[ ${#command[@]} -gt 0 ] || refuse "VGS_COMMAND is empty"
[ -n "$VGS_MOUNT" ] || refuse "VGS_MOUNT is empty"

if [ $# -eq 0 ]; then
    "${command[@]}"
    finish $?
fi

dos=$1
dos=${dos%"${dos##*[! ]}"} # the blanks after the image name
[ "${dos:1:2}" = ":\\" ] || refuse "not a path on a drive: \"$1\""
rest=${dos:3}
path=$VGS_MOUNT
while :; do
    part=${rest%%\\*}
    case $part in
        "" | . | .. | */*) refuse "refused: \"$1\" (an empty name, \".\", \"..\" or \"/\")" ;;
    esac
    enter "$path" "$part"
    case $rest in
        *\\*) rest=${rest#*\\} ;;
        *) break ;;
    esac
done
[ -e "$path" ] || refuse "$path: not found (is the CD-ROM mounted at $VGS_MOUNT?)"

printf 'vgs-mount: %s\n' "$path"
"${command[@]}" "$path"
finish $?
