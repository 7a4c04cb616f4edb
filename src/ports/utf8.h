// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quill {

// UTF-8 both ways: the encoder of code page 437 glyphs writes it, the key
// decoder reads it. constexpr, so that the glyph table is built at compile time.

// Writes codePoint as UTF-8 into out, which has room for 4 bytes, and returns
// the byte count. Surrogates and values beyond U+10FFFF become U+FFFD.
constexpr int encodeUtf8(char32_t codePoint, char* out) {
    if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) {
        codePoint = 0xFFFD;
    }
    auto byte = [](char32_t bits) { return static_cast<char>(static_cast<unsigned char>(bits)); };
    if (codePoint < 0x80) {
        out[0] = byte(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        out[0] = byte(0xC0 | (codePoint >> 6));
        out[1] = byte(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        out[0] = byte(0xE0 | (codePoint >> 12));
        out[1] = byte(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = byte(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = byte(0xF0 | (codePoint >> 18));
    out[1] = byte(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = byte(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = byte(0x80 | (codePoint & 0x3F));
    return 4;
}

// The bytes that may begin a well-formed character of two or more bytes
// (C0 and C1 only ever begin overlong forms).
constexpr bool isUtf8Lead(std::uint8_t byte) {
    return byte >= 0xC2 && byte <= 0xF4;
}

constexpr bool isUtf8Continuation(std::uint8_t byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

// The length of the character a lead byte begins.
constexpr std::size_t utf8Length(std::uint8_t lead) {
    if (lead < 0xE0) {
        return 2;
    }
    return lead < 0xF0 ? 3 : 4;
}

// Whether byte may stand at position (1 to 3) of the character lead begins,
// with the narrower second byte that rules out overlong forms, surrogates and
// code points above U+10FFFF.
constexpr bool continuesUtf8(std::uint8_t lead, std::size_t position, std::uint8_t byte) {
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (position == 1) {
        if (lead == 0xE0) {
            low = 0xA0;
        } else if (lead == 0xED) {
            high = 0x9F;
        } else if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F;
        }
    }
    return byte >= low && byte <= high;
}

// The code point of one whole, well-formed character of two to four bytes.
constexpr std::uint32_t decodeUtf8(std::string_view bytes) {
    constexpr std::uint8_t leadMasks[] = {0, 0, 0x1F, 0x0F, 0x07};
    std::uint32_t codePoint = static_cast<std::uint8_t>(bytes[0]) & leadMasks[bytes.size()];
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        codePoint = (codePoint << 6) | (static_cast<std::uint8_t>(bytes[i]) & 0x3Fu);
    }
    return codePoint;
}

}  // namespace quill
