#include "terminal/terminal_console.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "terminal/terminfo.h"

namespace quill {
namespace {

constexpr int terminalFd = STDOUT_FILENO;
// The exit code of a program ended by Ctrl-Break.
constexpr int ctrlBreakExitCode = 255;
// How a shell reports a program ended by a hang-up.
constexpr int hangUpExitCode = 129;

}  // namespace

TerminalConsole::TerminalConsole(Terminal& terminal, TerminalCapabilities capabilities,
                                 CharacterMode mode)
    : terminal_(terminal), output_(std::move(capabilities), mode) {
    addTerminfoKeys(decoder_, terminalFd);
}

void TerminalConsole::start() {
    // The bytes that give the terminal back are prepared now, so that a
    // signal handler only has to write them.
    const std::string restoreBytes{output_.leave()};
    terminal_.setRestoreSequence(restoreBytes);
    terminal_.open();
    terminal_.write(output_.enter(cursorVisible()));
    started_ = true;
}

void TerminalConsole::present() {
    if (!started_) {
        return;
    }
    Terminal::takeResize();
    int columns = TextScreen::columns;
    int rows = TextScreen::rows;
    terminal_.size(columns, rows);
    terminal_.write(output_.frame(screen_, cursorVisible(), columns, rows));
}

void TerminalConsole::beforeConsoleUse() {
    if (Terminal::interruptPending()) {
        ctrlBreak();
    }
}

bool TerminalConsole::pullInput() {
    const std::size_t room = decoder_.roomForBytes();
    if (room == 0) {
        return true;
    }
    const long got =
        terminal_.readAvailable(input_.data(), room < input_.size() ? room : input_.size());
    if (got < 0) {
        return false;
    }
    if (got > 0) {
        decoder_.feed({input_.data(), static_cast<std::size_t>(got)},
                      static_cast<std::uint64_t>(Terminal::nowMs()));
    }
    return true;
}

std::uint8_t TerminalConsole::readKey() {
    beforeConsoleUse();
    while (!decoder_.hasCode()) {
        present();
        int timeout = -1;
        if (decoder_.waitingForMore()) {
            const auto now = static_cast<std::uint64_t>(Terminal::nowMs());
            const std::uint64_t deadline = decoder_.deadlineMs();
            timeout = deadline > now ? static_cast<int>(deadline - now) : 0;
        }
        const bool ready = terminal_.waitForInput(timeout);
        beforeConsoleUse();
        if (ready) {
            if (!pullInput()) {
                terminalGone();
            }
        } else if (decoder_.waitingForMore()) {
            decoder_.timeout(static_cast<std::uint64_t>(Terminal::nowMs()));
        }
    }
    return decoder_.takeCode();
}

bool TerminalConsole::keyPressed() {
    if (!decoder_.hasCode() && !pullInput()) {
        terminalGone();
    }
    return decoder_.hasCode() || decoder_.waitingForMore();
}

void TerminalConsole::waitForKeystroke() {
    // The keystroke is only waited for, never read: it stays in the
    // terminal's input for whatever reads it next.
    while (!decoder_.hasCode()) {
        present();
        if (terminal_.waitForInput(-1) || Terminal::interruptPending()) {
            return;
        }
    }
}

void TerminalConsole::releaseTerminal() {
    present();
    // The program that takes over writes in the colours the menu writes in.
    terminal_.write(output_.writingColours(screen_));
    terminal_.write(output_.capabilities().keypadOff);
    terminal_.leaveRawMode();
}

void TerminalConsole::reclaimTerminal() {
    terminal_.enterRawMode();
    terminal_.write(output_.capabilities().keypadOn);
    output_.invalidate();
}

// The menu's screen is left as it is: it goes with the alternate screen.
void TerminalConsole::restoreTerminal() {
    Terminal::restore();
    started_ = false;
}

void TerminalConsole::restoreTerminalKeepingScreen() {
    const bool wasStarted = started_;
    restoreTerminal();
    if (wasStarted) {
        int columns = TextScreen::columns;
        int rows = TextScreen::rows;
        terminal_.size(columns, rows);
        terminal_.write(output_.farewell(screen_, columns, rows));
    }
}

void TerminalConsole::ctrlBreak() {
    Terminal::takeInterrupt();
    decoder_.clear();
    while (terminal_.readAvailable(input_.data(), input_.size()) > 0) {
    }
    // The caret and C go to the screen the user is given back.
    restoreTerminal();
    terminal_.write("^C\r\n");
    std::_Exit(ctrlBreakExitCode);
}

void TerminalConsole::terminalGone() {
    restoreTerminal();
    std::_Exit(hangUpExitCode);
}

}  // namespace quill
