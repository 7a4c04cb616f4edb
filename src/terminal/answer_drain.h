// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/device_question.h"

// The answer of the terminal's still on its way when a signal ends the
// program or stops it (internal to the terminal layer): the session publishes what it awaits,
// and the signal handlers take that answer in before they give the terminal
// back, so that it never reaches the shell's command line.

namespace quill::terminal {

// What the console awaits now: the kind of the question asked last, the
// time (monotonic milliseconds) its answer may still come until, and how
// many bytes of an answer's start the key decoder holds already (it has read
// them). none: nothing is awaited.
void publishAwaitedAnswer(DeviceQuestion lastAsked, std::int64_t untilMs, std::size_t startHeld);

// Async-signal-safe: reads the terminal until the awaited answer has come
// whole, or its time has run out, or the terminal has gone. The bytes read
// are kept (up to keptCapacity) for takeDrainedBytes: after a stop they go
// back to the key decoder, keys and answer alike; at an ending they are gone.
void drainAwaitedAnswer();

inline constexpr std::size_t keptCapacity = 256;
// The bytes the last drain read, moved to bytes (room for keptCapacity);
// how many.
std::size_t takeDrainedBytes(char* bytes);

}  // namespace quill::terminal
