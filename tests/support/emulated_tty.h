// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/terminal_emulator.h"
#include "terminal/session/tty.h"

namespace quill::testing {

// How the emulated terminal answers the console's questions.
struct Answers {
    bool attributes = true;  // CSI c, answered CSI ? 1 ; 2 c
    bool status = true;      // CSI 5 n, answered CSI 0 n
    std::int64_t delayMs = 2;
};
inline Answers promptAnswers() {
    return {};
}
inline Answers lateAnswers(std::int64_t delayMs) {
    return {true, true, delayMs};
}
inline Answers noAnswers() {
    return {false, false, 0};
}

// The bytes in quotes, control bytes, quotes and backslashes as C escapes.
std::string quoted(std::string_view bytes);

// The tty seam over an emulated terminal and a clock that moves only when the
// console waits (or the test moves it): keys are typed at a time, every write
// goes to the emulator and is kept, and each question the console asks is
// answered as Answers says, the answer arriving like typed bytes. Signals
// arrive at a time, as bytes do, and end the wait for input they come in:
// Ctrl-Break leaves its flag; a stop, with job control, gives the terminal
// back, lets the shell write on the screen, and continues at once.
// Where the console would wait for ever (nothing typed, no answer or signal
// on its way) the key set for it is typed instead and the wait noted, so a
// test learns of it by value. Where the console ends the program, the
// terminal's state is printed on standard error (endRecord) and the process
// exits with the console's status: a test sees it in a death test.
class EmulatedTty final : public Tty {
  public:
    explicit EmulatedTty(Answers answers = promptAnswers(), int columns = 80, int rows = 25);

    // Bytes that arrive at atMs (now by default), after those typed before.
    void type(std::string_view bytes);
    void typeAt(std::int64_t atMs, std::string_view bytes);
    void advance(std::int64_t ms) { now_ += ms; }
    void resize(int columns, int rows);
    // The next write stops after this many bytes and fails, as one to a
    // terminal that took nothing more within the stall limit.
    void cutNextWriteAfter(std::size_t bytes) { cutAfter_ = bytes; }
    // Ctrl-Break (SIGINT) at atMs, or now, its flag left before the
    // console next looks.
    void interruptAt(std::int64_t atMs) { signalAt(atMs, Signal::interrupt); }
    void interrupt() { interrupted_ = true; }
    // A stop from outside (SIGTSTP) at atMs, continued at once.
    void stopAt(std::int64_t atMs) { signalAt(atMs, Signal::stop); }
    // What the shell writes on the screen while the program is stopped.
    void whileStopped(std::string bytes) { shellOutput_ = std::move(bytes); }
    void setJobControl(bool on) { jobControl_ = on; }
    // The terminal goes: reads find its end.
    void hangUp() { hungUp_ = true; }
    // The bytes typed where the console would otherwise wait for ever.
    void typeWhereAWaitWouldNeverEnd(std::string bytes) { neverEndingWaitKey_ = std::move(bytes); }
    // Whether a wait for ever was ended so since the last call.
    bool takeNeverEndingWait() { return std::exchange(neverEndingWait_, false); }

    // What has arrived and is still unread.
    std::string unread() const;
    // The writes since takeOver, each as written (a frame and its question
    // are one write).
    const std::vector<std::string>& writes() const { return writes_; }
    // Questions the console asked with frames (after the start-up pair).
    int questionsAsked() const { return questionsAsked_; }
    // For each write after the start-up bytes, how many answers were on
    // their way, or arrived but unread, when it went out.
    const std::vector<int>& awaitedAtWrite() const { return awaitedAtWrite_; }
    bool tookOver() const { return tookOver_; }
    bool gaveBack() const { return gaveBack_; }
    // How many writes had gone out when the terminal was last given back.
    std::size_t gaveBackAfterWrites() const { return gaveBackAfterWrites_; }
    // The terminal in raw mode, as the program keeps it, rather than in the
    // line mode it was found in and lends to a child.
    bool rawMode() const { return rawMode_; }
    bool lent() const { return lent_; }
    // The bytes that would give a child its screen back after a stop.
    const std::string& childEntry() const { return childEntry_; }
    int stops() const { return stops_; }
    // What the console last said it awaits, for the signal handlers.
    DeviceQuestion publishedAwaited() const { return publishedAwaited_; }
    // The state a test checks after the program's end, in the fixed form
    // written as it ends.
    std::string endRecord() const;

    TerminalEmulator screen;

    bool takeOver(std::string_view restoreSequence) override;
    void giveBack() override;
    void addDescribedKeys(KeyDecoder&) const override {}
    long readAvailable(char* buffer, std::size_t capacity) override;
    bool waitForInput(int timeoutMs) override;
    bool inputWaiting() const override;
    bool hungUp() const override { return hungUp_; }
    bool write(std::string_view bytes) override;
    std::size_t outputQueued() const override { return 0; }
    TerminalSize size() const override { return {columns_, rows_}; }
    bool interruptPending() const override { return interrupted_; }
    void takeInterrupt() override { interrupted_ = false; }
    bool takeContinued() override { return std::exchange(continued_, false); }
    bool jobControl() const override { return jobControl_; }
    void stopAsJob() override;
    std::size_t retakeAfterStop(char* drained) override;
    void lendToChild(std::initializer_list<std::string_view> entry) override;
    void takeBackFromChild() override;
    int columnsWhenLent() const override { return columnsLent_; }
    void publishAwaitedAnswer(DeviceQuestion lastAsked, std::int64_t, std::size_t) override {
        publishedAwaited_ = lastAsked;
    }
    std::int64_t nowMs() const override { return now_; }

  protected:
    [[noreturn]] void end(int status) override;

  private:
    struct Arrival {
        std::int64_t atMs;
        char byte;
        bool answer;
    };
    enum class Signal { interrupt, stop };
    struct SignalArrival {
        std::int64_t atMs;
        Signal signal;
    };

    void arrive(std::int64_t atMs, std::string_view bytes, bool answer);
    void answer(char question);
    int answersAwaited() const;
    void signalAt(std::int64_t atMs, Signal signal);
    // Delivers the signals due by now; true when there was one.
    bool deliverSignals();
    void typeInPlaceOfAWaitForEver();
    // When the next signal arrives; the latest time where none will.
    std::int64_t nextSignalMs() const;

    Answers answers_;
    int columns_;
    int rows_;
    std::int64_t now_ = 1000;
    std::vector<Arrival> input_;  // in order of arrival
    std::vector<std::string> writes_;
    bool tookOver_ = false;
    bool gaveBack_ = false;
    std::size_t cutAfter_ = std::string_view::npos;
    int questionsAsked_ = 0;
    std::vector<int> awaitedAtWrite_;
    std::size_t gaveBackAfterWrites_ = 0;
    std::vector<SignalArrival> signals_;  // in order of arrival
    std::string shellOutput_ = "\x1b[24;1H$ fg\r\n";
    bool jobControl_ = true;
    bool interrupted_ = false;
    bool continued_ = false;
    bool hungUp_ = false;
    std::string neverEndingWaitKey_;
    bool neverEndingWait_ = false;
    bool rawMode_ = false;
    bool lent_ = false;
    std::string childEntry_;
    int columnsLent_ = 0;
    int stops_ = 0;
    DeviceQuestion publishedAwaited_ = DeviceQuestion::none;
};

}  // namespace quill::testing
