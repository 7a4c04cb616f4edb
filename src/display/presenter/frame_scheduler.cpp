// SPDX-License-Identifier: MIT
#include "display/presenter/frame_scheduler.h"

namespace quill {

// Times a hold from the first waiting input until presented ends it. An empty frame ends the hold
// too, but leaves the gate's questions and timings untouched.
void FrameScheduler::noteInput(bool inputWaiting, std::int64_t nowMs) {
    if (inputWaiting && !holding_) {
        holding_ = true;
        holdingSinceMs_ = nowMs;
    }
}

void FrameScheduler::presented(std::int64_t nowMs, std::size_t frameBytes,
                               DeviceQuestion question) {
    if (frameBytes > 0) {
        gate_.sent(nowMs, frameBytes, question);
    }
    holding_ = false;
}

}  // namespace quill
