// SPDX-License-Identifier: MIT
#include "keyboard/key_decoder.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "support/decoder_feeding.h"

namespace quill {
namespace {

using namespace std::literals;
using namespace testing;

// Terminals send Alt+key as ESC and the key in one write; the PC gave a
// code for it that nothing in the menu matches.
TEST(KeyDecoderForms, AltWithAPrintableKeyIsDropped) {
    // ESC takes one key along and no more: in "\033QQ" the first Q goes with the ESC and the
    // second gives 'Q'. In "\033\033\033x" the first two ESCs come out as 27 each, and just the
    // third pairs with x.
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
    // Nothing follows the opener here, so the end of the wait decides and not a further byte.
    // "\033P" must not leave a 'P' behind, which the menu would take as Down.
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

// Control bytes, DEL, NUL and bytes above ASCII do not pair with ESC as Alt, so the ESC comes out
// as 27 and the rest is decoded as if it stood alone: "\033\x7f" gives 27 and then 8. In
// "\033\033[A" the second ESC opens the Up sequence and the first is given up. The NUL case needs
// the sv suffix, since a plain literal would end at its NUL.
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

// Their contents are key look-alikes on purpose: none of them may act.
TEST(KeyDecoderStrings, DroppedWholeUpToTheirEnd) {
    // A trailing x or key shows where the skipping stops: a byte too few or too many would change
    // the codes. UTF-8 has to be tracked inside a string, because the last byte of E2 80 9C equals
    // the 8-bit ST; taken as the end, it would let the Q behind it out. C2 9C, however, is ST
    // itself and does end the string. An ESC without a backslash ends it too and is read again as
    // the start of a key, so "\033]0;?\033[B" gives Down.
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
    // A hex escape takes in all hex digits that follow, so "\x9d" and "0;?Q" are separate
    // literals; joined, they would be read as one larger number. The end may come in another form
    // than the opening, as ESC and a backslash do after C2 90.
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

TEST(KeyDecoderTiming, LoneEscapeIsHeldUntilTheWaitEnds) {
    KeyDecoder decoder;
    decoder.feed("\033", startMs);
    EXPECT_TRUE(decoder.waitingForMore());
    EXPECT_FALSE(decoder.hasCode());
    EXPECT_EQ(decoder.deadlineMs(), startMs + KeyDecoder::escapeWaitMs);

    // One millisecond early the ESC stays held; a time equal to the deadline already counts as
    // over.
    decoder.timeout(startMs + KeyDecoder::escapeWaitMs - 1);
    EXPECT_TRUE(decoder.waitingForMore());
    EXPECT_FALSE(decoder.hasCode());

    decoder.timeout(startMs + KeyDecoder::escapeWaitMs);
    EXPECT_FALSE(decoder.waitingForMore());
    EXPECT_EQ(takeAll(decoder), Codes{27});
}

// The bytes of Home, ESC [ 1 ~, come 20 ms apart, and each one held starts the wait anew. A slow
// sequence is thus limited by its longest gap, not by its whole length.
TEST(KeyDecoderTiming, WaitRunsFromTheLastByte) {
    KeyDecoder decoder;
    decoder.feed("\033", startMs);
    decoder.feed("[", startMs + 20);
    EXPECT_EQ(decoder.deadlineMs(), startMs + 20 + KeyDecoder::escapeWaitMs);
    decoder.feed("1", startMs + 40);
    decoder.feed("~", startMs + 60);
    EXPECT_EQ(takeAll(decoder), home);
}

// If a read without bytes moved the deadline, a caller that keeps feeding empty reads would put it
// off for ever and a lone ESC would never come out.
TEST(KeyDecoderTiming, EmptyFeedDoesNotExtendTheWait) {
    KeyDecoder decoder;
    decoder.feed("\033", startMs);
    decoder.feed("", startMs + 20);
    EXPECT_EQ(decoder.deadlineMs(), startMs + KeyDecoder::escapeWaitMs);
}

// The largest int64 stands for no deadline, so a caller can take the minimum with its other times.
// It is also back once a sequence is complete, although the codes of Up are still queued.
TEST(KeyDecoderTiming, NothingHeldMeansNoDeadline) {
    KeyDecoder decoder;
    EXPECT_EQ(decoder.deadlineMs(), std::numeric_limits<std::int64_t>::max());
    decoder.feed("\033[A", startMs);
    EXPECT_FALSE(decoder.waitingForMore());
    EXPECT_EQ(decoder.deadlineMs(), std::numeric_limits<std::int64_t>::max());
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
        // An 'A' would complete "\033[" to Up if anything of it were left, so a plain 'A' shows
        // that the start is gone.
        decoder.feed("A", startMs + 100);
        EXPECT_EQ(takeAll(decoder), Codes{'A'});
    }
}

TEST(KeyDecoderTiming, BytesReadAfterTheDeadlineStartAfresh) {
    KeyDecoder late;
    late.feed("\033", startMs);
    // No timeout() is called here: feed() itself has to compare its time with the deadline before
    // it takes the new bytes. At the deadline the ESC becomes 27 and "[A" is typing; one
    // millisecond sooner the same bytes make Up.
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
        // CR gives its 13 without waiting to see what follows, and a second byte within the wait
        // is swallowed. From the deadline on, LF is an Enter of its own and NUL is Ctrl+@.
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

// Line ends as terminals send them, in bursts a second apart: each line end
// of one or two bytes is one Enter, whatever came before it. The decoder is
// fed them as the console's raw mode delivers them, CR and LF swapped.
std::string throughRawMode(std::string_view sent) {
    std::string delivered(sent);
    // Both comparisons read the byte as it was sent, so a CR turned into LF is not turned back:
    // "\r\n" becomes "\n\r".
    for (char& c : delivered) {
        c = c == '\r' ? '\n' : c == '\n' ? '\r' : c;
    }
    return delivered;
}

// A pair uses up both its bytes. "\r\n\r" reaches the decoder as "\n\r\n": the first two are one
// Enter and the third, which may not pair with the CR before it, is a second, so 13, 13. Merely
// ignoring an LF that follows a CR would lose that Enter.
TEST(KeyDecoderTiming, EveryLineEndIsOneEnterAfterAnyMixture) {
    const struct {
        std::string_view label;
        std::vector<std::string_view> bursts;  // as the terminal sends them
        Codes codes;
    } cases[] = {
        {"CR", {"\r"}, {13}},
        {"LF", {"\n"}, {13}},
        {"CR LF", {"\r\n"}, {13}},
        {"LF CR", {"\n\r"}, {13}},
        {"CR LF, then CR", {"\r\n", "\r"}, {13, 13}},
        {"CR LF, then CR twice", {"\r\n", "\r", "\r"}, {13, 13, 13}},
        {"LF CR, then CR", {"\n\r", "\r"}, {13, 13}},
        {"CR LF, then LF", {"\r\n", "\n"}, {13, 13}},
        {"CR, then CR LF, then CR", {"\r", "\r\n", "\r"}, {13, 13, 13}},
        {"two CR LF pasted", {"\r\n\r\n"}, {13, 13}},
        {"two LF CR pasted", {"\n\r\n\r"}, {13, 13}},
        {"CR LF and LF CR pasted", {"\r\n\n\r"}, {13, 13}},
        {"CR LF then CR pasted", {"\r\n\r"}, {13, 13}},
        {"CR CR", {"\r\r"}, {13, 13}},
        {"LF LF", {"\n\n"}, {13, 13}},
        {"text with CR LF ends pasted", {"a\r\nb\r\n", "\r"}, {'a', 13, 'b', 13, 13}},
        {"every kind in turn", {"\r\n", "\n", "\n\r", "\r", "\r\n"}, {13, 13, 13, 13, 13}},
    };
    for (const auto& c : cases) {
        for (const bool byteByByte : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (byteByByte ? ", a byte at a time" : ""));
            KeyDecoder decoder;
            Codes codes;
            std::int64_t now = startMs;
            for (std::string_view burst : c.bursts) {
                const std::string delivered = throughRawMode(burst);
                if (byteByByte) {
                    // The bytes of a burst carry the same time but come in separate calls, so the
                    // first half of a pair has to be remembered from one feed() to the next.
                    for (char byte : delivered) {
                        decoder.feed({&byte, 1}, now);
                    }
                } else {
                    decoder.feed(delivered, now);
                }
                // An Enter is there at once: none waits for a second half.
                EXPECT_FALSE(decoder.waitingForMore());
                const Codes got = takeAll(decoder);
                codes.insert(codes.end(), got.begin(), got.end());
                now += 1000;
            }
            EXPECT_EQ(codes, c.codes);
        }
    }
}

// The answer concerns the last Enter decoded, not the last one taken: both 13s are still in the
// queue when it is asked.
TEST(KeyDecoderTiming, KnowsWhetherTheLastEnterCameAsAPair) {
    KeyDecoder decoder;
    decoder.feed("\n\r", startMs);
    EXPECT_TRUE(decoder.lastEnterCameAsPair());
    decoder.feed("\n", startMs + 1000);
    EXPECT_FALSE(decoder.lastEnterCameAsPair());
    EXPECT_EQ(takeAll(decoder), (Codes{13, 13}));
}

// E2 95 begins a three-byte character and cannot be mapped without its last byte. When the wait
// ends, each held byte comes out as its own value, whereas an unfinished key sequence is dropped.
TEST(KeyDecoderTiming, UnfinishedUtf8CharacterGivesItsBytes) {
    KeyDecoder decoder;
    decoder.feed("\xe2\x95", startMs);
    EXPECT_TRUE(decoder.waitingForMore());
    EXPECT_FALSE(decoder.hasCode());
    decoder.timeout(decoder.deadlineMs());
    EXPECT_EQ(takeAll(decoder), (Codes{0xe2, 0x95}));
}

// A paste or a string whose end mark is lost is skipped until a quiet of its
// own wait, longer than the one after ESC; then bytes are keys again.
TEST(KeyDecoderTiming, UnendedPasteOrStringIsSkippedUntilQuiet) {
    const struct {
        std::string_view label;
        std::string_view opening;
        std::string_view more;  // fed just before the wait runs out
        std::int64_t waitMs;
        std::string_view after;
    } cases[] = {
        {"paste", "\033[200~abc", "def", KeyDecoder::pasteWaitMs, "y"},
        {"string", "\033]0;ti", "tle?Q", KeyDecoder::stringWaitMs, "Q"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label));
        KeyDecoder decoder;
        decoder.feed(c.opening, startMs);
        EXPECT_TRUE(decoder.waitingForMore());
        EXPECT_EQ(decoder.deadlineMs(), startMs + c.waitMs);
        decoder.feed(c.more, startMs + c.waitMs - 1);
        EXPECT_FALSE(decoder.hasCode());
        decoder.timeout(decoder.deadlineMs());
        EXPECT_FALSE(decoder.waitingForMore());
        decoder.feed(c.after, startMs + 5000);
        EXPECT_EQ(takeAll(decoder), Codes(c.after.begin(), c.after.end()));
    }
}

// An ESC inside a string keeps the string's longer wait, since it may be the first half of ST.
// With the wait of a lone ESC, the backslash would come too late and be typed as a key.
TEST(KeyDecoderTiming, SplitStringTerminatorStillEndsTheString) {
    KeyDecoder decoder;
    decoder.feed("\033]0;title\033", startMs);
    decoder.feed("\\", startMs + KeyDecoder::stringWaitMs - 1);
    EXPECT_FALSE(decoder.waitingForMore());
    decoder.feed("x", startMs + KeyDecoder::stringWaitMs);
    EXPECT_EQ(takeAll(decoder), Codes{'x'});
}

// With no body yet, "\033P" may be Alt+P, so it gets the short wait; the longer one applies once a
// body has begun. The second P comes at the deadline and is a key, not the first byte of a string.
TEST(KeyDecoderTiming, LoneStringOpeningWaitsOnlyAsLongAsEsc) {
    KeyDecoder decoder;
    decoder.feed("\033P", startMs);
    EXPECT_EQ(decoder.deadlineMs(), startMs + KeyDecoder::escapeWaitMs);
    decoder.feed("P", startMs + KeyDecoder::escapeWaitMs);
    EXPECT_EQ(takeAll(decoder), Codes{'P'});
}

// A string is skipped whole however long it is, also arriving slowly in
// pieces; its body, made of the menu's command keys, never gives a code.
TEST(KeyDecoderStrings, StringsOfAnyLengthAreSkippedWhole) {
    const std::string_view openings[] = {"\033]0;", "\033P", "\033_", "\033^", "\033X", "\x9d"};
    const std::string_view terminators[] = {"\a", "\033\\", "\x9c"};
    for (const std::size_t length :
         {std::size_t{4096}, std::size_t{12 * 1024}, std::size_t{1 << 20}}) {
        std::string body;
        while (body.size() < length) {
            body += "?;<=>QIPH\r\n";
        }
        body.resize(length);
        for (std::string_view opening : openings) {
            for (std::string_view terminator : terminators) {
                SCOPED_TRACE(std::to_string(length) + " bytes after " +
                             ::testing::PrintToString(std::string(opening)) + ", ended by " +
                             ::testing::PrintToString(std::string(terminator)));
                KeyDecoder decoder;
                // In pieces 100 ms apart: longer in all than the quiet that
                // ends a string, never that long between two pieces.
                constexpr std::size_t piece = 64 * 1024;
                const std::string_view text(body);
                decoder.feed(std::string(opening) + std::string(text.substr(0, piece)), startMs);
                std::int64_t now = startMs;
                // The two shorter bodies fit in the first piece and skip this loop. The 1 MiB body
                // makes 16 pieces, the last at 1500 ms, and its terminator follows at 1600 ms.
                for (std::size_t at = piece; at < text.size(); at += piece) {
                    now += 100;
                    decoder.feed(text.substr(at, piece), now);
                    ASSERT_FALSE(decoder.hasCode());
                }
                decoder.feed(std::string(terminator) + "x", now + 100);
                EXPECT_EQ(takeAll(decoder), Codes{'x'});
            }
        }
    }
}

// One that never ends is skipped up to the next key sequence, or until its
// quiet, and not a byte of it further.
TEST(KeyDecoderStrings, UnendedStringEndsAtTheNextKeyOrItsQuiet) {
    const std::string body(12 * 1024, '?');
    KeyDecoder atAKey;
    atAKey.feed("\033]0;" + body + "\033[Bx", startMs);
    EXPECT_EQ(takeAll(atAKey), join({down, {'x'}}));

    KeyDecoder atItsQuiet;
    atItsQuiet.feed("\033]0;" + body, startMs);
    EXPECT_EQ(atItsQuiet.deadlineMs(), startMs + KeyDecoder::stringWaitMs);
    // With W for stringWaitMs, the ; at W - 1 ms is still skipped and restarts the quiet. The ? at
    // 2W comes W + 1 ms after it, so the string is over and this last ? is the one that comes out.
    atItsQuiet.feed(";", startMs + KeyDecoder::stringWaitMs - 1);
    atItsQuiet.feed("?", startMs + 2 * KeyDecoder::stringWaitMs);
    EXPECT_EQ(takeAll(atItsQuiet), Codes{'?'});
}

// What finds no room in the queue is dropped whole, never a 0 without its
// scan code or a mouse code without its action; once there is room, the same
// bytes give their codes again.
TEST(KeyDecoderQueue, FullQueueDropsWhatFindsNoRoomWhole) {
    const struct {
        std::string_view label;
        std::size_t filled;  // codes waiting before the bytes are fed
        std::string_view bytes;
        Codes codes;
        Actions actions = {};
    } cases[] = {
        {"a character", KeyDecoder::codeCapacity, "b", {'b'}},
        {"an extended key", KeyDecoder::codeCapacity - 1, "\033OP", f1},
        {"a mouse report",
         KeyDecoder::codeCapacity - 1,
         "\033[<0;4;9M",
         mouse,
         {{MouseAction::Kind::press, 4, 9}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label));
        KeyDecoder decoder;
        decoder.acceptMouse(true);
        decoder.feed(std::string(c.filled, 'a'), startMs);
        decoder.feed(c.bytes, startMs);
        // The free space must be as before, one place for F1: had its 0 gone in alone, there would
        // be none.
        EXPECT_EQ(decoder.freeCodeSpace(), KeyDecoder::codeCapacity - c.filled);
        EXPECT_EQ(takeAll(decoder), Codes(c.filled, 'a'));
        EXPECT_EQ(takeAllActions(decoder), Actions{});
        decoder.feed(c.bytes, startMs);
        EXPECT_EQ(takeAll(decoder), c.codes);
        EXPECT_EQ(takeAllActions(decoder), c.actions);
    }
}

// After 150 of the 200 a are taken, 50 wait and 200 b join them, so 250 wait at once and 400 have
// gone through in all. To reach the wrap, the queue must hold at least 250 and fewer than 400
// codes, which matters when codeCapacity changes.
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
    // Six places are free and a byte may need two, hence the 3 before. The two held bytes now
    // claim two places each: (6 - 2 * 2) / 2 = 1.
    EXPECT_EQ(decoder.roomForBytes(), 1u);
    decoder.feed("x", startMs);  // breaks it: three codes at once
    const Codes codes = takeAll(decoder);
    ASSERT_EQ(codes.size(), KeyDecoder::codeCapacity - 3);
    EXPECT_EQ(Codes(codes.end() - 3, codes.end()), (Codes{0xf0, 0x9f, 'x'}));

    decoder.feed(std::string(KeyDecoder::codeCapacity - 10, 'a'), startMs);
    // Ten free places give room for 5 bytes, and 5 NULs fill them exactly. If roomForBytes()
    // promised more, a key would be dropped and the size would fall short.
    const std::size_t room = decoder.roomForBytes();
    decoder.feed(std::string(room, '\0'), startMs);  // NUL gives two codes
    EXPECT_EQ(takeAll(decoder).size(), KeyDecoder::codeCapacity - 10 + 2 * room);
}

// A 0 is also the first half of an extended key, so a caller has to ask hasCode() first to tell
// the two apart.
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
        // The time has not moved, so the end of a wait cannot be what freed the decoder; clear()
        // alone must have done it.
        decoder.feed("A", startMs);
        EXPECT_EQ(takeAll(decoder), Codes{'A'});
    }
}

}  // namespace
}  // namespace quill
