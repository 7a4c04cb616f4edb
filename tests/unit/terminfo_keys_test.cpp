// SPDX-License-Identifier: MIT
#include "terminal/terminfo.h"

#include <gtest/gtest.h>

#include "keyboard/key_decoder.h"
#include "support/decoder_feeding.h"

namespace quill {
namespace {

using namespace testing;

// These read the terminfo entries every ncurses installation carries.
TEST(KeyDecoderTerminfo, Vt52KeysBecomeKnown) {
    KeyDecoder decoder;
    EXPECT_GT(addTerminfoKeysOf(decoder, "vt52"), 0u);
    // All three sequences arrive in one feed, so each must be recognised by its own length: ESC A
    // is Up, ESC ? t is F5, ESC P is F1.
    decoder.feed("\033A\033?t\033P", startMs);
    EXPECT_EQ(takeAll(decoder), join({up, f5, f1}));
}

TEST(KeyDecoderTerminfo, OrdinaryByteKeyStringsAreSkipped) {
    KeyDecoder decoder;
    EXPECT_GT(addTerminfoKeysOf(decoder, "cons25"), 0u);  // kdch1 is DEL there
    // Had the one-byte DEL string been added as a key, 7F would no longer come out as 8 between F1
    // and Page Down.
    decoder.feed("\033[M\x7f\033[G", startMs);
    EXPECT_EQ(takeAll(decoder), join({f1, {8}, pageDown}));
}

TEST(KeyDecoderTerminfo, UnknownTerminalAddsNothing) {
    KeyDecoder decoder;
    EXPECT_EQ(addTerminfoKeysOf(decoder, "quill-no-such-terminal"), 0u);
    // F1 is still decoded with no terminfo strings added.
    decoder.feed("\033OP", startMs);
    EXPECT_EQ(takeAll(decoder), f1);
}

}  // namespace
}  // namespace quill
