// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "display/cell_grid.h"

namespace quill::testing {

// Describes where a row differs from the expected characters and colours,
// or returns an empty string when it matches.
inline std::string rowMismatch(const CellGrid& screen, int row, int firstColumn,
                               std::string_view characters, int foreground, int background) {
    // Stops at the first cell that differs, so the text describes one cell even when the whole row
    // is wrong. With no characters to compare, the row matches.
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const int column = firstColumn + static_cast<int>(i);
        const Cell& cell = screen.cell(column, row);
        // The cast matters for frame characters above 127: where char is signed, 0xC9 would
        // otherwise compare as -55 and not as 201.
        if (cell.character != static_cast<unsigned char>(characters[i]) ||
            cell.foreground != foreground || cell.background != background) {
            return "row " + std::to_string(row) + " column " + std::to_string(column) +
                   ": got char " + std::to_string(cell.character) + " fg " +
                   std::to_string(cell.foreground) + " bg " + std::to_string(cell.background) +
                   ", want char " + std::to_string(static_cast<unsigned char>(characters[i])) +
                   " fg " + std::to_string(foreground) + " bg " + std::to_string(background);
        }
    }
    return {};
}

// Gives the expected characters for an empty stretch of a row.
inline std::string blanks(std::size_t count) {
    return std::string(count, ' ');
}

}  // namespace quill::testing
