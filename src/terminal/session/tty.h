// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "keyboard/key_decoder.h"
#include "terminal/answer_drain.h"
#include "terminal/terminal.h"
#include "text/device_question.h"

namespace quill {

// Everything the console on the real terminal needs of the terminal, the
// signals that concern it and the clock: the seam under the input pump and
// the console the menu sees. The program's (realTty) calls the terminal::
// functions and the monotonic clock; the unit tests' feeds an emulated
// terminal, moves a clock of their own and plays the signals, so that keys,
// frames, stops, the hand-over and the endings run without a terminal.
class Tty {
  public:
    // The most bytes retakeAfterStop hands back.
    static constexpr std::size_t drainedCapacity = terminal::keptCapacity;

    virtual ~Tty() = default;

    // Prepares the bytes that give the terminal back (see
    // terminal::setRestoreSequence), then raw mode and the signal handlers;
    // false, with nothing touched, where the bytes do not fit.
    virtual bool takeOver(std::string_view restoreSequence) = 0;
    // Gives the terminal back: the prepared bytes and the modes found.
    virtual void giveBack() = 0;
    // The sequences the terminal's own description adds to the decoder's.
    virtual void addDescribedKeys(KeyDecoder& decoder) const = 0;

    // Reads what is available without blocking: the byte count, 0 when
    // nothing waits, -1 when the terminal has gone.
    virtual long readAvailable(char* buffer, std::size_t capacity) = 0;
    // Waits up to timeoutMs (negative: for ever) for input; false on timeout
    // or when a handled signal (a resize, a continue, Ctrl-Break) ended the
    // wait.
    virtual bool waitForInput(int timeoutMs) = 0;
    virtual bool inputWaiting() const = 0;
    // True once the terminal has gone, whether or not input waits.
    virtual bool hungUp() const = 0;

    // Writes all of bytes; false where they did not all go out.
    virtual bool write(std::string_view bytes) = 0;
    // Bytes written but not yet sent on; 0 where the terminal does not say.
    virtual std::size_t outputQueued() const = 0;
    virtual TerminalSize size() const = 0;

    // Ctrl-Break (SIGINT) arrived and was not yet taken.
    virtual bool interruptPending() const = 0;
    virtual void takeInterrupt() = 0;
    // True once after each continue from a stop.
    virtual bool takeContinued() = 0;

    // Whether a stop can be undone: the program is a job of a shell with
    // job control.
    virtual bool jobControl() const = 0;
    // Stops the program as Ctrl-Z would, the terminal restored first;
    // returns once continued. Without job control nothing happens.
    virtual void stopAsJob() = 0;
    // After a continue: raw mode and the screen counted as taken again. The
    // bytes the stop read while it took in an awaited answer (keys and the
    // answer) are moved to drained, which has room for drainedCapacity; how
    // many.
    virtual std::size_t retakeAfterStop(char* drained) = 0;

    // The terminal lent to a child program: its normal line mode, signal
    // keys on. entry: the bytes that give the child its screen back after a
    // stop (see terminal::lendToChild).
    virtual void lendToChild(std::initializer_list<std::string_view> entry) = 0;
    // Raw mode again, the terminal the program's own.
    virtual void takeBackFromChild() = 0;
    // The terminal's width when it was last lent.
    virtual int columnsWhenLent() const = 0;

    // What answer is on its way, for a signal that stops or ends the program
    // to take in first (see terminal::publishAwaitedAnswer).
    virtual void publishAwaitedAnswer(DeviceQuestion lastAsked, std::int64_t untilMs,
                                      std::size_t startHeld) = 0;

    // Ends the process with status once the terminal is restored, after
    // the cleanup the program set for its endings (see
    // terminal::setEndingCleanup).
    [[noreturn]] void endProgram(int status) {
        end(status);
        __builtin_unreachable();  // end never returns; a virtual call does not say so
    }

    // Milliseconds of a monotonic clock.
    virtual std::int64_t nowMs() const = 0;

  protected:
    // endProgram's work; never returns.
    [[noreturn]] virtual void end(int status) = 0;
};

// The controlling terminal and the monotonic clock.
Tty& realTty();

}  // namespace quill
