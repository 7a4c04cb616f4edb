// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/device_question.h"

namespace quill {

// Keeps no more than one frame on its way to the terminal where frames come
// faster than the terminal shows them (a held key, a burst, a slow line).
// Such a frame is followed by a question only the terminal answers, and the
// next paced frame waits for that answer: it comes back once the terminal
// has taken in the frame before it. Keys go on being handled meanwhile, so
// the frame that goes then shows the latest screen. A terminal that keeps
// up (its round trip shorter than the time between frames) is asked nothing,
// so that no answer is on its way when a key hands the terminal over or
// ends the program. Bytes the terminal's own output queue still holds (a
// serial line) hold frames too.
//
// The first questions (probed) ask both kinds, the status before the device
// attributes. Terminals answer in order, so the attributes' answer shows at
// once whether the status question will ever be answered (st never answers
// it); a kind the terminal has not answered is not asked again, and a
// terminal that answers neither within answerMarginMs gets frames without
// waiting. Where both are answered they take turns, so that a terminal that
// answers twice does not release the next frame early. Each answer measures
// the round trip; a question waits for its answer no longer than its
// expected round trip and answerMarginMs more, after which it counts as lost
// and the pacing goes on with the next answer. It is told the time rather
// than reading a clock, so tests drive it; only the steps named as such
// change it.
class FrameGate {
  public:
    // How long past its expected time an answer may still come.
    static constexpr std::int64_t answerMarginMs = 1000;
    // How often a queue that holds frames is looked at again: nothing wakes
    // the program when it empties.
    static constexpr std::int64_t queueRecheckMs = 10;
    // A frame at least this large shows the line's time per byte, hardly
    // blurred by its latency.
    static constexpr std::size_t speedSampleBytes = 512;
    static constexpr std::size_t capacity = 4;

    // Records the first questions, both kinds, sent at nowMs with the
    // start-up bytes.
    void probed(std::int64_t nowMs);
    // The question a frame going out at nowMs carries: one of a kind the
    // terminal answers, where the frame before may still be on its way or
    // was held for an answer, or keys wait to be handled; else none.
    DeviceQuestion questionFor(std::int64_t nowMs, bool keysWaiting) const;
    // A frame of frameBytes went out at nowMs followed by question (none
    // for a frame sent unasked).
    void sent(std::int64_t nowMs, std::size_t frameBytes, DeviceQuestion question);
    // The terminal answered at nowMs. Answers come in order: questions
    // asked before the one answered are then answered never.
    void answered(DeviceQuestion question, std::int64_t nowMs);

    // Whether a paced frame may go out now; queuedBytes is what the
    // terminal's output queue still holds.
    bool mayPresent(std::int64_t nowMs, std::size_t queuedBytes) const;
    // Whether an answer may still come for a question asked.
    bool awaitingAnswer(std::int64_t nowMs) const;
    // The latest time an answer may still come; 0 when none is awaited.
    std::int64_t answersDueByMs(std::int64_t nowMs) const;
    // The kind of the question asked last among those awaited; none when none.
    DeviceQuestion lastAwaited(std::int64_t nowMs) const;
    // How long the program may wait for input before asking mayPresent or
    // awaitingAnswer again; -1 when nothing held needs a wake-up.
    int waitLimitMs(std::int64_t nowMs, std::size_t queuedBytes) const;

  private:
    struct Question {
        DeviceQuestion kind = DeviceQuestion::none;
        std::int64_t askedMs = 0;
        std::size_t bytes = 0;  // sent before it since the frame began
        std::int64_t deadlineMs = 0;
        bool holdsFrames = false;
    };

    void push(const Question& question);
    void dropUntil(std::size_t index);
    void forgetLost(std::int64_t nowMs);
    void measure(const Question& question, std::int64_t nowMs);
    // How long a frame of bytes should take to be answered.
    std::int64_t expectedRoundTripMs(std::size_t bytes) const;
    bool answers(DeviceQuestion kind) const;

    std::array<Question, capacity> asked_{};
    std::size_t askedCount_ = 0;
    unsigned answeredKinds_ = 0;  // a bit for each kind the terminal has answered
    DeviceQuestion lastKind_ = DeviceQuestion::none;

    std::int64_t lastFrameMs_ = 0;
    std::size_t lastFrameBytes_ = 0;
    bool framed_ = false;
    std::int64_t lastHeldAnswerMs_ = 0;  // an answer that released a frame
    bool heldAnswered_ = false;

    std::int64_t roundTripMs_ = 0;    // the last one measured on a small frame
    std::int64_t microsPerByte_ = 0;  // the least seen on a large frame; 0 unknown
};

}  // namespace quill
