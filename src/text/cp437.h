// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

namespace quill {

// Code page 437, the character set of the PC text screen, and how its codes
// reach a terminal: as Unicode (UTF-8), or, where the terminal's character set
// is something else, as the VT100 line-drawing set or plain ASCII.

// The Unicode glyph of a code: 1-31 and 127 are the PC's picture glyphs
// (U+263A ... U+2302), 128-255 the accented letters, box pieces and symbols.
// 0 shows as a blank on the PC, so it maps to U+0020. The program itself sends
// cp437Utf8; this is for what needs the code point (the benchmark's ncurses
// reference, the tests' terminal emulator).
char32_t cp437ToUnicode(std::uint8_t code);

// The code 128-255 whose glyph is codePoint, for decoding typed characters;
// 0 when no code above 127 has that glyph.
std::uint8_t cp437UpperFromUnicode(char32_t codePoint);

// The UTF-8 bytes of cp437ToUnicode(code), from a table built at compile time.
std::string_view cp437Utf8(std::uint8_t code);

// The codes that show no ink: 0, the blank and 255 (no-break space).
constexpr bool cp437IsBlank(std::uint8_t code) {
    return code == 0 || code == ' ' || code == 255;
}

// For a box, shade or block code, the VT100 line-drawing name that terminfo's
// acsc pairs are keyed by ('l' upper-left corner, 'q' horizontal line, 'x'
// vertical line, 'a' shade, '0' block, ...); double and single lines get the
// same single-line piece, as that set has no double lines. 0 for other codes.
char cp437LineDrawingSymbol(std::uint8_t code);

// A printable ASCII character (32-126) close to the code's glyph: box pieces
// as + - |, accented letters as their base letter, symbols as a look-alike.
char cp437AsciiFallback(std::uint8_t code);

}  // namespace quill
