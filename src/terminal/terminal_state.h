// SPDX-License-Identifier: MIT
#pragma once

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>

#include "terminal/terminal.h"

// What the terminal layer's files share: the process-wide state, in static
// storage so that the signal handlers can use it, and the two small helpers
// that every part of the layer calls. Internal to the layer.

namespace quill::terminal {

inline constexpr int inputFd = STDIN_FILENO;
inline constexpr int outputFd = STDOUT_FILENO;
inline constexpr std::size_t childEntryCapacity = 256;

struct State {
    // The restore path: the modes found at open and the prepared bytes.
    termios savedModes{};
    bool modesSaved = false;
    char sequence[restoreCapacity]{};
    std::size_t sequenceLength = 0;
    volatile sig_atomic_t screenTaken = 0;
    // Written by the stop handler, published by its flag.
    termios modesAtStop{};
    volatile sig_atomic_t modesAtStopSaved = 0;
    // A stop that came while a frame was being written waits for its end.
    volatile sig_atomic_t writing = 0;
    volatile sig_atomic_t stopDeferred = 0;
    // Left by the handlers for the loop.
    volatile sig_atomic_t interruptFlag = 0;
    volatile sig_atomic_t continuedFlag = 0;
    // The terminal is lent to a child program, which runs in the program's
    // own process group; the bytes that give it its screen after a stop.
    volatile sig_atomic_t lent = 0;
    char childEntry[childEntryCapacity]{};
    std::size_t childEntryLength = 0;
    int columnsLent = 0;
    // Job control as found at open. The parent is kept so that its end is
    // seen: the process group is then orphaned, and a stop would never be undone.
    bool startedAsJob = false;
    pid_t jobParent = 0;
    // What every ending runs before it gives the terminal back.
    void (*endingCleanup)() = nullptr;
};
extern State state;

// A change from the background (after a continue there) stops the program
// until it is brought back, as a job's should.
void setModes(const termios& modes);

// Writes all of bytes, async-signal-safe; true when they all went out. A
// terminal left non-blocking is waited for until it takes more, within a
// stall limit; a write that takes nothing ends it as an error does, so that
// it never spins.
bool writeAllSignalSafe(int fd, const char* bytes, std::size_t length);

// The window size is read again at its next use (SIGWINCH, SIGCONT).
void noteSizeChanged();

// For its lifetime a stop (SIGTSTP) is held back, so that no half frame
// lands on the screen the terminal is restored with: the stop handler
// only notes it, and it is raised again at the end. Two flags rather than
// a change of the signal mask each time, since this is around every write.
class DeferredStop {
  public:
    DeferredStop() {
        state.writing = 1;
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }
    ~DeferredStop() {
        std::atomic_signal_fence(std::memory_order_seq_cst);
        state.writing = 0;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (state.stopDeferred != 0) {
            state.stopDeferred = 0;
            raise(SIGTSTP);
        }
    }
    DeferredStop(const DeferredStop&) = delete;
    DeferredStop& operator=(const DeferredStop&) = delete;
};

}  // namespace quill::terminal
