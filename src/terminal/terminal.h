// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

#include "display/cell_grid.h"

namespace quill {

struct TerminalSize {
    int columns = CellGrid::columns;
    int rows = CellGrid::rows;
};

// The controlling terminal: its modes, its size, raw reads and writes, and
// the restore path. The terminal, its modes and the signals that concern it
// are the process's, so this is process-wide state behind free functions;
// signals (signals.h) and job control (job_control.h) are beside it.
namespace terminal {

// The most bytes the restore sequence may hold.
constexpr std::size_t restoreCapacity = 2048;

// Checks that standard input and output are a terminal and TERM is set.
bool available();

// Saves the modes in force, installs the signal handlers and switches to raw
// mode without signal keys, so Ctrl-C arrives as a byte.
void open();
void enterRawMode();
// Back to the modes found at open (keys typed meanwhile are kept).
void leaveRawMode();

// Bytes to write, in order, whenever the terminal is restored (leaving the
// alternate screen and keypad mode, showing the cursor, resetting colours).
// Copied into static storage; the screen counts as taken. False, with nothing
// changed, when it does not fit.
bool setRestoreSequence(std::string_view bytes);
// Writes the restore sequence (once for each time the screen was taken),
// after a move to a fresh line below the picture, and the saved modes;
// idempotent and async-signal-safe. Every signal is held meanwhile, so that
// all of it goes out whatever comes next.
void restore();
// The screen is taken again (after a stop): the next restore gives it back.
void markScreenTaken();

// An async-signal-safe function run at every ending that skips the
// program's own closing (an ending signal, Ctrl-Break, the terminal gone):
// whatever the program must not leave behind. None until set.
void setEndingCleanup(void (*cleanup)());
void runEndingCleanup();

// Writes all of bytes; a stop waits until they are out, so that no half frame
// lands on the screen the terminal is restored with. False where they did
// not all go out (the terminal gone, or full for longer than the stall limit).
bool write(std::string_view bytes);
// Waits up to timeoutMs (negative: for ever) for input. False on timeout or
// when a handled signal arrived before or during the wait.
bool waitForInput(int timeoutMs);
// True once the terminal has gone (hung up), whether or not input waits.
bool hungUp();
// Reads what is available without blocking: the byte count, 0 when nothing
// waits, -1 when the terminal has gone (end of input or an error).
long readAvailable(char* buffer, std::size_t capacity);
bool inputWaiting();
// Bytes written but not yet sent on (TIOCOUTQ): a serial line behind, or a
// pseudo-terminal nobody reads; 0 where the terminal does not say. Asked
// again only after a write or while bytes were queued.
std::size_t outputQueued();

// The window's size in cells; the screen's own 80x25 where the terminal does
// not say. Asked at the first use, after a resize (SIGWINCH) and after a
// continue, not on every call.
TerminalSize size();

// Set by SIGINT (Ctrl-Break); cleared by takeInterrupt. SIGWINCH only wakes a
// waiting poll and has the size asked again: each frame compares it itself.
bool takeInterrupt();
bool interruptPending();
// Set once the program has been continued after a stop (SIGCONT); cleared by
// the take.
bool takeContinued();

}  // namespace terminal
}  // namespace quill
