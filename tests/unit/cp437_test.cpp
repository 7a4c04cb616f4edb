// SPDX-License-Identifier: MIT
#include "text/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <set>
#include <string_view>

#include "ports/utf8.h"

namespace quill {
namespace {

// Where the C library's code page has control characters (0-31, 127), the PC
// shows picture glyphs; 0 shows as a blank.
TEST(Cp437Test, ControlCodesShowThePcPictureGlyphs) {
    const struct {
        std::uint8_t code;
        char32_t unicode;
    } cases[] = {
        {0, U' '},       {1, U'\u263A'},  {3, U'\u2665'},
        {20, U'\u00B6'}, {31, U'\u25BC'}, {127, U'\u2302'},
    };
    for (const auto& c : cases) {
        // int{} prints the code as a number; a std::uint8_t would be streamed as a character.
        EXPECT_EQ(cp437ToUnicode(c.code), c.unicode) << "code " << int{c.code};
    }
}

// Every printable code against the C library's IBM437 table, both ways for
// the codes above 127 (what typed characters are decoded through).
TEST(Cp437Test, TableAgreesWithTheCLibrarysCodePage) {
    // The target encoding comes first, then the source. Naming the byte order keeps iconv from
    // writing a byte order mark ahead of the character.
    iconv_t converter = iconv_open("UTF-32LE", "IBM437");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        GTEST_SKIP() << "the C library has no IBM437 converter";
    }
    for (int code = 32; code <= 255; ++code) {
        // The C library has a control character here; the test above covers the PC's glyph.
        if (code == 127) {
            continue;
        }
        char in = static_cast<char>(code);
        // iconv moves the pointers and lowers the counts as it converts, so they are set afresh
        // for each code.
        char* inPointer = &in;
        std::size_t inLeft = 1;
        std::array<unsigned char, 4> out{};
        char* outPointer = reinterpret_cast<char*>(out.data());
        std::size_t outLeft = out.size();
        ASSERT_NE(iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft),
                  static_cast<std::size_t>(-1));
        // Lowest byte first: code 201 gives 54 25 00 00 in hex, which is U+2554. The fourth byte
        // can be left out, since no Unicode character is above U+10FFFF.
        const char32_t expected = out[0] | (out[1] << 8) | (out[2] << 16);
        EXPECT_EQ(cp437ToUnicode(static_cast<std::uint8_t>(code)), expected) << "code " << code;
        // The way back is for codes above 127 only: 201 returns as 201, but the letter A gives 0.
        EXPECT_EQ(cp437UpperFromUnicode(expected), code > 127 ? code : 0) << "code " << code;
    }
    iconv_close(converter);
}

TEST(Cp437Test, EveryCodeHasItsOwnGlyphExceptTheBlanks) {
    std::set<char32_t> seen;
    for (int code = 1; code <= 255; ++code) {
        if (code != ' ') {
            // second is false when the glyph is already in the set. Code 255 is included because
            // its no-break space differs from the blank of code 32.
            EXPECT_TRUE(seen.insert(cp437ToUnicode(static_cast<std::uint8_t>(code))).second)
                << "code " << code;
        }
    }
}

TEST(Cp437Test, Utf8Encoding) {
    const struct {
        char32_t codePoint;
        std::string_view bytes;
    } cases[] = {
        {U'A', "A"},
        {U'\u00B0', "\xC2\xB0"},
        {U'\u2554', "\xE2\x95\x94"},
        {U'\U0001F600', "\xF0\x9F\x98\x80"},
        {char32_t{0xD800}, "\xEF\xBF\xBD"},  // a lone surrogate is no character
    };
    for (const auto& c : cases) {
        char out[4];
        const int length = encodeUtf8(c.codePoint, out);
        // Four bytes leave no room in out for a terminator, so the view is made from the returned
        // length.
        EXPECT_EQ(std::string_view(out, static_cast<std::size_t>(length)), c.bytes);
    }
    for (int code = 0; code <= 255; ++code) {
        char out[4];
        const auto glyph = cp437Utf8(static_cast<std::uint8_t>(code));
        const int length = encodeUtf8(cp437ToUnicode(static_cast<std::uint8_t>(code)), out);
        EXPECT_EQ(glyph, std::string_view(out, static_cast<std::size_t>(length)))
            << "code " << code;
    }
}

TEST(Cp437Test, FallbacksArePrintableAscii) {
    const struct {
        std::uint8_t code;
        char ascii;
        // Letter in the VT100 line drawing set, or 0 for none. Single and double lines share
        // letters: 201 and 218 both give l.
        char lineDrawing;
    } cases[] = {
        {201, '+', 'l'}, {205, '-', 'q'}, {187, '+', 'k'}, {186, '|', 'x'}, {200, '+', 'm'},
        {188, '+', 'j'}, {218, '+', 'l'}, {196, '-', 'q'}, {179, '|', 'x'}, {197, '+', 'n'},
        {248, 'o', 0},   {130, 'e', 0},   {142, 'A', 0},   {1, 'o', 0},     {'A', 'A', 0},
        {0, ' ', 0},     {255, ' ', 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp437AsciiFallback(c.code), c.ascii) << "code " << int{c.code};
        EXPECT_EQ(cp437LineDrawingSymbol(c.code), c.lineDrawing) << "code " << int{c.code};
    }
    for (int code = 0; code <= 255; ++code) {
        const char ascii = cp437AsciiFallback(static_cast<std::uint8_t>(code));
        // Holds for the control codes too, so no fallback can act as a control character on a
        // terminal.
        EXPECT_TRUE(ascii >= 32 && ascii <= 126) << "code " << code;
    }
}

}  // namespace
}  // namespace quill
