// SPDX-License-Identifier: MIT
#include "keyboard/device_answer.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "keyboard/key_decoder.h"
#include "support/decoder_feeding.h"

namespace quill {
namespace {

using namespace testing;

// The answers to the console's questions, however a read splits them:
// reported in order, never keys.
TEST(KeyDecoderDeviceAnswers, TakenWholeAndReportedInOrder) {
    using Answered = std::vector<DeviceQuestion>;
    constexpr DeviceQuestion attributes = DeviceQuestion::attributes;
    constexpr DeviceQuestion status = DeviceQuestion::status;
    // A trailing x in the rows that expect no answer shows where the sequence ends: the decoder
    // must swallow it up to its final byte and still give the x as a key.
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
        // Waiting must be false as well, so no byte may be held back as the start of an unfinished
        // sequence.
        const auto check = [&](const std::vector<std::string_view>& parts, const char* how) {
            const Decoded decoded = decodeInParts({}, parts, End::complete);
            EXPECT_EQ(decoded.codes, c.codes) << how;
            EXPECT_EQ(decoded.answered, c.answered) << how;
            EXPECT_FALSE(decoded.waiting) << how;
        };
        check({c.bytes}, "fed whole");
        std::vector<std::string_view> bytes;
        // Cuts before each byte in turn: the four bytes of the status answer are split 0+4, 1+3,
        // 2+2 and 3+1. The first cut also feeds an empty part.
        for (std::size_t i = 0; i < c.bytes.size(); ++i) {
            bytes.push_back(c.bytes.substr(i, 1));
            check({c.bytes.substr(0, i), c.bytes.substr(i)}, "split");
        }
        check(bytes, "fed byte by byte");
    }
}

std::vector<DeviceQuestion> takeAnswers(KeyDecoder& decoder) {
    std::vector<DeviceQuestion> answered;
    for (DeviceQuestion a = decoder.takeDeviceAnswer(); a != DeviceQuestion::none;
         a = decoder.takeDeviceAnswer()) {
        answered.push_back(a);
    }
    return answered;
}

// Fed as a far link brings it: the parts gapMs apart, each wait that runs
// out meanwhile settled, while an answer is expected until untilMs.
Decoded decodeApart(const std::vector<std::string_view>& parts, std::int64_t gapMs,
                    std::int64_t untilMs) {
    KeyDecoder decoder;
    decoder.expectAnswersUntil(untilMs);
    std::int64_t now = startMs;
    for (std::string_view part : parts) {
        for (std::int64_t t = now - gapMs + 1; t <= now && now > startMs; ++t) {
            decoder.timeout(t);
        }
        decoder.feed(part, now);
        now += gapMs;
    }
    decoder.timeout(now + KeyDecoder::escapeWaitMs);
    return {takeAll(decoder), {}, decoder.waitingForMore(), takeAnswers(decoder)};
}

// While an answer is on its way, what may be its start waits for the rest
// however slowly it comes (a far link splits it into packets): no part of it
// is ever a key, not the ? (F5 would end the menu) nor the ; (F1 would print).
TEST(KeyDecoderDeviceAnswers, SplitAnswerExpectedIsTakenWholeWhateverTheGap) {
    constexpr std::int64_t until = startMs + 2000;
    const std::vector<std::vector<std::string_view>> splits = {
        {"\033", "[?1;2c"},  {"\033[", "?1;2c"},  {"\033[?", "1;", "2c"},
        {"\033", "[", "0n"}, {"\033[", "0", "n"},
    };
    for (const auto& parts : splits) {
        for (const std::int64_t gap : {std::int64_t{50}, std::int64_t{300}, std::int64_t{900}}) {
            SCOPED_TRACE(std::string(parts[1]) + " after " + std::to_string(gap) + " ms");
            const Decoded decoded = decodeApart(parts, gap, until);
            EXPECT_EQ(decoded.codes, Codes{});
            EXPECT_EQ(decoded.answered.size(), 1u);
        }
    }
    // With no answer expected, the same bytes apart are an Esc and typing,
    // as before.
    const Decoded unexpected = decodeApart({"\033", "x"}, 50, 0);
    EXPECT_EQ(unexpected.codes, (Codes{27, 'x'}));
}

TEST(KeyDecoderDeviceAnswers, LoneEscWaitsAsLongAsAnAnswerMay) {
    KeyDecoder decoder;
    decoder.expectAnswersUntil(startMs + 500);
    decoder.feed("\033", startMs);
    EXPECT_EQ(decoder.deadlineMs(), startMs + KeyDecoder::answerGapMs);
    decoder.timeout(startMs + KeyDecoder::answerGapMs - 1);
    EXPECT_TRUE(decoder.waitingForMore());
    decoder.timeout(startMs + KeyDecoder::answerGapMs);
    EXPECT_EQ(takeAll(decoder), Codes{27});
    // An Esc typed when no answer is expected any more waits the usual time.
    const std::int64_t later = startMs + 3 * KeyDecoder::answerGapMs;
    decoder.feed("\033", later);
    EXPECT_EQ(decoder.deadlineMs(), later + KeyDecoder::escapeWaitMs);
}

// An answer split by the link, gaps of up to a second apart, never gives a
// key: at start-up and mid-session while it is expected, as a copy of one
// just taken, and as the rest of a start already taken for an Esc.
TEST(KeyDecoderDeviceAnswers, SplitAnswersAreNeverKeys) {
    const std::string_view answers[] = {"\033[?1;2c", "\033[?62;22c", "\033[0n", "\033[1;2R",
                                        "\x9b?1;2c"};
    const struct {
        std::string_view label;
        std::string_view before;  // fed whole at startMs
        std::int64_t untilMs;     // an answer expected until then; 0: none
        Codes codes;              // what the before and the split answer give
    } contexts[] = {
        {"at start-up", "", startMs + 1000, {}},
        {"mid-session, after keys", "ab", startMs + 1000, {'a', 'b'}},
        {"a copy of one just taken", "\033[?1;2c", startMs + 1, {}},
    };
    for (const auto& context : contexts) {
        for (std::string_view answer : answers) {
            for (std::size_t cut = 1; cut < answer.size(); ++cut) {
                for (const std::int64_t gap : {50, 200, 500, 1000}) {
                    SCOPED_TRACE(std::string(context.label) + ", " +
                                 ::testing::PrintToString(std::string(answer)) + " cut after " +
                                 std::to_string(cut) + ", " + std::to_string(gap) + " ms apart");
                    KeyDecoder decoder;
                    decoder.expectAnswersUntil(context.untilMs);
                    decoder.feed(context.before, startMs);
                    std::int64_t now = startMs + 10;
                    decoder.feed(answer.substr(0, cut), now);
                    for (std::int64_t t = now; t < now + gap; ++t) {
                        decoder.timeout(t);
                    }
                    now += gap;
                    decoder.feed(answer.substr(cut), now);
                    decoder.timeout(now + KeyDecoder::answerGapMs);
                    EXPECT_EQ(takeAll(decoder), context.codes);
                    EXPECT_FALSE(decoder.waitingForMore());
                }
            }
        }
    }
}

// With nothing expected, ESC alone is Esc after its short wait; an answer's
// rest that follows within a second is still dropped, and typing after an
// Esc is typing.
TEST(KeyDecoderDeviceAnswers, TailAfterAnEscTakenIsDropped) {
    const struct {
        std::vector<std::string_view> parts;
        Codes codes;
    } cases[] = {
        {{"\033", "[?1;2c"}, {27}},
        {{"\033", "[?1;", "2c"}, {27}},
        {{"\033", "[0n"}, {27}},
        {{"\033", "[1;2R"}, {27}},
        {{"\033[", "?1;2c"}, {}},
        {{"\033[?1", ";2c"}, {}},
        {{"\033", "x"}, {27, 'x'}},
        {{"\033", "[x"}, {27, '[', 'x'}},
        {{"\033", "/zelda"}, {27, '/', 'z', 'e', 'l', 'd', 'a'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.parts));
        const Decoded decoded = decodeApart(c.parts, 80, 0);
        EXPECT_EQ(decoded.codes, c.codes);
        EXPECT_FALSE(decoded.waiting);
    }
}

TEST(KeyDecoderDeviceAnswers, CursorReportWhereAnAnswerIsExpectedIsTheStatus) {
    KeyDecoder decoder;
    decoder.expectAnswersUntil(startMs + 500);
    decoder.feed("\033[1;1R\033[24;80Rx", startMs);
    EXPECT_EQ(takeAll(decoder), Codes{'x'});
    EXPECT_EQ(takeAnswers(decoder),
              (std::vector<DeviceQuestion>{DeviceQuestion::status, DeviceQuestion::status}));
    // Later, with nothing expected: F3 with a modifier is Ctrl-F3 (no F3),
    // a report with a modifier of 1 nothing.
    decoder.feed("\033[1;5R\033[1;1R", startMs + 600 + KeyDecoder::answerGapMs);
    EXPECT_EQ(takeAll(decoder), ctrlF(3));
    EXPECT_TRUE(takeAnswers(decoder).empty());
}

TEST(KeyDecoderDeviceAnswers, BoundedQueueAndClearDropsThem) {
    KeyDecoder decoder;
    // Three answers more than fit, of both kinds in turn; the count taken below must still stop at
    // the capacity.
    for (std::size_t i = 0; i < KeyDecoder::answerCapacity + 3; ++i) {
        decoder.feed(i % 2 == 0 ? "\033[?1;2c" : "\033[0n", startMs);
    }
    std::size_t taken = 0;
    while (decoder.takeDeviceAnswer() != DeviceQuestion::none) {
        ++taken;
    }
    EXPECT_EQ(taken, KeyDecoder::answerCapacity);
    // The loop above has emptied the queue, so clear needs this new answer to have something to
    // drop.
    decoder.feed("\033[?1;2c", startMs);
    decoder.clear();
    EXPECT_EQ(decoder.takeDeviceAnswer(), DeviceQuestion::none);
}

}  // namespace
}  // namespace quill
