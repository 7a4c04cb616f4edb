// SPDX-License-Identifier: MIT
#include "terminal/answer_drain.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "posix/monotonic_clock.h"
#include "posix/signals_held.h"
#include "terminal/terminal_state.h"

namespace quill::terminal {
namespace {

// Times are kept in 30 bits of milliseconds, compared with wrap-around: a
// sig_atomic_t is all a handler can be sure to see whole.
constexpr std::uint32_t timeMask = (1u << 30) - 1;
constexpr std::uint32_t halfRange = 1u << 29;

// The final byte of the awaited answer (0: none awaited), the time it may
// come until, and how far the decoder had got into one.
volatile sig_atomic_t awaitedFinal = 0;
volatile sig_atomic_t awaitedUntil = 0;
volatile sig_atomic_t answerStartHeld = 0;

// What the last drain read, published by its count.
char kept[keptCapacity];
volatile sig_atomic_t keptCount = 0;

constexpr std::uint8_t escape = 0x1B;

// clock_gettime is async-signal-safe.
std::uint32_t nowMasked() {
    return static_cast<std::uint32_t>(monotonicMs()) & timeMask;
}

// Milliseconds left until the published time; 0 once it has passed.
int msLeft() {
    const std::uint32_t left = (static_cast<std::uint32_t>(awaitedUntil) - nowMasked()) & timeMask;
    return left >= halfRange ? 0 : static_cast<int>(left);
}

enum class Phase { ground, escapeSeen, body };

bool endsAnswer(std::uint8_t byte, std::uint8_t final) {
    // A cursor position report may answer the status question.
    return byte == final || (final == 'n' && byte == 'R');
}

}  // namespace

void publishAwaitedAnswer(DeviceQuestion lastAsked, std::int64_t untilMs, std::size_t startHeld) {
    const std::uint8_t final = lastAsked == DeviceQuestion::attributes ? 'c'
                               : lastAsked == DeviceQuestion::status   ? 'n'
                                                                       : 0;
    awaitedFinal = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    awaitedUntil = static_cast<sig_atomic_t>(static_cast<std::uint32_t>(untilMs) & timeMask);
    answerStartHeld = static_cast<sig_atomic_t>(startHeld > 2 ? 2 : startHeld);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    awaitedFinal = final;
}

void drainAwaitedAnswer() {
    const auto final = static_cast<std::uint8_t>(awaitedFinal);
    if (final == 0) {
        return;
    }
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const int savedErrno = errno;
    std::size_t count = static_cast<std::size_t>(keptCount);
    Phase phase = answerStartHeld == 0   ? Phase::ground
                  : answerStartHeld == 1 ? Phase::escapeSeen
                                         : Phase::body;
    for (int left = msLeft(); left > 0; left = msLeft()) {
        pollfd input{inputFd, POLLIN, 0};
        const int ready = poll(&input, 1, left);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        std::uint8_t byte = 0;
        if (ready <= 0 || (input.revents & POLLIN) == 0 || ::read(inputFd, &byte, 1) != 1) {
            break;
        }
        if (count < keptCapacity) {
            kept[count++] = static_cast<char>(byte);
        }
        if (phase == Phase::body && byte >= 0x40 && byte <= 0x7E && endsAnswer(byte, final)) {
            break;
        }
        if (phase == Phase::body && byte >= 0x20 && byte <= 0x3F) {
            continue;
        }
        if (byte == escape) {
            phase = Phase::escapeSeen;
        } else {
            phase = phase == Phase::escapeSeen && byte == '[' ? Phase::body : Phase::ground;
        }
    }
    std::atomic_signal_fence(std::memory_order_seq_cst);
    keptCount = static_cast<sig_atomic_t>(count);
    awaitedFinal = 0;
    errno = savedErrno;
}

// The stop's handler is what fills them: held meanwhile, it cannot add to
// them between the copy and the count's reset.
std::size_t takeDrainedBytes(char* bytes) {
    const SignalsHeld stop({SIGTSTP});
    const auto count = static_cast<std::size_t>(keptCount);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = kept[i];
    }
    keptCount = 0;
    return count;
}

}  // namespace quill::terminal
