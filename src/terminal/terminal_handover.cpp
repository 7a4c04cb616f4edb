#include <cstdlib>

#include "terminal/job_control.h"
#include "terminal/terminal_console.h"

// The terminal's half of the hand-over: lending the terminal to the transfer
// program and taking it back, and every way out that gives it back for good.

namespace quill {
namespace {

// The exit code of a program ended by Ctrl-Break.
constexpr int ctrlBreakExitCode = 255;
// How a shell reports a program ended by a hang-up.
constexpr int hangUpExitCode = 129;

}  // namespace

void TerminalConsole::releaseTerminal() {
    present();
    awaitDeviceAnswer();
    // The program that takes over writes in the colours the menu writes in.
    terminal::write(output_.writingColours(screen_));
    terminal::write(output_.capabilities().keypadOff);
    setMouseReporting(false);
}

void TerminalConsole::reclaimTerminal() {
    terminal::write(modeResets_);
    terminal::write(output_.capabilities().keypadOn);
    setMouseReporting(true);
    output_.invalidate();
}

void TerminalConsole::giveForeground(int processGroup) {
    terminal::giveForeground(processGroup);
}

void TerminalConsole::takeForeground() {
    terminal::takeForeground();
}

void TerminalConsole::stopWithChild() {
    terminal::stopAsJob();
}

bool TerminalConsole::resumeChild(int processGroup) {
    if (!terminal::takeContinued()) {
        return false;
    }
    // Brought back with fg: the child's screen and modes as it had them, and
    // the foreground for it. Continued in the background, the child is
    // continued there too, and stops when it reads.
    if (!terminal::inForeground()) {
        terminal::forgetForeground();
        return true;
    }
    terminal::markScreenTaken();
    terminal::write(output_.capabilities().enterAlternateScreen);
    terminal::write(output_.capabilities().keypadOff);
    terminal::giveForeground(processGroup);
    terminal::applyModesAtStop();
    return true;
}

// The menu's screen is left as it is: it goes with the alternate screen.
void TerminalConsole::restoreTerminal() {
    if (started_) {
        awaitDeviceAnswer();
    }
    terminal::restore();
    started_ = false;
}

void TerminalConsole::restoreTerminalKeepingScreen() {
    const bool wasStarted = started_;
    restoreTerminal();
    if (wasStarted) {
        const TerminalSize size = terminal::size();
        terminal::write(output_.farewell(screen_, size.columns, size.rows));
    }
}

void TerminalConsole::ctrlBreak() {
    terminal::takeInterrupt();
    awaitDeviceAnswer();  // before the input is dropped, with the answer in it
    decoder_.clear();
    ahead_ = {};
    discardWaitingInput();
    // The caret and C go to the screen the user is given back.
    restoreTerminal();
    terminal::write("^C\r\n");
    std::_Exit(ctrlBreakExitCode);
}

void TerminalConsole::terminalGone() {
    restoreTerminal();
    std::_Exit(hangUpExitCode);
}

}  // namespace quill
