#pragma once

#include <cstddef>
#include <string_view>

#include "console/text_screen.h"

namespace quill {

struct TerminalSize {
    int columns = TextScreen::columns;
    int rows = TextScreen::rows;
};

// The controlling terminal: its modes, its size, raw reads and writes, and the
// signals that concern it. One per process; the restore path is kept in static
// storage so that signal handlers can use it.
class Terminal {
  public:
    // The most bytes the restore sequence may hold.
    static constexpr std::size_t restoreCapacity = 2048;

    // Checks that standard input and output are a terminal and TERM is set.
    static bool available();

    // Saves the modes in force, installs the signal handlers and switches to
    // raw mode without signal keys, so Ctrl-C arrives as a byte.
    void open();
    void enterRawMode();
    // Back to the modes found at open (keys typed meanwhile are kept).
    void leaveRawMode();

    // Bytes to write, in order, whenever the terminal is given back (leaving
    // the alternate screen and keypad mode, showing the cursor, resetting
    // colours). Copied into static storage; the screen counts as taken.
    // False, with nothing changed, when it does not fit.
    bool setRestoreSequence(std::string_view bytes);
    // Writes the restore sequence (once for each time the screen was taken)
    // and the saved modes; idempotent and async-signal-safe.
    static void restore();
    // The screen is taken again (after a stop): the next restore gives it back.
    static void markScreenTaken();

    // Job control. True where the program runs as a job of a shell that has
    // job control: SIGTSTP was not ignored when it started, and its parent
    // is in the same session but another process group, so a stop is acted
    // on and someone can continue it.
    static bool jobControl();
    // Stops the program's process group as Ctrl-Z would; the SIGTSTP handler
    // gives the terminal back first. Returns once continued.
    static void stopAsJob();
    // Set once the program has been continued after a stop (SIGCONT);
    // cleared by the take.
    static bool takeContinued();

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
    static void forgetForeground();
    // True while the program's own process group is the foreground.
    bool inForeground() const;
    // The modes the terminal had when the program last stopped (those of a
    // child program that stopped with it), once.
    void applyModesAtStop();

    // Writes all of bytes; a stop waits until they are out, so that no half
    // frame lands on the screen the terminal is given back with.
    void write(std::string_view bytes);
    // Waits up to timeoutMs (negative: for ever) for input. False on timeout
    // or when a handled signal arrived before or during the wait.
    bool waitForInput(int timeoutMs);
    // True once the terminal has gone (hung up), whether or not input waits.
    bool hungUp();
    // Reads what is available without blocking: the byte count, 0 when
    // nothing waits, -1 when the terminal has gone (end of input or an error).
    long readAvailable(char* buffer, std::size_t capacity);
    bool inputWaiting();

    // The window's size in cells; the screen's own 80x25 where the terminal
    // does not say.
    TerminalSize size() const;

    // Set by SIGINT (Ctrl-Break); cleared by takeInterrupt. SIGWINCH only
    // wakes a waiting poll: each frame compares the size itself.
    static bool takeInterrupt();
    static bool interruptPending();

    static long long nowMs();

    // Bytes written that the terminal's driver has not sent on yet (a serial
    // line's output queue); 0 where it does not say, as on a pseudo-terminal.
    std::size_t outputQueued() const;
};

}  // namespace quill
