/*
 * Picks the output character mode by reducing a codeset name to one spelling and looking it up in
 * a short list.
 */
#include "console/terminal_capabilities.h"

#include <cctype>
#include <string>

namespace quill {

namespace {

// Upper case without '-' and '_', so that "utf8", "UTF-8" and "Utf_8" agree.
std::string normalisedCodeset(std::string_view codeset) {
    std::string name;
    for (char c : codeset) {
        if (c != '-' && c != '_') {
            // A negative char would be undefined behaviour in toupper, hence the cast.
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return name;
}

}  // namespace

CharacterMode characterModeForCodeset(std::string_view codeset) {
    // Entries must already be normalised: "ANSI_X3.4-1968" is compared as "ANSIX3.41968", its dot
    // kept.
    static constexpr std::string_view unicodeOrUnset[] = {
        "", "UTF8", "ANSIX3.41968", "ANSIX3.41986", "ASCII", "USASCII", "646",
    };
    const std::string name = normalisedCodeset(codeset);
    for (std::string_view candidate : unicodeOrUnset) {
        if (name == candidate) {
            return CharacterMode::utf8;
        }
    }
    return CharacterMode::fallback;
}

}  // namespace quill
