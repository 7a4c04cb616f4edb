// SPDX-License-Identifier: MIT
#include "keyboard/added_sequences.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "keyboard/key_decoder.h"
#include "support/decoder_feeding.h"

namespace quill {
namespace {

using namespace std::literals;
using namespace testing;

// Checks that escape sequences added to a KeyDecoder at run time are decoded beside the built-in
// ones, and which additions are refused. A test fills the table first, then feeds raw bytes and
// compares the codes taken out. The decoder holds an unfinished sequence until more bytes or a
// deadline settle it, so ESC ? t matters here: its first two bytes could also be Alt+?.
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

// ESC ? begins the added ESC ? t, so the decoder has to wait. At the deadline it becomes Alt+?,
// which yields no code; the later plain ? shows that nothing held is joined to it.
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
        // ESC [ M also opens the built-in mouse report, which takes further bytes. The x arriving
        // as a key of its own proves that the added sequence ends at M.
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
    // Refused are empty text, a lone ESC, anything not starting with ESC, a control byte or second
    // ESC inside, bytes outside ASCII, and 17 bytes: ESC, [, 14 digits and ~. One digit fewer
    // makes 16, which is accepted below.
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
    // The bound is inclusive, so there is one sequence more than the table holds.
    for (std::size_t i = 0; i <= KeyDecoder::maxAddedSequences; ++i) {
        sequences.push_back("\033[" + std::to_string(300 + i) + "z");
    }
    for (std::size_t i = 0; i < KeyDecoder::maxAddedSequences; ++i) {
        EXPECT_TRUE(decoder.addSequence(sequences[i], scanCode::f1));
    }
    EXPECT_FALSE(decoder.addSequence(sequences.back(), scanCode::f1));
    // A full table still accepts a sequence it already has, because that replaces a meaning and
    // needs no new place.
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

}  // namespace
}  // namespace quill
