#include "terminal/terminal_console.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "posix/monotonic_clock.h"
#include "terminal/answer_drain.h"
#include "terminal/job_control.h"
#include "terminal/terminfo.h"

namespace quill {
namespace {

constexpr int terminalFd = STDOUT_FILENO;
// Ctrl-L, the key full-screen programs repaint on.
constexpr std::uint8_t repaintKey = 12;
// Ctrl-Z, which suspends the program as the terminal's signal key would.
constexpr std::uint8_t suspendKey = 26;

// Mouse reports, opted into with QUILLBARROW_MOUSE=1: presses, releases and
// the wheel (1000) in the SGR form (1006), which has no limit on the column.
constexpr std::string_view mouseReportsOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view mouseReportsOff = "\x1b[?1006l\x1b[?1000l";
// Every report a program run meanwhile may have turned on, whether or not the
// user asked us for the mouse: left on, clicks, pastes and focus changes would
// type escape sequences into the menu and, once it ends, into the shell. Mouse
// reports of every kind and encoding, bracketed paste, focus events.
constexpr std::string_view reportsOff =
    "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l\x1b[?1015l"
    "\x1b[?2004l\x1b[?1004l";

// Only the exact value 1: mouse reporting takes text selection away from the
// terminal, so an unclear value leaves it off.
bool mouseRequested() {
    const char* value = std::getenv("QUILLBARROW_MOUSE");
    return value != nullptr && std::string_view{value} == "1";
}

std::int64_t nowMs() {
    return monotonicMs();
}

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
    std::string resets(characterModeResets);
    resets += lineDrawingSetDesignation();
    resets += caps.resetAttributes;
    return resets;
}

}  // namespace

TerminalConsole::TerminalConsole(TerminalCapabilities capabilities, CharacterMode mode)
    : output_(std::move(capabilities), mode) {
    addTerminfoKeys(decoder_, terminalFd);
    modeResets_ = std::string(originModeReset);
    if (output_.capabilities().scrollRegion) {
        modeResets_ += scrollRegionReset;
    }
    modeResets_ += reportsOff;
    modeResets_ += characterResets(output_.capabilities());
}

bool TerminalConsole::start() {
    mouseWanted_ = mouseRequested();
    decoder_.acceptMouse(mouseWanted_);
    // The bytes that give the terminal back are prepared now, so that a
    // signal handler only has to write them.
    if (!terminal::setRestoreSequence(restoreSequence())) {
        return false;
    }
    terminal::open();
    // Both questions, the status first: the answer to the second shows
    // whether the first will ever be answered (see FrameGate).
    output_.enter(cursorVisible());
    output_.ask(DeviceQuestion::status);
    terminal::write(output_.ask(DeviceQuestion::attributes));
    gate_.probed(nowMs());
    noteAwaitedAnswers();
    setMouseReporting(true);
    started_ = true;
    return true;
}

std::string TerminalConsole::restoreSequence() {
    std::string bytes{reportsOff};
    bytes += characterResets(output_.capabilities());
    bytes += output_.leave();
    return bytes;
}

void TerminalConsole::setMouseReporting(bool on) {
    if (mouseWanted_) {
        terminal::write(on ? mouseReportsOn : mouseReportsOff);
    }
}

void TerminalConsole::present() {
    sendFrame(false, false);
}

void TerminalConsole::sendFrame(bool paced, bool keysWaiting) {
    if (!started_) {
        return;
    }
    resumeIfContinued();
    const TerminalSize size = terminal::size();
    const std::string_view frame = output_.frame(screen_, cursorVisible(), size.columns, size.rows);
    if (!frame.empty()) {
        const std::int64_t now = nowMs();
        const std::size_t frameBytes = frame.size();
        const DeviceQuestion question =
            paced ? gate_.questionFor(now, keysWaiting) : DeviceQuestion::none;
        terminal::write(question != DeviceQuestion::none ? output_.ask(question) : frame);
        gate_.sent(now, frameBytes, question);
        noteAwaitedAnswers();
    }
    pacer_.presented();
}

void TerminalConsole::presentWhenDue() {
    takeDeviceAnswers();
    const bool inputWaiting = pullNextCode() || terminal::inputWaiting();
    const std::int64_t now = nowMs();
    pacer_.noteInput(inputWaiting, now);
    if (pacer_.shouldPresent(inputWaiting, now) &&
        gate_.mayPresent(now, terminal::outputQueued())) {
        sendFrame(true, inputWaiting);
    }
}

void TerminalConsole::takeDeviceAnswers() {
    for (DeviceQuestion answered = decoder_.takeDeviceAnswer(); answered != DeviceQuestion::none;
         answered = decoder_.takeDeviceAnswer()) {
        gate_.answered(answered, nowMs());
    }
    noteAwaitedAnswers();
}

void TerminalConsole::noteAwaitedAnswers() {
    const std::int64_t now = nowMs();
    const std::int64_t until = gate_.answersDueByMs(now);
    decoder_.expectAnswersUntil(until);
    terminal::publishAwaitedAnswer(gate_.lastAwaited(now), until, decoder_.answerStartHeld());
}

void TerminalConsole::feedDecoder(char byte) {
    decoder_.feed({&byte, 1}, nowMs());
    takeDeviceAnswers();
}

int TerminalConsole::untilHeldFrameMayGo(int timeoutMs) {
    const int limit = gate_.waitLimitMs(nowMs(), terminal::outputQueued());
    if (limit < 0) {
        return timeoutMs;
    }
    return timeoutMs < 0 ? limit : std::min(timeoutMs, limit);
}

// Read a byte at a time, so that what was typed after the answer stays in the
// terminal's input; keys typed before it are kept in the decoder for the menu.
// A decoder too full to take more bytes, or a terminal gone, ends the wait,
// which lasts no longer than the answers' expected round trip and its margin.
void TerminalConsole::awaitDeviceAnswer() {
    noteLineEndRestLeft();
    takeDeviceAnswers();
    for (std::int64_t now = nowMs(); gate_.awaitingAnswer(now) && decoder_.roomForBytes() > 0;
         now = nowMs()) {
        const auto left = static_cast<int>(gate_.answersDueByMs(now) - now);
        if (!terminal::waitForInput(left)) {
            continue;
        }
        char byte = 0;
        const long got = terminal::readAvailable(&byte, 1);
        if (got < 0) {
            return;
        }
        if (got > 0) {
            feedDecoder(byte);
        }
    }
}

void TerminalConsole::beforeConsoleUse() {
    if (terminal::interruptPending()) {
        ctrlBreak();
    }
    resumeIfContinued();
}

void TerminalConsole::resumeIfContinued() {
    if (!started_ || !terminal::takeContinued()) {
        return;
    }
    // Raw mode first: continued in the background, the program stops here
    // until it is brought back, before anything is written.
    terminal::enterRawMode();
    terminal::markScreenTaken();
    terminal::write(modeResets_);
    terminal::write(output_.enter(cursorVisible()));
    setMouseReporting(true);
    // What the stop's handler read while it took in an answer: keys for the
    // menu, and the answer for the gate.
    std::array<char, terminal::keptCapacity> drained{};
    const std::size_t count = terminal::takeDrainedBytes(drained.data());
    for (std::size_t i = 0; i < count; ++i) {
        feedDecoder(drained[i]);
    }
}

// A byte at a time, and no further than the end of the next code: what the
// menu has not yet handled stays in the terminal, as keys stayed in the PC's
// keyboard buffer, for whoever reads next (the transfer program, the shell).
bool TerminalConsole::pullInput() {
    while (!decoder_.hasCode()) {
        char byte = 0;
        const long got = terminal::readAvailable(&byte, 1);
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        if (isLineEndRest(byte)) {
            continue;
        }
        feedDecoder(byte);
    }
    return true;
}

// A CR LF Enter (LF CR through the raw mode) that starts the transfer program
// at once leaves its CR for the program; and the program's own line mode
// takes the next such Enter as two line ends, of which it reads one. Either
// rest is what waits first when the terminal comes back: it is dropped, and
// the decoder knows the terminal's Enter from then on. Only bytes already
// waiting count: a key typed once the menu waits again is a key.
void TerminalConsole::noteLineEndRestLeft() {
    lineEndRestMayWait_ = decoder_.justAfterLineFeed() && terminal::inputWaiting();
}

bool TerminalConsole::isLineEndRest(char byte) {
    if (!lineEndRestMayWait_) {
        return false;
    }
    lineEndRestMayWait_ = false;
    if (byte != '\n' && byte != '\r') {
        return false;
    }
    decoder_.noteEnterAsLineFeedPair();
    return true;
}

std::uint8_t TerminalConsole::readKey() {
    beforeConsoleUse();
    for (;;) {
        presentWhenDue();
        dropKeysWhileHidden();
        if (pullNextCode()) {
            return takeNextCode();
        }
        awaitInput();
    }
}

bool TerminalConsole::menuShown() {
    const TerminalSize size = terminal::size();
    return TerminalOutput::fits(size.columns, size.rows);
}

// While the size notice hides the menu, keys would act unseen: they are
// dropped, whole (an extended key's two codes wait together), but F5, which
// needs no sight of the screen to leave through the farewell.
void TerminalConsole::dropKeysWhileHidden() {
    if (passingScanCode_ || !pullNextCode() || menuShown()) {
        return;
    }
    while (pullNextCode()) {
        if (ahead_.code == 0 && afterPrefix_ && decoder_.nextCode() == scanCode::f5) {
            passingScanCode_ = true;
            return;
        }
        takeNextCode();
    }
}

void TerminalConsole::awaitInput() {
    int timeout = -1;
    if (decoder_.waitingForMore()) {
        const std::int64_t now = nowMs();
        const std::int64_t deadline = decoder_.deadlineMs();
        timeout = deadline > now ? static_cast<int>(deadline - now) : 0;
    }
    timeout = untilHeldFrameMayGo(timeout);
    lineEndRestMayWait_ = lineEndRestMayWait_ && terminal::inputWaiting();
    const bool ready = terminal::waitForInput(timeout);
    beforeConsoleUse();
    if (ready) {
        if (!pullInput()) {
            terminalGone();
        }
    } else if (decoder_.waitingForMore()) {
        decoder_.timeout(nowMs());
    }
}

bool TerminalConsole::pullNextCode() {
    while (!ahead_.ready && decoder_.hasCode()) {
        const std::uint8_t code = decoder_.takeCode();
        // A scan code of 12 after the prefix is an extended key, not Ctrl-L.
        const bool isScanCode = afterPrefix_;
        afterPrefix_ = !isScanCode && code == 0;
        if (!isScanCode && code == repaintKey) {
            output_.invalidate();  // the next frame repaints everything
            continue;
        }
        if (!isScanCode && code == suspendKey) {
            awaitDeviceAnswer();
            terminal::stopAsJob();
            continue;
        }
        ahead_.ready = true;
        ahead_.code = code;
        ahead_.mouse = isScanCode && code == mouseScanCode;
        ahead_.action = ahead_.mouse ? decoder_.takeMouseAction() : MouseAction{};
    }
    return ahead_.ready;
}

std::uint8_t TerminalConsole::takeNextCode() {
    ahead_.ready = false;
    passingScanCode_ = passingScanCode_ && ahead_.code == 0;
    if (ahead_.mouse) {
        mouseAction_ = ahead_.action;
    }
    return ahead_.code;
}

bool TerminalConsole::keyPressed() {
    if (!pullNextCode() && !pullInput()) {
        terminalGone();
    }
    // A sequence still arriving counts only once it turns out to be a key:
    // one dropped whole (unknown, a string, a mouse report nobody asked for)
    // must not leave the caller's readKey waiting for a key not yet typed.
    // The wait is bounded by the decoder's deadline.
    while (!pullNextCode() && decoder_.waitingForMore()) {
        awaitInput();
    }
    dropKeysWhileHidden();
    return pullNextCode();
}

void TerminalConsole::waitForKeystroke() {
    // The keystroke is only waited for, never read: it stays in the
    // terminal's input for whatever reads it next. So a Ctrl-L ends the wait
    // as any key does: a byte cannot be looked at without taking it. So does
    // an answer of the terminal's: it is taken first. Keys typed while the
    // size notice hides the screen are read and dropped.
    present();
    awaitDeviceAnswer();
    for (;;) {
        dropKeysWhileHidden();
        if (pullNextCode()) {
            return;
        }
        present();
        const bool ready = terminal::waitForInput(-1);
        if (terminal::interruptPending()) {
            return;
        }
        if (!ready) {
            continue;  // a resize or a continue: painted again
        }
        if (terminal::hungUp()) {
            terminalGone();
        }
        if (menuShown()) {
            return;
        }
        discardWaitingInput();
    }
}

void TerminalConsole::discardWaitingInput() {
    while (terminal::readAvailable(input_.data(), input_.size()) > 0) {
    }
}

}  // namespace quill
