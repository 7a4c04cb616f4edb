// SPDX-License-Identifier: MIT
#include "terminal/session/terminal_session.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include "display/presenter/terminal_encoder.h"
#include "terminal/terminfo.h"

namespace quill {
namespace {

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

// Modes a program run meanwhile may have left set, each of which spoils what
// is written after it: insert mode off, autowrap on, both character sets
// ASCII and the first one in use. None of them moves the cursor.
constexpr std::string_view characterModeResets = "\x1b[4l\x1b[?7h\x1b(B\x1b)B\x0f";
// Origin mode off and no scroll region: both home the cursor, so they are for
// a screen about to be repainted.
constexpr std::string_view originModeReset = "\x1b[?6l";

// The character modes reset, then the entry's own designation of its
// line-drawing set (tmux and the Linux console keep it in G1) and plain
// attributes.
using CharacterResets = BoundedText<characterModeResets.size() + 2 * ModeString::capacity>;
CharacterResets characterResets(const TerminalCapabilities& caps) {
    CharacterResets resets(characterModeResets);
    resets.append(lineDrawingSetDesignation());
    resets.append(caps.resetAttributes);
    return resets;
}

}  // namespace

TerminalSession::TerminalSession(const TerminalCapabilities& capabilities, CharacterMode mode,
                                 std::uint8_t keyPassingSizeNotice, Tty& tty)
    : tty_(tty),
      output_(capabilities, mode),
      pump_(tty, scheduler_),
      keyPassingSizeNotice_(keyPassingSizeNotice) {
    static_assert(ModeResets::capacity >= originModeReset.size() +
                                              TerminalEncoder::scrollRegionReset.size() +
                                              reportsOff.size() + CharacterResets::capacity);
    tty_.addDescribedKeys(pump_.decoder());
    modeResets_.assign(originModeReset);
    if (output_.capabilities().scrollRegion) {
        modeResets_.append(TerminalEncoder::scrollRegionReset);
    }
    modeResets_.append(reportsOff);
    modeResets_.append(characterResets(output_.capabilities()));
}

bool TerminalSession::start() {
    mouseWanted_ = mouseRequested();
    pump_.decoder().acceptMouse(mouseWanted_);
    // The bytes that give the terminal back are prepared now, so that a
    // signal handler only has to write them.
    if (!tty_.takeOver(restoreSequence())) {
        return false;
    }
    // Both questions, the status first: the answer to the second shows
    // whether the first will ever be answered (see FrameGate).
    output_.enter(cursorVisible());
    output_.ask(DeviceQuestion::status);
    tty_.write(output_.ask(DeviceQuestion::attributes));
    scheduler_.probed(tty_.nowMs());
    pump_.noteAwaitedAnswers();
    setMouseReporting(true);
    started_ = true;
    return true;
}

TerminalSession::RestoreBytes TerminalSession::restoreSequence() {
    RestoreBytes bytes(reportsOff);
    bytes.append(characterResets(output_.capabilities()));
    bytes.append(output_.leave());
    return bytes;
}

void TerminalSession::setMouseReporting(bool on) {
    if (mouseWanted_) {
        tty_.write(on ? mouseReportsOn : mouseReportsOff);
    }
}

void TerminalSession::present() {
    sendFrame(false, false);
}

void TerminalSession::sendFrame(bool paced, bool keysWaiting) {
    if (!started_) {
        return;
    }
    resumeIfContinued();
    const TerminalSize size = tty_.size();
    const std::string_view frame = output_.frame(screen_, cursorVisible(), size.columns, size.rows);
    const std::int64_t now = tty_.nowMs();
    std::size_t sentBytes = 0;
    DeviceQuestion question = DeviceQuestion::none;
    if (!frame.empty()) {
        sentBytes = frame.size();
        question = paced ? scheduler_.questionFor(now, keysWaiting) : DeviceQuestion::none;
        if (!tty_.write(question != DeviceQuestion::none ? output_.ask(question) : frame)) {
            // The terminal did not take it whole: the next frame repaints
            // everything rather than build on what it may lack.
            output_.invalidate();
        }
    }
    scheduler_.presented(now, sentBytes, question);
    frameShown_ = frameShown_ || sentBytes > 0;
    if (sentBytes > 0) {
        pump_.noteAwaitedAnswers();
    }
}

void TerminalSession::presentWhenDue() {
    pump_.takeAnswers();
    // Until the first frame has gone out, what waits is most likely the
    // terminal's answers to the start-up questions rather than keys typed
    // ahead: the screen does not wait for them to be read.
    const bool inputWaiting = frameShown_ && (pullNextCode() || tty_.inputWaiting());
    const std::int64_t now = tty_.nowMs();
    scheduler_.noteInput(inputWaiting, now);
    if (scheduler_.frameDue(inputWaiting, now, tty_.outputQueued())) {
        sendFrame(true, inputWaiting);
    }
}

void TerminalSession::beforeConsoleUse() {
    if (tty_.interruptPending()) {
        ctrlBreak();
    }
    resumeIfContinued();
}

bool TerminalSession::resumeIfContinued() {
    if (!started_ || !tty_.takeContinued()) {
        return false;
    }
    // Raw mode first: continued in the background, the program stops here
    // until it is brought back, before anything is written. The alternate
    // screen before the mode resets, which home the cursor: entering it
    // keeps the cursor where the shell left it, for the next stop or end.
    // What the stop read while it took in an answer: keys for the menu, and
    // the answer for the scheduler.
    std::array<char, Tty::drainedCapacity> drained{};
    const std::size_t count = tty_.retakeAfterStop(drained.data());
    tty_.write(output_.enter(cursorVisible()));
    tty_.write(modeResets_);
    setMouseReporting(true);
    pump_.feedReadElsewhere(drained.data(), count);
    return true;
}

std::uint8_t TerminalSession::readKey() {
    beforeConsoleUse();
    for (;;) {
        presentWhenDue();
        dropKeysWhileHidden();
        if (pullNextCode()) {
            return takeNextCode();
        }
        waitForInputAndRead();
    }
}

bool TerminalSession::menuShown() const {
    const TerminalSize size = tty_.size();
    return TerminalOutput::fits(size.columns, size.rows);
}

// While the size notice hides the menu, keys would act unseen: they are
// dropped, whole (an extended key's two codes wait together), but the key
// the menu names, the key that leaves, which needs no sight of the screen.
void TerminalSession::dropKeysWhileHidden() {
    if (passingScanCode_ || !pullNextCode() || menuShown()) {
        return;
    }
    while (pullNextCode()) {
        if (ahead_.code == 0 && afterPrefix_ &&
            pump_.decoder().nextCode() == keyPassingSizeNotice_) {
            passingScanCode_ = true;
            return;
        }
        takeNextCode();
    }
}

void TerminalSession::waitForInputAndRead() {
    const int limit = scheduler_.waitLimitMs(tty_.nowMs(), tty_.outputQueued());
    const bool ready = pump_.waitForInput(limit);
    beforeConsoleUse();
    if (!pump_.readAfterWait(ready)) {
        terminalGone();
    }
}

bool TerminalSession::pullNextCode() {
    KeyDecoder& decoder = pump_.decoder();
    while (!ahead_.ready && decoder.hasCode()) {
        const std::uint8_t code = decoder.takeCode();
        // A scan code of 12 after the prefix is an extended key, not Ctrl-L.
        const bool isScanCode = afterPrefix_;
        afterPrefix_ = !isScanCode && code == 0;
        if (!isScanCode && code == repaintKey) {
            output_.invalidate();  // the next frame repaints everything
            continue;
        }
        if (!isScanCode && code == suspendKey) {
            pump_.waitForAwaitedAnswer();
            tty_.stopAsJob();
            continue;
        }
        ahead_.ready = true;
        ahead_.code = code;
        ahead_.mouse = isScanCode && code == mouseScanCode;
        ahead_.action = ahead_.mouse ? decoder.takeMouseAction() : MouseAction{};
    }
    return ahead_.ready;
}

std::uint8_t TerminalSession::takeNextCode() {
    ahead_.ready = false;
    passingScanCode_ = passingScanCode_ && ahead_.code == 0;
    if (ahead_.mouse) {
        mouseAction_ = ahead_.action;
    }
    return ahead_.code;
}

bool TerminalSession::keyPressed() {
    if (!pullNextCode() && !pump_.readUpToNextCode()) {
        terminalGone();
    }
    // A sequence still arriving counts only once it turns out to be a key:
    // one dropped whole (unknown, a string, a mouse report nobody asked for)
    // must not leave the caller's readKey waiting for a key not yet typed.
    // The wait is bounded by the decoder's deadline.
    while (!pullNextCode() && pump_.decoder().waitingForMore()) {
        waitForInputAndRead();
    }
    dropKeysWhileHidden();
    return pullNextCode();
}

void TerminalSession::waitForKeystroke() {
    // The keystroke is only waited for, never read: it stays in the
    // terminal's input for whatever reads it next. So a Ctrl-L ends the wait
    // as any key does: a byte cannot be looked at without taking it. So does
    // an answer of the terminal's: it is taken first. Keys typed while the
    // size notice hides the screen are read and dropped.
    present();
    pump_.waitForAwaitedAnswer();
    for (;;) {
        dropKeysWhileHidden();
        if (pullNextCode()) {
            return;
        }
        present();
        const bool ready = tty_.waitForInput(-1);
        if (tty_.interruptPending()) {
            return;
        }
        if (!ready) {
            continue;  // a resize or a continue: painted again
        }
        if (tty_.hungUp()) {
            terminalGone();
        }
        if (menuShown()) {
            return;
        }
        pump_.discardWaitingInput();
    }
}

}  // namespace quill
