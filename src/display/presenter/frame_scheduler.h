// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

#include "display/presenter/frame_gate.h"
#include "text/device_question.h"

namespace quill {

// Whether and when the next frame goes to the terminal, and which question
// goes with it, in one place. A frame made while more input waits is outdated
// by the next key at once: on a slow line a held-down arrow key would leave
// the screen ever further behind the keys. So frames are held back while
// input waits, but never for longer than longestHoldMs, so that continuous
// input still shows the screen moving. Besides, the gate lets no more than
// one frame be on its way, as the terminal's answers tell, and the terminal's
// output queue (bytes still to go on a serial line) holds frames too. It is
// told the time, the input and the queue rather than reading them, so tests
// drive it; the steps (noted, presented, answered) change it, the questions
// do not.
class FrameScheduler {
  public:
    static constexpr std::int64_t longestHoldMs = 50;

    // The first questions, both kinds, went out at nowMs with the start-up bytes.
    void probed(std::int64_t nowMs) { gate_.probed(nowMs); }

    // Told whenever a frame could go out whether input waits to be handled:
    // the hold on frames starts with the first time it does.
    void noteInput(bool inputWaiting, std::int64_t nowMs);
    // Whether a paced frame goes out now (noteInput told first): no hold
    // keeps it back, no question holds one, the queue is empty.
    bool frameDue(bool inputWaiting, std::int64_t nowMs, std::size_t queuedBytes) const {
        return holdOver(inputWaiting, nowMs) && gate_.mayPresent(nowMs, queuedBytes);
    }
    // The question a paced frame going out at nowMs carries (see FrameGate).
    DeviceQuestion questionFor(std::int64_t nowMs, bool keysWaiting) const {
        return gate_.questionFor(nowMs, keysWaiting);
    }
    // A frame went out at nowMs, paced or not (a wait or a hand-over forces
    // one), followed by question (none for one sent unasked); frameBytes 0:
    // nothing had changed, nothing went. The hold starts afresh.
    void presented(std::int64_t nowMs, std::size_t frameBytes, DeviceQuestion question);
    // The terminal answered question at nowMs.
    void answered(DeviceQuestion question, std::int64_t nowMs) { gate_.answered(question, nowMs); }

    // Whether an answer may still come for a question asked.
    bool awaitingAnswer(std::int64_t nowMs) const { return gate_.awaitingAnswer(nowMs); }
    // The latest time an answer may still come; 0 when none is awaited.
    std::int64_t answersDueByMs(std::int64_t nowMs) const { return gate_.answersDueByMs(nowMs); }
    // The kind of the question asked last among those awaited; none when none.
    DeviceQuestion lastAwaited(std::int64_t nowMs) const { return gate_.lastAwaited(nowMs); }
    // How long a wait for input may last before a held frame may go; -1
    // when nothing held needs a wake-up.
    int waitLimitMs(std::int64_t nowMs, std::size_t queuedBytes) const {
        return gate_.waitLimitMs(nowMs, queuedBytes);
    }

  private:
    // No input waits, or frames have been held back for the longest hold.
    bool holdOver(bool inputWaiting, std::int64_t nowMs) const {
        return !inputWaiting || (holding_ && nowMs >= holdingSinceMs_ + longestHoldMs);
    }

    FrameGate gate_;
    bool holding_ = false;
    std::int64_t holdingSinceMs_ = 0;
};

}  // namespace quill
