/*
 * Refuses frames while input waits, timing the hold from the first refusal; only presented() ends
 * the hold.
 */
#include "console/presenter/frame_pacer.h"

namespace quill {

bool FramePacer::shouldPresent(bool inputWaiting, std::uint64_t nowMs) {
    if (!inputWaiting) {
        return true;
    }
    if (!holding_) {
        holding_ = true;
        holdingSinceMs_ = nowMs;
        return false;
    }
    return nowMs >= holdingSinceMs_ + longestHoldMs;
}

}  // namespace quill
