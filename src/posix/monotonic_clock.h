// SPDX-License-Identifier: MIT
#pragma once

#include <time.h>

#include <cstdint>

namespace quill {

// Milliseconds of the monotonic clock: the one clock of the terminal and the
// host for their timeouts and waits. Read from the C library (the vDSO), not
// through <chrono>, whose steady_clock lives in the C++ library.
inline std::int64_t monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace quill
