/*
 * Both probing and presenting go through ask, which records when the question went out and after
 * how many bytes; they differ in whether the wait holds frames. A matching answer ends the wait,
 * and so does a passed deadline once awaitingAnswer is called, which then clears answers_ for
 * good. waitLimitMs changes nothing and relies on the queue flag the last mayPresent left.
 */
#include "console/presenter/frame_gate.h"

#include <algorithm>

namespace quill {

DeviceQuestion FrameGate::probing(std::uint64_t nowMs, std::size_t bytesBefore) {
    holdsFrames_ = false;
    return ask(nowMs, bytesBefore);
}

bool FrameGate::mayPresent(std::uint64_t nowMs, std::size_t queuedBytes) {
    heldByQueue_ = queuedBytes > 0;
    // awaitingAnswer is called first so that an overdue question is given up even when it holds no
    // frames.
    const bool held = awaitingAnswer(nowMs) && holdsFrames_;
    return !held && !heldByQueue_;
}

DeviceQuestion FrameGate::presenting(std::uint64_t nowMs, std::size_t frameBytes) {
    holdsFrames_ = true;
    return ask(nowMs, frameBytes);
}

DeviceQuestion FrameGate::ask(std::uint64_t nowMs, std::size_t bytes) {
    if (!answers_) {
        return DeviceQuestion::none;
    }
    if (!askedOnce_) {
        askedOnce_ = true;
        firstAskedMs_ = nowMs;
        firstAskedBytes_ = bytes;
    }
    asked_ =
        asked_ == DeviceQuestion::attributes ? DeviceQuestion::status : DeviceQuestion::attributes;
    awaiting_ = true;
    askedMs_ = nowMs;
    askedBytes_ = bytes;
    return asked_;
}

void FrameGate::answered(DeviceQuestion question, std::uint64_t nowMs) {
    if (!answers_ || !askedOnce_ || question == DeviceQuestion::none) {
        return;
    }
    if (!answeredOnce_) {
        answeredOnce_ = true;
        // Unsigned times: a clock not past the asking gives 0 instead of wrapping.
        roundTripMs_ = nowMs > firstAskedMs_ ? nowMs - firstAskedMs_ : 0;
    }
    if (question == asked_) {
        awaiting_ = false;
    }
}

bool FrameGate::awaitingAnswer(std::uint64_t nowMs) {
    // Until something is answered the limit runs from the first question, so asking again does not
    // extend it.
    const bool silent = answeredOnce_ ? awaiting_ && nowMs >= deadlineMs()
                                      : askedOnce_ && nowMs >= firstAskedMs_ + answerWaitMs;
    if (answers_ && silent) {
        answers_ = false;
        awaiting_ = false;
    }
    return awaiting_;
}

// Once the terminal has answered, the frame's bytes may take as long as the
// first question's did for each of its own, and then answerWaitMs more.
std::uint64_t FrameGate::deadlineMs() const {
    if (!answeredOnce_) {
        return firstAskedMs_ + answerWaitMs;
    }
    const std::uint64_t perBytes = std::max<std::uint64_t>(firstAskedBytes_, 1);
    // If 10 bytes took 50 ms, a 2000-byte frame gets 1000 + 50 * 2000 / 10 = 11000 ms.
    return askedMs_ + answerWaitMs + roundTripMs_ * askedBytes_ / perBytes;
}

int FrameGate::waitLimitMs(std::uint64_t nowMs) const {
    if (awaiting_) {
        const std::uint64_t deadline = deadlineMs();
        return deadline > nowMs ? static_cast<int>(deadline - nowMs) : 0;
    }
    return heldByQueue_ ? static_cast<int>(queueRecheckMs) : -1;
}

}  // namespace quill
