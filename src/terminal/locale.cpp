// SPDX-License-Identifier: MIT
#include "terminal/locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <string_view>

#include "ports/bounded_text.h"

namespace quill {

namespace {

// The name of the locale LC_CTYPE takes from the environment.
std::string_view environmentLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

// The codeset a locale name spells out (language_TERRITORY.codeset@modifier);
// empty when it spells none.
std::string_view codesetInName(std::string_view name) {
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) {
        return {};
    }
    std::string_view codeset = name;
    codeset.remove_prefix(dot + 1);
    const std::size_t at = codeset.find('@');
    return at == std::string_view::npos ? codeset : std::string_view(codeset.data(), at);
}

}  // namespace

CharacterMode characterModeFromLocale() {
    // Most names say their codeset, and "C" and "POSIX" have plain ASCII:
    // then loading the locale, which costs time and memory, is not needed.
    const std::string_view name = environmentLocaleName();
    if (name.empty() || name == "C" || name == "POSIX") {
        return CharacterMode::utf8;
    }
    if (const std::string_view codeset = codesetInName(name); !codeset.empty()) {
        return characterModeForCodeset(codeset);
    }
    // The name of the locale in use, to go back to; one longer than any
    // installed locale's is not risked.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string_view currentName = current != nullptr ? current : "C";
    BoundedText<256> saved(currentName);
    if (currentName.size() >= saved.capacity) {
        return CharacterMode::utf8;
    }
    saved.append('\0');
    if (std::setlocale(LC_CTYPE, "") == nullptr) {
        return CharacterMode::utf8;  // the environment names no usable locale
    }
    const BoundedText<64> codeset(nl_langinfo(CODESET));
    // The rest of the program keeps the locale it had: a Latin-1 LC_CTYPE would
    // change how the C library classifies the catalogue's 8-bit characters.
    std::setlocale(LC_CTYPE, saved.data());
    return characterModeForCodeset(codeset);
}

}  // namespace quill
