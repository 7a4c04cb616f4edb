// SPDX-License-Identifier: MIT
#include "terminal/terminfo.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "keyboard/key_decoder.h"
#include "ports/text_slices.h"

// term.h defines macros named after every capability (columns, lines, ...):
// it comes last so that they cannot reach any other header.
#include <term.h>

namespace quill {

namespace {

constexpr int setuptermSucceeded = 0;  // curses.h's OK, not included for its macros

// The string capability, or an empty text where the entry lacks it: tigetstr
// gives a null pointer for an absent capability and (char*)-1 for a name that
// is not a string capability.
std::string_view stringCapability(const char* name) {
    const char* value = tigetstr(name);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): terminfo's own mark
    const auto notAString = reinterpret_cast<const char*>(static_cast<std::intptr_t>(-1));
    if (value == nullptr || value == notAString) {
        return {};
    }
    return value;
}

bool flagCapability(const char* name) {
    return tigetflag(name) > 0;
}

bool hasStringCapability(const char* name) {
    return !stringCapability(name).empty();
}

bool namesLinuxConsole() {
    const char* term = std::getenv("TERM");
    constexpr std::string_view linuxPrefix = "linux";
    return term != nullptr && headOf(term, linuxPrefix.size()) == linuxPrefix;
}

// Terminfo strings may carry padding ("$<2>", "$<5*/>"): delays for old
// hardware terminals that tputs turns into waiting. Sent as they stand they
// would show as text (vt100's sgr0 left "$<2>" under the farewell); today's
// terminals need no delay, so the padding is dropped. False where what is
// left does not fit text.
template <std::size_t Capacity>
bool keepWithoutPadding(std::string_view value, BoundedText<Capacity>& text) {
    constexpr std::string_view paddingCharacters = "0123456789.*/";
    constexpr std::size_t none = std::string_view::npos;
    text.clear();
    std::size_t length = 0;
    auto keep = [&](std::size_t count) {
        text.append(std::string_view(value.data(), count));
        length += count;
    };
    for (;;) {
        const std::size_t at = value.find("$<");
        const std::size_t end = at == none ? none : value.find('>', at);
        if (end == none) {
            break;
        }
        const std::string_view inside(value.data() + at + 2, end - at - 2);
        if (!inside.empty() && inside.find_first_not_of(paddingCharacters) == none) {
            keep(at);
            value.remove_prefix(end + 1);
        } else {
            keep(at + 2);
            value.remove_prefix(at + 2);
        }
    }
    keep(value.size());
    return length <= Capacity;
}

// The capability without its padding, or fallback where the entry lacks it or
// gives one too long to hold.
template <std::size_t Capacity>
BoundedText<Capacity> modeString(const char* name, std::string_view fallback) {
    const std::string_view value = stringCapability(name);
    BoundedText<Capacity> text;
    if (value.empty() || !keepWithoutPadding(value, text)) {
        text = fallback;
    }
    return text;
}

void readEntry(TerminalCapabilities& caps) {
    caps.backColourErase = flagCapability("bce");
    caps.autoMargins = flagCapability("am");
    caps.deferredWrap = flagCapability("xenl");
    // The menu's screen needs the eight base colours; with fewer it draws
    // without. tigetnum gives a negative number for an entry without colours.
    constexpr int minimumColours = 8;
    caps.monochrome = caps.monochrome || tigetnum("colors") < minimumColours;
    caps.scrollRegion = hasStringCapability("csr");
    caps.eraseCharacters = hasStringCapability("ech");
    caps.repeatCharacter = hasStringCapability("rep");
    constexpr std::size_t mode = ModeString::capacity;
    caps.enterAlternateScreen = modeString<mode>("smcup", caps.enterAlternateScreen);
    caps.exitAlternateScreen = modeString<mode>("rmcup", caps.exitAlternateScreen);
    // The cursor is hidden and shown in one family: the entry's pair where it
    // has both, else xterm's (cons25 has cnorm but no civis, and its cnorm
    // does not undo xterm's hiding).
    const ModeString invisible = modeString<mode>("civis", "");
    const ModeString normal = modeString<mode>("cnorm", "");
    if (!invisible.empty() && !normal.empty()) {
        caps.cursorInvisible = invisible;
        caps.cursorNormal = normal;
    }
    caps.keypadOn = modeString<mode>("smkx", caps.keypadOn);
    caps.keypadOff = modeString<mode>("rmkx", caps.keypadOff);
    caps.resetAttributes = modeString<mode>("sgr0", caps.resetAttributes);
    caps.enterLineDrawing = modeString<mode>("smacs", "");
    caps.exitLineDrawing = modeString<mode>("rmacs", "");
    caps.lineDrawingPairs = modeString<LineDrawingPairs::capacity>("acsc", "");
}

struct KeyCapability {
    const char* name;
    std::uint8_t scan;
};

constexpr std::array<KeyCapability, 22> keyCapabilities = {{
    {"kf1", scanCode::f1},      {"kf2", scanCode::f2},     {"kf3", scanCode::f3},
    {"kf4", scanCode::f4},      {"kf5", scanCode::f5},     {"kf6", scanCode::f6},
    {"kf7", scanCode::f7},      {"kf8", scanCode::f8},     {"kf9", scanCode::f9},
    {"kf10", scanCode::f10},    {"kf11", scanCode::f11},   {"kf12", scanCode::f12},
    {"kcuu1", scanCode::up},    {"kcud1", scanCode::down}, {"kcub1", scanCode::left},
    {"kcuf1", scanCode::right}, {"kpp", scanCode::pageUp}, {"knp", scanCode::pageDown},
    {"khome", scanCode::home},  {"kend", scanCode::end},   {"kich1", scanCode::insert},
    {"kdch1", scanCode::del},
}};

constexpr const char* keypadEnterCapability = "kent";

// Entries whose string the decoder refuses (an ordinary byte such as DEL)
// are skipped and not counted.
std::size_t addCurrentEntryKeys(KeyDecoder& decoder) {
    std::size_t added = 0;
    for (const KeyCapability& key : keyCapabilities) {
        added += decoder.addSequence(stringCapability(key.name), key.scan) ? 1 : 0;
    }
    added +=
        decoder.addCharacterSequence(stringCapability(keypadEnterCapability), enterKeyCode) ? 1 : 0;
    return added;
}

// Loads an entry for the while, runs use on it, and puts back whatever entry
// was in use, so that the entry kept for the run is never replaced behind its
// back. False when there is no such entry.
template <typename Use>
bool withEntry(const char* terminalName, int terminalFd, Use use) {
    TERMINAL* const inUse = cur_term;
    int status = 0;
    if (setupterm(terminalName, terminalFd, &status) != setuptermSucceeded) {
        set_curterm(inUse);
        return false;
    }
    use();
    TERMINAL* const loaded = set_curterm(inUse);
    if (loaded != inUse) {
        del_curterm(loaded);
    }
    return true;
}

}  // namespace

bool keepTerminfoEntry(int fd) {
    int error = 0;
    return setupterm(nullptr, fd, &error) == setuptermSucceeded;
}

TerminalCapabilities loadTerminalCapabilities(int fd) {
    TerminalCapabilities caps;
    caps.linuxConsole = namesLinuxConsole();
    // Any value but the empty one asks for no colour (no-color.org).
    const char* noColour = std::getenv("NO_COLOR");
    caps.monochrome = noColour != nullptr && noColour[0] != '\0';
    if (cur_term != nullptr) {  // the entry kept for the run
        readEntry(caps);
        return caps;
    }
    withEntry(nullptr, fd, [&caps] { readEntry(caps); });
    return caps;
}

std::size_t addTerminfoKeys(KeyDecoder& decoder, int terminalFd) {
    if (cur_term != nullptr) {
        return addCurrentEntryKeys(decoder);
    }
    std::size_t added = 0;
    withEntry(nullptr, terminalFd, [&] { added = addCurrentEntryKeys(decoder); });
    return added;
}

std::size_t addTerminfoKeysOf(KeyDecoder& decoder, const char* terminalName) {
    std::size_t added = 0;
    withEntry(terminalName, -1, [&] { added = addCurrentEntryKeys(decoder); });
    return added;
}

bool terminalAddressesCursor() {
    return cur_term == nullptr || hasStringCapability("cup");
}

ModeString lineDrawingSetDesignation() {
    return cur_term == nullptr ? ModeString() : modeString<ModeString::capacity>("enacs", "");
}

}  // namespace quill
