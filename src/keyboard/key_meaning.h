// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace quill {

// Second codes of the extended keys, numbered as the PC keyboard BIOS numbers them.
namespace scanCode {
constexpr std::uint8_t f1 = 59;
constexpr std::uint8_t f2 = 60;
constexpr std::uint8_t f3 = 61;
constexpr std::uint8_t f4 = 62;
constexpr std::uint8_t f5 = 63;
constexpr std::uint8_t f6 = 64;
constexpr std::uint8_t f7 = 65;
constexpr std::uint8_t f8 = 66;
constexpr std::uint8_t f9 = 67;
constexpr std::uint8_t f10 = 68;
constexpr std::uint8_t f11 = 133;
constexpr std::uint8_t f12 = 134;
constexpr std::uint8_t home = 71;
constexpr std::uint8_t up = 72;
constexpr std::uint8_t pageUp = 73;
constexpr std::uint8_t left = 75;
constexpr std::uint8_t right = 77;
constexpr std::uint8_t end = 79;
constexpr std::uint8_t down = 80;
constexpr std::uint8_t pageDown = 81;
constexpr std::uint8_t insert = 82;
constexpr std::uint8_t del = 83;
constexpr std::uint8_t shiftTab = 15;
// F1 to F4 held with Shift, Ctrl or Alt: each of the four has codes of its own.
constexpr std::uint8_t shiftF1 = 0x54;
constexpr std::uint8_t ctrlF1 = 0x5E;
constexpr std::uint8_t altF1 = 0x68;
// What the BIOS gives for Ctrl-@ (the NUL byte): 0 is taken by the extended-key prefix.
constexpr std::uint8_t ctrlAt = 3;
}  // namespace scanCode

// What a key sequence stands for: nothing, a typed character or an extended key.
struct KeyMeaning {
    enum class Kind : std::uint8_t { none, character, extended };
    Kind kind = Kind::none;
    std::uint8_t code = 0;

    static constexpr KeyMeaning character(std::uint8_t c) { return {Kind::character, c}; }
    static constexpr KeyMeaning extended(std::uint8_t scan) { return {Kind::extended, scan}; }
};

}  // namespace quill
