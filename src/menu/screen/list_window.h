// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace quill {

// The 20-row window over the catalogue. Whenever a key is read:
// bottom = top + 19, current = top + row - 1, 1 <= row <= 20, 1 <= top <= the
// last top (527 for the built-in catalogue), and current names an entry.
struct ListWindow {
    std::int16_t row = 1;
    std::int16_t current = 1;
    std::int16_t top = 1;
    std::int16_t bottom = 20;

    friend constexpr bool operator==(const ListWindow&, const ListWindow&) = default;
};

constexpr std::int16_t windowRows = 20;
constexpr std::int16_t pageStep = 19;
// Window row r is screen row r + firstListRow - 1; entries start in listColumn.
constexpr int firstListRow = 2;
constexpr int listColumn = 8;
// The last column inside the frame: an entry is shown up to here at most.
constexpr int lastListColumn = 79;

}  // namespace quill
