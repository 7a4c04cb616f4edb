// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "control/menu.h"
#include "fakes/fake_console.h"
#include "fakes/fake_system.h"
#include "keyboard/key_decoder.h"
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
    // when the keys ran out (the menu still waiting), false when it ended.
    bool runKeys() {
        try {
            menu().keyLoop();
        } catch (const KeysExhausted&) {
            return true;
        } catch (const ProgramEnded&) {
            return false;
        }
        return false;
    }

    // The whole program; returns the exit code.
    int runProgram() {
        try {
            menu().run();
        } catch (const ProgramEnded& end) {
            return end.exitCode;
        }
    }

    // Runs one operation of the menu; the exit code when it ended the
    // program, -1 when it returned.
    int exitCodeOf(void (Menu::*operation)()) {
        try {
            (menu().*operation)();
        } catch (const ProgramEnded& end) {
            return end.exitCode;
        }
        return -1;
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
};

inline bool sameScreen(const TextScreen& a, const TextScreen& b) {
    for (int row = 1; row <= TextScreen::rows; ++row) {
        for (int column = 1; column <= TextScreen::columns; ++column) {
            if (!(a.cell(column, row) == b.cell(column, row))) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace quill::testing
