#include "terminal/locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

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
    const std::string_view rest = name.substr(dot + 1);
    return rest.substr(0, rest.find('@'));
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
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = current != nullptr ? current : "C";
    if (std::setlocale(LC_CTYPE, "") == nullptr) {
        return CharacterMode::utf8;  // the environment names no usable locale
    }
    const std::string codeset = nl_langinfo(CODESET);
    // The rest of the program keeps the locale it had: a Latin-1 LC_CTYPE would
    // change how the C library classifies the catalogue's 8-bit characters.
    std::setlocale(LC_CTYPE, saved.c_str());
    return characterModeForCodeset(codeset);
}

}  // namespace quill
