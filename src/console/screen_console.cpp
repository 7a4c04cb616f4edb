// SPDX-License-Identifier: MIT
#include "console/screen_console.h"

namespace quill {

void ScreenConsole::clearScreen() {
    screen_.clear();
}

void ScreenConsole::placeCursor(int column, int row) {
    // The original took 8-bit values: anything outside 1-255 wraps before the range test.
    screen_.placeCursor(column & 0xFF, row & 0xFF);
}

void ScreenConsole::setTextColour(int colour) {
    screen_.setForeground(colour);
}

void ScreenConsole::setTextBackground(int colour) {
    screen_.setBackground(colour);
}

void ScreenConsole::writeText(std::string_view text) {
    beforeConsoleUse();
    screen_.write(text);
}

void ScreenConsole::writeLine(std::string_view text) {
    beforeConsoleUse();
    screen_.writeLine(text);
}

}  // namespace quill
