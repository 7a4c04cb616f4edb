// SPDX-License-Identifier: MIT
#include "display/terminal_capabilities.h"

#include "ports/ascii.h"

namespace quill {

namespace {

// Longer than any name compared with: a name cut to it matches none.
using CodesetName = BoundedText<16>;

// Upper case without '-' and '_', so that "utf8", "UTF-8" and "Utf_8" agree.
CodesetName normalisedCodeset(std::string_view codeset) {
    CodesetName name;
    for (char c : codeset) {
        if (c != '-' && c != '_') {
            name.append(asciiUpper(c));
        }
    }
    return name;
}

}  // namespace

CharacterMode characterModeForCodeset(std::string_view codeset) {
    static constexpr std::string_view unicodeOrUnset[] = {
        "", "UTF8", "ANSIX3.41968", "ANSIX3.41986", "ASCII", "USASCII", "646",
    };
    const CodesetName name = normalisedCodeset(codeset);
    for (std::string_view candidate : unicodeOrUnset) {
        if (name.view() == candidate) {
            return CharacterMode::utf8;
        }
    }
    return CharacterMode::fallback;
}

}  // namespace quill
