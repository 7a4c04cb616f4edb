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
// taken in the frame before it. Keys go on being handled meanwhile, so the
// frame that goes then shows the latest screen. The two questions take
// turns, and only an answer to the one asked last counts, so that a terminal
// that answers twice does not release the next frame early. Bytes the
// terminal's own output queue still holds (a serial line) hold frames too.
//
// A terminal that has not answered the first question within answerWaitMs
// is one that does not answer at all: from then on it gets frames without
// waiting and is not asked again. That first question is best asked after a
// few bytes (probing), so that even a slow line answers it in time; its
// round trip then shows how long the line takes for a byte, and a later
// question waits answerWaitMs more than its frame's bytes need. It is told
// the time rather than reading a clock, so tests drive it.
class FrameGate {
  public:
    static constexpr std::uint64_t answerWaitMs = 1000;
    // How often a queue that holds frames is looked at again: nothing wakes
    // the program when it empties.
    static constexpr std::uint64_t queueRecheckMs = 10;

    // The question to send at nowMs after bytesBefore bytes, holding no
    // frame: it finds out whether the terminal answers and how fast.
    DeviceQuestion probing(std::uint64_t nowMs, std::size_t bytesBefore);

    // Whether a paced frame may go out now; queuedBytes is what the
    // terminal's output queue still holds.
    bool mayPresent(std::uint64_t nowMs, std::size_t queuedBytes);
    // A paced frame of frameBytes goes out at nowMs: the question to follow
    // it in the same write, or none.
    DeviceQuestion presenting(std::uint64_t nowMs, std::size_t frameBytes);
    // The terminal answered at nowMs; an answer to another question than the
    // one asked last, or when none waits, releases nothing.
    void answered(DeviceQuestion question, std::uint64_t nowMs);

    // True while the question asked last waits for its answer within its
    // time; once the time has run out, the terminal counts as one that does
    // not answer.
    bool awaitingAnswer(std::uint64_t nowMs);
    // How long the program may wait for input before asking mayPresent or
    // awaitingAnswer again; -1 when nothing held needs a wake-up.
    int waitLimitMs(std::uint64_t nowMs) const;
    // False once the terminal has let a question go unanswered.
    bool answers() const { return answers_; }

  private:
    DeviceQuestion ask(std::uint64_t nowMs, std::size_t bytes);
    // When the question waiting counts as unanswered.
    std::uint64_t deadlineMs() const;

    bool answers_ = true;
    bool awaiting_ = false;                          // the question asked last waits for its answer
    bool holdsFrames_ = false;                       // it was a frame's question
    DeviceQuestion asked_ = DeviceQuestion::status;  // the first one asked is the other
    std::uint64_t askedMs_ = 0;
    std::size_t askedBytes_ = 0;  // the bytes sent before the question
    bool heldByQueue_ = false;

    // The first question, and the round trip its answer took.
    bool askedOnce_ = false;
    bool answeredOnce_ = false;
    std::uint64_t firstAskedMs_ = 0;
    std::size_t firstAskedBytes_ = 0;
    std::uint64_t roundTripMs_ = 0;
};

}  // namespace quill
