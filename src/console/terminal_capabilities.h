#pragma once

#include <string>
#include <string_view>

namespace quill {

// What the presenter needs to know about the terminal named by $TERM, as a
// plain value: the terminal room fills it from terminfo. The defaults are the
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
    bool deferredWrap = false;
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

    std::string enterAlternateScreen = "\x1b[?1049h";  // smcup
    std::string exitAlternateScreen = "\x1b[?1049l";   // rmcup
    std::string cursorInvisible = "\x1b[?25l";         // civis
    std::string cursorNormal = "\x1b[?25h";            // cnorm
    std::string keypadOn = "\x1b[?1h\x1b=";            // smkx
    std::string keypadOff = "\x1b[?1l\x1b>";           // rmkx
    std::string resetAttributes = "\x1b[m";            // sgr0
    // smacs, rmacs and acsc. Empty where the terminal has no line-drawing set:
    // an entry without them gets the ASCII forms rather than a guess.
    std::string enterLineDrawing;
    std::string exitLineDrawing;
    std::string lineDrawingPairs;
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
