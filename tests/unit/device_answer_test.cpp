/*
 * Runs terminal replies through the key decoder and checks that they come out as device answers
 * while real keys around them still come out as keys. The first test sends a table of byte
 * sequences through decodeInParts and expects one result however the bytes are cut. The second
 * drives a KeyDecoder directly, because it has to overfill the answer queue and then clear it.
 */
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
