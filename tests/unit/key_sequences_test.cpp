// SPDX-License-Identifier: MIT
#include "keyboard/key_sequences.h"

#include <gtest/gtest.h>

#include <string_view>

#include "keyboard/key_decoder.h"
#include "support/decoder_feeding.h"

namespace quill {
namespace {

using namespace std::literals;
using namespace testing;

// An extended key is a 0 and its scan code: F6 to F10 are 64 to 68, but F11 and F12 jump to 133
// and 134. The numbers before ~ have gaps of their own, 15 to 17 and 21 to 23, so one cannot be
// computed from the other by a fixed offset.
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

// Modifiers show in the last byte here, not in a parameter: a lower-case letter for the arrows,
// and ^, $ or @ in place of ~. The number before it selects the key as usual.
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

// In a standard control sequence $ is an intermediate byte and a final byte must follow. Here it
// has to end the sequence itself; otherwise Q would be taken as the final byte and lost.
TEST(KeyDecoderForms, RxvtShiftFormDoesNotSwallowTheNextKey) {
    expectDecodes({"Shift+PgUp then Q", "\033[5$Q", join({pageUp, {'Q'}})});
}

// A [ is itself a valid final byte, so after "\033[" it needs a rule of its own that waits for one
// more letter; otherwise "\033[[A" would end early and leave an A as typing. An unknown letter
// goes with the rest.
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
        {"keypad minus", "\033Om", {'-'}},
    });
}

// The keypad in application mode, as rxvt, mlterm and st send it with
// NumLock off: the PC keypad's keys with NumLock off.
TEST(KeyDecoderForms, KeypadInApplicationModeActsAsThePcKeypad) {
    // The letters p to y stand for the digits 0 to 9, so u is the 5, which has no action. The x
    // after it shows that the u is swallowed and does not come out as a letter.
    expectAllDecode({
        {"keypad 0 Insert", "\033Op", insert},
        {"keypad 1 End", "\033Oq", end},
        {"keypad 2 Down", "\033Or", down},
        {"keypad 3 PgDn", "\033Os", pageDown},
        {"keypad 4 Left", "\033Ot", left},
        {"keypad 5 nothing", "\033Oux", {'x'}},
        {"keypad 6 Right", "\033Ov", right},
        {"keypad 7 Home", "\033Ow", home},
        {"keypad 8 Up", "\033Ox", up},
        {"keypad 9 PgUp", "\033Oy", pageUp},
        {"keypad point Delete", "\033On", del},
        {"keypad Enter", "\033OM", {13}},
        {"keypad plus", "\033Ok", {'+'}},
        {"keypad star", "\033Oj", {'*'}},
        {"keypad slash", "\033Oo", {'/'}},
        {"a run of them", "\033Or\033Or\033Ox\033Os\033Oy",
         join({down, down, up, pageDown, pageUp})},
    });
}

// F1 to F4 from CSI only in the forms terminals send; the rest of these
// finals are reports or nothing, dropped whole.
TEST(KeyDecoderForms, FunctionKeysFromCsiOnlyInTheFormsTerminalsSend) {
    // The first parameter must be absent or 1, and a second must be a modifier of 2 or more with
    // nothing behind it. P and Q are also menu keys, so a rejected form has to go whole, up to its
    // final letter and no further.
    expectAllDecode({
        {"no parameter", "\033[P", f1},
        {"a lone 1", "\033[1S", f4},
        {"Ctrl", "\033[1;5P", ctrlF(1)},
        {"Shift", "\033[1;2Q", shiftF(2)},
        {"Alt", "\033[1;3R", altF(3)},
        {"unknown number", "\033[99Qx", {'x'}},
        {"another number", "\033[77Px", {'x'}},
        {"modifier of 1: a cursor report", "\033[1;1Rx", {'x'}},
        {"no modifier after the semicolon", "\033[1;Sx", {'x'}},
        {"three parameters", "\033[1;5;1Px", {'x'}},
        {"another first parameter", "\033[2;5Px", {'x'}},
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

// As on the PC, F1 to F4 with Shift, Ctrl or Alt are keys of their own,
// whatever form the terminal sends them in; Alt wins over Ctrl, Ctrl over
// Shift, as the BIOS had it. So a late cursor report of row 1 is no F3.
TEST(KeyDecoderForms, ModifiedFunctionKeysGiveThePcCodes) {
    // The modifier parameter is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Meta 8. So 6 is
    // Ctrl+Shift and gives the Ctrl code, 7 is Ctrl+Alt and gives the Alt code, and 9 is Meta,
    // which counts as Alt. In the rxvt forms ^ is Ctrl, $ is Shift and @ is both.
    expectAllDecode({
        {"Shift+F1 CSI", "\033[1;2P", shiftF(1)},
        {"Shift+F4 CSI", "\033[1;2S", shiftF(4)},
        {"Ctrl+F2 CSI", "\033[1;5Q", ctrlF(2)},
        {"Alt+F4 CSI", "\033[1;3S", altF(4)},
        {"Meta+F1 CSI", "\033[1;9P", altF(1)},
        {"Ctrl+Shift+F3 CSI", "\033[1;6R", ctrlF(3)},
        {"Ctrl+Alt+F3 CSI", "\033[1;7R", altF(3)},
        {"a cursor report of row 1, column 2", "\033[1;2R", shiftF(3)},
        {"Shift+F1 numbered", "\033[11;2~", shiftF(1)},
        {"Ctrl+F4 numbered", "\033[14;5~", ctrlF(4)},
        {"Alt+F2 numbered", "\033[12;3~", altF(2)},
        {"Shift+F1 SS3, old xterm", "\033O2P", shiftF(1)},
        {"Ctrl+F3 SS3", "\033O5R", ctrlF(3)},
        {"Alt+F2 SS3 with 1;", "\033O1;3Q", altF(2)},
        {"rxvt Ctrl+F1", "\033[11^", ctrlF(1)},
        {"rxvt Shift+F2", "\033[12$", shiftF(2)},
        {"rxvt Ctrl+Shift+F4", "\033[14@", ctrlF(4)},
        {"unmodified numbered F3", "\033[13;1~", f3},
        {"Shift+F5 stays F5", "\033[15;2~", f5},
        {"Ctrl+Up stays Up", "\033[1;5A", up},
        {"rxvt Ctrl+PgUp stays PgUp", "\033[5^", pageUp},
    });
}

// The character is the third parameter in the 27;5;13~ form and the first in the u form, where a
// part after a colon is passed over. Ctrl is ignored, so Ctrl+a gives 'a' and not 1. The number is
// a Unicode value and is mapped like typed text: 233 gives 130.
TEST(KeyDecoderForms, ModifiedKeysCountAsPlain) {
    expectAllDecode({
        {"Shift+Up", "\033[1;2A", up},
        {"Ctrl+PgUp", "\033[5;5~", pageUp},
        {"Alt+Home", "\033[1;3H", home},
        {"Shift+F5", "\033[15;2~", f5},
        {"Shift+Tab", "\033[Z", key(scanCode::shiftTab)},
        {"modifyOtherKeys Ctrl+Enter", "\033[27;5;13~", {13}},
        {"CSI u Ctrl+a", "\033[97;5u", {'a'}},
        {"CSI u Esc", "\033[27u", {27}},
        {"CSI u with alternate key", "\033[97:65;2u", {'a'}},
        {"CSI u e acute", "\033[233u", {130}},
    });
}

// A pair needs adjacent bytes. In "\r\r\n" the first CR stands alone and the second takes the LF,
// two Enters; in "\rx\n" the x comes between, so the LF is an Enter of its own.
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
        {"LF CR, a CR LF Enter through the raw mode", "\n\r", {13}},
        {"CR CR LF", "\r\r\n", {13, 13}},
        {"CR then typing", "\rx\n", {13, 'x', 13}},
    });
}

// The look-alikes have the values of scan codes: ';' is 59, the second code of F1. Typed, each
// must come as a single code with no 0 before it.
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

// Characters are mapped to code page 437. A valid one without a place there gives nothing, whereas
// malformed UTF-8 comes out byte by byte. That lets Latin-1 through: in "\xe9x" the E9 asks for
// two more bytes, x cannot be one of them, and both come out as they are.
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
    // The three bytes after M in an X10 report are data even when one is ESC, so "\xff\x1b\xff" is
    // skipped and Q is the next key. In the paste, "\033[20" matches the end mark until the next
    // ESC, where matching must start afresh. The 100 digits must be skipped up to their ~, or the
    // rest of them would be typed.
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
TEST(KeyDecoderForms, EightBitControlSequences) {
    // The literals are split where a hex digit follows, as an A would otherwise become part of the
    // escape "\x9b". A 9C outside a string ends nothing and passes as its value.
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
    // Unlike 85, a lone introducer does not come out as its value when the wait ends.
    expectAllDecode(
        {
            {"lone CSI", "\x9b", {}},
            {"lone CSI as UTF-8", "\xc2\x9b", {}},
            {"lone DCS", "\x90", {}},
        },
        {}, End::settled);
}

// The byte that cannot continue a sequence is decoded afresh, and just what came before it is
// lost: "\033[1\r" drops ESC [ 1 and still gives the Enter.
TEST(KeyDecoderForms, InterruptedSequenceGivesUpOnlyItsStart) {
    expectAllDecode({
        {"ESC [ then a key", "\033[\033[A", up},
        {"ESC [ 1 then Enter", "\033[1\r", {13}},
        {"ESC O then Backspace", "\033O\x7f", {8}},
        {"modifier form then Ctrl-C", "\033[1;5\x03", {3}},
        {"Linux form then a UTF-8 character", "\033[[\xc3\xa9", {130}},
    });
}

}  // namespace
}  // namespace quill
