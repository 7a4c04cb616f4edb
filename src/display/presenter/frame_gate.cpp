// SPDX-License-Identifier: MIT
#include "display/presenter/frame_gate.h"

#include <algorithm>

namespace quill {
namespace {

// Keeps a short queue of questions put to the terminal, oldest first, and lets their answers
// decide when the next frame may go. sent adds a question with a deadline; answered finds the
// oldest of that kind, measures its delay and drops it with those before it. The measurements set
// later deadlines and tell questionFor whether the last frame may still be travelling. The methods
// that change the queue first discard expired questions, while the const queries skip them by the
// same deadline test.
unsigned kindBit(DeviceQuestion kind) {
    return 1u << static_cast<unsigned>(kind);
}

}  // namespace

void FrameGate::probed(std::int64_t nowMs) {
    forgetLost(nowMs);
    for (const DeviceQuestion kind : {DeviceQuestion::status, DeviceQuestion::attributes}) {
        // holdsFrames is false, so frames need not wait for these answers. With nothing measured
        // yet the expected round trip is 0 and the deadline is nowMs + 1000.
        push({kind, nowMs, 0, nowMs + expectedRoundTripMs(0) + answerMarginMs, false});
    }
    lastKind_ = DeviceQuestion::attributes;
}

DeviceQuestion FrameGate::questionFor(std::int64_t nowMs, bool keysWaiting) const {
    if (answeredKinds_ == 0) {
        return DeviceQuestion::none;
    }
    const std::int64_t roundTrip = expectedRoundTripMs(lastFrameBytes_);
    // With a measured round trip of 40 ms, a small frame sent at 1000 counts as on its way until
    // 1040.
    const bool frameOnItsWay = framed_ && nowMs < lastFrameMs_ + roundTrip;
    const bool justReleased = heldAnswered_ && nowMs < lastHeldAnswerMs_ + roundTrip;
    if (!keysWaiting && !frameOnItsWay && !justReleased) {
        return DeviceQuestion::none;
    }
    if (lastKind_ == DeviceQuestion::attributes && answers(DeviceQuestion::status)) {
        return DeviceQuestion::status;
    }
    // At least one kind has been answered by this point, so when it is not the attributes it must
    // be the status.
    return answers(DeviceQuestion::attributes) ? DeviceQuestion::attributes
                                               : DeviceQuestion::status;
}

void FrameGate::sent(std::int64_t nowMs, std::size_t frameBytes, DeviceQuestion question) {
    forgetLost(nowMs);
    framed_ = true;
    lastFrameMs_ = nowMs;
    lastFrameBytes_ = frameBytes;
    if (question == DeviceQuestion::none) {
        return;
    }
    // At 100 microseconds per byte a frame of 2000 bytes is expected to take 200 ms, so its
    // question is given up 1200 ms after nowMs, unless the small-frame round trip is longer.
    const std::int64_t deadline = nowMs + expectedRoundTripMs(frameBytes) + answerMarginMs;
    push({question, nowMs, frameBytes, deadline, true});
    lastKind_ = question;
}

void FrameGate::answered(DeviceQuestion question, std::int64_t nowMs) {
    forgetLost(nowMs);
    for (std::size_t i = 0; i < askedCount_; ++i) {
        if (asked_[i].kind != question) {
            continue;
        }
        answeredKinds_ |= kindBit(question);
        // Must come before dropUntil, which overwrites this entry.
        measure(asked_[i], nowMs);
        if (asked_[i].holdsFrames) {
            heldAnswered_ = true;
            lastHeldAnswerMs_ = nowMs;
        }
        dropUntil(i + 1);
        return;
    }
    // An answer to no question waiting: a second copy, or one that came after
    // its question counted as lost.
}

bool FrameGate::mayPresent(std::int64_t nowMs, std::size_t queuedBytes) const {
    if (queuedBytes > 0) {
        return false;
    }
    for (std::size_t i = 0; i < askedCount_; ++i) {
        if (asked_[i].holdsFrames && asked_[i].deadlineMs > nowMs) {
            return false;
        }
    }
    return true;
}

bool FrameGate::awaitingAnswer(std::int64_t nowMs) const {
    return answersDueByMs(nowMs) != 0;
}

std::int64_t FrameGate::answersDueByMs(std::int64_t nowMs) const {
    // Zero doubles as the result for nothing awaited, so deadlines have to be positive times.
    std::int64_t latest = 0;
    for (std::size_t i = 0; i < askedCount_; ++i) {
        if (asked_[i].deadlineMs > nowMs) {
            latest = std::max(latest, asked_[i].deadlineMs);
        }
    }
    return latest;
}

DeviceQuestion FrameGate::lastAwaited(std::int64_t nowMs) const {
    for (std::size_t i = askedCount_; i > 0; --i) {
        if (asked_[i - 1].deadlineMs > nowMs) {
            return asked_[i - 1].kind;
        }
    }
    return DeviceQuestion::none;
}

int FrameGate::waitLimitMs(std::int64_t nowMs, std::size_t queuedBytes) const {
    std::int64_t held = 0;
    for (std::size_t i = 0; i < askedCount_; ++i) {
        if (asked_[i].holdsFrames && asked_[i].deadlineMs > nowMs) {
            held = std::max(held, asked_[i].deadlineMs);
        }
    }
    if (held != 0) {
        // Only deadlines later than nowMs were taken, so the wait is positive and cannot be
        // mistaken for the -1 that means no limit.
        return static_cast<int>(held - nowMs);
    }
    return queuedBytes > 0 ? static_cast<int>(queueRecheckMs) : -1;
}

// The oldest question gives way when there is no room: it is the one most
// likely lost.
void FrameGate::push(const Question& question) {
    if (askedCount_ == capacity) {
        dropUntil(1);
    }
    asked_[askedCount_++] = question;
}

void FrameGate::dropUntil(std::size_t index) {
    // The ranges overlap, which std::copy allows because the destination starts before the source.
    // index must not exceed askedCount_.
    std::copy(asked_.begin() + static_cast<std::ptrdiff_t>(index),
              asked_.begin() + static_cast<std::ptrdiff_t>(askedCount_), asked_.begin());
    askedCount_ -= index;
}

void FrameGate::forgetLost(std::int64_t nowMs) {
    // remove_if preserves order, which answered and lastAwaited depend on. A deadline equal to
    // nowMs is already lost, matching the queries' strict comparison.
    const auto kept =
        std::remove_if(asked_.begin(), asked_.begin() + static_cast<std::ptrdiff_t>(askedCount_),
                       [nowMs](const Question& q) { return q.deadlineMs <= nowMs; });
    askedCount_ = static_cast<std::size_t>(kept - asked_.begin());
}

void FrameGate::measure(const Question& question, std::int64_t nowMs) {
    const std::int64_t roundTrip = nowMs > question.askedMs ? nowMs - question.askedMs : 0;
    if (question.bytes < speedSampleBytes) {
        roundTripMs_ = roundTrip;
        return;
    }
    const std::int64_t micros = roundTrip * 1000 / static_cast<std::int64_t>(question.bytes);
    // The smallest figure is kept, so one slow answer does not raise the estimate: 1024 bytes
    // answered in 100 ms give 97, and a later 150 leaves it at 97.
    microsPerByte_ = microsPerByte_ == 0 ? micros : std::min(microsPerByte_, micros);
}

// The round trip of a small frame, or the bytes at the line's speed; the
// speed is measured on large frames only, so that a latency measured on a
// few bytes never scales with a large frame's size.
std::int64_t FrameGate::expectedRoundTripMs(std::size_t bytes) const {
    return std::max(roundTripMs_, static_cast<std::int64_t>(bytes) * microsPerByte_ / 1000);
}

bool FrameGate::answers(DeviceQuestion kind) const {
    return (answeredKinds_ & kindBit(kind)) != 0;
}

}  // namespace quill
