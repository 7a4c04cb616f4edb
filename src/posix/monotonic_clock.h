#pragma once

#include <chrono>
#include <cstdint>

namespace quill {

// Milliseconds of the monotonic clock: the one clock of the terminal and the
// host for their timeouts and waits.
inline std::int64_t monotonicMs() {
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
}

}  // namespace quill
