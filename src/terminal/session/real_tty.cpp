// SPDX-License-Identifier: MIT
#include "posix/monotonic_clock.h"
#include "terminal/session/tty.h"

namespace quill {
namespace {

class RealTty final : public Tty {
  public:
    bool takeOver(std::string_view restoreSequence) override {
        if (!terminal::setRestoreSequence(restoreSequence)) {
            return false;
        }
        terminal::open();
        return true;
    }
    void giveBack() override { terminal::restore(); }

    long readAvailable(char* buffer, std::size_t capacity) override {
        return terminal::readAvailable(buffer, capacity);
    }
    bool waitForInput(int timeoutMs) override { return terminal::waitForInput(timeoutMs); }
    bool inputWaiting() const override { return terminal::inputWaiting(); }
    bool hungUp() const override { return terminal::hungUp(); }

    bool write(std::string_view bytes) override { return terminal::write(bytes); }
    std::size_t outputQueued() const override { return terminal::outputQueued(); }
    TerminalSize size() const override { return terminal::size(); }

    std::int64_t nowMs() const override { return monotonicMs(); }
};

RealTty tty;

}  // namespace

Tty& realTty() {
    return tty;
}

}  // namespace quill
