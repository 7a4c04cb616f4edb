// SPDX-License-Identifier: MIT
#include <string_view>

#include "terminal/session/terminal_session.h"

// The terminal's half of the hand-over: lending the terminal to the transfer
// program and taking it back, and every exit path that restores it for good.

namespace quill {
namespace {

// The exit code of a program ended by Ctrl-Break.
constexpr int ctrlBreakExitCode = 255;
// How a shell reports a program ended by a hang-up.
constexpr int hangUpExitCode = 129;

constexpr std::string_view reverseScreenOff = "\x1b[?5l";
// Column mode (DECCOLM): 132 columns set, 80 reset.
constexpr int wideColumns = 132;
constexpr std::string_view narrowColumns = "\x1b[?3l";

}  // namespace

void TerminalSession::releaseTerminal() {
    present();
    pump_.waitForAwaitedAnswer();
    // The program that takes over writes in the colours the menu writes in,
    // and sees the cursor, as a shell gives a job the terminal.
    const TerminalCapabilities& caps = output_.capabilities();
    const std::string_view colours = output_.writingColours(screen_);
    tty_.write(colours);
    tty_.write(caps.keypadOff);
    tty_.write(caps.cursorNormal);
    setMouseReporting(false);
    tty_.lendToChild({caps.enterAlternateScreen, colours, caps.keypadOff, caps.cursorNormal});
}

// Raw mode first, so that no key typed from here on signals the menu. Then
// the modes a child may have left set that the screen's own resets do not
// cover: reverse screen, and the alternate screen, which a curses program
// leaves at its end. Column mode is reset only where the child's 132 columns
// changed the window: a terminal that obeys the reset sets 80 columns
// whatever the width, and clears the screen.
//
// The alternate screen comes first, before anything that homes the cursor
// (column mode, the origin mode and scroll region resets): a child that left
// it has put the cursor back where the shell had it, and entering it again
// keeps that place for the next stop or end.
void TerminalSession::reclaimTerminal() {
    tty_.takeBackFromChild();
    tty_.write(output_.capabilities().enterAlternateScreen);
    tty_.write(reverseScreenOff);
    if (tty_.size().columns == wideColumns && tty_.columnsWhenLent() != wideColumns) {
        tty_.write(narrowColumns);
    }
    tty_.write(modeResets_);
    tty_.write(output_.capabilities().keypadOn);
    setMouseReporting(true);
    output_.invalidate();
}

// Raw mode first, so that the key is read as the menu reads keys; the line
// goes below whatever the child wrote last.
void TerminalSession::tellChildEnding(std::string_view line) {
    tty_.takeBackFromChild();
    tty_.write("\r\n");
    tty_.write(line);
    takeOneKey();
}

// A key for the menu, its scan code with it where it has one: the prefix and
// the code come from the decoder together.
void TerminalSession::takeOneKey() {
    for (;;) {
        if (tty_.interruptPending()) {
            ctrlBreak();
        }
        if (resumeIfContinued()) {
            return;
        }
        if (pullNextCode()) {
            if (takeNextCode() == 0 && pullNextCode()) {
                takeNextCode();
            }
            return;
        }
        const bool ready = pump_.waitForInput(-1);
        if (!pump_.readAfterWait(ready)) {
            terminalGone();
        }
    }
}

bool TerminalSession::stopOfChildCanBeUndone() const {
    return tty_.jobControl();
}

// The menu's screen is left as it is: it goes with the alternate screen.
void TerminalSession::restoreTerminal() {
    if (started_) {
        pump_.waitForAwaitedAnswer();
    }
    tty_.giveBack();
    started_ = false;
}

void TerminalSession::restoreTerminalKeepingScreen() {
    const bool wasStarted = started_;
    restoreTerminal();
    if (wasStarted) {
        const TerminalSize size = tty_.size();
        tty_.write(output_.farewell(screen_, size.columns, size.rows));
    }
}

void TerminalSession::ctrlBreak() {
    tty_.takeInterrupt();
    pump_.waitForAwaitedAnswer();  // before the input is dropped, with the answer in it
    pump_.decoder().clear();
    ahead_ = {};
    pump_.discardWaitingInput();
    // The caret and C go to the screen the user gets back.
    restoreTerminal();
    tty_.write("^C\r\n");
    tty_.endProgram(ctrlBreakExitCode);
}

void TerminalSession::terminalGone() {
    restoreTerminal();
    tty_.endProgram(hangUpExitCode);
}

}  // namespace quill
