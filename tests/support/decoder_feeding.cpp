// SPDX-License-Identifier: MIT
#include "support/decoder_feeding.h"

#include <gtest/gtest.h>

namespace quill::testing {

// Feeds byte strings to a new KeyDecoder and compares what comes out with what a case expects.
// decodeInParts does one feeding and drains the decoder into a Decoded; expectDecodes calls it
// once for each way of cutting the bytes, and expectAllDecode repeats that over a table. No
// decoder outlives its feeding, so nothing held after one cut can reach the next.
Codes takeAll(KeyDecoder& decoder) {
    Codes codes;
    while (decoder.hasCode()) {
        codes.push_back(decoder.takeCode());
    }
    return codes;
}

Codes join(std::initializer_list<Codes> parts) {
    Codes all;
    for (const Codes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

void PrintTo(const Action& action, std::ostream* out) {
    *out << "{kind " << static_cast<int>(action.kind) << ", column " << action.column << ", row "
         << action.row << "}";
}

Actions takeAllActions(KeyDecoder& decoder) {
    Actions actions;
    // An action of kind none marks the end of the queue and is not stored.
    for (MouseAction action = decoder.takeMouseAction(); action.kind != MouseAction::Kind::none;
         action = decoder.takeMouseAction()) {
        EXPECT_EQ(action.timeMs, startMs);
        actions.push_back({action.kind, action.column, action.row});
    }
    return actions;
}

Decoded decodeInParts(const Prepare& prepare, const std::vector<std::string_view>& parts,
                      End ending) {
    KeyDecoder decoder;
    // The default Prepare is empty, and calling an empty std::function throws.
    if (prepare) {
        prepare(decoder);
    }
    for (std::string_view part : parts) {
        decoder.feed(part, startMs);
    }
    if (ending == End::settled) {
        // Hands the decoder its own deadline as the time, so the wait runs out without the test
        // sleeping.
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

namespace {

void expectDecoded(const Decoded& decoded, const Case& c, const std::string& how) {
    EXPECT_EQ(decoded.codes, c.codes) << how;
    EXPECT_EQ(decoded.actions, c.actions) << how;
    // Holds for both endings: a decoder still waiting fails the case even where its codes match.
    EXPECT_FALSE(decoded.waiting) << how;
}

}  // namespace

void expectDecodes(const Case& c, const Prepare& prepare, End ending) {
    SCOPED_TRACE(std::string(c.label));
    expectDecoded(decodeInParts(prepare, {c.bytes}, ending), c, "fed whole");
    // Neither part is ever empty: three bytes split as 1+2 and 2+1, and a single byte not at all.
    for (std::size_t split = 1; split < c.bytes.size(); ++split) {
        expectDecoded(
            decodeInParts(prepare, {c.bytes.substr(0, split), c.bytes.substr(split)}, ending), c,
            "split after byte " + std::to_string(split));
    }
    std::vector<std::string_view> bytes;
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
        bytes.push_back(c.bytes.substr(i, 1));
    }
    expectDecoded(decodeInParts(prepare, bytes, ending), c, "fed byte by byte");
}

void expectAllDecode(const std::vector<Case>& cases, const Prepare& prepare, End ending) {
    for (const Case& c : cases) {
        expectDecodes(c, prepare, ending);
    }
}

}  // namespace quill::testing
