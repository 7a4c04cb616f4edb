// SPDX-License-Identifier: MIT
#include <cstdlib>

#include "posix/monotonic_clock.h"
#include "terminal/job_control.h"
#include "terminal/session/tty.h"
#include "terminal/terminal_state.h"
#include "terminal/terminfo.h"

namespace quill {
namespace {

// Passes the session's terminal calls through the Tty interface to the process-wide terminal
// functions, and its clock reads to the monotonic clock. It holds no data, so whatever persists
// between calls, such as a pending interrupt or the width when lent, lives behind those functions.
// A session takes over first, lends and takes back in pairs, and gives back before ending the
// program.
class RealTty final : public Tty {
  public:
    bool takeOver(std::string_view restoreSequence) override {
        // The restore bytes must be in place before the terminal changes, so a refusal here
        // returns with nothing to undo.
        if (!terminal::setRestoreSequence(restoreSequence)) {
            return false;
        }
        terminal::open();
        return true;
    }
    void giveBack() override { terminal::restore(); }
    void addDescribedKeys(KeyDecoder& decoder) const override {
        addTerminfoKeys(decoder, terminal::outputFd);
    }

    long readAvailable(char* buffer, std::size_t capacity) override {
        return terminal::readAvailable(buffer, capacity);
    }
    bool waitForInput(int timeoutMs) override { return terminal::waitForInput(timeoutMs); }
    bool inputWaiting() const override { return terminal::inputWaiting(); }
    bool hungUp() const override { return terminal::hungUp(); }

    bool write(std::string_view bytes) override { return terminal::write(bytes); }
    std::size_t outputQueued() const override { return terminal::outputQueued(); }
    TerminalSize size() const override { return terminal::size(); }

    bool interruptPending() const override { return terminal::interruptPending(); }
    void takeInterrupt() override { terminal::takeInterrupt(); }
    bool takeContinued() override { return terminal::takeContinued(); }

    bool jobControl() const override { return terminal::jobControl(); }
    void stopAsJob() override { terminal::stopAsJob(); }
    std::size_t retakeAfterStop(char* drained) override {
        // Raw mode comes before the screen is marked as taken; the caller writes its repaint only
        // after both. The count returned covers bytes placed in drained, which needs room for
        // drainedCapacity.
        terminal::enterRawMode();
        terminal::markScreenTaken();
        return terminal::takeDrainedBytes(drained);
    }

    void lendToChild(std::initializer_list<std::string_view> entry) override {
        terminal::lendToChild(entry);
    }
    void takeBackFromChild() override { terminal::takeBackFromChild(); }
    int columnsWhenLent() const override { return terminal::columnsWhenLent(); }

    void publishAwaitedAnswer(DeviceQuestion lastAsked, std::int64_t untilMs,
                              std::size_t startHeld) override {
        terminal::publishAwaitedAnswer(lastAsked, untilMs, startHeld);
    }

    std::int64_t nowMs() const override { return monotonicMs(); }

  protected:
    [[noreturn]] void end(int status) override {
        // _Exit skips atexit handlers and static destructors, so the cleanup has to be run
        // explicitly first. A status of 255 from Ctrl-Break reaches the parent unchanged.
        terminal::runEndingCleanup();
        std::_Exit(status);
    }
};

RealTty tty;

}  // namespace

Tty& realTty() {
    return tty;
}

}  // namespace quill
