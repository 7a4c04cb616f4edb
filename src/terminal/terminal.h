#pragma once

#include <cstddef>
#include <string_view>

namespace quill {

// The controlling terminal: its modes, its size, raw reads and writes, and the
// signals that concern it. One per process; the restore path is kept in static
// storage so that signal handlers can use it.
class Terminal {
  public:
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
    // colours). Copied into static storage.
    void setRestoreSequence(std::string_view bytes);
    // Writes the restore sequence and the saved modes; idempotent and
    // async-signal-safe.
    static void restore();

    void write(std::string_view bytes);
    // Waits up to timeoutMs (negative: for ever) for input. False on timeout
    // or when a signal interrupted the wait.
    bool waitForInput(int timeoutMs);
    // Reads what is available without blocking: the byte count, 0 when
    // nothing waits, -1 when the terminal has gone (end of input or an error).
    long readAvailable(char* buffer, std::size_t capacity);
    bool inputWaiting();

    bool size(int& columns, int& rows) const;

    // Set by SIGINT (Ctrl-Break) and SIGWINCH; cleared by the take functions.
    static bool takeInterrupt();
    static bool takeResize();
    static bool interruptPending();

    static long long nowMs();
};

}  // namespace quill
