// SPDX-License-Identifier: MIT
#include "support/emulated_tty.h"

#include <algorithm>

namespace quill::testing {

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
    auto at = std::upper_bound(input_.begin(), input_.end(), atMs,
                               [](std::int64_t ms, const Arrival& a) { return ms < a.atMs; });
    for (char c : bytes) {
        at = input_.insert(at, {atMs, c, answer}) + 1;
    }
}

bool EmulatedTty::takeOver(std::string_view restoreSequence) {
    tookOver_ = !restoreSequence.empty();
    return tookOver_;
}

long EmulatedTty::readAvailable(char* buffer, std::size_t capacity) {
    std::size_t count = 0;
    while (count < capacity && !input_.empty() && input_.front().atMs <= now_) {
        buffer[count++] = input_.front().byte;
        input_.erase(input_.begin());
    }
    return static_cast<long>(count);
}

bool EmulatedTty::waitForInput(int timeoutMs) {
    if (inputWaiting()) {
        return true;
    }
    if (input_.empty()) {
        if (timeoutMs < 0) {
            throw WaitsForAKey();
        }
        now_ += timeoutMs;
        return false;
    }
    const std::int64_t next = input_.front().atMs;
    if (timeoutMs >= 0 && next > now_ + timeoutMs) {
        now_ += timeoutMs;
        return false;
    }
    now_ = next;
    return true;
}

bool EmulatedTty::inputWaiting() const {
    return !input_.empty() && input_.front().atMs <= now_;
}

bool EmulatedTty::write(std::string_view bytes) {
    if (!tookOver_) {
        return true;
    }
    const bool whole = bytes.size() <= cutAfter_;
    bytes = bytes.substr(0, cutAfter_);
    cutAfter_ = std::string_view::npos;
    const int awaited = answersAwaited();
    screen.feed(bytes);
    const std::string questions = screen.takeQuestions();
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
        arrive(now_ + answers_.delayMs, question == 'c' ? "\x1b[?1;2c" : "\x1b[0n", true);
    }
}

// Answers still on their way or unread, counted by their final bytes.
int EmulatedTty::answersAwaited() const {
    return static_cast<int>(std::count_if(input_.begin(), input_.end(), [](const Arrival& a) {
        return a.answer && (a.byte == 'c' || a.byte == 'n');
    }));
}

}  // namespace quill::testing
