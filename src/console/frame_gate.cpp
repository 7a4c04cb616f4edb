/*
 * Paces frames: mayPresent notes the queue state that waitLimitMs later reads, presenting starts a
 * wait, and answered or the timeout ends it.
 */
#include "console/frame_gate.h"

namespace quill {

bool FrameGate::mayPresent(std::uint64_t nowMs, std::size_t queuedBytes) {
    heldByQueue_ = queuedBytes > 0;
    // awaitingAnswer comes first so that an overdue question expires even while the queue holds
    // frames.
    return !awaitingAnswer(nowMs) && !heldByQueue_;
}

DeviceQuestion FrameGate::presenting(std::uint64_t nowMs) {
    if (!answers_) {
        return DeviceQuestion::none;
    }
    asked_ =
        asked_ == DeviceQuestion::attributes ? DeviceQuestion::status : DeviceQuestion::attributes;
    awaiting_ = true;
    askedMs_ = nowMs;
    return asked_;
}

void FrameGate::answered(DeviceQuestion question) {
    if (question == asked_) {
        awaiting_ = false;
    }
}

bool FrameGate::awaitingAnswer(std::uint64_t nowMs) {
    if (awaiting_ && nowMs >= askedMs_ + answerWaitMs) {
        awaiting_ = false;
        answers_ = false;
    }
    return awaiting_;
}

int FrameGate::waitLimitMs(std::uint64_t nowMs) const {
    if (awaiting_) {
        const std::uint64_t deadline = askedMs_ + answerWaitMs;
        // Asked at 5000, a call at 5300 gives 700; once overdue it gives 0, and the next
        // mayPresent ends the wait.
        return deadline > nowMs ? static_cast<int>(deadline - nowMs) : 0;
    }
    return heldByQueue_ ? static_cast<int>(queueRecheckMs) : -1;
}

}  // namespace quill
