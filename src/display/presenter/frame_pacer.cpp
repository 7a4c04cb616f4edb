// SPDX-License-Identifier: MIT
#include "display/presenter/frame_pacer.h"

namespace quill {

// Starts a hold when input is first found waiting. Later calls keep that start time, so steady
// input cannot keep postponing a frame.
void FramePacer::noteInput(bool inputWaiting, std::int64_t nowMs) {
    if (inputWaiting && !holding_) {
        holding_ = true;
        holdingSinceMs_ = nowMs;
    }
}

bool FramePacer::shouldPresent(bool inputWaiting, std::int64_t nowMs) const {
    return !inputWaiting || (holding_ && nowMs >= holdingSinceMs_ + longestHoldMs);
}

}  // namespace quill
