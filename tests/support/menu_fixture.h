// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "fakes/fake_console.h"
#include "fakes/fake_system.h"
#include "keyboard/key_decoder.h"
#include "menu/control/menu.h"
#include "support/window_at.h"

namespace quill::testing {

// Key scripts for FakeConsole::type: an extended key is 0 and its scan code.
inline std::string extended(std::uint8_t scan) {
    return std::string{'\0', static_cast<char>(scan)};
}
namespace keys {
inline const std::string down = extended(scanCode::down);
inline const std::string up = extended(scanCode::up);
inline const std::string pageDown = extended(scanCode::pageDown);
inline const std::string pageUp = extended(scanCode::pageUp);
inline const std::string home = extended(scanCode::home);
inline const std::string end = extended(scanCode::end);
inline const std::string f1 = extended(scanCode::f1);
inline const std::string f2 = extended(scanCode::f2);
inline const std::string f3 = extended(scanCode::f3);
inline const std::string f4 = extended(scanCode::f4);
inline const std::string f5 = extended(scanCode::f5);
inline const std::string enter = "\r";
inline const std::string escape = "\x1b";
inline const std::string backspace = "\b";
}  // namespace keys

// The menu's key loop on a thread of its own, which stops where the script of
// keys runs out: the menu stays as it stands there, in the middle of the
// find line or the drive box if that is where it read, for the test to look
// at; typing more and running again goes on from there. Only one of the two
// threads runs at a time. Whatever still waits at the end is let go the way
// out of the fake console (see FakeConsole::whenKeysRunOut) and joined.
class PausingKeyLoop {
  public:
    explicit PausingKeyLoop(FakeConsole& console) : console_(console) {}
    PausingKeyLoop(const PausingKeyLoop&) = delete;
    PausingKeyLoop& operator=(const PausingKeyLoop&) = delete;
    ~PausingKeyLoop() {
        if (thread_.joinable()) {
            {
                std::lock_guard lock(mutex_);
                state_ = State::lettingGo;
            }
            changed_.notify_all();
            thread_.join();
        }
        console_.whenKeysRunOut(nullptr);
    }

    // Runs the menu's key loop, or goes on with the one that waits, until the
    // keys run out (true) or the loop ends (false).
    bool run(Menu& menu) {
        std::unique_lock lock(mutex_);
        if (state_ == State::waiting) {
            state_ = State::running;
            changed_.notify_all();
        } else {
            if (thread_.joinable()) {
                thread_.join();
            }
            state_ = State::running;
            console_.whenKeysRunOut([this] { pause(); });
            thread_ = std::thread([this, &menu] {
                menu.keyLoop();
                std::lock_guard done(mutex_);
                state_ = State::ended;
                changed_.notify_all();
            });
        }
        changed_.wait(lock, [this] { return state_ != State::running; });
        return state_ == State::waiting;
    }

  private:
    enum class State { ended, running, waiting, lettingGo };

    // On the loop's thread, at a read past the script: waits to go on. A
    // read on the test's own thread (an operation it calls directly) does
    // not wait.
    void pause() {
        std::unique_lock lock(mutex_);
        if (std::this_thread::get_id() != thread_.get_id() || state_ == State::lettingGo) {
            return;
        }
        state_ = State::waiting;
        changed_.notify_all();
        changed_.wait(lock, [this] { return state_ != State::waiting; });
    }

    FakeConsole& console_;
    std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::ended;
    std::thread thread_;
};

// A fresh run of the menu over the in-memory console and the fake system,
// with VGS.EXE and CDDRIVE.CDI (drive E) in the current folder.
class MenuFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        system.writeFile("VGS.EXE", "stand-in");
        system.writeFile("CDDRIVE.CDI", "E\r\n");
    }

    Menu& menu() {
        if (!menu_) {
            system.openPrinter();
            menu_ = std::make_unique<Menu>(console, system);
        }
        return *menu_;
    }

    // Start-up as far as the first paint.
    void startUp() { menu().startUp(); }

    // Runs the key loop over the typed keys until they run out; returns true
    // when the keys ran out (the menu still waiting, where it read), false
    // when the loop ended.
    bool runKeys() { return keyLoop_.run(menu()); }

    // The whole program (the keys running out end it with F5); returns the
    // exit code.
    int runProgram() {
        const RunEnd end = menu().run();
        EXPECT_NE(end, RunEnd::notEnded);
        return system.exitCode().value_or(-1);
    }

    // Runs one operation of the menu; the exit code when it ended the
    // program, -1 when it returned with the menu going on.
    int exitCodeOf(void (Menu::*operation)()) {
        (menu().*operation)();
        EXPECT_EQ(menu().ended(), system.exitCode().has_value());
        return menu().ended() ? system.exitCode().value_or(-1) : -1;
    }

    void placeBar(int top, int row) { menu().mainScreen.listWindow = windowAt(top, row); }

    // Puts the bar there and paints the list and the bar as a move would.
    void showBar(int top, int row) {
        placeBar(top, row);
        menu().mainScreen.drawList();
        menu().mainScreen.drawHighlight();
    }

    // Where the window stands: top, row, current.
    void expectWindow(int top, int row, int current) {
        const ListWindow& w = menu().mainScreen.listWindow;
        EXPECT_EQ(w.top, top);
        EXPECT_EQ(w.row, row);
        EXPECT_EQ(w.current, current);
        EXPECT_EQ(w.bottom, w.top + 19);
        EXPECT_EQ(w.current, w.top + w.row - 1);
    }

    std::string entryText(int position) {
        return std::string(menu().catalogue.entry(position).view());
    }

    FakeSystem system;
    FakeConsole console;

  private:
    std::unique_ptr<Menu> menu_;
    // Declared last: it lets the waiting loop go before the menu, the
    // console and the system go.
    PausingKeyLoop keyLoop_{console};
};

inline bool sameScreen(const CellGrid& a, const CellGrid& b) {
    for (int row = 1; row <= CellGrid::rows; ++row) {
        for (int column = 1; column <= CellGrid::columns; ++column) {
            if (!(a.cell(column, row) == b.cell(column, row))) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace quill::testing
