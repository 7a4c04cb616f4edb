// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

namespace quill {

// Parts of a text by position, cut to what there is rather than checked:
// string_view's substr throws where a position lies beyond the end, which
// ties a program to the C++ library's exceptions even where it never happens.

// The first count characters, or the whole text where it is shorter.
constexpr std::string_view headOf(std::string_view text, std::size_t count) {
    return {text.data(), count < text.size() ? count : text.size()};
}

// The text from position start on; empty where start lies at or beyond its end.
constexpr std::string_view tailFrom(std::string_view text, std::size_t start) {
    return start < text.size() ? std::string_view(text.data() + start, text.size() - start)
                               : std::string_view();
}

}  // namespace quill
