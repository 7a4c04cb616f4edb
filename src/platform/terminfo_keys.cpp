#include "platform/terminfo_keys.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/key_decoder.h"

// Last, and only here: it defines macros such as lines and columns.
#include <term.h>

namespace quill {

namespace {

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
constexpr int setuptermSucceeded = 0;  // curses.h's OK, which term.h alone lacks
constexpr std::uint8_t enterCode = 13;

// The string capability, or an empty text when the entry lacks it
// (tigetstr gives a null pointer for absent and -1 for not a string).
std::string_view capability(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) {
        return {};
    }
    return value;
}

// Entries whose string the decoder refuses (an ordinary byte such as DEL)
// are skipped and not counted.
std::size_t addCurrentEntryKeys(KeyDecoder& decoder) {
    std::size_t added = 0;
    for (const KeyCapability& key : keyCapabilities) {
        added += decoder.addSequence(capability(key.name), key.scan) ? 1 : 0;
    }
    added += decoder.addCharacterSequence(capability(keypadEnterCapability), enterCode) ? 1 : 0;
    return added;
}

// Loads an entry, reads its keys, and puts back whatever entry was in use,
// so that the presenter's entry is never replaced behind its back.
std::size_t addEntryKeysFor(KeyDecoder& decoder, const char* terminalName, int terminalFd) {
    TERMINAL* const inUse = cur_term;
    int status = 0;
    if (setupterm(terminalName, terminalFd, &status) != setuptermSucceeded) {
        set_curterm(inUse);
        return 0;
    }
    const std::size_t added = addCurrentEntryKeys(decoder);
    TERMINAL* const loaded = set_curterm(inUse);
    if (loaded != inUse) {
        del_curterm(loaded);
    }
    return added;
}

}  // namespace

std::size_t addTerminfoKeys(KeyDecoder& decoder, int terminalFd) {
    if (cur_term != nullptr) {
        return addCurrentEntryKeys(decoder);
    }
    return addEntryKeysFor(decoder, nullptr, terminalFd);
}

std::size_t addTerminfoKeysOf(KeyDecoder& decoder, const char* terminalName) {
    return addEntryKeysFor(decoder, terminalName, -1);
}

}  // namespace quill
