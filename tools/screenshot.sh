#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the README's picture of the main screen from a real run: the built
# menu in an 80x25 tmux pane, read back through a second tmux attached to it
# (a pane's own capture leaves out cells that were only erased, so the blue of
# the empty bottom row would be lost), rendered as a PNG in the 16 DOS colours.
# Usage: tools/screenshot.sh [BUILD_DIR] [OUTPUT.png]   (default build, docs/screenshot.png)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
output=$(realpath -m "${2:-$here/../docs/screenshot.png}")

# Debian's own interpreter: python3-pil is installed for it, not for others.
python=/usr/bin/python3
export DEBIAN_FRONTEND=noninteractive
"$python" -c 'import PIL' 2>/dev/null || apt-get install -y -q --no-install-recommends python3-pil >/dev/null
[ -f /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf ] ||
    apt-get install -y -q --no-install-recommends fonts-dejavu-core >/dev/null ||
    echo "screenshot: DejaVu Sans Mono missing; using Pillow's bitmap font" >&2

work=$(mktemp -d)
menu="$work/menu.sock"
viewer="$work/viewer.sock"
cleanup() {
    tmux -S "$viewer" kill-server 2>/dev/null || true
    tmux -S "$menu" kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/demo"
cp "$build/vgs_standin" "$work/demo/VGS.EXE"
printf 'E\r\n' > "$work/demo/CDDRIVE.CDI"
printf 'set -g status off\n' > "$work/tmux.conf"

tmux -S "$menu" -f "$work/tmux.conf" new-session -d -s menu -x 80 -y 25 \
    "cd '$work/demo' && env -i PATH=/usr/bin:/bin TERM=tmux-256color LANG=C.UTF-8 \
     QUILLBARROW_LPT1='$work/printer.txt' '$build/quillbarrow'; sleep 30"
tmux -S "$viewer" -f "$work/tmux.conf" new-session -d -s view -x 80 -y 25 \
    "env -u TMUX TERM=tmux-256color tmux -S '$menu' attach -t menu"

# The title line is the last row painted; once it shows and the screen has
# stopped changing, the picture is complete.
previous=""
for _ in $(seq 100); do
    sleep 0.05
    current=$(tmux -S "$viewer" capture-pane -p -e -N -t view 2>/dev/null || true)
    if [[ "$current" == *"QUILLBARROW   V.1.0"* && "$current" == "$previous" ]]; then
        break
    fi
    previous=$current
done
if [[ "$current" != *"QUILLBARROW   V.1.0"* ]]; then
    echo "screenshot: the main screen did not appear" >&2
    exit 1
fi
printf '%s\n' "$current" > "$work/capture.txt"
"$python" "$here/screenshot/render.py" "$work/capture.txt" "$output"
echo "wrote $output"
