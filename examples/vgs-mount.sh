#!/bin/sh
# SPDX-License-Identifier: MIT
# vgs-mount.sh: a transfer program for quillbarrow, for a CD-ROM mounted on
# this host or a CD image file (ISO 9660). Put in place as VGS.EXE (see
# EXAMPLES in quillbarrow(1)).
#
# The menu runs VGS.EXE with one argument, the image's DOS path on the
# CD-ROM: the drive letter, a directory and the image name with blanks after
# it, such as "E:\SF08M\SF8118  ". This script finds that file under the
# mount point and runs the command with the file's path as its last argument.
# The drive letter is not used: the mount point stands for the drive. With no
# argument (F2) it runs the command alone.
#
# VGS_MOUNT may instead name a CD image file, which needs no mounting (and so
# no root): the file is found inside it with the same name rules, copied
# alone into a private temporary folder with xorriso's osirrox (Debian
# package xorriso), given to the command there, and removed however the
# script ends.
#
# Each name is found however the CD was mounted: exactly as the menu gives it,
# else in any letter case (Joliet and Rock Ridge names, or ISO 9660 names
# mapped to lower case), else as ISO 9660 records it when mounted without name
# mapping (map=off): with a version suffix and, for a name without an
# extension, a trailing dot, as "SF8118.;1" or "SF1601.1;1".
#
# The two settings below may also be given in the environment, for example
#   VGS_MOUNT=/mnt/cd VGS_COMMAND="my-transfer --port /dev/ttyUSB0" quillbarrow

# Where the CD-ROM is mounted, or the CD image file.
VGS_MOUNT=${VGS_MOUNT:-/media/cdrom}
# The command to run: its words split at blanks (no quoting, no wildcards);
# the image's path is added as one more argument.
VGS_COMMAND=${VGS_COMMAND:-ls -l --}
# "yes": after a command that succeeded, wait for Enter before going back to
# the menu, which repaints the screen, so that what the command wrote can be
# read. After a failure the menu itself keeps the screen until a key.
VGS_WAIT=${VGS_WAIT:-yes}

set -u

finish() {
    if [ "$1" -eq 0 ] && [ "$VGS_WAIT" = yes ] && [ -t 0 ]; then
        printf 'Press Enter to return to the menu. '
        read -r _ || :
    fi
    exit "$1"
}

refuse() {
    printf 'vgs-mount: %s\n' "$1" >&2
    exit 2
}

# any_case_pattern NAME: a case pattern that matches NAME in any letter case
# and nothing else (every other character quoted).
any_case_pattern() {
    upper=$(printf '%s' "$1" | tr '[:lower:]' '[:upper:]')
    lower=$(printf '%s' "$1" | tr '[:upper:]' '[:lower:]')
    pattern=""
    while [ -n "$upper" ]; do
        rest_upper=${upper#?} rest_lower=${lower#?}
        u=${upper%"$rest_upper"} l=${lower%"$rest_lower"}
        if [ "$u" = "$l" ]; then
            pattern="$pattern\\$u"
        else
            pattern="${pattern}[$u$l]"
        fi
        upper=$rest_upper lower=$rest_lower
    done
}

# entries_of FOLDER: the names in FOLDER, one a line: on the mounted CD, or
# in the CD image (FOLDER then a path inside it, from "/"), as xorriso reads
# its names: Rock Ridge, else Joliet, else ISO 9660 without the version.
entries_of() {
    if [ -n "$image" ]; then
        xorriso -indev "$image" -iso_rr_pattern off -sh_style_result on -ls "$1" 2>/dev/null
        return
    fi
    for entry in "$1"/* "$1"/.[!.]* "$1"/..?*; do
        [ -e "$entry" ] && printf '%s\n' "${entry##*/}"
    done
}

# find_entry FOLDER NAME: found becomes the path of FOLDER's entry for NAME,
# or is left empty. An exact name wins, then one in another letter case, then
# the ISO 9660 form: the name with ";" and a version after it, and a dot
# before that where the name has no extension of its own.
find_entry() {
    found=""
    if [ -z "$image" ] && [ -e "$1/$2" ]; then
        found=$1/$2
        return
    fi
    names=$(entries_of "$1")
    any_case_pattern "$2"
    case_match="" recorded_match=""
    # shellcheck disable=SC2254 # the pattern is meant as one
    while IFS= read -r base; do
        if [ "$base" = "$2" ]; then
            found=${1%/}/$base
            return
        fi
        case $base in $pattern)
            [ -n "$case_match" ] || case_match=${1%/}/$base
            continue
            ;;
        esac
        recorded=${base%;*}
        [ "$recorded" = "$base" ] && continue
        recorded=${recorded%.}
        case $recorded in $pattern) [ -n "$recorded_match" ] || recorded_match=${1%/}/$base ;; esac
    done <<EOF_NAMES
$names
EOF_NAMES
    found=${case_match:-$recorded_match}
}

# has_entries FOLDER: whether FOLDER shows anything (an unmounted mount point
# is an empty folder).
has_entries() {
    [ -n "$(entries_of "$1")" ]
}

# A CD image file: xorriso reads it, the volume descriptor says it is one.
image=""
if [ -f "$VGS_MOUNT" ]; then
    command -v xorriso >/dev/null 2>&1 ||
        refuse "reading the CD image $VGS_MOUNT needs xorriso: install the Debian package xorriso"
    [ "$(dd if="$VGS_MOUNT" bs=2048 skip=16 count=1 2>/dev/null | head -c 6 | tail -c 5)" = CD001 ] ||
        refuse "$VGS_MOUNT: not an ISO 9660 CD image"
    image=$VGS_MOUNT
fi

[ -n "$VGS_MOUNT" ] || refuse "VGS_MOUNT is empty"
given=$# dos=${1-}
set -f
# shellcheck disable=SC2086 # the command's words, split at blanks
set -- $VGS_COMMAND
set +f
[ $# -gt 0 ] || refuse "VGS_COMMAND is empty"

if [ "$given" -eq 0 ]; then
    "$@"
    finish $?
fi

line=$dos
dos=${dos%"${dos##*[! ]}"} # the blanks after the image name
case $dos in
    ?:\\*) rest=${dos#??\\} ;;
    *) refuse "not a path on a drive: \"$line\"" ;;
esac
# path: what was found so far (inside the image: from its root); looked_for:
# the path in the names the menu gave, as reported when something is not found.
if [ -n "$image" ]; then
    path=/
else
    path=$VGS_MOUNT
fi
looked_for=$VGS_MOUNT
missing=""
while :; do
    part=${rest%%\\*}
    case $part in
        "" | . | .. | */*) refuse "refused: \"$line\" (an empty name, \".\", \"..\" or \"/\")" ;;
    esac
    looked_for=$looked_for/$part
    if [ -z "$missing" ]; then
        find_entry "$path" "$part"
        if [ -n "$found" ]; then
            path=$found
        else
            missing=yes
        fi
    fi
    case $rest in
        *\\*) rest=${rest#*\\} ;;
        *) break ;;
    esac
done

rules="looked for in any letter case, also as ISO 9660 records names: NAME.;1"
if [ -n "$missing" ] && [ -n "$image" ]; then
    refuse "$looked_for: not in the CD image $VGS_MOUNT ($rules)"
elif [ -n "$missing" ]; then
    if [ ! -d "$VGS_MOUNT" ]; then
        refuse "no CD mounted at $VGS_MOUNT: there is no such folder (mount the CD there, or set VGS_MOUNT)"
    elif ! has_entries "$VGS_MOUNT"; then
        refuse "no CD mounted at $VGS_MOUNT: the folder is empty (mount the CD there, or set VGS_MOUNT)"
    fi
    refuse "$looked_for: not on the CD mounted at $VGS_MOUNT ($rules)"
fi

if [ -n "$image" ]; then
    # The one file, copied out into a folder of our own, removed on every way
    # out: an exit, or a hang-up, Ctrl-C or a termination meanwhile.
    copy=$(mktemp -d "${TMPDIR:-/tmp}/vgs-mount.XXXXXX") || refuse "no temporary folder"
    trap 'rm -rf "$copy"' EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
    xorriso -osirrox on -indev "$image" -iso_rr_pattern off \
        -extract "$path" "$copy/${path##*/}" >/dev/null 2>&1
    [ -f "$copy/${path##*/}" ] || refuse "$VGS_MOUNT$path: could not be copied out of the image"
    printf 'vgs-mount: %s in the CD image %s\n' "$path" "$VGS_MOUNT"
    path=$copy/${path##*/}
else
    printf 'vgs-mount: %s\n' "$path"
fi
"$@" "$path"
finish $?
