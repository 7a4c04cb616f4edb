// SPDX-License-Identifier: MIT
#pragma once

#include <initializer_list>
#include <string_view>

// Job control: the program as a job of a shell, stopping and continuing as a
// job does, and the terminal lent to the transfer program, which runs in the
// program's own process group and so stops and continues with it.

namespace quill::terminal {

// Notes at open whether the program runs as a job of a shell that has job
// control (internal to the terminal layer).
void noteJobControl();

// True where the program runs as a job of a shell that has job control:
// SIGTSTP was not ignored when it started, and its parent is in the same
// session but another process group, so a stop is acted on and someone can
// continue it.
bool jobControl();
// Stops the program's process group as Ctrl-Z would; the SIGTSTP handler
// gives the terminal back first. Returns once continued.
void stopAsJob();
// The SIGTSTP handler's work (internal to the terminal layer, async-signal-safe): with job
// control, the terminal is restored and the whole process group stops, a
// child program included; true once it has been continued. Without job
// control nothing happens and it returns false.
bool stopForSignal();
// The SIGCONT handler's part (internal to the terminal layer, async-signal-safe): where a
// child program runs and the program is in the foreground again, the child's
// screen and modes as it had them at the stop.
void retakeForChild();

// The terminal lent to a child program: its normal line mode, signal keys
// on. entry is the bytes that give the child its screen back after a stop
// (the alternate screen, the colours, keypad off, the cursor shown); a part
// that does not fit the room kept for them is left out.
void lendToChild(std::initializer_list<std::string_view> entry);
// Raw mode again, then the terminal is the program's own.
void takeBackFromChild();
// The terminal's width when it was last lent.
int columnsWhenLent();
// True while the terminal is lent to a child (internal to the terminal layer).
bool lentToChild();

}  // namespace quill::terminal
