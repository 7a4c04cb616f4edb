#pragma once

#include <array>
#include <cstddef>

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
    [[noreturn]] void ctrlBreak();
    [[noreturn]] void terminalGone();

    Terminal& terminal_;
    TerminalOutput output_;
    KeyDecoder decoder_;
    std::array<char, 256> input_{};
    bool started_ = false;
};

}  // namespace quill
