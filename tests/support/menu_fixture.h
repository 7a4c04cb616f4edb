#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "control/menu.h"
#include "fakes/fake_console.h"
#include "fakes/fake_system.h"
#include "support/window_at.h"

namespace quill::testing {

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
