// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

#include "ports/bounded_text.h"

namespace quill {

// A mode string from terminfo, held in place. The entries in use have far
// shorter ones; a longer string is not taken at all (a cut one would send
// half a sequence), and the xterm form or nothing stands instead.
using ModeString = BoundedText<64>;
// acsc: pairs of a VT100 line-drawing name and the terminal's byte for it.
using LineDrawingPairs = BoundedText<128>;

// What the presenter needs to know about the terminal named by $TERM, as a
// plain value: the terminal layer fills it in from terminfo. The defaults are the
// xterm forms and the cautious choices, used where the terminfo entry lacks a
// capability or there is no entry at all.
struct TerminalCapabilities {
    // bce: erasing fills with the current background; without it erased cells
    // take the terminal's default colours, so coloured blanks must be written.
    bool backColourErase = false;
    // am: writing the last column wraps to the next row (scrolling at the bottom).
    bool autoMargins = true;
    // xenl: after the last column the cursor waits there until the next
    // character, so the bottom-right cell can be written without a scroll.
    // The xterm family, the common ground of today's emulators, keeps the
    // last column so: a terminal without an entry is taken to be one of them.
    bool deferredWrap = true;
    // No colour to be used: the entry has fewer than 8 colours, or the user
    // set NO_COLOR. Cells go out in the default colours, the coloured
    // backgrounds in reverse video.
    bool monochrome = false;
    // The Linux virtual console shows bold as bright, so bright foregrounds go
    // out as bold plus the normal colour.
    bool linuxConsole = false;
    // csr: the scroll region (CSI top;bottom r) exists.
    bool scrollRegion = true;
    // ech: CSI n X erases n cells without moving the cursor.
    bool eraseCharacters = false;
    // rep: CSI n b repeats the character just written n more times (xterm's
    // form, the one entries with rep share), so a run costs a few bytes.
    bool repeatCharacter = false;

    ModeString enterAlternateScreen{"\x1b[?1049h"};  // smcup
    ModeString exitAlternateScreen{"\x1b[?1049l"};   // rmcup
    ModeString cursorInvisible{"\x1b[?25l"};         // civis
    ModeString cursorNormal{"\x1b[?25h"};            // cnorm
    ModeString keypadOn{"\x1b[?1h\x1b="};            // smkx
    ModeString keypadOff{"\x1b[?1l\x1b>"};           // rmkx
    ModeString resetAttributes{"\x1b[m"};            // sgr0
    // smacs, rmacs and acsc. Empty where the terminal has no line-drawing set:
    // an entry without them gets the ASCII forms rather than a guess.
    ModeString enterLineDrawing;
    ModeString exitLineDrawing;
    LineDrawingPairs lineDrawingPairs;
};

// How code page 437 characters go out.
enum class CharacterMode {
    utf8,      // every code as its Unicode glyph
    fallback,  // line-drawing set or ASCII, for a locale with another character set
};

// UTF-8 unless the codeset names a character set other than UTF-8 and plain
// ASCII: a missing locale (C, POSIX, ASCII) still gets UTF-8, which terminals
// decode on their own.
CharacterMode characterModeForCodeset(std::string_view codeset);

}  // namespace quill
