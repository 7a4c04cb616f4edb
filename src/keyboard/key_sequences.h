// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "keyboard/key_meaning.h"

namespace quill {

// The grammar of the escape sequences terminals send for keys, and what each
// whole sequence means, from tables built at compile time.

// How far a held escape sequence (ESC and what followed) has got.
enum class Shape {
    incomplete,   // more bytes needed
    complete,     // the held bytes are one whole sequence
    escapeAlone,  // ESC and a byte that begins no sequence: Alt or Esc, then the rest
    string,       // the opening of a string and its first byte
    broken,       // the last byte cannot belong to the sequence held before it
};

Shape escapeShape(std::string_view sequence);

// The numbers of a control sequence; only the first three matter to any key.
struct Parameters {
    std::array<std::uint32_t, 3> values{};
    bool usable = true;  // false with a private marker or intermediate bytes
};

// The parameters of a control sequence's body (the bytes between ESC [ and
// the final byte).
Parameters readParameters(std::string_view body);

// A character as the keyboard gives it: the ASCII keys with their PC codes,
// above 127 the code page 437 code of the glyph, or nothing when there is none.
KeyMeaning characterMeaning(std::uint32_t codePoint);

// The key a whole CSI, SS3 or Linux console sequence stands for; none for an
// unknown one.
KeyMeaning escapeSequenceMeaning(std::string_view sequence);

// ESC [ 200 ~: a bracketed paste begins.
bool isPasteStart(std::string_view sequence);

// The byte after ESC in the 7-bit form of an 8-bit control that begins a
// sequence or a string (0x9B is ESC [); 0 for the other values, which begin
// nothing.
std::uint8_t sevenBitIntroducer(std::uint32_t control);

}  // namespace quill
