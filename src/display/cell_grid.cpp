// SPDX-License-Identifier: MIT
#include "display/cell_grid.h"

namespace quill {

// Stamps the current colours into each cell as text is written, wrapping after column 80 and
// scrolling after row 25. The cursor stays within the grid after every step, which is what lets
// write index cells_ unchecked.
CellGrid::CellGrid() {
    clear();
}

void CellGrid::clear() {
    for (auto& row : cells_) {
        row.fill(blank());
    }
    cursorColumn_ = 1;
    cursorRow_ = 1;
}

void CellGrid::placeCursor(int column, int row) {
    if (column < 1 || column > columns || row < 1 || row > rows) {
        return;
    }
    cursorColumn_ = column;
    cursorRow_ = row;
}

void CellGrid::setForeground(int colour) {
    foreground_ = static_cast<std::uint8_t>(colour & 0x0F);
}

void CellGrid::setBackground(int colour) {
    // Three bits only, so 12 is kept as 4.
    background_ = static_cast<std::uint8_t>(colour & 0x07);
}

void CellGrid::write(std::string_view text) {
    for (char c : text) {
        cells_[cursorRow_ - 1][cursorColumn_ - 1] =
            Cell{static_cast<std::uint8_t>(c), foreground_, background_};
        // The wrap is immediate: writeLine with exactly 80 characters from column 1 moves down two
        // rows.
        if (++cursorColumn_ > columns) {
            cursorColumn_ = 1;
            lineFeed();
        }
    }
}

void CellGrid::writeLine(std::string_view text) {
    write(text);
    cursorColumn_ = 1;
    lineFeed();
}

void CellGrid::lineFeed() {
    if (cursorRow_ < rows) {
        ++cursorRow_;
        return;
    }
    for (int r = 0; r + 1 < rows; ++r) {
        cells_[r] = cells_[r + 1];
    }
    cells_[rows - 1].fill(blank());
}

}  // namespace quill
