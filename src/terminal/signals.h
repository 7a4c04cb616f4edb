// SPDX-License-Identifier: MIT
#pragma once

// The terminal's signal handlers (internal to the terminal layer): Ctrl-Break, resizes, stops
// and continues leave a flag for the loop and wake its wait; every signal
// whose default action ends the process gives the terminal back first.

namespace quill::terminal {

// Installs the handlers (a signal ignored at start stays ignored), their own
// stack and the wake pipe, and lets through what an inherited mask blocked.
void installSignalHandlers();

// The descriptor the handlers wake the wait for input through; -1 before
// installSignalHandlers.
int wakeDescriptor();
// True when a handler woke the wait since the last call; the wake-ups are taken.
bool takeWakeUps();

}  // namespace quill::terminal
