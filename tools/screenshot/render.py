"""Renders a `tmux capture-pane -p -e -N` text of an 80x25 screen as a PNG in
the 16 colours of a PC text screen.

    render.py CAPTURE OUTPUT.png [--font PATH] [--size PIXELS]

The frame characters are drawn as lines rather than taken from the font, so
they join from cell to cell as they did on the text screen whatever the
font's line height.
"""

import argparse
import re

from PIL import Image, ImageDraw, ImageFont

COLUMNS, ROWS = 80, 25

# The standard palette of a VGA text screen, by DOS colour number.
DOS_PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]
# ANSI numbers the eight base colours in another order than DOS does.
ANSI_TO_DOS = [0, 4, 2, 6, 1, 5, 3, 7]
DEFAULT_FOREGROUND, DEFAULT_BACKGROUND = 7, 0

SGR = re.compile(r"\x1b\[([0-9;:]*)m")
OTHER_ESCAPE = re.compile(r"\x1b(\[[0-9;:?]*[A-Za-z]|\][^\x07\x1b]*(\x07|\x1b\\)|[()][0-9A-Za-z])")


class Cell:
    __slots__ = ("char", "foreground", "background")

    def __init__(self, char, foreground, background):
        self.char = char
        self.foreground = foreground
        self.background = background


class Pen:
    """The colours an SGR sequence leaves in force."""

    def __init__(self):
        self.reset()

    def reset(self):
        self.foreground = None
        self.background = None
        self.bold = False
        self.reverse = False

    def apply(self, parameters):
        codes = [int(p) if p else 0 for p in re.split("[;:]", parameters)] or [0]
        i = 0
        while i < len(codes):
            code = codes[i]
            if code == 0:
                self.reset()
            elif code == 1:
                self.bold = True
            elif code == 22:
                self.bold = False
            elif code == 7:
                self.reverse = True
            elif code == 27:
                self.reverse = False
            elif 30 <= code <= 37:
                self.foreground = ANSI_TO_DOS[code - 30]
            elif 90 <= code <= 97:
                self.foreground = ANSI_TO_DOS[code - 90] + 8
            elif code == 39:
                self.foreground = None
            elif 40 <= code <= 47:
                self.background = ANSI_TO_DOS[code - 40]
            elif 100 <= code <= 107:
                self.background = ANSI_TO_DOS[code - 100] + 8
            elif code == 49:
                self.background = None
            elif code in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                colour = self._indexed(codes[i + 2])
                if code == 38:
                    self.foreground = colour
                else:
                    self.background = colour
                i += 2
            elif code in (38, 48) and i + 4 < len(codes) and codes[i + 1] == 2:
                i += 4  # true colour has no place in a 16-colour picture
            i += 1

    @staticmethod
    def _indexed(number):
        if number < 8:
            return ANSI_TO_DOS[number]
        if number < 16:
            return ANSI_TO_DOS[number - 8] + 8
        return None

    def colours(self):
        foreground = DEFAULT_FOREGROUND if self.foreground is None else self.foreground
        if self.bold and foreground < 8:
            foreground += 8
        background = DEFAULT_BACKGROUND if self.background is None else self.background
        if self.reverse:
            return background, foreground
        return foreground, background


def parse_capture(text):
    """Returns ROWS lists of COLUMNS cells; cells the capture leaves out are
    blank in the default colours."""
    grid = [[Cell(" ", DEFAULT_FOREGROUND, DEFAULT_BACKGROUND) for _ in range(COLUMNS)]
            for _ in range(ROWS)]
    pen = Pen()
    for row, line in enumerate(text.split("\n")[:ROWS]):
        column = 0
        position = 0
        while position < len(line) and column < COLUMNS:
            if line[position] == "\x1b":
                sgr = SGR.match(line, position)
                if sgr:
                    pen.apply(sgr.group(1))
                    position = sgr.end()
                    continue
                other = OTHER_ESCAPE.match(line, position)
                position = other.end() if other else position + 1
                continue
            foreground, background = pen.colours()
            grid[row][column] = Cell(line[position], foreground, background)
            column += 1
            position += 1
    return grid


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


def render(grid, font, cell_width, cell_height):
    image = Image.new("RGB", (COLUMNS * cell_width, ROWS * cell_height))
    draw = ImageDraw.Draw(image)
    thickness = max(1, cell_height // 11)
    for row, cells in enumerate(grid):
        for column, cell in enumerate(cells):
            left, top = column * cell_width, row * cell_height
            draw.rectangle([left, top, left + cell_width - 1, top + cell_height - 1],
                           fill=DOS_PALETTE[cell.background])
            colour = DOS_PALETTE[cell.foreground]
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
        grid = parse_capture(capture.read())
    font, cell_width, cell_height = load_font(args.font, args.size)
    render(grid, font, cell_width, cell_height).save(args.output, optimize=True)


if __name__ == "__main__":
    main()
