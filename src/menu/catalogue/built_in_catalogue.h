// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quill {

constexpr int builtInEntryCount = 546;

// The 546 catalogue lines in catalogue order, exactly as built into the
// program: index 0 holds position 1. Each line is 66 or 68 characters in fixed
// columns (title 1-39, mark 40, region 43-45, image file name from 61).
extern const std::array<std::string_view, builtInEntryCount> builtInCatalogue;

// The built-in lines in alphabetical order, as sortCatalogue leaves them after
// they are loaded, fixed when the program is built: element k is the index in
// builtInCatalogue of the line at sorted position k + 1.
extern const std::array<std::int16_t, builtInEntryCount> builtInAlphabeticalOrder;

}  // namespace quill
