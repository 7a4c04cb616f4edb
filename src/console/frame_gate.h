#pragma once

#include <cstddef>
#include <cstdint>

#include "console/device_question.h"

namespace quill {

// Keeps no more than one frame on its way to the terminal. On a slow line a
// frame takes long to arrive, and frames sent for every key pile up in the
// line: the screen then shows keys long after they were typed. So each paced
// frame is followed by a question only the terminal answers, and the next
// paced frame waits for that answer: it comes back once the terminal has
// taken in the frame before it. The two questions take turns, and only an
// answer to the one asked last counts, so that a terminal that answers twice
// does not release the next frame early. Keys go on being handled meanwhile, so the
// frame that goes then shows the latest screen. Bytes the terminal's own
// output queue still holds (a serial line) hold frames too.
//
// A terminal that has not answered within answerWaitMs is one that does not
// answer at all: from then on it gets frames without waiting and is not
// asked again. It is told the time rather than reading a clock, so tests
// drive it.
class FrameGate {
  public:
    static constexpr std::uint64_t answerWaitMs = 1000;
    // How often a queue that holds frames is looked at again: nothing wakes
    // the program when it empties.
    static constexpr std::uint64_t queueRecheckMs = 10;

    // Whether a paced frame may go out now; queuedBytes is what the
    // terminal's output queue still holds.
    bool mayPresent(std::uint64_t nowMs, std::size_t queuedBytes);
    // A paced frame goes out at nowMs: the question to follow it in the same
    // write, or none.
    DeviceQuestion presenting(std::uint64_t nowMs);
    // The terminal answered; an answer to another question than the one
    // waiting, or when none waits, changes nothing.
    void answered(DeviceQuestion question);

    // True while a question waits for its answer within its time; once the
    // time has run out, the terminal counts as one that does not answer.
    bool awaitingAnswer(std::uint64_t nowMs);
    // How long the program may wait for input before asking mayPresent
    // again; -1 when nothing held needs a wake-up.
    int waitLimitMs(std::uint64_t nowMs) const;
    // False once the terminal has let a question go unanswered.
    bool answers() const { return answers_; }

  private:
    bool answers_ = true;
    bool awaiting_ = false;
    DeviceQuestion asked_ = DeviceQuestion::status;  // the first one asked is the other
    std::uint64_t askedMs_ = 0;
    bool heldByQueue_ = false;
};

}  // namespace quill
