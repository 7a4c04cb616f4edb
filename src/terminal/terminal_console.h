#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "console/key_decoder.h"
#include "console/screen_console.h"
#include "console/terminal_output.h"
#include "ports/system_services.h"
#include "terminal/terminal.h"

namespace quill {

// The console on the real terminal: the cell model is shown by the presenter
// whenever the program waits for a key, and keys come through the decoder.
// It also hands the terminal to child programs and gives it back at the end.
class TerminalConsole : public ScreenConsole, public TerminalHandover {
  public:
    TerminalConsole(Terminal& terminal, TerminalCapabilities capabilities, CharacterMode mode);

    // Raw mode, signal handlers, the alternate screen.
    void start();

    std::uint8_t readKey() override;
    bool keyPressed() override;
    void waitForKeystroke() override;

    void releaseTerminal() override;
    void reclaimTerminal() override;
    void giveForeground(int processGroup) override;
    void takeForeground() override;
    void stopWithChild() override;
    bool resumeChild(int processGroup) override;
    void breakIfInterrupted() override { beforeConsoleUse(); }
    void restoreTerminal() override;
    void restoreTerminalKeepingScreen() override;

    // Sends the difference between the model and the terminal.
    void present();

  protected:
    void beforeConsoleUse() override;

  private:
    // Reads what has arrived into the decoder; false when the terminal has gone.
    bool pullInput();
    // Whether a code waits for readKey. A typed Ctrl-Z on its way is acted on
    // here, never passed on: it suspends the program where the shell has job
    // control and does nothing otherwise.
    bool codeWaiting();
    std::uint8_t takeWaitingCode();
    // After a stop: raw mode, the screen taken again and repainted whole.
    void resumeIfContinued();
    [[noreturn]] void ctrlBreak();
    [[noreturn]] void terminalGone();

    Terminal& terminal_;
    TerminalOutput output_;
    KeyDecoder decoder_;
    std::array<char, 256> input_{};
    // The modes the screen relies on, put back before it is repainted whole.
    std::string modeResets_;
    std::uint8_t nextCode_ = 0;
    bool nextCodeWaiting_ = false;
    bool afterExtendedPrefix_ = false;  // the next code is a scan code
    bool started_ = false;
};

}  // namespace quill
