#include "terminal/terminal_console.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "terminal/terminfo.h"

namespace quill {
namespace {

constexpr int terminalFd = STDOUT_FILENO;
// The exit code of a program ended by Ctrl-Break.
constexpr int ctrlBreakExitCode = 255;
// How a shell reports a program ended by a hang-up.
constexpr int hangUpExitCode = 129;
constexpr std::uint8_t ctrlZ = 26;

// Modes a program run meanwhile may have left set, each of which spoils what
// is written after it: insert mode off, autowrap on, both character sets
// ASCII and the first one in use. None of them moves the cursor.
constexpr std::string_view characterModeResets = "\x1b[4l\x1b[?7h\x1b(B\x1b)B\x0f";
// Origin mode off and no scroll region: both home the cursor, so they are for
// a screen about to be repainted.
constexpr std::string_view originModeReset = "\x1b[?6l";
constexpr std::string_view scrollRegionReset = "\x1b[r";

// The character modes reset, then the entry's own designation of its
// line-drawing set (tmux and the Linux console keep it in G1) and plain
// attributes.
std::string characterResets(const TerminalCapabilities& caps) {
    return std::string(characterModeResets) + lineDrawingSetDesignation() + caps.resetAttributes;
}

}  // namespace

TerminalConsole::TerminalConsole(Terminal& terminal, TerminalCapabilities capabilities,
                                 CharacterMode mode)
    : terminal_(terminal), output_(std::move(capabilities), mode) {
    addTerminfoKeys(decoder_, terminalFd);
    modeResets_ = std::string(originModeReset);
    if (output_.capabilities().scrollRegion) {
        modeResets_ += scrollRegionReset;
    }
    modeResets_ += characterResets(output_.capabilities());
}

void TerminalConsole::start() {
    // The bytes that give the terminal back are prepared now, so that a
    // signal handler only has to write them.
    const std::string restoreBytes =
        characterResets(output_.capabilities()) + std::string(output_.leave());
    terminal_.setRestoreSequence(restoreBytes);
    terminal_.open();
    terminal_.write(output_.enter(cursorVisible()));
    started_ = true;
}

void TerminalConsole::present() {
    if (!started_) {
        return;
    }
    resumeIfContinued();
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
    resumeIfContinued();
}

void TerminalConsole::resumeIfContinued() {
    if (!started_ || !Terminal::takeContinued()) {
        return;
    }
    // Raw mode first: continued in the background, the program stops here
    // until it is brought back, before anything is written.
    terminal_.enterRawMode();
    Terminal::markScreenTaken();
    terminal_.write(modeResets_);
    terminal_.write(output_.enter(cursorVisible()));
}

bool TerminalConsole::codeWaiting() {
    while (!nextCodeWaiting_ && decoder_.hasCode()) {
        const std::uint8_t code = decoder_.takeCode();
        const bool scanCode = afterExtendedPrefix_;
        afterExtendedPrefix_ = !scanCode && code == 0;
        if (!scanCode && code == ctrlZ) {
            Terminal::stopAsJob();
            continue;
        }
        nextCode_ = code;
        nextCodeWaiting_ = true;
    }
    return nextCodeWaiting_;
}

std::uint8_t TerminalConsole::takeWaitingCode() {
    nextCodeWaiting_ = false;
    return nextCode_;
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
    while (!codeWaiting()) {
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
    return takeWaitingCode();
}

bool TerminalConsole::keyPressed() {
    if (!codeWaiting() && !pullInput()) {
        terminalGone();
    }
    return codeWaiting() || decoder_.waitingForMore();
}

void TerminalConsole::waitForKeystroke() {
    // The keystroke is only waited for, never read: it stays in the
    // terminal's input for whatever reads it next.
    while (!codeWaiting()) {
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
}

void TerminalConsole::reclaimTerminal() {
    terminal_.write(modeResets_);
    terminal_.write(output_.capabilities().keypadOn);
    output_.invalidate();
}

void TerminalConsole::giveForeground(int processGroup) {
    terminal_.giveForeground(processGroup);
}

void TerminalConsole::takeForeground() {
    terminal_.takeForeground();
}

void TerminalConsole::stopWithChild() {
    Terminal::stopAsJob();
}

bool TerminalConsole::resumeChild(int processGroup) {
    if (!Terminal::takeContinued()) {
        return false;
    }
    // Brought back with fg: the child's screen and modes as it had them, and
    // the foreground for it. Continued in the background, the child is
    // continued there too, and stops when it reads.
    if (!terminal_.inForeground()) {
        Terminal::forgetForeground();
        return true;
    }
    Terminal::markScreenTaken();
    terminal_.write(output_.capabilities().enterAlternateScreen);
    terminal_.write(output_.capabilities().keypadOff);
    terminal_.giveForeground(processGroup);
    terminal_.applyModesAtStop();
    return true;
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
    nextCodeWaiting_ = false;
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
