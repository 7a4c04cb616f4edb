// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ports/text_slices.h"

namespace quill {

// The classes of bytes that the grammar of escape sequences is written in,
// shared by the files of the key decoder.

constexpr std::uint8_t escapeByte = 0x1B;

constexpr std::uint8_t byteAt(std::string_view text, std::size_t index) {
    return static_cast<std::uint8_t>(text[index]);
}

// The parameter and intermediate bytes of a whole control sequence, between
// its introducer of introducerLength bytes and its final byte.
constexpr std::string_view sequenceBody(std::string_view sequence, std::size_t introducerLength) {
    if (sequence.size() <= introducerLength) {
        return {};
    }
    return headOf(tailFrom(sequence, introducerLength), sequence.size() - introducerLength - 1);
}

constexpr bool isPrintable(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x7E;
}

// Parameter and intermediate bytes of a control sequence.
constexpr bool isSequenceBody(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x3F;
}

constexpr bool isFinalByte(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

constexpr bool isPrivateMarker(std::uint8_t byte) {
    return byte >= 0x3C && byte <= 0x3F;
}

}  // namespace quill
