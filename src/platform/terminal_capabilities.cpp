#include "platform/terminal_capabilities.h"

#include <langinfo.h>

#include <cctype>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <string>

// term.h defines macros named after every capability (columns, lines, ...):
// it comes last so that they cannot reach any other header.
#include <term.h>

namespace quill {

namespace {

bool flagCapability(const char* name) {
    return tigetflag(name) > 0;
}

// tigetstr gives a null pointer for an absent capability and (char*)-1 for a
// name that is not a string capability; either way the fallback applies.
std::string stringCapability(const char* name, std::string_view fallback) {
    const char* value = tigetstr(name);
    const auto notAString = reinterpret_cast<const char*>(static_cast<std::intptr_t>(-1));
    if (value == nullptr || value == notAString || *value == '\0') {
        return std::string(fallback);
    }
    return value;
}

bool hasStringCapability(const char* name) {
    return !stringCapability(name, "").empty();
}

bool namesLinuxConsole() {
    const char* term = std::getenv("TERM");
    return term != nullptr && std::string_view(term).starts_with("linux");
}

void readEntry(TerminalCapabilities& caps) {
    caps.backColourErase = flagCapability("bce");
    caps.autoMargins = flagCapability("am");
    caps.deferredWrap = flagCapability("xenl");
    const int colours = tigetnum("colors");
    caps.colours = colours > 0 ? colours : 0;
    caps.scrollRegion = hasStringCapability("csr");
    caps.eraseCharacters = hasStringCapability("ech");
    caps.repeatCharacter = hasStringCapability("rep");
    caps.enterAlternateScreen = stringCapability("smcup", caps.enterAlternateScreen);
    caps.exitAlternateScreen = stringCapability("rmcup", caps.exitAlternateScreen);
    caps.cursorInvisible = stringCapability("civis", caps.cursorInvisible);
    caps.cursorNormal = stringCapability("cnorm", caps.cursorNormal);
    caps.keypadOn = stringCapability("smkx", caps.keypadOn);
    caps.keypadOff = stringCapability("rmkx", caps.keypadOff);
    caps.resetAttributes = stringCapability("sgr0", caps.resetAttributes);
    caps.enterLineDrawing = stringCapability("smacs", "");
    caps.exitLineDrawing = stringCapability("rmacs", "");
    caps.lineDrawingPairs = stringCapability("acsc", "");
}

// Upper case without '-' and '_', so that "utf8", "UTF-8" and "Utf_8" agree.
std::string normalisedCodeset(std::string_view codeset) {
    std::string name;
    for (char c : codeset) {
        if (c != '-' && c != '_') {
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return name;
}

}  // namespace

bool keepTerminfoEntry(int fd) {
    int error = 0;
    constexpr int setuptermSucceeded = 0;  // curses.h's OK, not included for its macros
    return setupterm(nullptr, fd, &error) == setuptermSucceeded;
}

TerminalCapabilities loadTerminalCapabilities(int fd) {
    TerminalCapabilities caps;
    caps.linuxConsole = namesLinuxConsole();
    if (cur_term != nullptr) {  // the entry kept for the run
        readEntry(caps);
        return caps;
    }
    // No entry in use: load one only for the while, and free it again.
    if (!keepTerminfoEntry(fd)) {
        return caps;
    }
    readEntry(caps);
    del_curterm(set_curterm(nullptr));
    return caps;
}

CharacterMode characterModeForCodeset(std::string_view codeset) {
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
