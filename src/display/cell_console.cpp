// SPDX-License-Identifier: MIT
#include "display/cell_console.h"

namespace quill {

void CellConsole::clearScreen() {
    screen_.clear();
}

void CellConsole::placeCursor(int column, int row) {
    // The original took 8-bit values: anything outside 1-255 wraps before the range test.
    screen_.placeCursor(column & 0xFF, row & 0xFF);
}

void CellConsole::setTextColour(int colour) {
    screen_.setForeground(colour);
}

void CellConsole::setTextBackground(int colour) {
    screen_.setBackground(colour);
}

void CellConsole::writeText(std::string_view text) {
    beforeConsoleUse();
    screen_.write(text);
}

void CellConsole::writeLine(std::string_view text) {
    beforeConsoleUse();
    screen_.writeLine(text);
}

}  // namespace quill
