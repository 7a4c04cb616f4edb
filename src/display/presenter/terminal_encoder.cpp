// SPDX-License-Identifier: MIT
#include "display/presenter/terminal_encoder.h"

#include <algorithm>

#include "ports/decimal.h"
#include "text/cp437.h"

namespace quill {

namespace {

constexpr std::string_view clearWholeScreen = "\x1b[H\x1b[2J";
constexpr std::string_view eraseLine = "\x1b[K";

// DOS numbers its colours blue-green-red, ANSI red-green-blue.
constexpr std::array<int, 8> ansiOf = {0, 4, 2, 6, 1, 5, 3, 7};

int digitCount(int value) {
    int count = 1;
    while (value >= 10) {
        value /= 10;
        ++count;
    }
    return count;
}

// Length of "CSI n final", where n = 1 is left out as the default.
int csiLength(int value) {
    return value == 1 ? 3 : 3 + digitCount(value);
}

}  // namespace

TerminalEncoder::TerminalEncoder(const TerminalCapabilities& capabilities, CharacterMode mode)
    : caps_(capabilities), mode_(mode) {
    if (!caps_.enterLineDrawing.empty() && !caps_.exitLineDrawing.empty()) {
        const std::string_view pairs = caps_.lineDrawingPairs;
        for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
            const auto name = static_cast<unsigned char>(pairs[i]);
            if (name < lineDrawing_.size()) {
                lineDrawing_[name] = pairs[i + 1];
            }
        }
    }
}

// Most appends are a glyph or a short sequence: copied byte by byte, with
// no call into the library's copy.
void TerminalEncoder::FrameBytes::append(std::string_view bytes) {
    const std::size_t count = std::min(bytes.size(), capacity - size_);
    for (std::size_t i = 0; i < count; ++i) {
        data_[size_ + i] = bytes[i];
    }
    size_ += count;
}

void TerminalEncoder::forgetState() {
    cursorKnown_ = false;
    wrapRow_ = 0;
    sgrKnown_ = false;
    visibilityKnown_ = false;
}

void TerminalEncoder::resetAttributes() {
    send(caps_.resetAttributes);
    sgr_ = Sgr{};
    sgrKnown_ = true;
    resetCharacterSet();
}

// Only where line drawing may be in use: another program may have left it on.
void TerminalEncoder::resetCharacterSet() {
    if (mode_ == CharacterMode::fallback) {
        send(caps_.exitLineDrawing);
        lineDrawingOn_ = false;
    }
}

void TerminalEncoder::resetScrollRegion() {
    if (caps_.scrollRegion) {
        send(scrollRegionReset);
        cursorKnown_ = false;  // setting the region homes the cursor
        wrapRow_ = 0;
    }
}

void TerminalEncoder::clearScreen(std::uint8_t background) {
    setBackground(background);
    send(clearWholeScreen);
    wrapRow_ = 0;
    cursorColumn_ = 1;
    cursorRow_ = 1;
    cursorKnown_ = true;
}

void TerminalEncoder::setCursorVisibility(bool visible) {
    if (visibilityKnown_ && cursorVisible_ == visible) {
        return;
    }
    send(visible ? caps_.cursorNormal : caps_.cursorInvisible);
    cursorVisible_ = visible;
    visibilityKnown_ = true;
}

// CUF and CUB along a row, CUP to another: the forms every terminal has.
void TerminalEncoder::moveTo(int column, int row) {
    wrapRow_ = 0;
    if (cursorKnown_ && row == cursorRow_) {
        if (column == cursorColumn_) {
            return;
        }
        const bool right = column > cursorColumn_;
        appendCsi(right ? column - cursorColumn_ : cursorColumn_ - column, right ? 'C' : 'D');
    } else {
        send("\x1b[");
        if (row != 1 || column != 1) {
            send(Decimal(row).view());
        }
        if (column != 1) {
            send(";");
            send(Decimal(column).view());
        }
        send("H");
    }
    cursorColumn_ = column;
    cursorRow_ = row;
    cursorKnown_ = true;
}

void TerminalEncoder::setColours(std::uint8_t foreground, std::uint8_t background) {
    const Sgr target = sgrFor(foreground, background);
    if (!sgrKnown_ || !(target == sgr_)) {
        applySgr(target);
    }
}

void TerminalEncoder::put(const Cell& cell, int column, int row) {
    // After the last column a glyph goes to the next row's first by itself.
    if (column != 1 || row != wrapRow_) {
        moveTo(column, row);
    }
    wrapRow_ = 0;
    if (cp437IsBlank(cell.character)) {
        setBackground(cell.background);
        send(" ");
    } else {
        setColours(cell.foreground, cell.background);
        writeGlyph(cell.character);
    }
    cursorAdvancedPast(column, row);
}

void TerminalEncoder::putRun(const Cell& cell, int column, int row, int count) {
    if (count < 1) {
        return;
    }
    put(cell, column, row);
    const int repeats = count - 1;
    if (!repeatIsShorter(cell, repeats)) {
        for (int c = column + 1; c < column + count; ++c) {
            put(cell, c, row);
        }
        return;
    }
    appendCsi(repeats, 'b');
    cursorAdvancedPast(column + repeats, row);
}

// CSI n b repeats the character just written n more times: only one sent as
// a single byte (ASCII, the line-drawing set), the form every terminal with
// the repeat takes. tmux, under an xterm entry, repeats nothing after a UTF-8
// character, and ncurses repeats no wide character either.
bool TerminalEncoder::repeatIsShorter(const Cell& cell, int repeats) const {
    return caps_.repeatCharacter && repeats > 0 && glyphBytes(cell) == 1 &&
           csiLength(repeats) < repeats;
}

void TerminalEncoder::eraseCharacters(int column, int row, int count, std::uint8_t background) {
    moveTo(column, row);
    setBackground(background);
    appendCsi(count, 'X');
}

void TerminalEncoder::eraseToLineEnd(int column, int row, std::uint8_t background) {
    moveTo(column, row);
    setBackground(background);
    send(eraseLine);
}

std::uint8_t TerminalEncoder::scrollBand(int top, int bottom, bool up, int count,
                                         std::uint8_t background) {
    // With bce the row scrolled in takes the current background; without it,
    // the default, whatever the colours.
    std::uint8_t fill = defaultColour;
    if (caps_.backColourErase) {
        fill = canErase(background) ? background : defaultColour;
        setBackground(fill);
    }
    send("\x1b[");
    send(Decimal(top).view());
    send(";");
    send(Decimal(bottom).view());
    send("r");
    cursorKnown_ = false;  // setting the region homes the cursor
    moveTo(1, up ? bottom : top);
    for (int i = 0; i < count; ++i) {
        send(up ? "\n" : "\x1bM");  // LF at the bottom margin, RI at the top
    }
    send(scrollRegionReset);
    cursorKnown_ = false;
    return fill;
}

void TerminalEncoder::leaveLineDrawing() {
    if (lineDrawingOn_) {
        send(caps_.exitLineDrawing);
        lineDrawingOn_ = false;
    }
}

// Erased cells take the current background only with bce; and in monochrome
// reverse video, which is all a coloured background can be there, is not
// carried into erased cells by every terminal, so only the default erases.
bool TerminalEncoder::canErase(std::uint8_t background) const {
    return background == defaultColour || (caps_.backColourErase && !caps_.monochrome);
}

int TerminalEncoder::glyphBytes(const Cell& cell) const {
    if (cp437IsBlank(cell.character) || mode_ == CharacterMode::fallback) {
        return 1;
    }
    return static_cast<int>(cp437Utf8(cell.character).size());
}

int TerminalEncoder::runBytes(const Cell& cell, int count) const {
    if (count < 1) {
        return 0;
    }
    const int repeats = count - 1;
    return glyphBytes(cell) +
           (repeatIsShorter(cell, repeats) ? csiLength(repeats) : repeats * glyphBytes(cell));
}

int TerminalEncoder::bytesInCurrentState(const Cell& cell) const {
    if (!sgrKnown_) {
        return -1;
    }
    if (cp437IsBlank(cell.character)) {
        const Sgr blank = sgrFor(defaultColour, cell.background);
        return blank.background == sgr_.background && blank.reverse == sgr_.reverse ? 1 : -1;
    }
    const bool sameCharacterSet =
        mode_ == CharacterMode::utf8 || needsLineDrawing(cell.character) == lineDrawingOn_;
    return sgrFor(cell.foreground, cell.background) == sgr_ && sameCharacterSet ? glyphBytes(cell)
                                                                                : -1;
}

int TerminalEncoder::eraseCharactersBytes(int count) {
    return csiLength(count);
}

int TerminalEncoder::eraseToLineEndBytes() {
    return static_cast<int>(eraseLine.size());
}

int TerminalEncoder::moveRightBytes(int count) {
    return csiLength(count);
}

// Bright foregrounds as 90-97 whatever colour count terminfo claims: every
// terminal in use has them. The Linux console shows bold as bright instead.
// In monochrome every cell is in the default colours, a coloured background
// in reverse video.
TerminalEncoder::Sgr TerminalEncoder::sgrFor(std::uint8_t foreground,
                                             std::uint8_t background) const {
    Sgr sgr;
    if (caps_.monochrome) {
        sgr.reverse = background != defaultColour;
        return sgr;
    }
    if (foreground != defaultColour) {
        const int colour = ansiOf[foreground & 7];
        const bool bright = (foreground & 8) != 0;
        if (caps_.linuxConsole) {
            sgr.foreground = 30 + colour;
            sgr.bold = bright;
        } else {
            sgr.foreground = (bright ? 90 : 30) + colour;
        }
    }
    if (background != defaultColour) {
        sgr.background = 40 + ansiOf[background & 7];
    }
    return sgr;
}

// For a blank: the foreground does not show, so it stays as it is.
void TerminalEncoder::setBackground(std::uint8_t background) {
    Sgr target = sgrKnown_ ? sgr_ : Sgr{};
    const Sgr wanted = sgrFor(defaultColour, background);
    target.background = wanted.background;
    target.reverse = wanted.reverse;
    applySgr(target);
}

// Sends only the parameters that change. From an unknown state, and to end
// reverse video, it starts with 0: that clears whatever attributes another
// program left, and the VT100 has no SGR 27.
void TerminalEncoder::applySgr(const Sgr& target) {
    Sgr from = sgrKnown_ ? sgr_ : Sgr{};
    bool first = true;
    auto add = [&](int value) {
        send(first ? "\x1b[" : ";");
        first = false;
        send(Decimal(value).view());
    };
    if (!sgrKnown_ || (from.reverse && !target.reverse)) {
        add(0);
        from = Sgr{};
    }
    if (target.bold != from.bold) {
        add(target.bold ? 1 : 22);
    }
    if (target.reverse != from.reverse) {
        add(7);
    }
    if (target.foreground != from.foreground) {
        add(target.foreground);
    }
    if (target.background != from.background) {
        add(target.background);
    }
    if (!first) {
        send("m");
    }
    sgr_ = target;
    sgrKnown_ = true;
}

void TerminalEncoder::writeGlyph(std::uint8_t code) {
    if (mode_ == CharacterMode::utf8) {
        send(cp437Utf8(code));
        return;
    }
    if (needsLineDrawing(code)) {
        if (!lineDrawingOn_) {
            send(caps_.enterLineDrawing);
            lineDrawingOn_ = true;
        }
        send(lineDrawing_[static_cast<unsigned char>(cp437LineDrawingSymbol(code))]);
        return;
    }
    leaveLineDrawing();
    send(cp437AsciiFallback(code));
}

bool TerminalEncoder::needsLineDrawing(std::uint8_t code) const {
    const char symbol = cp437LineDrawingSymbol(code);
    return symbol != 0 && lineDrawing_[static_cast<unsigned char>(symbol)] != 0;
}

// After the terminal's last column the cursor may wait there (xenl) or have
// wrapped: no move is trusted from there, but with am the next glyph lands
// at the start of the next row either way, so a row that follows on needs
// no move at all. Without am the cursor stays where it is.
void TerminalEncoder::cursorAdvancedPast(int column, int row) {
    if (column < columns_) {
        cursorColumn_ = column + 1;
        cursorRow_ = row;
        cursorKnown_ = true;
    } else {
        cursorKnown_ = false;
        wrapRow_ = caps_.autoMargins ? row + 1 : 0;
    }
}

void TerminalEncoder::appendCsi(int value, char final) {
    send("\x1b[");
    if (value != 1) {
        send(Decimal(value).view());
    }
    send(final);
}

}  // namespace quill
