// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

#include "display/presenter/frame_gate.h"
#include "display/presenter/frame_pacer.h"
#include "text/device_question.h"

namespace quill {

// Whether and when the next frame goes to the terminal, and which question
// goes with it: the pacer (frames held back while keys wait, at most
// FramePacer::longestHoldMs), the gate (no more than one frame on its way,
// told by the terminal's answers) and the terminal's output queue (bytes
// still to go on a serial line), in one place. It is told the time, the
// input and the queue rather than reading them, so tests drive it; the
// steps (noted, presented, answered) change it, the questions do not.
class FrameScheduler {
  public:
    // The first questions, both kinds, went out at nowMs with the start-up bytes.
    void probed(std::int64_t nowMs) { gate_.probed(nowMs); }

    // Told whenever a frame could go out whether input waits to be handled:
    // the hold on frames starts with the first time it does.
    void noteInput(bool inputWaiting, std::int64_t nowMs) { pacer_.noteInput(inputWaiting, nowMs); }
    // Whether a paced frame goes out now (noteInput told first): the pacer
    // holds none back, no question holds one, the queue is empty.
    bool frameDue(bool inputWaiting, std::int64_t nowMs, std::size_t queuedBytes) const {
        return pacer_.shouldPresent(inputWaiting, nowMs) && gate_.mayPresent(nowMs, queuedBytes);
    }
    // The question a paced frame going out at nowMs carries (see FrameGate).
    DeviceQuestion questionFor(std::int64_t nowMs, bool keysWaiting) const {
        return gate_.questionFor(nowMs, keysWaiting);
    }
    // A frame went out at nowMs, paced or not, followed by question (none
    // for one sent unasked); frameBytes 0: nothing had changed, nothing went.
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
    FramePacer pacer_;
    FrameGate gate_;
};

}  // namespace quill
