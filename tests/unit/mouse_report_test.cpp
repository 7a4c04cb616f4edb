// SPDX-License-Identifier: MIT
#include "keyboard/mouse_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard/key_decoder.h"
#include "support/decoder_feeding.h"

namespace quill {
namespace {

using namespace testing;

// Feeds terminal mouse reports to the key decoder and checks both things that come out: a pair of
// codes, 0 and mouseScanCode, in the code stream, and a MouseAction with the details, taken
// separately. The pair keeps the action's place among typed keys, so codes and actions have to
// stay in step. One table of reports serves twice, with the mouse accepted and, after withoutMouse
// has removed the pairs, with it refused. The remaining tests cover split reads, a full queue and
// clearing.
constexpr auto press = MouseAction::Kind::press;
// Button 64 is wheel up, and modifier keys add 4, 8 or 16 to the number: 76 is 64 + 4 + 8, still
// wheel up.
constexpr auto wheelUp = MouseAction::Kind::wheelUp;
// X10 reports send each value as one byte with 32 added. In "a+%" the bytes 97, 43 and 37 stand
// for button 65, column 11 and row 5.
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
        // Looks for the pair, not for a single 0, and checks that a next code exists before
        // reading it. {'a', 0, mouseScanCode, 'b'} becomes {'a', 'b'}.
        if (c.codes[i] == 0 && i + 1 < c.codes.size() && c.codes[i + 1] == mouseScanCode) {
            ++i;
        } else {
            codes.push_back(c.codes[i]);
        }
    }
    // The list of actions is left out and so stays empty.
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
    // Switching the mouse on and off again has to give the same result as never asking for it.
    expectAllDecode(dropped, [](KeyDecoder& decoder) {
        decoder.acceptMouse(true);
        decoder.acceptMouse(false);
    });
}

TEST(KeyDecoderMouse, ActionCarriesTheTimeOfTheReadThatCompletedIt) {
    KeyDecoder decoder;
    decoder.acceptMouse(true);
    decoder.feed("\033[<0;4", startMs);
    // The report is cut between column and row, so the decoder has to keep the first part until
    // this read, whose time the action gets.
    decoder.feed(";9M", startMs + 10);
    EXPECT_EQ(takeAll(decoder), mouse);
    const MouseAction action = decoder.takeMouseAction();
    EXPECT_EQ(action.kind, press);
    EXPECT_EQ(action.column, 4);
    EXPECT_EQ(action.row, 9);
    EXPECT_EQ(action.timeMs, startMs + 10);
    // With no action waiting, the kind is none; one report must not yield two actions.
    EXPECT_EQ(decoder.takeMouseAction().kind, MouseAction::Kind::none);
}

TEST(KeyDecoderMouse, EveryCodeOfAFullQueueCanBeAMouseAction) {
    KeyDecoder decoder;
    decoder.acceptMouse(true);
    std::string reports;
    // Twice as many reports as fit, since each takes two codes. The row numbers the reports, so
    // the loop below can tell that the first half was kept in order and the rest left no action
    // behind.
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
    // Clearing leaves the mouse accepted: the next report is decoded without asking again. Had the
    // old press survived, it would be taken below in place of the wheel action.
    decoder.clear();
    EXPECT_FALSE(decoder.hasCode());
    EXPECT_EQ(decoder.takeMouseAction().kind, MouseAction::Kind::none);
    decoder.feed("\033[<65;1;2M", startMs);
    EXPECT_EQ(takeAll(decoder), mouse);
    EXPECT_EQ(decoder.takeMouseAction().kind, wheelDown);
}

}  // namespace
}  // namespace quill
