# SPDX-License-Identifier: MIT
"""Renders a `tmux capture-pane -p -e -N` text of an 80x25 screen as a PNG in
the 16 colours of a PC text screen.

    render.py CAPTURE OUTPUT.png [--font PATH] [--size PIXELS]

The frame characters are drawn as lines rather than taken from the font, so
they join from cell to cell as they did on the text screen whatever the
font's line height.
"""

import argparse
import os
import sys

from PIL import Image, ImageDraw, ImageFont

# The end-to-end tests' reader of tmux captures turns the text into cells with
# DOS colour numbers; the picture is drawn from the same cells.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from harness import COLUMNS, ROWS, Screen  # noqa: E402

# The standard palette of a VGA text screen, by DOS colour number.
DOS_PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]
DEFAULT_FOREGROUND, DEFAULT_BACKGROUND = 7, 0


def palette_colours(cell):
    """The cell's foreground and background as DOS colours: the terminal's
    defaults, and colours outside the 16, as a PC screen's default colours."""
    foreground = cell.shown_fg(bold_is_bright=True)
    foreground = foreground if isinstance(foreground, int) else DEFAULT_FOREGROUND
    background = cell.bg if isinstance(cell.bg, int) else DEFAULT_BACKGROUND
    return DOS_PALETTE[foreground], DOS_PALETTE[background]


# Box-drawing characters as the strokes leaving the cell's centre: for each of
# left, right, up, down whether a single (1) or double (2) line goes there.
BOX_STROKES = {
    "\u2500": (1, 1, 0, 0), "\u2502": (0, 0, 1, 1), "\u250c": (0, 1, 0, 1),
    "\u2510": (1, 0, 0, 1), "\u2514": (0, 1, 1, 0), "\u2518": (1, 0, 1, 0),
    "\u2550": (2, 2, 0, 0), "\u2551": (0, 0, 2, 2), "\u2554": (0, 2, 0, 2),
    "\u2557": (2, 0, 0, 2), "\u255a": (0, 2, 2, 0), "\u255d": (2, 0, 2, 0),
}


def draw_box(draw, char, left, top, width, height, colour, thickness):
    west, east, north, south = BOX_STROKES[char]
    cx, cy = left + width // 2, top + height // 2
    gap = max(thickness + 2, width // 3)
    right, bottom = left + width - 1, top + height - 1

    def hline(x0, x1, y):
        draw.rectangle([x0, y, x1, y + thickness - 1], fill=colour)

    def vline(x, y0, y1):
        draw.rectangle([x, y0, x + thickness - 1, y1], fill=colour)

    if west == 1 or east == 1 or north == 1 or south == 1:
        if west:
            hline(left, cx, cy)
        if east:
            hline(cx, right, cy)
        if north:
            vline(cx, top, cy)
        if south:
            vline(cx, cy, bottom)
        return
    # Double lines: the two strokes of a corner meet at their own inner and
    # outer corners, as the text-mode glyphs do.
    inner_x = cx + gap // 2 if east else cx - gap // 2
    outer_x = cx - gap // 2 if east else cx + gap // 2
    inner_y = cy + gap // 2 if south else cy - gap // 2
    outer_y = cy - gap // 2 if south else cy + gap // 2
    if (west or east) and not (north or south):
        hline(left, right, cy - gap // 2)
        hline(left, right, cy + gap // 2)
    elif (north or south) and not (west or east):
        vline(cx - gap // 2, top, bottom)
        vline(cx + gap // 2, top, bottom)
    else:
        x_end = right if east else left
        y_end = bottom if south else top
        hline(min(outer_x, x_end), max(outer_x, x_end), outer_y)
        vline(outer_x, min(outer_y, y_end), max(outer_y, y_end))
        hline(min(inner_x, x_end), max(inner_x, x_end), inner_y)
        vline(inner_x, min(inner_y, y_end), max(inner_y, y_end))


def render(screen, font, cell_width, cell_height):
    image = Image.new("RGB", (COLUMNS * cell_width, ROWS * cell_height))
    draw = ImageDraw.Draw(image)
    thickness = max(1, cell_height // 11)
    for row, cells in enumerate(screen.cells):
        for column, cell in enumerate(cells):
            left, top = column * cell_width, row * cell_height
            colour, background = palette_colours(cell)
            draw.rectangle([left, top, left + cell_width - 1, top + cell_height - 1],
                           fill=background)
            if cell.char in BOX_STROKES:
                draw_box(draw, cell.char, left, top, cell_width, cell_height, colour, thickness)
            elif cell.char != " ":
                draw.text((left, top), cell.char, font=font, fill=colour)
    return image


def load_font(path, size):
    """The TrueType font and its cell size, or Pillow's own bitmap font when
    the TrueType one is not there."""
    try:
        font = ImageFont.truetype(path, size)
    except OSError:
        font = ImageFont.load_default()
        left, top, right, bottom = font.getbbox("M")
        return font, right - left + 1, bottom + 4
    ascent, descent = font.getmetrics()
    return font, int(round(font.getlength("M"))), ascent + descent + 1


def main():
    parser = argparse.ArgumentParser(description="Render a tmux capture as a PNG")
    parser.add_argument("capture")
    parser.add_argument("output")
    parser.add_argument("--font", default="/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf")
    parser.add_argument("--size", type=int, default=18, help="font size in pixels")
    args = parser.parse_args()
    with open(args.capture, encoding="utf-8", errors="replace") as capture:
        screen = Screen(capture.read(), COLUMNS, ROWS)
    font, cell_width, cell_height = load_font(args.font, args.size)
    render(screen, font, cell_width, cell_height).save(args.output, optimize=True)


if __name__ == "__main__":
    main()
