// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace quill {

// Code page 437 double-line box characters.
namespace frameCharacter {
constexpr char topLeft = '\xC9';      // ╔
constexpr char topRight = '\xBB';     // ╗
constexpr char bottomLeft = '\xC8';   // ╚
constexpr char bottomRight = '\xBC';  // ╝
constexpr char horizontal = '\xCD';   // ═
constexpr char vertical = '\xBA';     // ║
}  // namespace frameCharacter

// One line of a frame, Width characters: a left end, the fill, a right end.
template <std::size_t Width>
struct FrameLine {
    std::array<char, Width> cells{};

    constexpr FrameLine(char left, char fill, char right) {
        cells.fill(fill);
        cells.front() = left;
        cells.back() = right;
    }
    constexpr std::string_view view() const { return {cells.data(), cells.size()}; }
};

template <std::size_t Width>
constexpr FrameLine<Width> frameTop() {
    return {frameCharacter::topLeft, frameCharacter::horizontal, frameCharacter::topRight};
}

template <std::size_t Width>
constexpr FrameLine<Width> frameBottom() {
    return {frameCharacter::bottomLeft, frameCharacter::horizontal, frameCharacter::bottomRight};
}

}  // namespace quill
