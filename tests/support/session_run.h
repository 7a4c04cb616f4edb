// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>

#include "keyboard/key_meaning.h"
#include "support/emulated_tty.h"
#include "support/presenter_session.h"
#include "terminal/session/terminal_session.h"

namespace quill::testing {

// What ConsoleRun::readKey gives where the console would wait for a key.
constexpr int waitsForAKey = -1;

// What an xterm sends for the function key with this scan code.
inline std::string functionKeyBytes(std::uint8_t code) {
    constexpr const char* f1ToF10[] = {"\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",   "\x1b[15~",
                                       "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~"};
    if (code >= scanCode::f1 && code <= scanCode::f10) {
        return f1ToF10[code - scanCode::f1];
    }
    return code == scanCode::f11 ? "\x1b[23~" : "\x1b[24~";
}

// The console the menu sees over an emulated xterm, started; the clock at
// 1000. F5 passes the size notice unless another key is named. Where the
// console would wait for a key for ever, the terminal types that key, which
// is read even while the size notice shows, and readKey reports the wait.
struct ConsoleRun {
    explicit ConsoleRun(Answers answers = promptAnswers(), int columns = 80, int rows = 25,
                        std::uint8_t keyPassingSizeNotice = scanCode::f5)
        : tty(answers, columns, rows),
          console(xterm256(), CharacterMode::utf8, keyPassingSizeNotice, tty),
          keyEndingAWait(keyPassingSizeNotice) {
        tty.typeWhereAWaitWouldNeverEnd(functionKeyBytes(keyPassingSizeNotice));
        EXPECT_TRUE(console.start());
    }

    // The code readKey gives, or waitsForAKey where it would wait for one.
    int readKey() {
        const int code = console.readKey();
        if (!tty.takeNeverEndingWait()) {
            return code;
        }
        EXPECT_EQ(code, 0) << "the key typed in place of a wait for ever";
        EXPECT_EQ(console.readKey(), keyEndingAWait);
        return waitsForAKey;
    }
    // Reads every key typed, each written into the model as the menu would
    // echo it and taking handleMs, until the console waits for a key.
    int handleEveryKey(std::int64_t handleMs = 0) {
        int handled = 0;
        for (int code = readKey(); code != waitsForAKey; code = readKey()) {
            console.writeText(std::string(1, static_cast<char>(code)));
            tty.advance(handleMs);
            ++handled;
        }
        return handled;
    }
    // Where the emulated terminal differs from the model ("" where it shows it).
    std::string mismatch() const {
        return tty.screen.faultReport() + mismatches(tty.screen, console.screen(), 80, 25);
    }
    std::string shown(int row, std::size_t length) const {
        return tty.screen.rowText(row).substr(0, length);
    }
    // Everything written from the given write on.
    std::string bytesSince(std::size_t firstWrite) const {
        std::string bytes;
        for (std::size_t i = firstWrite; i < tty.writes().size(); ++i) {
            bytes += tty.writes()[i];
        }
        return bytes;
    }

    EmulatedTty tty;
    TerminalSession console;
    std::uint8_t keyEndingAWait;
};

// For a death test: the standard error of a process that ended holds every
// text shown and not the text absent.
class PrintedRecord : public ::testing::MatcherInterface<const std::string&> {
  public:
    PrintedRecord(std::string shown, std::string absent)
        : shown_(std::move(shown)), absent_(std::move(absent)) {}
    bool MatchAndExplain(const std::string& printed,
                         ::testing::MatchResultListener*) const override {
        return printed.find(shown_) != std::string::npos &&
               (absent_.empty() || printed.find(absent_) == std::string::npos);
    }
    void DescribeTo(std::ostream* os) const override {
        *os << "shows \"" << shown_ << "\"";
        if (!absent_.empty()) {
            *os << " without \"" << absent_ << "\"";
        }
    }

  private:
    std::string shown_;
    std::string absent_;
};

inline ::testing::Matcher<const std::string&> printedRecord(std::string shown,
                                                            std::string absent = "") {
    return ::testing::MakeMatcher(new PrintedRecord(std::move(shown), std::move(absent)));
}

}  // namespace quill::testing
