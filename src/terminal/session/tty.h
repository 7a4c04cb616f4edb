// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "terminal/terminal.h"

namespace quill {

// What the console on the real terminal needs of the terminal and the clock:
// the seam under the input pump and the console the menu sees. The program's
// (realTty) calls the terminal:: functions and the monotonic clock; the unit
// tests' feeds an emulated terminal and moves a clock of their own, so that
// the loop from a key to a frame runs without a terminal. Stops, continues,
// Ctrl-Break and lending the terminal to a child stay with the terminal::
// functions, whose tests run in a process of their own.
class Tty {
  public:
    virtual ~Tty() = default;

    // Prepares the bytes that give the terminal back (see
    // terminal::setRestoreSequence), then raw mode and the signal handlers;
    // false, with nothing touched, where the bytes do not fit.
    virtual bool takeOver(std::string_view restoreSequence) = 0;
    // Gives the terminal back: the prepared bytes and the modes found.
    virtual void giveBack() = 0;

    // Reads what is available without blocking: the byte count, 0 when
    // nothing waits, -1 when the terminal has gone.
    virtual long readAvailable(char* buffer, std::size_t capacity) = 0;
    // Waits up to timeoutMs (negative: for ever) for input; false on timeout
    // or when a handled signal (a resize, a continue) ended the wait.
    virtual bool waitForInput(int timeoutMs) = 0;
    virtual bool inputWaiting() const = 0;
    // True once the terminal has gone, whether or not input waits.
    virtual bool hungUp() const = 0;

    // Writes all of bytes; false where they did not all go out.
    virtual bool write(std::string_view bytes) = 0;
    // Bytes written but not yet sent on; 0 where the terminal does not say.
    virtual std::size_t outputQueued() const = 0;
    virtual TerminalSize size() const = 0;

    // Milliseconds of a monotonic clock.
    virtual std::int64_t nowMs() const = 0;
};

// The controlling terminal and the monotonic clock.
Tty& realTty();

}  // namespace quill
