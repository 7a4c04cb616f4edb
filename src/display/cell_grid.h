// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quill {

// Colour value of a cell written before the program set any colour: the
// terminal's own default foreground or background.
constexpr std::uint8_t defaultColour = 0xFF;

struct Cell {
    std::uint8_t character = ' ';  // code page 437
    std::uint8_t foreground = defaultColour;
    std::uint8_t background = defaultColour;

    friend constexpr bool operator==(const Cell&, const Cell&) = default;
};

// The 80x25 cell model with the semantics of a PC colour text mode. It knows
// nothing of terminals: the presenter shows it, tests read it.
class CellGrid {
  public:
    static constexpr int columns = 80;
    static constexpr int rows = 25;
    using Row = std::array<Cell, columns>;

    CellGrid();

    void clear();
    void placeCursor(int column, int row);
    void setForeground(int colour);
    void setBackground(int colour);
    void write(std::string_view text);
    void writeLine(std::string_view text);

    // 1-based accessors.
    const Cell& cell(int column, int row) const { return cells_[row - 1][column - 1]; }
    const Row& rowCells(int row) const { return cells_[row - 1]; }
    int cursorColumn() const { return cursorColumn_; }
    int cursorRow() const { return cursorRow_; }
    std::uint8_t foreground() const { return foreground_; }
    std::uint8_t background() const { return background_; }

  private:
    void lineFeed();
    Cell blank() const { return Cell{' ', foreground_, background_}; }

    std::array<Row, rows> cells_{};
    int cursorColumn_ = 1;
    int cursorRow_ = 1;
    std::uint8_t foreground_ = defaultColour;
    std::uint8_t background_ = defaultColour;
};

}  // namespace quill
