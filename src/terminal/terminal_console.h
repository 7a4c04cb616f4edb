#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/presenter/frame_gate.h"
#include "console/presenter/frame_pacer.h"
#include "console/presenter/terminal_output.h"
#include "console/screen_console.h"
#include "keyboard/key_decoder.h"
#include "ports/system_services.h"
#include "terminal/terminal.h"

namespace quill {

// The console on the real terminal: the cell model is shown by the presenter
// whenever the program waits for a key (while keys are typed ahead, only as
// often as the pacer says), and keys come through the decoder. Ctrl-L repaints
// the whole screen and never reaches the menu. It also hands the terminal to
// child programs and gives it back at the end. With QUILLBARROW_MOUSE=1 it
// asks the terminal for mouse reports.
class TerminalConsole : public ScreenConsole, public TerminalHandover {
  public:
    TerminalConsole(TerminalCapabilities capabilities, CharacterMode mode);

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

    // Sends the difference between the model and the terminal, unpaced and
    // with no question after it.
    void present();

  protected:
    void beforeConsoleUse() override;

  private:
    // The next code for the menu, taken from the decoder ahead of the read so
    // that keyPressed and readKey see past a Ctrl-L or a Ctrl-Z.
    struct AheadCode {
        bool ready = false;
        std::uint8_t code = 0;
        bool mouse = false;  // mouseScanCode after a 0, with its action
        MouseAction action;
    };

    // Reads what has arrived into the decoder; false when the terminal has gone.
    bool pullInput();
    // One wait for input (bounded while the decoder holds the start of a
    // sequence), then reads it.
    void awaitInput();
    // Takes codes from the decoder until one for the menu waits, acting on
    // the Ctrl-Ls and Ctrl-Zs before it; true when one waits. A Ctrl-Z
    // suspends the program where the shell has job control and does nothing
    // otherwise.
    bool pullNextCode();
    std::uint8_t takeNextCode();
    // A frame unless keys wait to be handled, and then as the pacer says;
    // and only once the gate lets one more frame go to the terminal.
    void presentWhenDue();
    // False while the terminal is too small and the size notice shows.
    bool menuShown();
    void dropKeysWhileHidden();
    // Everything that has arrived, read and thrown away.
    void discardWaitingInput();
    // A frame, where it changed anything; a paced one carries the question
    // the gate asks for (keysWaiting: more input waits to be handled).
    void sendFrame(bool paced, bool keysWaiting);
    // Hands the decoder's device answers to the gate, then tells the decoder
    // and the signal handlers what is still awaited.
    void takeDeviceAnswers();
    void noteAwaitedAnswers();
    void feedDecoder(char byte);
    // Before a hand-over: whether the rest of a CR LF Enter may wait when the
    // terminal comes back; and, for the first byte read then, whether it is
    // that rest.
    void noteLineEndRestLeft();
    bool isLineEndRest(char byte);
    // The wait for input, shortened to when a frame the gate holds may go.
    int untilHeldFrameMayGo(int timeoutMs);
    // Waits, within the question's time, for the answer to the question asked
    // last, so that it reaches neither a program the terminal is handed to
    // nor the shell.
    void awaitDeviceAnswer();

    // The terminal's mouse reports, only where the user asked for them.
    void setMouseReporting(bool on);
    // The bytes that give the terminal back, mouse reports off included.
    std::string restoreSequence();
    // After a stop: raw mode, the screen taken again and repainted whole.
    void resumeIfContinued();

    [[noreturn]] void ctrlBreak();
    [[noreturn]] void terminalGone();

    TerminalOutput output_;
    KeyDecoder decoder_;
    FramePacer pacer_;
    FrameGate gate_;
    std::array<char, 256> input_{};  // for input read only to be discarded
    // The modes the screen relies on, put back before it is repainted whole.
    std::string modeResets_;
    bool started_ = false;

    AheadCode ahead_;
    bool afterPrefix_ = false;  // the last code taken from the decoder was a 0 prefix
    bool passingScanCode_ = false;
    bool lineEndRestMayWait_ = false;  // F5's two codes go to the menu at the size notice
    MouseAction mouseAction_;
    bool mouseWanted_ = false;
};

}  // namespace quill
