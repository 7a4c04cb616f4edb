// SPDX-License-Identifier: MIT
// The console on the terminal as a job: stopped and continued, lending the
// terminal to the transfer program and taking it back, and its endings, all
// over the emulated terminal.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "keyboard/key_meaning.h"
#include "support/session_run.h"

namespace quill {
namespace {

using testing::ConsoleRun;
using testing::printedRecord;
using testing::promptAnswers;
using testing::quoted;
using testing::waitsForAKey;

constexpr std::string_view ctrlZ = "\x1a";
constexpr std::string_view clearScreen = "\x1b[2J";
// The exit codes of a Ctrl-Break and of a terminal gone.
constexpr int ctrlBreakStatus = 255;
constexpr int hangUpStatus = 129;

// The menu's screen with a line on its first and its last rows, shown.
void showMenu(ConsoleRun& run) {
    run.console.writeText("menu");
    run.console.placeCursor(1, 25);
    run.console.writeText("last row");
    EXPECT_EQ(run.readKey(), waitsForAKey);
    EXPECT_EQ(run.mismatch(), "");
}

// Ctrl-Z typed, or a stop sent from outside: the shell writes on the screen
// meanwhile, and once continued the whole screen is painted again, in raw
// mode, from a cleared screen; the key typed after the stop reaches the menu.
TEST(TerminalSessionJobTest, AStopAndContinueRepaintsTheWholeScreen) {
    const struct {
        const char* way;
        void (*stop)(ConsoleRun&);
    } ways[] = {
        {"Ctrl-Z", [](ConsoleRun& run) { run.tty.type(ctrlZ); }},
        {"a stop from outside", [](ConsoleRun& run) { run.tty.stopAt(run.tty.nowMs() + 10); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        ConsoleRun run;
        showMenu(run);
        run.tty.whileStopped("\x1b[24;1H$ fg\r\nquillbarrow\r\n");
        const std::size_t firstWrite = run.tty.writes().size();
        way.stop(run);
        run.tty.typeAt(run.tty.nowMs() + 20, "x");
        EXPECT_EQ(run.readKey(), 'x');
        EXPECT_EQ(run.tty.stops(), 1);
        EXPECT_TRUE(run.tty.rawMode());
        EXPECT_EQ(run.readKey(), waitsForAKey);
        EXPECT_NE(run.bytesSince(firstWrite).find(clearScreen), std::string::npos);
        EXPECT_EQ(run.shown(25, 8), "last row");
        EXPECT_EQ(run.mismatch(), "");
    }
}

// Without job control nobody could continue the program: Ctrl-Z is dropped,
// and nothing is repainted.
TEST(TerminalSessionJobTest, CtrlZWithoutJobControlDoesNothing) {
    ConsoleRun run;
    run.tty.setJobControl(false);
    showMenu(run);
    const std::size_t firstWrite = run.tty.writes().size();
    run.tty.type(std::string(ctrlZ) + "x");
    EXPECT_EQ(run.readKey(), 'x');
    EXPECT_EQ(run.readKey(), waitsForAKey);
    EXPECT_EQ(run.tty.stops(), 0);
    EXPECT_EQ(run.bytesSince(firstWrite), "");
    EXPECT_FALSE(run.console.stopOfChildCanBeUndone());
}

// Lent: line mode, the screen as it is in the menu's colours with the
// cursor shown, and the keys typed ahead left for the child. Taken back: raw
// mode, the alternate screen, reverse screen off, and the next frame paints
// the whole screen over what the child wrote; a key the child left is the
// menu's.
TEST(TerminalSessionJobTest, AHandOverLendsTheTerminalAndTakesItBack) {
    ConsoleRun run;
    showMenu(run);
    run.tty.type("ab");
    EXPECT_EQ(run.readKey(), 'a');
    const std::size_t lentAt = run.tty.writes().size();
    run.console.releaseTerminal();
    EXPECT_TRUE(run.tty.lent());
    EXPECT_FALSE(run.tty.rawMode());
    EXPECT_EQ(run.tty.unread(), "b");
    const std::string lending = run.bytesSince(lentAt);
    EXPECT_NE(lending.find(testing::xterm256().cursorNormal), std::string::npos) << lending;
    EXPECT_EQ(lending.find(clearScreen), std::string::npos) << lending;
    const std::string& entry = run.tty.childEntry();
    EXPECT_EQ(entry.rfind(testing::xterm256().enterAlternateScreen, 0), 0u) << entry;
    EXPECT_NE(entry.find(testing::xterm256().cursorNormal), std::string::npos) << entry;

    run.tty.screen.feed("\x1b[2J\x1b[1;1Htransfer program output\x1b[?5h");
    const std::size_t takenAt = run.tty.writes().size();
    run.console.reclaimTerminal();
    EXPECT_FALSE(run.tty.lent());
    EXPECT_TRUE(run.tty.rawMode());
    const std::string takingBack = run.bytesSince(takenAt);
    EXPECT_EQ(takingBack.rfind(testing::xterm256().enterAlternateScreen, 0), 0u) << takingBack;
    EXPECT_NE(takingBack.find("\x1b[?5l"), std::string::npos) << takingBack;
    EXPECT_EQ(run.readKey(), 'b');
    EXPECT_EQ(run.readKey(), waitsForAKey);
    EXPECT_EQ(run.shown(25, 8), "last row");
    EXPECT_EQ(run.mismatch(), "");
}

// Column mode is reset only where the child's 132 columns changed the
// window: a terminal 132 wide when lent keeps them.
TEST(TerminalSessionJobTest, ColumnModeIsResetOnlyWhereTheChildWidenedTheWindow) {
    const struct {
        int lentColumns;
        int backColumns;
        bool reset;
    } cases[] = {{80, 132, true}, {132, 132, false}, {80, 80, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lentColumns);
        ConsoleRun run(promptAnswers(), c.lentColumns, 25);
        EXPECT_EQ(run.readKey(), waitsForAKey);
        run.console.releaseTerminal();
        run.tty.resize(c.backColumns, 25);
        const std::size_t takenAt = run.tty.writes().size();
        run.console.reclaimTerminal();
        EXPECT_EQ(run.bytesSince(takenAt).find("\x1b[?3l") != std::string::npos, c.reset);
    }
}

// Ctrl-Break wherever a key is read: the keys typed ahead are dropped, the
// terminal given back, "^C" and a line end written on the screen the user
// gets back, and the program ends with 255.
TEST(TerminalSessionJobTest, CtrlBreakAtAKeyReadEndsWithCaretC) {
    const struct {
        const char* where;
        void (*breakIn)(ConsoleRun&);
    } cases[] = {
        {"while waiting for a key",
         [](ConsoleRun& run) {
             run.tty.interruptAt(run.tty.nowMs() + 100);
             run.tty.typeAt(run.tty.nowMs() + 200, "late");
             run.readKey();
         }},
        {"with keys typed ahead",
         [](ConsoleRun& run) {
             run.tty.type("ahead");
             run.tty.interrupt();
             run.readKey();
         }},
        {"at the line after a failed transfer program",
         [](ConsoleRun& run) {
             run.console.releaseTerminal();
             run.tty.interruptAt(run.tty.nowMs() + 100);
             run.console.tellChildEnding("VGS.EXE ended with exit status 3");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        ConsoleRun run;
        showMenu(run);
        // Given back, out of raw mode, and "^C\r\n" the one write after it;
        // none of the keys typed ahead left unread.
        EXPECT_EXIT(c.breakIn(run), ::testing::ExitedWithCode(ctrlBreakStatus),
                    printedRecord(", given back yes, raw mode off, writes after giving back 1, "
                                  "last write " +
                                      quoted("^C\r\n") + ", unread ",
                                  "ahead"));
    }
}

// At a read of its keys, a terminal that has gone ends the program as a
// hang-up does, the terminal given back and nothing more written.
TEST(TerminalSessionJobTest, ATerminalGoneEndsAsAHangUp) {
    ConsoleRun run;
    showMenu(run);
    const std::size_t writes = run.tty.writes().size();
    run.tty.hangUp();
    EXPECT_EXIT(
        run.readKey(), ::testing::ExitedWithCode(hangUpStatus),
        printedRecord("the program ended: writes " + std::to_string(writes) + ", given back yes,"));
}

}  // namespace
}  // namespace quill
