// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace quill {

// Decides when the console sends a frame while keys keep coming. A frame made
// while more input waits is outdated by the next key at once: on a slow line a
// held-down arrow key would leave the screen ever further behind the keys.
// So frames are held back while input waits, but never for longer than
// longestHoldMs, so that continuous input still shows the screen moving. It
// is told the time rather than reading a clock, so tests drive it.
class FramePacer {
  public:
    static constexpr std::int64_t longestHoldMs = 50;

    // Told whenever a frame could go out whether input waits: the hold
    // starts with the first time it does.
    void noteInput(bool inputWaiting, std::int64_t nowMs);
    // Whether a frame should go out now (noteInput told first).
    bool shouldPresent(bool inputWaiting, std::int64_t nowMs) const;
    // A frame went out, asked for or not (a wait or a handover forces one).
    void presented() { holding_ = false; }

  private:
    bool holding_ = false;
    std::int64_t holdingSinceMs_ = 0;
};

}  // namespace quill
