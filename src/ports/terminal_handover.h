// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace quill {

// What the operating-system side needs of whoever owns the terminal.
class TerminalHandover {
  public:
    virtual ~TerminalHandover() = default;
    // Before a child program runs: the screen as it is, in the colours the
    // menu writes in, the cursor shown, keypad off, and the terminal in its
    // normal line mode. The child runs in the menu's own process group, as
    // system() runs a command, so a stop of it stops the menu too.
    virtual void releaseTerminal() = 0;
    // After it ends: raw mode first, then every mode the screen relies on
    // reset; the next frame repaints everything.
    virtual void reclaimTerminal() = 0;
    // After a child that failed, before reclaimTerminal: what it wrote stays
    // on the screen, with line below it, until a key, which is consumed.
    virtual void tellChildEnding(std::string_view line) { static_cast<void>(line); }
    // True where a child that stops can be continued from outside (a shell
    // with job control above the program); false where nothing but the
    // program itself could continue it.
    virtual bool stopOfChildCanBeUndone() const { return true; }

    // Acts on a Ctrl-Break that arrived while the host waited (for a busy
    // printer) as the next key read would: the program ends there.
    virtual void breakIfInterrupted() {}
    // Before the program ends, on every exit path; safe to call more than once.
    // The menu's picture is cleared away with it.
    virtual void restoreTerminal() = 0;
    // The same, for a regular end: what the screen shows last (the farewell)
    // stays readable on the terminal.
    virtual void restoreTerminalKeepingScreen() { restoreTerminal(); }
};

}  // namespace quill
