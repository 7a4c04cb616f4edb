// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "display/cell_grid.h"
#include "display/terminal_capabilities.h"

namespace quill {

// Turns one change of what the terminal shows (a cursor move, colours, a
// glyph, an erase, a band scrolled by one row) into bytes, appended to the
// bytes of the frame being built. It keeps the state those bytes leave the
// terminal in (cursor, colours, cursor visibility, character set), so that
// each change sends only what differs. What to change is for the caller: the
// encoder knows nothing of the screen, only the prices of its forms.
class TerminalEncoder {
  public:
    // The whole screen as the scroll region (DECSTBM without parameters).
    static constexpr std::string_view scrollRegionReset = "\x1b[r";

    TerminalEncoder(const TerminalCapabilities& capabilities, CharacterMode mode);

    const TerminalCapabilities& capabilities() const { return caps_; }

    // Starts the bytes of a new frame. Views of them stay valid until the
    // next start: one buffer, held in place, holds them.
    void startFrame() { out_.clear(); }
    std::string_view bytes() const { return out_.view(); }

    // The width the cursor wraps at; cells are never placed beyond it.
    void setTerminalWidth(int columns) { columns_ = columns; }

    // Nothing is known of the terminal's state (another program used it):
    // the next change of each kind is sent in full.
    void forgetState();
    void forgetColours() { sgrKnown_ = false; }
    void forgetCursor() {
        cursorKnown_ = false;
        wrapRow_ = 0;
    }

    // A mode string from terminfo (or the notice's text), sent as it stands.
    void send(std::string_view bytes) { out_.append(bytes); }
    void send(char byte) { out_.append(std::string_view(&byte, 1)); }

    // The entry's sgr0, after which the terminal writes in default colours,
    // and in its normal character set.
    void resetAttributes();
    void resetCharacterSet();
    void resetScrollRegion();
    void clearScreen(std::uint8_t background);
    void setCursorVisibility(bool visible);

    void moveTo(int column, int row);
    void setColours(std::uint8_t foreground, std::uint8_t background);
    // The cell at column, row, the cursor moving past it.
    void put(const Cell& cell, int column, int row);
    // Writes count cells like cell from column on, the cursor moving past
    // them: the character once, then the terminal's repeat where the terminal
    // has one, the character goes out as one byte and the repeat is shorter
    // than the copies. The run must end on the row.
    void putRun(const Cell& cell, int column, int row, int count);
    // Erases count cells from column on, in background; the cursor stays.
    void eraseCharacters(int column, int row, int count, std::uint8_t background);
    void eraseToLineEnd(int column, int row, std::uint8_t background);
    // Moves rows top to bottom count rows up (as many scrolled in blank at
    // the bottom) or down (at the top); returns the background the new rows
    // show.
    std::uint8_t scrollBand(int top, int bottom, bool up, int count, std::uint8_t background);
    void leaveLineDrawing();

    // Prices and limits, for the caller to choose the cheapest change.
    bool canErase(std::uint8_t background) const;
    int glyphBytes(const Cell& cell) const;
    // The bytes of count cells like cell written one after the other.
    int runBytes(const Cell& cell, int count) const;
    // The bytes of writing cell at the cursor in the colours and character
    // set in use; -1 where it needs a change of them.
    int bytesInCurrentState(const Cell& cell) const;
    bool cursorAt(int column, int row) const {
        return cursorKnown_ && cursorColumn_ == column && cursorRow_ == row;
    }
    static int eraseCharactersBytes(int count);
    static int eraseToLineEndBytes();
    static int moveRightBytes(int count);
    // A scroll's line feed (up) or reverse index (down).
    static int scrollStepBytes(bool up) { return up ? 1 : 2; }
    // Writing the terminal's bottom-right cell scrolls it (am without xenl).
    bool lastCellScrolls() const { return caps_.autoMargins && !caps_.deferredWrap; }

  private:
    // The bytes of one frame. Several times the largest frame there is
    // (every cell in new colours, with box pieces between letters: about
    // 21 KiB), so that no frame is ever cut. Left uninitialised: the pages
    // are touched only as far as frames fill them.
    class FrameBytes {
      public:
        void clear() { size_ = 0; }
        void append(std::string_view bytes);
        std::string_view view() const { return {data_.data(), size_}; }

      private:
        static constexpr std::size_t capacity = std::size_t{1} << 17;
        std::array<char, capacity> data_;
        std::size_t size_ = 0;
    };

    // An SGR state as the parameters the terminal last received.
    struct Sgr {
        int foreground = 39;
        int background = 49;
        bool bold = false;
        bool reverse = false;
        friend bool operator==(const Sgr&, const Sgr&) = default;
    };

    Sgr sgrFor(std::uint8_t foreground, std::uint8_t background) const;
    void setBackground(std::uint8_t background);
    void applySgr(const Sgr& target);
    void writeGlyph(std::uint8_t code);
    bool needsLineDrawing(std::uint8_t code) const;
    void cursorAdvancedPast(int column, int row);
    bool repeatIsShorter(const Cell& cell, int repeats) const;
    void appendCsi(int value, char final);

    TerminalCapabilities caps_;
    CharacterMode mode_;
    std::array<char, 128> lineDrawing_{};  // terminal byte for each VT100 line-drawing name
    FrameBytes out_;
    int columns_ = CellGrid::columns;

    int cursorColumn_ = 1;
    int cursorRow_ = 1;
    bool cursorKnown_ = false;
    int wrapRow_ = 0;  // where a glyph put now lands in column 1 with no move; 0: none
    Sgr sgr_;
    bool sgrKnown_ = false;
    bool cursorVisible_ = true;
    bool visibilityKnown_ = false;
    bool lineDrawingOn_ = false;
};

}  // namespace quill
