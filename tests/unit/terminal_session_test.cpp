// SPDX-License-Identifier: MIT
#include "terminal/session/terminal_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "display/presenter/frame_gate.h"
#include "keyboard/key_meaning.h"
#include "support/session_run.h"

namespace quill {
namespace {

using testing::Answers;
using testing::EmulatedTty;
using testing::lateAnswers;
using testing::noAnswers;
using testing::promptAnswers;

using testing::ConsoleRun;
using testing::waitsForAKey;

TEST(TerminalSessionTest, KeyTypedShowsInTheNextFrame) {
    ConsoleRun run;
    run.console.writeText("menu");
    EXPECT_EQ(run.readKey(), waitsForAKey);
    EXPECT_EQ(run.shown(1, 4), "menu");
    run.tty.type("x");
    EXPECT_EQ(run.readKey(), 'x');
    run.console.writeText("x");
    EXPECT_EQ(run.readKey(), waitsForAKey);
    EXPECT_EQ(run.shown(1, 5), "menux");
    EXPECT_EQ(run.mismatch(), "");
}

TEST(TerminalSessionTest, ReadsNoFurtherThanTheNextKey) {
    // What the menu has not handled stays in the terminal, for a program it
    // hands the terminal to.
    ConsoleRun run;
    run.tty.type("a\x1b[Bb");
    EXPECT_EQ(run.readKey(), 'a');
    EXPECT_EQ(run.tty.unread(), "\x1b[Bb");
    EXPECT_TRUE(run.console.keyPressed());
    EXPECT_EQ(run.tty.unread(), "b");
    EXPECT_EQ(run.readKey(), 0);
    EXPECT_EQ(run.readKey(), scanCode::down);
    EXPECT_EQ(run.tty.unread(), "b");
}

TEST(TerminalSessionTest, KeysTypedAheadAreHandledBeforeOneFrame) {
    ConsoleRun run;
    EXPECT_EQ(run.readKey(), waitsForAKey);
    const std::size_t framesBefore = run.tty.writes().size();
    run.tty.type("abcdef");
    EXPECT_EQ(run.handleEveryKey(), 6);
    EXPECT_EQ(run.tty.writes().size(), framesBefore + 1);
    EXPECT_EQ(run.shown(1, 6), "abcdef");
    EXPECT_EQ(run.mismatch(), "");
}

TEST(TerminalSessionTest, TheFirstFrameGoesOutBeforeTheStartUpAnswersAreRead) {
    // A terminal that answers at once: both answers wait before the first
    // frame is due. The frame goes first; the answers are read after it and
    // never reach the menu as keys.
    ConsoleRun run(lateAnswers(0));
    run.console.writeText("menu");
    EXPECT_EQ(run.readKey(), waitsForAKey);
    ASSERT_FALSE(run.tty.awaitedAtWrite().empty());
    EXPECT_EQ(run.tty.awaitedAtWrite().front(), 2);
    EXPECT_EQ(run.shown(1, 4), "menu");
    EXPECT_EQ(run.tty.unread(), "");
    EXPECT_EQ(run.mismatch(), "");
}

TEST(TerminalSessionTest, CtrlLRepaintsTheWholeScreenAndNeverReachesTheMenu) {
    ConsoleRun run;
    run.console.writeText("menu");
    EXPECT_EQ(run.readKey(), waitsForAKey);
    // Another program wrote over the screen behind the console's back.
    run.tty.screen.feed("\x1b[1;1Hnoise\x1b[10;10Hmore noise");
    run.tty.type("\x0c");
    EXPECT_EQ(run.readKey(), waitsForAKey);
    EXPECT_EQ(run.mismatch(), "");
    EXPECT_NE(run.tty.writes().back().find("\x1b[2J"), std::string::npos);
}

// The key that passes is the one the console was given: F5 for the menu.
TEST(TerminalSessionTest, SizeNoticeDropsKeysButTheOneNamed) {
    const struct {
        std::uint8_t passing;
        const char* named;
        const char* other;
    } cases[] = {{scanCode::f5, "\x1b[15~", "\x1bOP"}, {scanCode::f1, "\x1bOP", "\x1b[15~"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.passing});
        ConsoleRun run(promptAnswers(), 60, 20, c.passing);
        EXPECT_EQ(run.readKey(), waitsForAKey);
        EXPECT_NE(run.tty.screen.rowText(10).find(TerminalOutput::sizeNotice), std::string::npos);
        run.tty.type(std::string("ab\x1b[B") + c.other + "c" + c.named + "\x1b[A");
        EXPECT_EQ(run.readKey(), 0);
        EXPECT_EQ(run.readKey(), c.passing);
        EXPECT_EQ(run.readKey(), waitsForAKey);
        EXPECT_EQ(run.tty.unread(), "");
    }
}

TEST(TerminalSessionTest, AwaitedAnswerIsTakenBeforeAHandOverAndKeysAfterItStay) {
    // The start-up questions are answered 300 ms late, a key comes after
    // the answers; a terminal that never answers holds the hand-over for the
    // questions' time and no longer.
    struct Case {
        const char* name;
        Answers answers;
        std::int64_t handedOverAtMs;
    };
    for (const Case& c : {Case{"late", lateAnswers(300), 1300},
                          Case{"never", noAnswers(), 1000 + FrameGate::answerMarginMs}}) {
        SCOPED_TRACE(c.name);
        ConsoleRun run(c.answers);
        run.tty.typeAt(2500, "k");
        run.console.releaseTerminal();
        EXPECT_EQ(run.tty.nowMs(), c.handedOverAtMs);
        run.tty.advance(2500 - run.tty.nowMs());
        EXPECT_EQ(run.tty.unread(), "k");  // for the program the terminal is handed to
        run.console.reclaimTerminal();
    }
}

// Keys 33 ms apart, each handled in 5 ms, from 1.5 s after the start on.
int typeHeldKey(ConsoleRun& run, int keys) {
    for (int i = 0; i < keys; ++i) {
        run.tty.typeAt(2500 + 33 * i, "k");
    }
    return run.handleEveryKey(5);
}

TEST(TerminalSessionTest, TerminalThatNeverAnswersGetsEveryFrame) {
    ConsoleRun run(noAnswers());
    EXPECT_EQ(run.readKey(), waitsForAKey);
    const std::size_t framesBefore = run.tty.writes().size();
    EXPECT_EQ(typeHeldKey(run, 40), 40);
    EXPECT_EQ(run.tty.writes().size(), framesBefore + 40);
    EXPECT_EQ(run.tty.questionsAsked(), 0);
    EXPECT_EQ(run.mismatch(), "");
}

TEST(TerminalSessionTest, LateAnswerHoldsAtMostOneFrame) {
    // A round trip of 300 ms: frames wait for the answer to the one before,
    // never more than one on its way, and the last shows the last key.
    ConsoleRun run(lateAnswers(300));
    EXPECT_EQ(run.readKey(), waitsForAKey);
    const std::size_t framesBefore = run.tty.writes().size();
    EXPECT_EQ(typeHeldKey(run, 40), 40);
    const std::size_t frames = run.tty.writes().size() - framesBefore;
    EXPECT_GT(run.tty.questionsAsked(), 0);
    EXPECT_LT(frames, 40u / 3);
    const std::vector<int>& awaited = run.tty.awaitedAtWrite();
    EXPECT_LE(*std::max_element(awaited.end() - static_cast<std::ptrdiff_t>(frames), awaited.end()),
              1);
    EXPECT_EQ(run.mismatch(), "");
    EXPECT_EQ(run.shown(1, 40), std::string(40, 'k'));
}

TEST(TerminalSessionTest, AFrameTheTerminalDidNotTakeWholeIsRepaintedWhole) {
    ConsoleRun run;
    run.console.writeText("menu");
    EXPECT_EQ(run.readKey(), waitsForAKey);
    run.console.writeText(" and a longer line of text");
    run.tty.cutNextWriteAfter(6);
    EXPECT_EQ(run.readKey(), waitsForAKey);
    // The next wait for a key repaints what the cut frame lacked.
    run.tty.type("x");
    EXPECT_EQ(run.readKey(), 'x');
    EXPECT_EQ(run.readKey(), waitsForAKey);
    EXPECT_EQ(run.mismatch(), "");
}

// Leaving the alternate screen puts the cursor back where entering it found
// it; a sequence that homes the cursor before it would send the shell's next
// line to the top of its screen.
TEST(TerminalSessionTest, TheAlternateScreenIsEnteredBeforeAnythingThatHomesTheCursor) {
    const struct {
        const char* way;
        void (*take)(ConsoleRun&);
    } ways[] = {
        {"a continue after a stop",
         [](ConsoleRun& run) {
             run.tty.stopAt(run.tty.nowMs());
             EXPECT_EQ(run.readKey(), waitsForAKey);
         }},
        {"the end of the transfer program",
         [](ConsoleRun& run) {
             run.console.releaseTerminal();
             run.console.reclaimTerminal();
             EXPECT_EQ(run.readKey(), waitsForAKey);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        ConsoleRun run;
        EXPECT_EQ(run.readKey(), waitsForAKey);
        const std::size_t firstWrite = run.tty.writes().size();
        way.take(run);
        const std::string bytes = run.bytesSince(firstWrite);
        const std::size_t entered = bytes.find("\x1b[?1049h");
        ASSERT_NE(entered, std::string::npos) << bytes;
        for (std::string_view homing : {"\x1b[r", "\x1b[?6l", "\x1b[H", "\x1b[?3l", "\x1b[2J"}) {
            EXPECT_GT(bytes.find(homing), entered) << "before the alternate screen: " << homing;
        }
        EXPECT_EQ(run.mismatch(), "");
    }
}

// After a transfer program that failed: the line under what it wrote, then
// one key, all of its sequence, taken; what was typed after it stays.
TEST(TerminalSessionTest, TheLineAfterAFailedChildWaitsForOneWholeKey) {
    const struct {
        const char* typed;
        const char* left;
    } cases[] = {
        {"ax", "x"},
        {"\x1bOPx", "x"},      // F1, three bytes
        {"\x1b[15~\r", "\r"},  // F5
        {"\x1b[Ax", "x"},      // Up
        {"\r\x1b[A", "\x1b[A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ConsoleRun run;
        EXPECT_EQ(run.readKey(), waitsForAKey);
        run.console.releaseTerminal();
        run.tty.screen.feed("\x1b[5;1Hdrive not ready");
        run.tty.type(c.typed);
        run.console.tellChildEnding("VGS.EXE ended with exit status 3");
        EXPECT_EQ(run.tty.unread(), c.left);
        EXPECT_EQ(run.shown(5, 15), "drive not ready");
        EXPECT_EQ(run.shown(6, 32), "VGS.EXE ended with exit status 3");
        run.console.reclaimTerminal();
    }
}

}  // namespace
}  // namespace quill
