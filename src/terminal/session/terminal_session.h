// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

#include "display/cell_console.h"
#include "display/presenter/frame_scheduler.h"
#include "display/presenter/terminal_output.h"
#include "ports/bounded_text.h"
#include "ports/system_services.h"
#include "terminal/session/input_pump.h"
#include "terminal/session/tty.h"
#include "terminal/terminal.h"

namespace quill {

// The console on the real terminal, as the menu sees it: the cell model is
// shown by the presenter whenever the program waits for a key (while keys
// are typed ahead, only as the frame scheduler says), and keys come through
// the input pump's decoder. Ctrl-L repaints the whole screen and Ctrl-Z
// suspends; neither reaches the menu. While the size notice hides the menu,
// keys are dropped but the one extended key the menu names (the key that leaves). It
// also hands the terminal to child programs and gives it back at the end
// (session_handover.cpp). With QUILLBARROW_MOUSE=1 it asks the terminal for
// mouse reports.
class TerminalSession : public CellConsole, public TerminalHandover {
  public:
    // keyPassingSizeNotice: the scan code of the extended key that still
    // reaches the menu while the size notice hides it.
    TerminalSession(const TerminalCapabilities& capabilities, CharacterMode mode,
                    std::uint8_t keyPassingSizeNotice, Tty& tty = realTty());

    // Raw mode, signal handlers, the alternate screen. False, with nothing
    // touched, where the bytes that give the terminal back would not fit the
    // room the signal handlers keep for them.
    bool start();

    std::uint8_t readKey() override;
    bool keyPressed() override;
    void waitForKeystroke() override;
    MouseAction lastMouseAction() override { return mouseAction_; }

    void releaseTerminal() override;
    void reclaimTerminal() override;
    void breakIfInterrupted() override { beforeConsoleUse(); }
    void restoreTerminal() override;
    void restoreTerminalKeepingScreen() override;
    void tellChildEnding(std::string_view line) override;
    bool stopOfChildCanBeUndone() const override;

    // Sends the difference between the model and the terminal, unpaced and
    // with no question after it.
    void present();

  protected:
    void beforeConsoleUse() override;

  private:
    // The modes the screen relies on, put back before it is repainted whole.
    using ModeResets = BoundedText<256>;
    // One byte more than the signal handlers keep, so that a longer
    // sequence is refused rather than cut.
    using RestoreBytes = BoundedText<terminal::restoreCapacity + 1>;

    // The next code for the menu, taken from the decoder ahead of the read so
    // that keyPressed and readKey see past a Ctrl-L or a Ctrl-Z.
    struct AheadCode {
        bool ready = false;
        std::uint8_t code = 0;
        bool mouse = false;  // mouseScanCode after a 0, with its action
        MouseAction action;
    };

    // Takes codes from the decoder until one for the menu waits, acting on
    // the Ctrl-Ls and Ctrl-Zs before it; true when one waits. A Ctrl-Z
    // stops the program where the shell has job control and does nothing
    // otherwise.
    bool pullNextCode();
    std::uint8_t takeNextCode();
    // A frame unless keys wait to be handled, and then as the scheduler says.
    void presentWhenDue();
    // One wait for input, bounded while the decoder holds the start of a
    // sequence or the scheduler holds a frame, then reads it.
    void waitForInputAndRead();
    // False while the terminal is too small and the size notice shows.
    bool menuShown() const;
    void dropKeysWhileHidden();
    // A frame, where it changed anything; a paced one carries the question
    // the scheduler asks for (keysWaiting: more input waits to be handled).
    void sendFrame(bool paced, bool keysWaiting);

    // The terminal's mouse reports, only where the user asked for them.
    void setMouseReporting(bool on);
    // The bytes that give the terminal back, mouse reports off included.
    RestoreBytes restoreSequence();
    // After a stop: raw mode, the screen taken again and repainted whole;
    // true when it was.
    bool resumeIfContinued();
    // Takes one key, its whole sequence, and drops it; or returns at a
    // continue, which repaints the menu.
    void takeOneKey();

    [[noreturn]] void ctrlBreak();
    [[noreturn]] void terminalGone();

    Tty& tty_;
    TerminalOutput output_;
    FrameScheduler scheduler_;
    InputPump pump_;
    ModeResets modeResets_;
    bool started_ = false;
    bool frameShown_ = false;  // a frame has gone out since the start

    AheadCode ahead_;
    bool afterPrefix_ = false;  // the last code taken from the decoder was a 0 prefix
    std::uint8_t keyPassingSizeNotice_;
    bool passingScanCode_ = false;  // that key's two codes go to the menu at the size notice
    MouseAction mouseAction_;
    bool mouseWanted_ = false;
};

}  // namespace quill
