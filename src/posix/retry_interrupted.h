// SPDX-License-Identifier: MIT
#pragma once

#include <cerrno>

namespace quill {

// Makes a system call again for as long as a signal interrupts it (-1 with
// EINTR), and returns what it finally gave. Async-signal-safe where the call is.
template <typename Call>
auto retryInterrupted(Call call) {
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) {
            return result;
        }
    }
}

}  // namespace quill
