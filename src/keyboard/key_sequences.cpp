// SPDX-License-Identifier: MIT
#include "keyboard/key_sequences.h"

#include <cstddef>

#include "keyboard/sequence_bytes.h"
#include "ports/console.h"
#include "text/cp437.h"

namespace quill {

namespace {

constexpr std::uint8_t backspaceCode = 8;
constexpr std::uint8_t tabCode = 9;
constexpr std::uint32_t pasteStartParameter = 200;
// xterm's modifyOtherKeys form: CSI 27 ; modifiers ; character ~
constexpr std::uint32_t otherKeyParameter = 27;
constexpr std::uint32_t parameterLimit = 0xFFFF;

constexpr KeyMeaning key(std::uint8_t scan) {
    return KeyMeaning::extended(scan);
}

// The modifier parameter of xterm's forms: 1 plus a bit each for Shift (1),
// Alt (2), Ctrl (4) and Meta (8); 0 or 1 is none.
constexpr std::uint32_t shiftBit = 1;
constexpr std::uint32_t altBits = 2 | 8;  // Meta is the PC's Alt
constexpr std::uint32_t ctrlBit = 4;
constexpr std::uint32_t shiftModifier = 2;
constexpr std::uint32_t ctrlModifier = 5;
constexpr std::uint32_t ctrlShiftModifier = 6;

// F1 to F4 with a modifier give the PC's own codes, which the BIOS chose by
// Alt before Ctrl before Shift; every other key counts as the plain key.
KeyMeaning withModifier(KeyMeaning plain, std::uint32_t modifier) {
    if (plain.kind != KeyMeaning::Kind::extended || plain.code < scanCode::f1 ||
        plain.code > scanCode::f4 || modifier < 2) {
        return plain;
    }
    const std::uint32_t bits = modifier - 1;
    const std::uint8_t first = (bits & altBits) != 0    ? scanCode::altF1
                               : (bits & ctrlBit) != 0  ? scanCode::ctrlF1
                               : (bits & shiftBit) != 0 ? scanCode::shiftF1
                                                        : scanCode::f1;
    return key(static_cast<std::uint8_t>(first + plain.code - scanCode::f1));
}

// The keys of ESC [ n ~ by n, in the VT220 numbering that xterm, rxvt, the
// Linux console, tmux and PuTTY all follow; 1/4 and 7/8 are the two
// Home/End pairs in use, and 16 and 22 were never assigned.
constexpr std::array<KeyMeaning, 25> numberedKeys = [] {
    std::array<KeyMeaning, 25> keys{};
    keys[1] = keys[7] = key(scanCode::home);
    keys[2] = key(scanCode::insert);
    keys[3] = key(scanCode::del);
    keys[4] = keys[8] = key(scanCode::end);
    keys[5] = key(scanCode::pageUp);
    keys[6] = key(scanCode::pageDown);
    for (std::uint8_t n = 11; n <= 15; ++n) {
        keys[n] = key(static_cast<std::uint8_t>(scanCode::f1 + n - 11));
    }
    for (std::uint8_t n = 17; n <= 21; ++n) {
        keys[n] = key(static_cast<std::uint8_t>(scanCode::f6 + n - 17));
    }
    keys[23] = key(scanCode::f11);
    keys[24] = key(scanCode::f12);
    return keys;
}();

KeyMeaning numberedKeyMeaning(std::uint32_t number) {
    return number < numberedKeys.size() ? numberedKeys[number] : KeyMeaning{};
}

// Meanings by final byte, 0x40 to 0x7E.
constexpr std::uint8_t firstFinal = 0x40;
using FinalTable = std::array<KeyMeaning, 0x7F - firstFinal>;

constexpr void set(FinalTable& table, char final, KeyMeaning meaning) {
    table[static_cast<std::size_t>(final - firstFinal)] = meaning;
}

KeyMeaning lookUp(const FinalTable& table, char final) {
    const auto byte = static_cast<std::uint8_t>(final);
    return isFinalByte(byte) ? table[byte - firstFinal] : KeyMeaning{};
}

// Keys named by a final letter, in ESC [ and ESC O forms alike; the
// lower-case arrows are rxvt's Shift (ESC [ a) and Ctrl (ESC O a) forms.
constexpr FinalTable letterKeys() {
    FinalTable table{};
    set(table, 'A', key(scanCode::up));
    set(table, 'a', key(scanCode::up));
    set(table, 'B', key(scanCode::down));
    set(table, 'b', key(scanCode::down));
    set(table, 'C', key(scanCode::right));
    set(table, 'c', key(scanCode::right));
    set(table, 'D', key(scanCode::left));
    set(table, 'd', key(scanCode::left));
    set(table, 'H', key(scanCode::home));
    set(table, 'F', key(scanCode::end));
    set(table, 'P', key(scanCode::f1));
    set(table, 'Q', key(scanCode::f2));
    set(table, 'R', key(scanCode::f3));
    set(table, 'S', key(scanCode::f4));
    return table;
}

// ESC [ letter, the final bytes whose meaning needs no parameter.
constexpr FinalTable controlSequenceKeys = [] {
    FinalTable table = letterKeys();
    set(table, 'Z', key(scanCode::shiftTab));
    return table;
}();

// ESC O x: the application-mode cursor keys and keypad, VT100 PF1-PF4, and
// PuTTY's VT100+ function keys, which go on from ESC O T (F5) to ESC O [ (F12).
constexpr FinalTable singleShiftKeys = [] {
    FinalTable table = letterKeys();
    for (char final = 'T'; final <= 'Y'; ++final) {
        set(table, final, key(static_cast<std::uint8_t>(scanCode::f5 + (final - 'T'))));
    }
    set(table, 'Z', key(scanCode::f11));
    set(table, '[', key(scanCode::f12));
    set(table, 'M', KeyMeaning::character(enterKeyCode));
    set(table, 'I', KeyMeaning::character(tabCode));
    constexpr std::string_view keypadSymbols = "*+,-./";  // ESC O j to ESC O o
    for (std::size_t i = 0; i < keypadSymbols.size(); ++i) {
        set(table, static_cast<char>('j' + i),
            KeyMeaning::character(static_cast<std::uint8_t>(keypadSymbols[i])));
    }
    // The keypad in application mode (rxvt, mlterm and st send ESC O p to
    // ESC O y for its digits) acts as the PC keypad with NumLock off; its 5
    // gives nothing there, and its point is Delete.
    constexpr std::array<std::uint8_t, 10> keypadDigitKeys = {
        scanCode::insert, scanCode::end,  scanCode::down, scanCode::pageDown, scanCode::left, 0,
        scanCode::right,  scanCode::home, scanCode::up,   scanCode::pageUp,
    };
    for (std::size_t digit = 0; digit < keypadDigitKeys.size(); ++digit) {
        const std::uint8_t scan = keypadDigitKeys[digit];
        set(table, static_cast<char>('p' + digit), scan != 0 ? key(scan) : KeyMeaning{});
    }
    set(table, 'n', key(scanCode::del));
    return table;
}();

// The Linux console's ESC [ [ A to ESC [ [ E: F1 to F5.
KeyMeaning linuxConsoleMeaning(char letter) {
    if (letter >= 'A' && letter <= 'E') {
        return key(static_cast<std::uint8_t>(scanCode::f1 + (letter - 'A')));
    }
    return {};
}

// F1 to F4 as CSI P to S come with no parameter, a lone 1 (ESC [ 1 P), or
// 1 and a modifier of 2 or more (ESC [ 1 ; 5 P); anything else with these
// finals is a report (a cursor position, ESC [ 1 ; 1 R) or no key at all.
bool isFunctionKeyBody(std::string_view body, const Parameters& parameters) {
    if (body.empty() || body == "1") {
        return true;
    }
    std::size_t separators = 0;
    for (char c : body) {
        separators += c == ';' ? 1 : 0;
    }
    return separators == 1 && body[0] == '1' && body[1] == ';' && parameters.values[0] == 1 &&
           parameters.values[1] >= 2;
}

KeyMeaning controlSequenceMeaning(std::string_view sequence) {
    const char final = sequence.back();
    const Parameters parameters = readParameters(sequenceBody(sequence, 2));
    if (!parameters.usable) {
        return {};
    }
    const std::uint32_t first = parameters.values[0];
    switch (final) {
        case '~':
            if (first == otherKeyParameter) {
                return characterMeaning(parameters.values[2]);
            }
            return withModifier(numberedKeyMeaning(first), parameters.values[1]);
        // rxvt's Ctrl, Ctrl+Shift and Shift forms of the ~ keys
        case '^':
            return withModifier(numberedKeyMeaning(first), ctrlModifier);
        case '@':
            return withModifier(numberedKeyMeaning(first), ctrlShiftModifier);
        case '$':
            return withModifier(numberedKeyMeaning(first), shiftModifier);
        case 'u':  // the fixterms/kitty form: CSI character ; modifiers u
            return characterMeaning(first);
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return isFunctionKeyBody(sequenceBody(sequence, 2), parameters)
                       ? withModifier(lookUp(controlSequenceKeys, final), parameters.values[1])
                       : KeyMeaning{};
        default:
            return lookUp(controlSequenceKeys, final);
    }
}

Shape controlSequenceShape(std::string_view sequence) {
    const std::size_t length = sequence.size();
    if (length == 2) {
        return Shape::incomplete;
    }
    const std::uint8_t last = byteAt(sequence, length - 1);
    if (sequence[2] == '[') {  // the Linux console's ESC [ [ letter
        if (length == 3) {
            return Shape::incomplete;
        }
        return isPrintable(last) ? Shape::complete : Shape::broken;
    }
    if (sequence[2] == 'M') {  // an X10 mouse report: three bytes of any value follow
        return length < 6 ? Shape::incomplete : Shape::complete;
    }
    // rxvt ends Shift forms of the ~ keys with $ (ESC [ 5 $), a byte that is
    // otherwise an intermediate; reports that use $ so start with a private marker.
    if (isFinalByte(last) || (last == '$' && !isPrivateMarker(byteAt(sequence, 2)))) {
        return Shape::complete;
    }
    return isSequenceBody(last) ? Shape::incomplete : Shape::broken;
}

Shape singleShiftShape(std::string_view sequence) {
    if (sequence.size() == 2) {
        return Shape::incomplete;
    }
    const std::uint8_t last = byteAt(sequence, sequence.size() - 1);
    if (last >= 0x30 && last <= 0x3F) {  // the modifier digits of ESC O 5 P
        return Shape::incomplete;
    }
    return isPrintable(last) ? Shape::complete : Shape::broken;
}

// The bytes after ESC that open a string: OSC, DCS, APC, PM and SOS.
bool opensString(std::uint8_t byte) {
    return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X';
}

// The 7-bit forms of the 8-bit controls from 0x80 to 0x9F.
constexpr std::array<std::uint8_t, 0x20> sevenBitForms = [] {
    std::array<std::uint8_t, 0x20> forms{};
    forms[0x8F - 0x80] = 'O';  // SS3
    forms[0x90 - 0x80] = 'P';  // DCS
    forms[0x98 - 0x80] = 'X';  // SOS
    forms[0x9B - 0x80] = '[';  // CSI
    forms[0x9D - 0x80] = ']';  // OSC
    forms[0x9E - 0x80] = '^';  // PM
    forms[0x9F - 0x80] = '_';  // APC
    return forms;
}();

}  // namespace

Shape escapeShape(std::string_view sequence) {
    if (sequence.size() == 1) {
        return Shape::incomplete;
    }
    switch (sequence[1]) {
        case '[':
            return controlSequenceShape(sequence);
        case 'O':
            return singleShiftShape(sequence);
        default:
            break;
    }
    if (opensString(byteAt(sequence, 1))) {
        return sequence.size() == 2 ? Shape::incomplete : Shape::string;
    }
    return Shape::escapeAlone;
}

Parameters readParameters(std::string_view body) {
    Parameters parameters;
    if (!body.empty() && isPrivateMarker(byteAt(body, 0))) {
        parameters.usable = false;
        return parameters;
    }
    std::size_t index = 0;
    bool inSubParameter = false;  // kitty's 97:65 alternate-key fields
    for (char c : body) {
        if (c >= '0' && c <= '9') {
            if (!inSubParameter && index < parameters.values.size()) {
                auto& value = parameters.values[index];
                value = value * 10 + static_cast<std::uint32_t>(c - '0');
                value = value > parameterLimit ? parameterLimit : value;
            }
        } else if (c == ';') {
            ++index;
            inSubParameter = false;
        } else if (c == ':') {
            inSubParameter = true;
        } else {
            parameters.usable = false;
        }
    }
    return parameters;
}

KeyMeaning characterMeaning(std::uint32_t codePoint) {
    switch (codePoint) {
        case 0x00:
            return key(scanCode::ctrlAt);
        case '\n':
            return KeyMeaning::character(enterKeyCode);
        case 0x7F:
            return KeyMeaning::character(backspaceCode);
        default:
            break;
    }
    if (codePoint < 0x80) {
        return KeyMeaning::character(static_cast<std::uint8_t>(codePoint));
    }
    const std::uint8_t code = cp437UpperFromUnicode(codePoint);
    return code != 0 ? KeyMeaning::character(code) : KeyMeaning{};
}

KeyMeaning escapeSequenceMeaning(std::string_view sequence) {
    if (sequence[1] == 'O') {
        // ESC O 2 P (old xterm) or ESC O 1 ; 2 P: the last number is the modifier.
        const Parameters parameters = readParameters(sequenceBody(sequence, 2));
        const std::uint32_t modifier =
            parameters.values[1] != 0 ? parameters.values[1] : parameters.values[0];
        return withModifier(lookUp(singleShiftKeys, sequence.back()),
                            parameters.usable ? modifier : 0);
    }
    if (sequence[2] == '[') {
        return linuxConsoleMeaning(sequence[3]);
    }
    return controlSequenceMeaning(sequence);
}

bool isPasteStart(std::string_view sequence) {
    if (sequence[1] != '[' || sequence.back() != '~') {
        return false;
    }
    const Parameters parameters = readParameters(sequenceBody(sequence, 2));
    return parameters.usable && parameters.values[0] == pasteStartParameter;
}

std::uint8_t sevenBitIntroducer(std::uint32_t control) {
    return control >= 0x80 && control <= 0x9F ? sevenBitForms[control - 0x80] : 0;
}

}  // namespace quill
