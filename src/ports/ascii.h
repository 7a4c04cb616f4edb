// SPDX-License-Identifier: MIT
#pragma once

namespace quill {

// Letter case of the ASCII letters alone, whatever the locale: DOS names and
// terminal codeset names fold so, and a byte above 127 stays as it is.
constexpr char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace quill
