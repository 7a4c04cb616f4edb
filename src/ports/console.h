// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

namespace quill {

// A mouse action the terminal reported (only where the user asked for mouse
// reports). readKey delivers it as 0 followed by mouseScanCode, a code no PC
// key has, and lastMouseAction then says what it was.
struct MouseAction {
    enum class Kind : std::uint8_t { none, press, wheelUp, wheelDown };
    Kind kind = Kind::none;
    int column = 0;  // the screen cell, 1-based
    int row = 0;
    std::int64_t timeMs = 0;  // when it arrived, to tell a double click
};
constexpr std::uint8_t mouseScanCode = 0xFE;

// The text console the menu draws on and reads keys from: an 80x25 colour
// screen with the cursor-moving semantics of a PC text mode, and a keyboard
// that delivers one 8-bit code per call (extended keys as 0, then a scan code).
class Console {
  public:
    virtual ~Console() = default;

    // All cells blank in the current colours; cursor to column 1, row 1.
    virtual void clearScreen() = 0;
    // 1-based; a position outside the 80x25 screen is ignored.
    virtual void placeCursor(int column, int row) = 0;
    // Foreground 0-15 of later writes.
    virtual void setTextColour(int colour) = 0;
    // Background of later writes; only the low three bits count (10 gives 2).
    virtual void setTextBackground(int colour) = 0;
    // Writes at the cursor; after column 80 the cursor moves to column 1 of the
    // next row at once, and below row 25 the screen scrolls up.
    virtual void writeText(std::string_view text) = 0;
    // writeText, then carriage return and line feed (neither writes a cell).
    virtual void writeLine(std::string_view text) = 0;

    // Waits for a keystroke and consumes one code.
    virtual std::uint8_t readKey() = 0;
    // True while a code waits; consumes nothing.
    virtual bool keyPressed() = 0;
    // Blocks until a keystroke waits, without reading it, so that the keystroke
    // stays for whatever reads the keyboard next.
    virtual void waitForKeystroke() = 0;
    // The mouse action whose mouseScanCode readKey delivered last.
    virtual MouseAction lastMouseAction() { return {}; }

    virtual std::uint16_t getCursorShape() = 0;
    // 0x2000 hides the cursor.
    virtual void setCursorShape(std::uint16_t shape) = 0;
};

constexpr std::uint16_t hiddenCursorShape = 0x2000;
// The code readKey gives for Enter (Ctrl+M), whichever form the terminal sent.
constexpr std::uint8_t enterKeyCode = 13;

}  // namespace quill
