// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "keyboard/key_meaning.h"
#include "support/emulated_tty.h"
#include "support/presenter_session.h"
#include "terminal/session/terminal_session.h"

namespace quill::testing {

// What ConsoleRun::readKey gives where the console would wait for a key.
constexpr int waitsForAKey = -1;
// What ConsoleRun::endStatus gives where the program did not end.
constexpr int didNotEnd = -1;

// The console the menu sees over an emulated xterm, started; the clock at
// 1000. F5 passes the size notice unless another key is named.
struct ConsoleRun {
    explicit ConsoleRun(Answers answers = promptAnswers(), int columns = 80, int rows = 25,
                        std::uint8_t keyPassingSizeNotice = scanCode::f5)
        : tty(answers, columns, rows),
          console(xterm256(), CharacterMode::utf8, keyPassingSizeNotice, tty) {
        EXPECT_TRUE(console.start());
    }

    // The code readKey gives, or waitsForAKey where it would wait for one.
    int readKey() {
        try {
            return console.readKey();
        } catch (const WaitsForAKey&) {
            return waitsForAKey;
        }
    }
    // The exit status the program ends with in step, or didNotEnd.
    template <typename Step>
    int endStatus(Step step) {
        try {
            step();
        } catch (const ProgramEnded& ended) {
            return ended.status;
        } catch (const WaitsForAKey&) {
        }
        return didNotEnd;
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
};

}  // namespace quill::testing
