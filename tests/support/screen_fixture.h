// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "fakes/fake_console.h"
#include "menu/catalogue/catalogue.h"
#include "menu/screen/list_window.h"
#include "menu/screen/main_screen.h"
#include "support/screen_expect.h"

namespace quill::testing {

// The main screen alone over an in-memory console: the window, its moves and
// what they leave on screen.
class ScreenFixture : public ::testing::Test {
  protected:
    // The start-up screen over the built-in entries, of which only the first
    // `count` (all when 0) belong to the catalogue: none of the others may
    // ever show.
    void startWith(int count = 0) {
        catalogue.loadCatalogue();
        if (count > 0) {
            catalogue.setEntryCount(static_cast<std::int16_t>(count));
        }
        console.setTextBackground(screenColour::blue);
        console.setTextColour(screenColour::yellow);
        console.clearScreen();
        screen.resetWindow();
        screen.drawMainScreen();
        screen.drawHighlight();
    }

    // d Down, u Up, n PgDn, p PgUp, h Home, e End.
    void press(char key) {
        switch (key) {
            case 'd':
                screen.moveDown();
                break;
            case 'u':
                screen.moveUp();
                break;
            case 'n':
                screen.pageDown();
                break;
            case 'p':
                screen.pageUp();
                break;
            case 'h':
                screen.moveHome();
                break;
            case 'e':
                screen.moveEnd();
                break;
            default:
                FAIL() << "unknown key " << key;
        }
    }

    // What holds whenever a key is read.
    void expectInvariants() const {
        const ListWindow& w = screen.listWindow;
        const int count = catalogue.entryCount();
        const int lastTop = count > windowRows ? count - (windowRows - 1) : 1;
        ASSERT_GE(w.row, 1);
        ASSERT_LE(w.row, windowRows);
        ASSERT_GE(w.top, 1);
        ASSERT_LE(w.top, lastTop);
        ASSERT_EQ(w.bottom, w.top + windowRows - 1);
        ASSERT_EQ(w.current, w.top + w.row - 1);
        ASSERT_LE(w.current, count);
        ASSERT_EQ(screen.redrawPending, 0);
    }

    // Each list row shows its entry, the bar on its row and nowhere else, and
    // the rows past the last entry are blank inside the frame.
    void expectWindowOnScreen() const {
        const ListWindow& w = screen.listWindow;
        for (int r = 1; r <= windowRows; ++r) {
            const int position = w.top + r - 1;
            const int row = r + firstListRow - 1;
            if (position > catalogue.entryCount()) {
                ASSERT_EQ(rowMismatch(console.screen(), row, 2, blanks(78), screenColour::yellow,
                                      screenColour::blue),
                          "")
                    << r;
                continue;
            }
            const std::string_view entry = catalogue.entry(position).view();
            ASSERT_EQ(
                console.text(row, listColumn, listColumn - 1 + static_cast<int>(entry.size())),
                entry)
                << r;
            ASSERT_EQ(console.screen().cell(listColumn, row).background,
                      r == w.row ? screenColour::green % 8 : screenColour::blue)
                << r;
        }
    }

    FakeConsole console;
    Catalogue catalogue;
    MainScreen screen{console, catalogue};
};

}  // namespace quill::testing
