#pragma once

#include <array>
#include <string_view>

namespace quill {

constexpr int builtInEntryCount = 546;

// The 546 catalogue lines in catalogue order, exactly as built into the
// program: index 0 holds position 1. Each line is 66 or 68 characters in fixed
// columns (title 1-39, mark 40, region 43-45, image file name from 61).
extern const std::array<std::string_view, builtInEntryCount> builtInCatalogue;

}  // namespace quill
