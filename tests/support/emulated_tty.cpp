// SPDX-License-Identifier: MIT
#include "support/emulated_tty.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace quill::testing {

// Plays the terminal's side in memory, with time as a plain number. Bytes and signals stand in two
// queues sorted by arrival, and reads and waits take from them what is due by now_; waitForInput
// moves that clock on to the next arrival or to its timeout. write closes the circle: the emulated
// screen picks the questions out of the output, and the answers join the input queue for later.
// Until takeOver gets a restore sequence that is not empty, writes are dropped.
EmulatedTty::EmulatedTty(Answers answers, int columns, int rows)
    : screen(columns, rows, true), answers_(answers), columns_(columns), rows_(rows) {
    screen.acceptConsoleModes();
}

void EmulatedTty::type(std::string_view bytes) {
    typeAt(now_, bytes);
}

void EmulatedTty::typeAt(std::int64_t atMs, std::string_view bytes) {
    arrive(atMs, bytes, false);
}

void EmulatedTty::resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    // The whole emulator is replaced, so the console modes have to be accepted again as in the
    // constructor.
    screen = TerminalEmulator(columns, rows, true);
    screen.acceptConsoleModes();
}

std::string EmulatedTty::unread() const {
    std::string bytes;
    for (const Arrival& a : input_) {
        if (a.atMs <= now_) {
            bytes += a.byte;
        }
    }
    return bytes;
}

// In order of arrival; bytes arriving at the same time after those there
// already, and the bytes of one arrival together.
void EmulatedTty::arrive(std::int64_t atMs, std::string_view bytes, bool answer) {
    // upper_bound finds the first arrival later than atMs: with bytes due at 1000, 1000 and 1005,
    // another for 1000 goes in third.
    auto at = std::upper_bound(input_.begin(), input_.end(), atMs,
                               [](std::int64_t ms, const Arrival& a) { return ms < a.atMs; });
    for (char c : bytes) {
        // Inserting may move the vector's storage, so the iterator it returns is kept; the + 1
        // puts the next byte behind this one, where otherwise the text would come out reversed.
        at = input_.insert(at, {atMs, c, answer}) + 1;
    }
}

bool EmulatedTty::takeOver(std::string_view restoreSequence) {
    tookOver_ = !restoreSequence.empty();
    rawMode_ = tookOver_;
    return tookOver_;
}

void EmulatedTty::giveBack() {
    gaveBack_ = true;
    // endRecord subtracts this to tell how many writes followed; giving back again moves the mark.
    gaveBackAfterWrites_ = writes_.size();
    rawMode_ = false;
}

void EmulatedTty::stopAsJob() {
    if (!jobControl_) {
        return;
    }
    giveBack();
    ++stops_;
    // Goes to the screen directly, not through write, so the shell's text is not counted among the
    // console's writes.
    screen.feed(shellOutput_);
    continued_ = true;
}

std::size_t EmulatedTty::retakeAfterStop(char*) {
    rawMode_ = true;
    // No typed bytes are drained, so the caller's buffer is left untouched.
    return 0;
}

void EmulatedTty::lendToChild(std::initializer_list<std::string_view> entry) {
    childEntry_.clear();
    for (std::string_view part : entry) {
        childEntry_ += part;
    }
    // Kept apart from columns_, which a resize during the loan would change.
    columnsLent_ = columns_;
    lent_ = true;
    rawMode_ = false;
}

void EmulatedTty::takeBackFromChild() {
    lent_ = false;
    rawMode_ = true;
}

void EmulatedTty::signalAt(std::int64_t atMs, Signal signal) {
    auto at = std::upper_bound(signals_.begin(), signals_.end(), atMs,
                               [](std::int64_t ms, const SignalArrival& a) { return ms < a.atMs; });
    signals_.insert(at, {atMs, signal});
}

bool EmulatedTty::deliverSignals() {
    bool delivered = false;
    while (!signals_.empty() && signals_.front().atMs <= now_) {
        // Copied out first, since the erase destroys the element.
        const Signal signal = signals_.front().signal;
        signals_.erase(signals_.begin());
        if (signal == Signal::interrupt) {
            interrupted_ = true;
        } else {
            stopAsJob();
        }
        delivered = true;
    }
    return delivered;
}

std::int64_t EmulatedTty::nextSignalMs() const {
    return signals_.empty() ? INT64_MAX : signals_.front().atMs;
}

long EmulatedTty::readAvailable(char* buffer, std::size_t capacity) {
    // Comes before the queue: after a hang-up even bytes that had arrived are no longer read.
    // Zero, by contrast, means only that nothing is due yet.
    if (hungUp_) {
        return -1;
    }
    std::size_t count = 0;
    while (count < capacity && !input_.empty() && input_.front().atMs <= now_) {
        buffer[count++] = input_.front().byte;
        input_.erase(input_.begin());
    }
    return static_cast<long>(count);
}

// A signal ends the wait it arrives in, as the handlers' wake pipe does.
bool EmulatedTty::waitForInput(int timeoutMs) {
    // Signals go first, so one that is due ends the wait even when input is there too.
    if (deliverSignals()) {
        return false;
    }
    if (inputWaiting() || hungUp_) {
        return true;
    }
    const std::int64_t nextInput = input_.empty() ? INT64_MAX : input_.front().atMs;
    const std::int64_t next = std::min(nextInput, nextSignalMs());
    if (next == INT64_MAX && timeoutMs < 0) {
        typeInPlaceOfAWaitForEver();
        return true;
    }
    // From 1000 with a timeout of 50, an arrival at 1060 leaves the clock at 1050 and gives false;
    // one at exactly 1050 still counts as in time.
    if (timeoutMs >= 0 && next > now_ + timeoutMs) {
        now_ += timeoutMs;
        return false;
    }
    now_ = next;
    // Where a signal and a byte fall due together the signal wins, and the byte stays queued for
    // the next wait.
    return !deliverSignals();
}

// A second wait for ever before the test took note of the first would
// repeat for ever: the test is at fault, and stops at once rather than hang.
void EmulatedTty::typeInPlaceOfAWaitForEver() {
    // With no key set there is nothing to type, so even the first such wait aborts.
    if (neverEndingWait_ || neverEndingWaitKey_.empty()) {
        std::fputs("EmulatedTty: the console waits for a key for ever\n", stderr);
        std::abort();
    }
    neverEndingWait_ = true;
    type(neverEndingWaitKey_);
}

bool EmulatedTty::inputWaiting() const {
    return !input_.empty() && input_.front().atMs <= now_;
}

bool EmulatedTty::write(std::string_view bytes) {
    if (!tookOver_) {
        return true;
    }
    // The limit serves one write and then returns to npos. Ten bytes with a limit of four put four
    // on the screen and in writes_, and the result is false.
    const bool whole = bytes.size() <= cutAfter_;
    bytes = bytes.substr(0, cutAfter_);
    cutAfter_ = std::string_view::npos;
    // Counted before this write's own questions are answered, or their answers would be included.
    const int awaited = answersAwaited();
    screen.feed(bytes);
    const std::string questions = screen.takeQuestions();
    // Must be read before the write is stored. The first write's questions are answered but left
    // out of the counts.
    const bool startUp = writes_.empty();
    writes_.emplace_back(bytes);
    if (!startUp) {
        awaitedAtWrite_.push_back(awaited);
        questionsAsked_ += static_cast<int>(questions.size());
    }
    for (char question : questions) {
        answer(question);
    }
    return whole;
}

void EmulatedTty::answer(char question) {
    const bool answered = question == 'c' ? answers_.attributes : answers_.status;
    if (answered) {
        // The answer flag set here keeps a typed c or n from being counted as an answer.
        arrive(now_ + answers_.delayMs, question == 'c' ? "\x1b[?1;2c" : "\x1b[0n", true);
    }
}

// Answers still on their way or unread, counted by their final bytes.
int EmulatedTty::answersAwaited() const {
    // Either answer holds just one such byte, at its end, so one that is half read still counts as
    // one.
    return static_cast<int>(std::count_if(input_.begin(), input_.end(), [](const Arrival& a) {
        return a.answer && (a.byte == 'c' || a.byte == 'n');
    }));
}

// Control bytes, quotes and backslashes written as C escapes.
std::string quoted(std::string_view bytes) {
    std::string text = "\"";
    for (const char c : bytes) {
        // Where char is signed, bytes from 0x80 up would be negative and print with leading ff
        // digits.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r') {
            text += "\\r";
        } else if (c == '\n') {
            text += "\\n";
        } else if (c == '"' || c == '\\') {
            text += {'\\', c};
        } else if (byte < 0x20 || byte >= 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            text += escape;
        } else {
            text += c;
        }
    }
    return text + "\"";
}

std::string EmulatedTty::endRecord() const {
    // With five writes, given back after three, this is two; if never given back, it is all of
    // them.
    const std::size_t after = writes_.size() - gaveBackAfterWrites_;
    return "writes " + std::to_string(writes_.size()) + ", given back " +
           (gaveBack_ ? "yes" : "no") + ", raw mode " + (rawMode_ ? "on" : "off") +
           ", writes after giving back " + std::to_string(after) + ", last write " +
           quoted(writes_.empty() ? "" : writes_.back()) + ", unread " + quoted(unread());
}

void EmulatedTty::end(int status) {
    const std::string record = "the program ended: " + endRecord() + "\n";
    // Written straight to the descriptor, since _exit does not flush stdio buffers.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, record.data(), record.size());
    ::_exit(status);
}

}  // namespace quill::testing
