// SPDX-License-Identifier: MIT
#include "terminal/session/input_pump.h"

#include <algorithm>

namespace quill {

bool InputPump::readUpToNextCode() {
    while (!decoder_.hasCode()) {
        char byte = 0;
        const long got = tty_.readAvailable(&byte, 1);
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        if (dropLineEndRest(byte)) {
            continue;
        }
        feed(byte);
    }
    return true;
}

bool InputPump::waitForInput(int limitMs) {
    int timeout = -1;
    if (decoder_.waitingForMore()) {
        const std::int64_t now = tty_.nowMs();
        const std::int64_t deadline = decoder_.deadlineMs();
        timeout = deadline > now ? static_cast<int>(deadline - now) : 0;
    }
    if (limitMs >= 0) {
        timeout = timeout < 0 ? limitMs : std::min(timeout, limitMs);
    }
    lineEndRestMayWait_ = lineEndRestMayWait_ && tty_.inputWaiting();
    return tty_.waitForInput(timeout);
}

bool InputPump::readAfterWait(bool inputReady) {
    if (inputReady) {
        return readUpToNextCode();
    }
    if (decoder_.waitingForMore()) {
        decoder_.timeout(tty_.nowMs());
    }
    return true;
}

// A byte at a time, so that what was typed after the answer stays in the
// terminal's input. A decoder too full to take more bytes, or a terminal
// gone, ends the wait, which lasts no longer than the answers' expected
// round trip and its margin, or, for an answer begun, than the pause its
// parts may come apart by.
void InputPump::waitForAwaitedAnswer() {
    noteLineEndRestLeft();
    takeAnswers();
    for (std::int64_t now = tty_.nowMs(); decoder_.roomForBytes() > 0; now = tty_.nowMs()) {
        decoder_.timeout(now);
        const bool answerBegun = decoder_.answerStartHeld() > 0;
        if (!answerBegun && !scheduler_.awaitingAnswer(now)) {
            return;
        }
        const std::int64_t until =
            answerBegun ? std::max(decoder_.deadlineMs(), scheduler_.answersDueByMs(now))
                        : scheduler_.answersDueByMs(now);
        if (!tty_.waitForInput(static_cast<int>(until - now))) {
            continue;
        }
        char byte = 0;
        const long got = tty_.readAvailable(&byte, 1);
        if (got < 0) {
            return;
        }
        if (got > 0) {
            feed(byte);
        }
    }
}

void InputPump::discardWaitingInput() {
    while (tty_.readAvailable(discarded_.data(), discarded_.size()) > 0) {
    }
}

void InputPump::feedReadElsewhere(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        feed(bytes[i]);
    }
}

void InputPump::takeAnswers() {
    for (DeviceQuestion answered = decoder_.takeDeviceAnswer(); answered != DeviceQuestion::none;
         answered = decoder_.takeDeviceAnswer()) {
        scheduler_.answered(answered, tty_.nowMs());
    }
    noteAwaitedAnswers();
}

void InputPump::noteAwaitedAnswers() {
    const std::int64_t now = tty_.nowMs();
    const std::int64_t until = scheduler_.answersDueByMs(now);
    decoder_.expectAnswersUntil(until);
    tty_.publishAwaitedAnswer(scheduler_.lastAwaited(now), until, decoder_.answerStartHeld());
}

void InputPump::feed(char byte) {
    decoder_.feed({&byte, 1}, tty_.nowMs());
    takeAnswers();
}

// A CR LF Enter (LF CR through the raw mode) that starts the transfer program
// at once leaves its CR for the program; and where Enter comes as a pair the
// program's own line mode takes each as two line ends, of which it reads one.
// Either rest is what waits first when the terminal comes back: it is
// dropped. Only bytes already waiting then count: a key typed once the menu
// waits again is a key, and Enter typed at the menu is always Enter.
void InputPump::noteLineEndRestLeft() {
    lineEndRestMayWait_ =
        decoder_.lastEnterCameAsPair() || (decoder_.justAfterLineFeed() && tty_.inputWaiting());
}

bool InputPump::dropLineEndRest(char byte) {
    if (!lineEndRestMayWait_) {
        return false;
    }
    lineEndRestMayWait_ = false;
    if (byte != '\n' && byte != '\r') {
        return false;
    }
    decoder_.noteEnterCameAsPair();
    return true;
}

}  // namespace quill
