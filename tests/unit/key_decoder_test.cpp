#include "keyboard/key_decoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/terminfo.h"

namespace quill {
namespace {

using namespace std::literals;
using Codes = std::vector<int>;  // int, so that a failure prints numbers
using Prepare = std::function<void(KeyDecoder&)>;

constexpr std::uint64_t startMs = 1000;

Codes takeAll(KeyDecoder& decoder) {
    Codes codes;
    while (decoder.hasCode()) {
        codes.push_back(decoder.takeCode());
    }
    return codes;
}

Codes key(std::uint8_t scan) {
    return {0, scan};
}

Codes join(std::initializer_list<Codes> parts) {
    Codes all;
    for (const Codes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// A mouse action as the tables write it; every case is fed at startMs.
struct Action {
    MouseAction::Kind kind;
    int column;
    int row;
    bool operator==(const Action&) const = default;
};
using Actions = std::vector<Action>;

void PrintTo(const Action& action, std::ostream* out) {
    *out << "{kind " << static_cast<int>(action.kind) << ", column " << action.column << ", row "
         << action.row << "}";
}

Actions takeAllActions(KeyDecoder& decoder) {
    Actions actions;
    for (MouseAction action = decoder.takeMouseAction(); action.kind != MouseAction::Kind::none;
         action = decoder.takeMouseAction()) {
        EXPECT_EQ(action.timeMs, startMs);
        actions.push_back({action.kind, action.column, action.row});
    }
    return actions;
}

struct Case {
    std::string_view label;
    std::string_view bytes;
    Codes codes;
    Actions actions = {};
};

// What is left held at the end of a case: nothing, or something that the
// case settles by letting its wait run out (a lone ESC, a string opening).
enum class End { complete, settled };

struct Decoded {
    Codes codes;
    Actions actions;
    bool waiting = false;
    std::vector<DeviceQuestion> answered;
};

Decoded decodeInParts(const Prepare& prepare, const std::vector<std::string_view>& parts, End end) {
    KeyDecoder decoder;
    if (prepare) {
        prepare(decoder);
    }
    for (std::string_view part : parts) {
        decoder.feed(part, startMs);
    }
    if (end == End::settled) {
        decoder.timeout(decoder.deadlineMs());
    }
    Decoded decoded;
    decoded.waiting = decoder.waitingForMore();
    decoded.codes = takeAll(decoder);
    decoded.actions = takeAllActions(decoder);
    for (DeviceQuestion q = decoder.takeDeviceAnswer(); q != DeviceQuestion::none;
         q = decoder.takeDeviceAnswer()) {
        decoded.answered.push_back(q);
    }
    return decoded;
}

void expectDecoded(const Decoded& decoded, const Case& c, const std::string& how) {
    EXPECT_EQ(decoded.codes, c.codes) << how;
    EXPECT_EQ(decoded.actions, c.actions) << how;
    EXPECT_FALSE(decoded.waiting) << how;
}

// Bytes of one read may end anywhere, so each case must decode the same fed
// whole, split in two at every point, and one byte at a time. All parts are
// read at the same moment: they arrive together, as one burst.
void expectDecodes(const Case& c, const Prepare& prepare = {}, End end = End::complete) {
    SCOPED_TRACE(std::string(c.label));
    expectDecoded(decodeInParts(prepare, {c.bytes}, end), c, "fed whole");
    for (std::size_t split = 1; split < c.bytes.size(); ++split) {
        expectDecoded(
            decodeInParts(prepare, {c.bytes.substr(0, split), c.bytes.substr(split)}, end), c,
            "split after byte " + std::to_string(split));
    }
    std::vector<std::string_view> bytes;
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
        bytes.push_back(c.bytes.substr(i, 1));
    }
    expectDecoded(decodeInParts(prepare, bytes, end), c, "fed byte by byte");
}

void expectAllDecode(const std::vector<Case>& cases, const Prepare& prepare = {},
                     End end = End::complete) {
    for (const Case& c : cases) {
        expectDecodes(c, prepare, end);
    }
}

const Codes up = key(scanCode::up);
const Codes down = key(scanCode::down);
const Codes left = key(scanCode::left);
const Codes right = key(scanCode::right);
const Codes home = key(scanCode::home);
const Codes end = key(scanCode::end);
const Codes pageUp = key(scanCode::pageUp);
const Codes pageDown = key(scanCode::pageDown);
const Codes insert = key(scanCode::insert);
const Codes del = key(scanCode::del);
const Codes f1 = key(scanCode::f1);
const Codes f2 = key(scanCode::f2);
const Codes f3 = key(scanCode::f3);
const Codes f4 = key(scanCode::f4);
const Codes f5 = key(scanCode::f5);

TEST(KeyDecoderForms, XtermNormalCursorMode) {
    expectAllDecode({
        {"Up", "\033[A", up},          {"Down", "\033[B", down},      {"Right", "\033[C", right},
        {"Left", "\033[D", left},      {"Home", "\033[H", home},      {"End", "\033[F", end},
        {"F1", "\033OP", f1},          {"F2", "\033OQ", f2},          {"F3", "\033OR", f3},
        {"F4", "\033OS", f4},          {"F5", "\033[15~", f5},        {"F6", "\033[17~", key(64)},
        {"F7", "\033[18~", key(65)},   {"F8", "\033[19~", key(66)},   {"F9", "\033[20~", key(67)},
        {"F10", "\033[21~", key(68)},  {"F11", "\033[23~", key(133)}, {"F12", "\033[24~", key(134)},
        {"Insert", "\033[2~", insert}, {"Delete", "\033[3~", del},    {"PgUp", "\033[5~", pageUp},
        {"PgDn", "\033[6~", pageDown},
    });
}

TEST(KeyDecoderForms, XtermApplicationCursorMode) {
    expectAllDecode({
        {"Up", "\033OA", up},
        {"Down", "\033OB", down},
        {"Right", "\033OC", right},
        {"Left", "\033OD", left},
        {"Home", "\033OH", home},
        {"End", "\033OF", end},
        {"keypad Enter", "\033OM", {13}},
    });
}

TEST(KeyDecoderForms, TmuxAndScreen) {
    expectAllDecode({
        {"Home", "\033[1~", home},
        {"End", "\033[4~", end},
        {"Up", "\033OA", up},
        {"F1", "\033OP", f1},
        {"F5", "\033[15~", f5},
        {"xterm-keys Ctrl+Up", "\033[1;5A", up},
        {"xterm-keys Ctrl+PgDn", "\033[6;5~", pageDown},
    });
}

TEST(KeyDecoderForms, Rxvt) {
    expectAllDecode({
        {"Home", "\033[7~", home},
        {"End", "\033[8~", end},
        {"F1", "\033[11~", f1},
        {"F2", "\033[12~", f2},
        {"F3", "\033[13~", f3},
        {"F4", "\033[14~", f4},
        {"Shift+Up", "\033[a", up},
        {"Shift+Down", "\033[b", down},
        {"Shift+Right", "\033[c", right},
        {"Shift+Left", "\033[d", left},
        {"Ctrl+Up", "\033Oa", up},
        {"Ctrl+Left", "\033Od", left},
        {"Ctrl+PgUp", "\033[5^", pageUp},
        {"Shift+PgDn", "\033[6$", pageDown},
        {"Ctrl+Shift+Home", "\033[7@", home},
        {"Shift+Insert", "\033[2$", insert},
    });
}

TEST(KeyDecoderForms, RxvtShiftFormDoesNotSwallowTheNextKey) {
    expectDecodes({"Shift+PgUp then Q", "\033[5$Q", join({pageUp, {'Q'}})});
}

TEST(KeyDecoderForms, LinuxConsole) {
    expectAllDecode({
        {"F1", "\033[[A", f1},
        {"F2", "\033[[B", f2},
        {"F3", "\033[[C", f3},
        {"F4", "\033[[D", f4},
        {"F5", "\033[[E", f5},
        {"Home", "\033[1~", home},
        {"End", "\033[4~", end},
        {"keypad 5", "\033[G", {}},
        {"unknown ESC [ [", "\033[[Z", {}},
    });
}

TEST(KeyDecoderForms, Putty) {
    expectAllDecode({
        {"ESC [n~ F1", "\033[11~", f1},
        {"ESC [n~ F4", "\033[14~", f4},
        {"Home", "\033[1~", home},
        {"End", "\033[4~", end},
        {"VT100+ F5", "\033OT", f5},
        {"VT100+ F6", "\033OU", key(64)},
        {"VT100+ F10", "\033OY", key(68)},
        {"VT100+ F11", "\033OZ", key(133)},
        {"VT100+ F12", "\033O[", key(134)},
        {"keypad 0", "\033Op", {'0'}},
        {"keypad 9", "\033Oy", {'9'}},
        {"keypad minus", "\033Om", {'-'}},
        {"keypad point", "\033On", {'.'}},
    });
}

TEST(KeyDecoderForms, Vt220AndOthers) {
    expectAllDecode({
        {"PF1", "\033OP", f1},
        {"PF4", "\033OS", f4},
        {"F6", "\033[17~", key(64)},
        {"Find", "\033[1~", home},
        {"Insert Here", "\033[2~", insert},
        {"Remove", "\033[3~", del},
        {"Select", "\033[4~", end},
        {"Prev Screen", "\033[5~", pageUp},
        {"Next Screen", "\033[6~", pageDown},
        {"ESC [1P F1", "\033[1P", f1},
        {"ESC [1Q F2", "\033[1Q", f2},
        {"ESC [1R F3", "\033[1R", f3},
        {"ESC [1S F4", "\033[1S", f4},
    });
}

TEST(KeyDecoderForms, ModifiedKeysCountAsPlain) {
    expectAllDecode({
        {"Ctrl+F1", "\033[1;5P", f1},
        {"Shift+Up", "\033[1;2A", up},
        {"Ctrl+PgUp", "\033[5;5~", pageUp},
        {"Alt+Home", "\033[1;3H", home},
        {"Shift+F5", "\033[15;2~", f5},
        {"old xterm Shift+F1", "\033O2P", f1},
        {"Shift+Tab", "\033[Z", key(scanCode::shiftTab)},
        {"modifyOtherKeys Ctrl+Enter", "\033[27;5;13~", {13}},
        {"CSI u Ctrl+a", "\033[97;5u", {'a'}},
        {"CSI u Esc", "\033[27u", {27}},
        {"CSI u with alternate key", "\033[97:65;2u", {'a'}},
        {"CSI u e acute", "\033[233u", {130}},
    });
}

TEST(KeyDecoderForms, EnterForms) {
    expectAllDecode({
        {"CR", "\r", {13}},
        {"LF", "\n", {13}},
        {"keypad Enter", "\033OM", {13}},
        {"CR LF is one line end", "\r\n", {13}},
        {"CR NUL is one line end",
         "\r"sv
         "\0"sv,
         {13}},
        {"two CRs", "\r\r", {13, 13}},
        {"two LFs", "\n\n", {13, 13}},
        {"LF CR", "\n\r", {13, 13}},
        {"CR CR LF", "\r\r\n", {13, 13}},
        {"CR then typing", "\rx\n", {13, 'x', 13}},
    });
}

TEST(KeyDecoderForms, BackspaceAndControlKeys) {
    expectAllDecode({
        {"DEL", "\x7f", {8}},
        {"BS", "\b", {8}},
        {"Ctrl-C", "\x03", {3}},
        {"Tab", "\t", {9}},
        {"Ctrl-A", "\x01", {1}},
        {"Ctrl-L", "\x0c", {12}},
        {"Ctrl-@", "\0"sv, key(scanCode::ctrlAt)},
        {"dispatch look-alikes", "QIPH;<=>?", {'Q', 'I', 'P', 'H', ';', '<', '=', '>', '?'}},
    });
}

TEST(KeyDecoderForms, BytesAboveAscii) {
    expectAllDecode({
        {"e acute", "\xc3\xa9", {130}},
        {"double top-left corner", "\xe2\x95\x94", {201}},
        {"degree", "\xc2\xb0", {248}},
        {"no-break space", "\xc2\xa0", {255}},
        {"sharp s", "\xc3\x9f", {225}},
        {"euro has no code", "\xe2\x82\xac", {}},
        {"emoji has no code", "\xf0\x9f\x98\x80", {}},
        {"C1 control has no code", "\xc2\x85", {}},
        {"Latin-1 e acute", "\xe9x", {0xe9, 'x'}},
        {"lone FF", "\xff", {0xff}},
        {"lone continuation", "\x80", {0x80}},
        {"overlong NUL", "\xc0\x80", {0xc0, 0x80}},
        {"overlong slash", "\xe0\x80\xaf", {0xe0, 0x80, 0xaf}},
        {"surrogate", "\xed\xa0\x80", {0xed, 0xa0, 0x80}},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", {0xf4, 0x90, 0x80, 0x80}},
        {"cut short by a letter", "\xe2\x95x", {0xe2, 0x95, 'x'}},
        {"cut short by a key", "\xe9\033[A", join({{0xe9}, up})},
        {"two characters", "\xc3\xa9\xc3\xa9", {130, 130}},
    });
}

TEST(KeyDecoderForms, UnknownSequencesDroppedWhole) {
    const std::string overlong = "\033[" + std::string(100, '1') + "~y";
    expectAllDecode({
        {"unassigned ~ key", "\033[99~x", {'x'}},
        {"F13", "\033[25~", {}},
        {"private report", "\033[?1;2c", {}},
        {"intermediate byte", "\033[1 q", {}},
        {"keypad 5", "\033[E", {}},
        {"SS3 keypad 5", "\033OE", {}},
        {"focus in", "\033[I", {}},
        {"sun function key", "\033[224z", {}},
        {"SGR mouse press", "\033[<0;12;5M", {}},
        {"SGR mouse release", "\033[<0;12;5mx", {'x'}},
        {"urxvt mouse", "\033[32;10;5M", {}},
        {"X10 mouse", "\033[M !!", {}},
        {"X10 mouse with high bytes", "\033[M\xff\x1b\xffQ", {'Q'}},
        {"bracketed paste", "\033[200~paste Q\r\033[201~x", {'x'}},
        {"paste holding a near end mark", "\033[200~a\033[20\033[201~b", {'b'}},
        {"overlong sequence", overlong, {'y'}},
    });
}

// The answers to the console's questions, however a read splits them:
// reported in order, never keys.
TEST(KeyDecoderDeviceAnswers, TakenWholeAndReportedInOrder) {
    using Answered = std::vector<DeviceQuestion>;
    constexpr DeviceQuestion attributes = DeviceQuestion::attributes;
    constexpr DeviceQuestion status = DeviceQuestion::status;
    const struct {
        std::string_view label;
        std::string_view bytes;
        Codes codes;
        Answered answered;
    } cases[] = {
        {"tmux and screen", "\033[?1;2c", {}, {attributes}},
        {"Linux console", "\033[?6c", {}, {attributes}},
        {"no parameters", "\033[?c", {}, {attributes}},
        {"xterm as a VT420, longer than any key",
         "\033[?64;1;2;6;9;15;16;17;18;21;22;28;29c",
         {},
         {attributes}},
        {"8-bit CSI", "\x9b?62;22c", {}, {attributes}},
        {"status", "\033[0n", {}, {status}},
        {"status with a fault", "\033[3n", {}, {status}},
        {"between keys",
         "\033[A\033[?62;22cx\033[0n\033[B",
         join({up, {'x'}, down}),
         {attributes, status}},
        {"one answered twice", "\033[?1;2c\033[?1;2c", {}, {attributes, attributes}},
        {"rxvt Shift-Right is a key", "\033[c", right, {}},
        {"secondary attributes are no answer", "\033[>41;390;0cx", {'x'}, {}},
        {"other private report", "\033[?1;2$yx", {'x'}, {}},
        {"other status number", "\033[5nx", {'x'}, {}},
        {"long private sequence with another final",
         "\033[?64;1;2;6;9;15;16;17;18;21;22;28;29~x",
         {'x'},
         {}},
        {"long private sequence with another body",
         "\033[?64;1;2;6;9;15;16;17;18;21;22;28 cx",
         {'x'},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label));
        const auto check = [&](const std::vector<std::string_view>& parts, const char* how) {
            const Decoded decoded = decodeInParts({}, parts, End::complete);
            EXPECT_EQ(decoded.codes, c.codes) << how;
            EXPECT_EQ(decoded.answered, c.answered) << how;
            EXPECT_FALSE(decoded.waiting) << how;
        };
        check({c.bytes}, "fed whole");
        std::vector<std::string_view> bytes;
        for (std::size_t i = 0; i < c.bytes.size(); ++i) {
            bytes.push_back(c.bytes.substr(i, 1));
            check({c.bytes.substr(0, i), c.bytes.substr(i)}, "split");
        }
        check(bytes, "fed byte by byte");
    }
}

TEST(KeyDecoderDeviceAnswers, BoundedQueueAndClearDropsThem) {
    KeyDecoder decoder;
    for (std::size_t i = 0; i < KeyDecoder::answerCapacity + 3; ++i) {
        decoder.feed(i % 2 == 0 ? "\033[?1;2c" : "\033[0n", startMs);
    }
    std::size_t taken = 0;
    while (decoder.takeDeviceAnswer() != DeviceQuestion::none) {
        ++taken;
    }
    EXPECT_EQ(taken, KeyDecoder::answerCapacity);
    decoder.feed("\033[?1;2c", startMs);
    decoder.clear();
    EXPECT_EQ(decoder.takeDeviceAnswer(), DeviceQuestion::none);
}

// Their contents are key look-alikes on purpose: none of them may act.
TEST(KeyDecoderStrings, DroppedWholeUpToTheirEnd) {
    expectAllDecode({
        {"OSC title ended by BEL", "\033]0;?Q=P\ax", {'x'}},
        {"OSC colour reply ended by ST", "\033]11;rgb:0000/0000/0000\033\\x", {'x'}},
        {"OSC ended by 8-bit ST", "\033]2;H?\x9cx", {'x'}},
        {"OSC ended by ST as UTF-8", "\033]2;H?\xc2\x9cx", {'x'}},
        {"empty OSC", "\033]\ax", {'x'}},
        {"DCS status reply", "\033P1$r0m\033\\x", {'x'}},
        {"DCS version reply", "\033P>|term(1.0)\033\\x", {'x'}},
        {"DCS ended by BEL", "\033P?Q\ax", {'x'}},
        {"APC", "\033_Gi=31;OK\033\\x", {'x'}},
        {"PM", "\033^=?;\033\\x", {'x'}},
        {"SOS", "\033XQ;P\033\\x", {'x'}},
        {"control bytes inside", "\033]0;a\rb\x03\ax", {'x'}},
        {"UTF-8 inside", "\033]0;\xc3\xa9\ax", {'x'}},
        {"0x9C inside a UTF-8 character", "\033]0;\xe2\x80\x9cQ\xe2\x80\x9d\ax", {'x'}},
        {"two strings", "\033]0;?\a\033P?\033\\x", {'x'}},
        {"string then a key", "\033]0;?\a\033[A", up},
        {"ESC without ST ends the string and begins a key", "\033]0;?\033[B", down},
        {"CAN cancels and is a key", "\033]0;?\x18x", {24, 'x'}},
        {"SUB cancels and is a key", "\033P?\x1ax", {26, 'x'}},
        {"Alt+P then a key", "\033P\033[B", down},
        {"stray ST", "\033\\x", {'x'}},
    });
}

TEST(KeyDecoderStrings, EightBitIntroducers) {
    expectAllDecode({
        {"OSC",
         "\x9d"
         "0;?Q\ax",
         {'x'}},
        {"DCS", "\x90?Q\x9cx", {'x'}},
        {"APC", "\x9f?Q\x9cx", {'x'}},
        {"PM", "\x9e?Q\x9cx", {'x'}},
        {"SOS", "\x98?Q\x9cx", {'x'}},
        {"OSC as UTF-8",
         "\xc2\x9d"
         "0;?Q\xc2\x9cx",
         {'x'}},
        {"DCS as UTF-8", "\xc2\x90?Q\033\\x", {'x'}},
    });
}

TEST(KeyDecoderForms, EightBitControlSequences) {
    expectAllDecode({
        {"CSI Up",
         "\x9b"
         "A",
         up},
        {"CSI F5",
         "\x9b"
         "15~",
         f5},
        {"CSI with modifiers",
         "\x9b"
         "1;5B",
         down},
        {"CSI as UTF-8",
         "\xc2\x9b"
         "B",
         down},
        {"SS3 F1", "\x8fP", f1},
        {"SS3 as UTF-8", "\xc2\x8fQ", f2},
        {"CSI report dropped", "\x9b?1;2cx", {'x'}},
        {"CSI interrupted by another",
         "\x9b\x9b"
         "A",
         up},
        {"Esc then CSI",
         "\033\x9b"
         "A",
         join({{27}, up})},
        {"other 8-bit controls pass as their value", "\x85\x9c", {0x85, 0x9c}},
        {"other C1 controls as UTF-8 have no code", "\xc2\x85", {}},
    });
    expectAllDecode(
        {
            {"lone CSI", "\x9b", {}},
            {"lone CSI as UTF-8", "\xc2\x9b", {}},
            {"lone DCS", "\x90", {}},
        },
        {}, End::settled);
}

TEST(KeyDecoderForms, InterruptedSequenceGivesUpOnlyItsStart) {
    expectAllDecode({
        {"ESC [ then a key", "\033[\033[A", up},
        {"ESC [ 1 then Enter", "\033[1\r", {13}},
        {"ESC O then Backspace", "\033O\x7f", {8}},
        {"modifier form then Ctrl-C", "\033[1;5\x03", {3}},
        {"Linux form then a UTF-8 character", "\033[[\xc3\xa9", {130}},
    });
}

// Terminals send Alt+key as ESC and the key in one write; the PC gave a
// code for it that nothing in the menu matches.
TEST(KeyDecoderForms, AltWithAPrintableKeyIsDropped) {
    expectAllDecode({
        {"Alt+x", "\033x", {}},
        {"Alt+? is not F5", "\033?", {}},
        {"Alt+H is not Up", "\033H", {}},
        {"Alt+= is not F3", "\033=", {}},
        {"Alt+Space", "\033 ", {}},
        {"Alt+Q then Q", "\033QQ", {'Q'}},
        {"Alt+x then Up", "\033x\033[A", up},
        {"Esc then Esc then Alt+x", "\033\033\033x", {27, 27}},
    });
}

// These begin sequences or strings, so they wait like any unfinished one and
// are dropped when the wait runs out: Alt with that key all the same.
TEST(KeyDecoderForms, AltWithAKeyThatOpensASequenceIsDroppedAfterTheWait) {
    expectAllDecode(
        {
            {"Alt+[", "\033[", {}},
            {"Alt+O", "\033O", {}},
            {"Alt+P", "\033P", {}},
            {"Alt+]", "\033]", {}},
            {"Alt+_", "\033_", {}},
            {"Alt+^", "\033^", {}},
            {"Alt+X", "\033X", {}},
        },
        {}, End::settled);
}

TEST(KeyDecoderForms, EscapeBeforeAnyOtherByteIsEscThenTheByte) {
    expectAllDecode({
        {"Esc then Up", "\033\033[A", join({{27}, up})},
        {"Esc then Down", "\033\033[B", join({{27}, down})},
        {"Esc then F1", "\033\033OP", join({{27}, f1})},
        {"Alt+Enter", "\033\r", {27, 13}},
        {"Alt+Backspace", "\033\x7f", {27, 8}},
        {"Alt+Tab", "\033\t", {27, 9}},
        {"Alt+e acute", "\033\xc3\xa9", {27, 130}},
        {"Alt+NUL", "\033\0"sv, join({{27}, key(scanCode::ctrlAt)})},
    });
    expectAllDecode(
        {
            {"lone Esc", "\033", {27}},
            {"Esc Esc", "\033\033", {27, 27}},
        },
        {}, End::settled);
}

TEST(KeyDecoderForms, KeysAmongTyping) {
    expectDecodes(
        {"mixed", "ab\033[Bc\033OP\xc3\xa9\r", join({{'a', 'b'}, down, {'c'}, f1, {130, 13}})});
}

const Codes mouse = key(mouseScanCode);
constexpr auto press = MouseAction::Kind::press;
constexpr auto wheelUp = MouseAction::Kind::wheelUp;
constexpr auto wheelDown = MouseAction::Kind::wheelDown;

// Each report is followed by x, to show that nothing of it leaks and that
// what comes after is decoded.
const std::vector<Case> mouseReports = {
    {"SGR left press", "\033[<0;12;5Mx", join({mouse, {'x'}}), {{press, 12, 5}}},
    {"SGR release", "\033[<0;12;5mx", {'x'}},
    {"SGR press and release",
     "\033[<0;80;25M\033[<0;80;25mx",
     join({mouse, {'x'}}),
     {{press, 80, 25}}},
    {"SGR wheel up", "\033[<64;3;4Mx", join({mouse, {'x'}}), {{wheelUp, 3, 4}}},
    {"SGR wheel down", "\033[<65;3;4Mx", join({mouse, {'x'}}), {{wheelDown, 3, 4}}},
    {"SGR Ctrl+press", "\033[<16;1;1Mx", join({mouse, {'x'}}), {{press, 1, 1}}},
    {"SGR Shift+Alt+wheel", "\033[<76;2;2Mx", join({mouse, {'x'}}), {{wheelUp, 2, 2}}},
    {"SGR far outside the screen", "\033[<0;300;200Mx", join({mouse, {'x'}}), {{press, 300, 200}}},
    {"SGR middle button", "\033[<1;5;5Mx", {'x'}},
    {"SGR right button", "\033[<2;5;5Mx", {'x'}},
    {"SGR wheel sideways", "\033[<66;5;5Mx", {'x'}},
    {"SGR drag", "\033[<32;5;5Mx", {'x'}},
    {"SGR motion without button", "\033[<35;5;5Mx", {'x'}},
    {"SGR extra button", "\033[<128;5;5Mx", {'x'}},
    {"SGR column 0", "\033[<0;0;5Mx", {'x'}},
    {"SGR without coordinates", "\033[<0Mx", {'x'}},
    {"SGR after 8-bit CSI", "\x9b<0;7;8Mx", join({mouse, {'x'}}), {{press, 7, 8}}},
    {"X10 left press", "\033[M !!x", join({mouse, {'x'}}), {{press, 1, 1}}},
    {"X10 press at 80,25", "\033[M p9x", join({mouse, {'x'}}), {{press, 80, 25}}},
    {"X10 wheel up", "\033[M`+%x", join({mouse, {'x'}}), {{wheelUp, 11, 5}}},
    {"X10 wheel down", "\033[Ma+%x", join({mouse, {'x'}}), {{wheelDown, 11, 5}}},
    {"X10 release", "\033[M#!!x", {'x'}},
    {"X10 key look-alikes", "\033[M?QPx", {'x'}},
    {"X10 control bytes", "\033[M\x1b\r\x03x", {'x'}},
    {"X10 high bytes", "\033[M\xff\x1b\xffx", {'x'}},
    {"X10 coordinate byte of 32", "\033[M  !x", {'x'}},
    {"two reports in order",
     "\033[<65;3;4M\033[M !!x",
     join({mouse, mouse, {'x'}}),
     {{wheelDown, 3, 4}, {press, 1, 1}}},
    {"among typing", "a\033[<0;2;3Mb", join({{'a'}, mouse, {'b'}}), {{press, 2, 3}}},
};

// Without the mouse asked for, each report is dropped whole, codes and action.
Case withoutMouse(const Case& c) {
    Codes codes;
    for (std::size_t i = 0; i < c.codes.size(); ++i) {
        if (c.codes[i] == 0 && i + 1 < c.codes.size() && c.codes[i + 1] == mouseScanCode) {
            ++i;
        } else {
            codes.push_back(c.codes[i]);
        }
    }
    return {c.label, c.bytes, codes};
}

TEST(KeyDecoderMouse, ReportsDecodedWhenAccepted) {
    expectAllDecode(mouseReports, [](KeyDecoder& decoder) { decoder.acceptMouse(true); });
}

TEST(KeyDecoderMouse, ReportsDroppedWholeByDefault) {
    std::vector<Case> dropped;
    for (const Case& c : mouseReports) {
        dropped.push_back(withoutMouse(c));
    }
    expectAllDecode(dropped);
    expectAllDecode(dropped, [](KeyDecoder& decoder) {
        decoder.acceptMouse(true);
        decoder.acceptMouse(false);
    });
}

TEST(KeyDecoderMouse, ActionCarriesTheTimeOfTheReadThatCompletedIt) {
    KeyDecoder decoder;
    decoder.acceptMouse(true);
    decoder.feed("\033[<0;4", startMs);
    decoder.feed(";9M", startMs + 10);
    EXPECT_EQ(takeAll(decoder), mouse);
    const MouseAction action = decoder.takeMouseAction();
    EXPECT_EQ(action.kind, press);
    EXPECT_EQ(action.column, 4);
    EXPECT_EQ(action.row, 9);
    EXPECT_EQ(action.timeMs, startMs + 10);
    EXPECT_EQ(decoder.takeMouseAction().kind, MouseAction::Kind::none);
}

TEST(KeyDecoderMouse, FullQueueDropsTheReportWhole) {
    KeyDecoder decoder;
    decoder.acceptMouse(true);
    decoder.feed(std::string(KeyDecoder::codeCapacity - 1, 'a'), startMs);
    decoder.feed("\033[<0;4;9M", startMs);
    EXPECT_EQ(takeAll(decoder), Codes(KeyDecoder::codeCapacity - 1, 'a'));
    EXPECT_EQ(decoder.takeMouseAction().kind, MouseAction::Kind::none);
}

TEST(KeyDecoderMouse, EveryCodeOfAFullQueueCanBeAMouseAction) {
    KeyDecoder decoder;
    decoder.acceptMouse(true);
    std::string reports;
    for (std::size_t i = 0; i < KeyDecoder::codeCapacity; ++i) {
        reports += "\033[<64;1;" + std::to_string(i + 1) + "M";
    }
    decoder.feed(reports, startMs);
    EXPECT_EQ(decoder.freeCodeSpace(), 0u);
    for (std::size_t i = 0; i < KeyDecoder::codeCapacity / 2; ++i) {
        ASSERT_EQ(decoder.takeCode(), 0);
        ASSERT_EQ(decoder.takeCode(), mouseScanCode);
        const MouseAction action = decoder.takeMouseAction();
        ASSERT_EQ(action.kind, wheelUp);
        ASSERT_EQ(action.row, static_cast<int>(i + 1));
    }
    EXPECT_EQ(decoder.takeMouseAction().kind, MouseAction::Kind::none);
}

TEST(KeyDecoderMouse, ClearDropsWaitingActions) {
    KeyDecoder decoder;
    decoder.acceptMouse(true);
    decoder.feed("\033[<0;4;9M", startMs);
    decoder.clear();
    EXPECT_FALSE(decoder.hasCode());
    EXPECT_EQ(decoder.takeMouseAction().kind, MouseAction::Kind::none);
    decoder.feed("\033[<65;1;2M", startMs);
    EXPECT_EQ(takeAll(decoder), mouse);
    EXPECT_EQ(decoder.takeMouseAction().kind, wheelDown);
}

TEST(KeyDecoderTiming, LoneEscapeIsHeldUntilTheWaitEnds) {
    KeyDecoder decoder;
    decoder.feed("\033", startMs);
    EXPECT_TRUE(decoder.waitingForMore());
    EXPECT_FALSE(decoder.hasCode());
    EXPECT_EQ(decoder.deadlineMs(), startMs + KeyDecoder::escapeWaitMs);

    decoder.timeout(startMs + KeyDecoder::escapeWaitMs - 1);
    EXPECT_TRUE(decoder.waitingForMore());
    EXPECT_FALSE(decoder.hasCode());

    decoder.timeout(startMs + KeyDecoder::escapeWaitMs);
    EXPECT_FALSE(decoder.waitingForMore());
    EXPECT_EQ(takeAll(decoder), Codes{27});
}

TEST(KeyDecoderTiming, WaitRunsFromTheLastByte) {
    KeyDecoder decoder;
    decoder.feed("\033", startMs);
    decoder.feed("[", startMs + 20);
    EXPECT_EQ(decoder.deadlineMs(), startMs + 20 + KeyDecoder::escapeWaitMs);
    decoder.feed("1", startMs + 40);
    decoder.feed("~", startMs + 60);
    EXPECT_EQ(takeAll(decoder), home);
}

TEST(KeyDecoderTiming, EmptyFeedDoesNotExtendTheWait) {
    KeyDecoder decoder;
    decoder.feed("\033", startMs);
    decoder.feed("", startMs + 20);
    EXPECT_EQ(decoder.deadlineMs(), startMs + KeyDecoder::escapeWaitMs);
}

TEST(KeyDecoderTiming, NothingHeldMeansNoDeadline) {
    KeyDecoder decoder;
    EXPECT_EQ(decoder.deadlineMs(), std::numeric_limits<std::uint64_t>::max());
    decoder.feed("\033[A", startMs);
    EXPECT_FALSE(decoder.waitingForMore());
    EXPECT_EQ(decoder.deadlineMs(), std::numeric_limits<std::uint64_t>::max());
}

TEST(KeyDecoderTiming, UnfinishedSequenceIsDroppedAtTheDeadline) {
    for (std::string_view start :
         {"\033["sv, "\033O"sv, "\033[1;5"sv, "\033[["sv, "\033[M !"sv, "\033O5"sv}) {
        SCOPED_TRACE(std::string(start.substr(1)));
        KeyDecoder decoder;
        decoder.feed(start, startMs);
        EXPECT_TRUE(decoder.waitingForMore());
        decoder.timeout(decoder.deadlineMs());
        EXPECT_FALSE(decoder.waitingForMore());
        EXPECT_FALSE(decoder.hasCode());
        decoder.feed("A", startMs + 100);
        EXPECT_EQ(takeAll(decoder), Codes{'A'});
    }
}

TEST(KeyDecoderTiming, BytesReadAfterTheDeadlineStartAfresh) {
    KeyDecoder late;
    late.feed("\033", startMs);
    late.feed("[A", startMs + KeyDecoder::escapeWaitMs);
    EXPECT_EQ(takeAll(late), (Codes{27, '[', 'A'}));

    KeyDecoder inTime;
    inTime.feed("\033", startMs);
    inTime.feed("[A", startMs + KeyDecoder::escapeWaitMs - 1);
    EXPECT_EQ(takeAll(inTime), up);
}

TEST(KeyDecoderTiming, EscapeAndAByteAreAltOnlyWithinTheWait) {
    KeyDecoder apart;
    apart.feed("\033", startMs);
    apart.feed("?", startMs + KeyDecoder::escapeWaitMs);
    EXPECT_EQ(takeAll(apart), (Codes{27, '?'}));

    // A slow link may split what the terminal wrote at once.
    KeyDecoder together;
    together.feed("\033", startMs);
    together.feed("?", startMs + KeyDecoder::escapeWaitMs - 1);
    EXPECT_FALSE(together.hasCode());
    EXPECT_FALSE(together.waitingForMore());
}

TEST(KeyDecoderTiming, LineFeedIsPartOfACarriageReturnOnlyWithinTheWait) {
    for (std::string_view second : {"\n"sv, "\0"sv}) {
        SCOPED_TRACE(second == "\n" ? "LF" : "NUL");
        KeyDecoder together;
        together.feed("\r", startMs);
        together.feed(second, startMs + KeyDecoder::escapeWaitMs - 1);
        EXPECT_EQ(takeAll(together), Codes{13});

        KeyDecoder later;
        later.feed("\r", startMs);
        later.feed(second, startMs + KeyDecoder::escapeWaitMs);
        const Codes keyOfItsOwn = second == "\n" ? Codes{13} : key(scanCode::ctrlAt);
        EXPECT_EQ(takeAll(later), join({{13}, keyOfItsOwn}));
    }

    KeyDecoder secondsLater;
    secondsLater.feed("\r", startMs);
    secondsLater.feed("\n", startMs + 3000);
    EXPECT_EQ(takeAll(secondsLater), (Codes{13, 13}));
}

TEST(KeyDecoderTiming, UnfinishedUtf8CharacterGivesItsBytes) {
    KeyDecoder decoder;
    decoder.feed("\xe2\x95", startMs);
    EXPECT_TRUE(decoder.waitingForMore());
    EXPECT_FALSE(decoder.hasCode());
    decoder.timeout(decoder.deadlineMs());
    EXPECT_EQ(takeAll(decoder), (Codes{0xe2, 0x95}));
}

TEST(KeyDecoderTiming, PasteWithoutEndMarkIsSkippedUntilQuiet) {
    KeyDecoder decoder;
    decoder.feed("\033[200~abc", startMs);
    EXPECT_TRUE(decoder.waitingForMore());
    EXPECT_EQ(decoder.deadlineMs(), startMs + KeyDecoder::pasteWaitMs);
    decoder.feed("def", startMs + KeyDecoder::pasteWaitMs - 1);
    EXPECT_FALSE(decoder.hasCode());
    decoder.timeout(decoder.deadlineMs());
    EXPECT_FALSE(decoder.waitingForMore());
    decoder.feed("y", startMs + 5000);
    EXPECT_EQ(takeAll(decoder), Codes{'y'});
}

TEST(KeyDecoderTiming, StringWithoutEndIsSkippedUntilQuiet) {
    KeyDecoder decoder;
    decoder.feed("\033]0;ti", startMs);
    EXPECT_EQ(decoder.deadlineMs(), startMs + KeyDecoder::stringWaitMs);
    decoder.feed("tle?Q", startMs + KeyDecoder::stringWaitMs - 1);
    EXPECT_FALSE(decoder.hasCode());
    decoder.timeout(decoder.deadlineMs());
    EXPECT_FALSE(decoder.waitingForMore());
    decoder.feed("Q", startMs + 5000);
    EXPECT_EQ(takeAll(decoder), Codes{'Q'});
}

TEST(KeyDecoderTiming, SplitStringTerminatorStillEndsTheString) {
    KeyDecoder decoder;
    decoder.feed("\033]0;title\033", startMs);
    decoder.feed("\\", startMs + KeyDecoder::stringWaitMs - 1);
    EXPECT_FALSE(decoder.waitingForMore());
    decoder.feed("x", startMs + KeyDecoder::stringWaitMs);
    EXPECT_EQ(takeAll(decoder), Codes{'x'});
}

TEST(KeyDecoderTiming, LoneStringOpeningWaitsOnlyAsLongAsEsc) {
    KeyDecoder decoder;
    decoder.feed("\033P", startMs);
    EXPECT_EQ(decoder.deadlineMs(), startMs + KeyDecoder::escapeWaitMs);
    decoder.feed("P", startMs + KeyDecoder::escapeWaitMs);
    EXPECT_EQ(takeAll(decoder), Codes{'P'});
}

TEST(KeyDecoderStrings, StringThatNeverEndsSwallowsABoundedLength) {
    const std::string opening = "\033]";
    KeyDecoder atTheLimit;
    atTheLimit.feed(opening + std::string(KeyDecoder::maxStringLength - 1, 'a') + "Q", startMs);
    EXPECT_FALSE(atTheLimit.waitingForMore());
    atTheLimit.feed("Q", startMs);
    EXPECT_EQ(takeAll(atTheLimit), Codes{'Q'});

    KeyDecoder endedInTime;
    endedInTime.feed(opening + std::string(KeyDecoder::maxStringLength - 1, 'a') + "\aQ", startMs);
    EXPECT_EQ(takeAll(endedInTime), Codes{'Q'});
}

TEST(KeyDecoderQueue, FullQueueDropsFurtherCodes) {
    KeyDecoder decoder;
    decoder.feed(std::string(KeyDecoder::codeCapacity, 'a'), startMs);
    decoder.feed("b", startMs);
    EXPECT_EQ(decoder.freeCodeSpace(), 0u);
    EXPECT_EQ(takeAll(decoder), Codes(KeyDecoder::codeCapacity, 'a'));
    decoder.feed("c", startMs);
    EXPECT_EQ(takeAll(decoder), Codes{'c'});
}

TEST(KeyDecoderQueue, ExtendedKeyIsNeverSplit) {
    KeyDecoder decoder;
    decoder.feed(std::string(KeyDecoder::codeCapacity - 1, 'a'), startMs);
    decoder.feed("\033OP", startMs);
    EXPECT_EQ(takeAll(decoder), Codes(KeyDecoder::codeCapacity - 1, 'a'));
    decoder.feed("\033OP", startMs);
    EXPECT_EQ(takeAll(decoder), f1);
}

TEST(KeyDecoderQueue, CodesComeOutInOrderAcrossTheWrap) {
    KeyDecoder decoder;
    decoder.feed(std::string(200, 'a'), startMs);
    for (int i = 0; i < 150; ++i) {
        decoder.takeCode();
    }
    decoder.feed(std::string(200, 'b'), startMs);
    Codes expected(50, 'a');
    expected.insert(expected.end(), 200, 'b');
    EXPECT_EQ(takeAll(decoder), expected);
}

TEST(KeyDecoderQueue, RoomForBytesCountsHeldBytesAndTwoCodesAByte) {
    KeyDecoder decoder;
    decoder.feed(std::string(KeyDecoder::codeCapacity - 6, 'a'), startMs);
    EXPECT_EQ(decoder.roomForBytes(), 3u);
    decoder.feed("\xf0\x9f", startMs);  // held: the start of a four-byte character
    EXPECT_EQ(decoder.roomForBytes(), 1u);
    decoder.feed("x", startMs);  // breaks it: three codes at once
    const Codes codes = takeAll(decoder);
    ASSERT_EQ(codes.size(), KeyDecoder::codeCapacity - 3);
    EXPECT_EQ(Codes(codes.end() - 3, codes.end()), (Codes{0xf0, 0x9f, 'x'}));

    decoder.feed(std::string(KeyDecoder::codeCapacity - 10, 'a'), startMs);
    const std::size_t room = decoder.roomForBytes();
    decoder.feed(std::string(room, '\0'), startMs);  // NUL gives two codes
    EXPECT_EQ(takeAll(decoder).size(), KeyDecoder::codeCapacity - 10 + 2 * room);
}

TEST(KeyDecoderQueue, TakingFromAnEmptyQueueGivesZero) {
    KeyDecoder decoder;
    EXPECT_FALSE(decoder.hasCode());
    EXPECT_EQ(decoder.takeCode(), 0);
}

TEST(KeyDecoderQueue, ClearDropsCodesAndWhateverIsHeld) {
    for (std::string_view input : {"ab\033[1;5"sv, "ab\033"sv, "ab\033[200~xx"sv, "ab\xe2\x95"sv}) {
        SCOPED_TRACE(std::string(input.substr(2)));
        KeyDecoder decoder;
        decoder.feed(input, startMs);
        decoder.clear();
        EXPECT_FALSE(decoder.hasCode());
        EXPECT_FALSE(decoder.waitingForMore());
        decoder.feed("A", startMs);
        EXPECT_EQ(takeAll(decoder), Codes{'A'});
    }
}

void addVt52Keys(KeyDecoder& decoder) {
    decoder.addSequence("\033A", scanCode::up);
    decoder.addSequence("\033B", scanCode::down);
    decoder.addSequence("\033P", scanCode::f1);
    decoder.addSequence("\033?t", scanCode::f5);
}

TEST(KeyDecoderAddedSequences, SequencesOutsideTheBuiltInForms) {
    expectAllDecode(
        {
            {"vt52 Up", "\033A", up},
            {"vt52 F1", "\033P", f1},
            {"vt52 F5", "\033?t", f5},
            {"near miss is Alt+? and the rest", "\033?x", {'x'}},
            {"near miss then a key", "\033?\033A", up},
            {"Alt keys that begin no sequence", "\033x", {}},
            {"Esc before a non-printable byte", "\033\r", {27, 13}},
            {"built-in forms still work", "\033[A\033OB", join({up, down})},
        },
        addVt52Keys);
}

TEST(KeyDecoderAddedSequences, HeldStartOfAnAddedSequenceIsAltAtTheDeadline) {
    KeyDecoder decoder;
    addVt52Keys(decoder);
    decoder.feed("\033?", startMs);
    EXPECT_TRUE(decoder.waitingForMore());
    decoder.timeout(decoder.deadlineMs());
    EXPECT_FALSE(decoder.waitingForMore());
    EXPECT_FALSE(decoder.hasCode());
    decoder.feed("?", startMs + 100);
    EXPECT_EQ(takeAll(decoder), Codes{'?'});
}

TEST(KeyDecoderAddedSequences, AddedMeaningWinsOverTheBuiltInOne) {
    const auto addScoKeys = [](KeyDecoder& decoder) {
        decoder.addSequence("\033[M", scanCode::f1);
        decoder.addSequence("\033[P", scanCode::f4);
        decoder.addSequence("\033[224z", scanCode::f1);
        decoder.addCharacterSequence("\033[99~", 13);
    };
    expectAllDecode(
        {
            {"F1 instead of a mouse report", "\033[Mx", join({f1, {'x'}})},
            {"F4 instead of F1", "\033[P", f4},
            {"sun F1", "\033[224z", f1},
            {"character sequence", "\033[99~", {13}},
        },
        addScoKeys);
}

TEST(KeyDecoderAddedSequences, SequencesThatWouldTakeTypingAreRefused) {
    KeyDecoder decoder;
    for (std::string_view refused : {""sv, "\033"sv, "\x7f"sv, "\b"sv, "a\033"sv, "\033[1\r"sv,
                                     "\033\033[A"sv, "\033\xc3\xa9"sv, "\033[12345678901234~"sv}) {
        EXPECT_FALSE(decoder.addSequence(refused, scanCode::del)) << refused.size() << " bytes";
    }
    EXPECT_TRUE(decoder.addSequence("\033[1234567890123~", scanCode::del));  // the longest
    decoder.feed("\x7f\b", startMs);
    EXPECT_EQ(takeAll(decoder), (Codes{8, 8}));
}

TEST(KeyDecoderAddedSequences, AddingAgainChangesTheMeaning) {
    KeyDecoder decoder;
    EXPECT_TRUE(decoder.addSequence("\033[224z", scanCode::f1));
    EXPECT_TRUE(decoder.addSequence("\033[224z", scanCode::f2));
    decoder.feed("\033[224z", startMs);
    EXPECT_EQ(takeAll(decoder), f2);
}

TEST(KeyDecoderAddedSequences, TableHasAFixedSize) {
    KeyDecoder decoder;
    std::vector<std::string> sequences;
    for (std::size_t i = 0; i <= KeyDecoder::maxAddedSequences; ++i) {
        sequences.push_back("\033[" + std::to_string(300 + i) + "z");
    }
    for (std::size_t i = 0; i < KeyDecoder::maxAddedSequences; ++i) {
        EXPECT_TRUE(decoder.addSequence(sequences[i], scanCode::f1));
    }
    EXPECT_FALSE(decoder.addSequence(sequences.back(), scanCode::f1));
    EXPECT_TRUE(decoder.addSequence(sequences.front(), scanCode::f2));
    decoder.feed(sequences.front() + sequences.back(), startMs);
    EXPECT_EQ(takeAll(decoder), f2);
}

TEST(KeyDecoderAddedSequences, ClearKeepsTheTable) {
    KeyDecoder decoder;
    addVt52Keys(decoder);
    decoder.clear();
    decoder.feed("\033A", startMs);
    EXPECT_EQ(takeAll(decoder), up);
}

// These read the terminfo entries every ncurses installation carries.
TEST(KeyDecoderTerminfo, Vt52KeysBecomeKnown) {
    KeyDecoder decoder;
    EXPECT_GT(addTerminfoKeysOf(decoder, "vt52"), 0u);
    decoder.feed("\033A\033?t\033P", startMs);
    EXPECT_EQ(takeAll(decoder), join({up, f5, f1}));
}

TEST(KeyDecoderTerminfo, OrdinaryByteKeyStringsAreSkipped) {
    KeyDecoder decoder;
    EXPECT_GT(addTerminfoKeysOf(decoder, "cons25"), 0u);  // kdch1 is DEL there
    decoder.feed("\033[M\x7f\033[G", startMs);
    EXPECT_EQ(takeAll(decoder), join({f1, {8}, pageDown}));
}

TEST(KeyDecoderTerminfo, UnknownTerminalAddsNothing) {
    KeyDecoder decoder;
    EXPECT_EQ(addTerminfoKeysOf(decoder, "quill-no-such-terminal"), 0u);
    decoder.feed("\033OP", startMs);
    EXPECT_EQ(takeAll(decoder), f1);
}

}  // namespace
}  // namespace quill
