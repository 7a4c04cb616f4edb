#pragma once

// Job control: the program as a job of a shell, and the transfer program as a
// job of the program, each in its own process group with the terminal's
// foreground lent and taken back as a shell does it.

namespace quill::terminal {

// Notes at open whether the program runs as a job of a shell that has job
// control (room-internal).
void noteJobControl();

// True where the program runs as a job of a shell that has job control:
// SIGTSTP was not ignored when it started, and its parent is in the same
// session but another process group, so a stop is acted on and someone can
// continue it.
bool jobControl();
// Stops the program's process group as Ctrl-Z would; the SIGTSTP handler
// gives the terminal back first. Returns once continued.
void stopAsJob();
// The SIGTSTP handler's work (room-internal, async-signal-safe): with job
// control, a child holding the foreground stops first, the terminal is given
// back and the program stops; true once it has been continued. Without job
// control nothing happens and it returns false.
bool stopForSignal();

// Makes processGroup the terminal's foreground, where the program's own
// group holds it now, and then leaves raw mode: in that order no key typed
// meanwhile can signal the program.
void giveForeground(int processGroup);
// Raw mode first, then the foreground back, where it was given away.
// Where the program was continued in the background it stops (SIGTTOU)
// until it is brought back.
void takeForeground();
// Continued in the background: the foreground is the shell's now, and
// is not to be taken back.
void forgetForeground();
// True while the program's own process group is the foreground.
bool inForeground();
// The modes the terminal had when the program last stopped (those of a
// child program that stopped with it), once.
void applyModesAtStop();

}  // namespace quill::terminal
