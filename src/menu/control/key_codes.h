// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "ports/console.h"

namespace quill::keyCode {

// The codes the key loop dispatches on: extended keys arrive as 0 followed by
// one of these scan codes, and the typed characters with the same codes act alike.
constexpr std::uint8_t f1 = 0x3B;        // ";"
constexpr std::uint8_t f2 = 0x3C;        // "<"
constexpr std::uint8_t f3 = 0x3D;        // "="
constexpr std::uint8_t f4 = 0x3E;        // ">"
constexpr std::uint8_t f5 = 0x3F;        // "?"
constexpr std::uint8_t pageDown = 0x51;  // "Q"
constexpr std::uint8_t pageUp = 0x49;    // "I"
constexpr std::uint8_t down = 0x50;      // "P"
constexpr std::uint8_t up = 0x48;        // "H"
constexpr std::uint8_t enter = enterKeyCode;
constexpr std::uint8_t blank = 0x20;

// Extended keys only: the typed "G" and "O" share these codes and stay ignored.
constexpr std::uint8_t home = 0x47;
constexpr std::uint8_t end = 0x4F;
// The extended-key prefix, and what the find line reads besides printable text.
constexpr std::uint8_t extendedPrefix = 0x00;
constexpr std::uint8_t find = '/';
constexpr std::uint8_t escape = 0x1B;
constexpr std::uint8_t backspace = 0x08;
constexpr std::uint8_t del = 0x7F;

}  // namespace quill::keyCode
