// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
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

// Thrown where the console would wait for input for ever: nothing is typed,
// no answer is on its way. A test reads it as "the console waits for a key".
struct WaitsForAKey : std::runtime_error {
    WaitsForAKey() : std::runtime_error("the console waits for a key") {}
};

// The tty seam over an emulated terminal and a clock that moves only when the
// console waits (or the test moves it): keys are typed at a time, every write
// goes to the emulator and is kept, and each question the console asks is
// answered as Answers says, the answer arriving like typed bytes.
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

    TerminalEmulator screen;

    bool takeOver(std::string_view restoreSequence) override;
    void giveBack() override { gaveBack_ = true; }
    long readAvailable(char* buffer, std::size_t capacity) override;
    bool waitForInput(int timeoutMs) override;
    bool inputWaiting() const override;
    bool hungUp() const override { return false; }
    bool write(std::string_view bytes) override;
    std::size_t outputQueued() const override { return 0; }
    TerminalSize size() const override { return {columns_, rows_}; }
    std::int64_t nowMs() const override { return now_; }

  private:
    struct Arrival {
        std::int64_t atMs;
        char byte;
        bool answer;
    };

    void arrive(std::int64_t atMs, std::string_view bytes, bool answer);
    void answer(char question);
    int answersAwaited() const;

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
};

}  // namespace quill::testing
