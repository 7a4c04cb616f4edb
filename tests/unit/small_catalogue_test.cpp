// SPDX-License-Identifier: MIT
// The window over a catalogue of fewer entries than the built-in 546, down
// to fewer than the window's 20 rows.

#include <gtest/gtest.h>

#include <string>

#include "support/menu_fixture.h"
#include "support/screen_expect.h"
#include "support/screen_fixture.h"

namespace quill {
namespace {

using testing::blanks;
using testing::rowMismatch;
namespace keys = testing::keys;

// Drives the list window and the menu with short catalogues and checks that the bar stays on an
// existing entry and that unused rows are blank. The screen tests choose an entry count with
// useEntries, press one-letter keys and compare the 1-based top and row; the bar is then on entry
// top + row - 1. One table holds chosen key sequences, and a nested loop tries each key from each
// window position. The menu tests send typed keys through the running menu instead, and a step
// starts from the bar position the step before it left.
class SmallCatalogueTest : public testing::ScreenFixture {
  protected:
    void useEntries(int count) { startWith(count); }
};

struct SmallCase {
    const char* name;
    int count;
    // One letter for one key: d and u move by a line, n and p by a page, h and e go to the first
    // and last entry.
    std::string keys;
    int wantTop;
    int wantRow;
};

class SmallKeysTest : public SmallCatalogueTest, public ::testing::WithParamInterface<SmallCase> {};

TEST_P(SmallKeysTest, NoKeyPutsTheBarPastTheLastEntry) {
    const SmallCase& c = GetParam();
    useEntries(c.count);
    for (char key : c.keys) {
        press(key);
        // A fatal failure inside the helper would only leave the helper. The macro ends the test
        // too, so the message names the first key that broke an invariant.
        ASSERT_NO_FATAL_FAILURE(expectInvariants()) << "after " << key;
    }
    EXPECT_EQ(screen.listWindow.top, c.wantTop);
    EXPECT_EQ(screen.listWindow.row, c.wantRow);
    expectWindowOnScreen();
}

// The behaviour changes where the count passes 20. End over 20 entries gives top 1, row 20; over
// 21 it gives top 2, row 20, since 2 + 20 - 1 = 21. Twenty downs over 21 entries use 19 to reach
// row 20 and the last one to scroll.
INSTANTIATE_TEST_SUITE_P(
    Keys, SmallKeysTest,
    ::testing::Values(
        SmallCase{"OneEntryDown", 1, "d", 1, 1}, SmallCase{"OneEntryEveryKey", 1, "dunpeh", 1, 1},
        SmallCase{"ThreeDownStopsOnTheThird", 3, "ddddd", 1, 3},
        SmallCase{"ThreeEnd", 3, "e", 1, 3}, SmallCase{"ThreePageDown", 3, "n", 1, 3},
        SmallCase{"ThreeDownThenPageDown", 3, "dn", 1, 3},
        SmallCase{"ThreePageDownThenUp", 3, "np", 1, 1},
        SmallCase{"ThreeEndThenHome", 3, "eh", 1, 1}, SmallCase{"ThreeEndThenUp", 3, "eu", 1, 2},
        SmallCase{"ThreeUpAtTheFirst", 3, "u", 1, 1}, SmallCase{"TwentyEnd", 20, "e", 1, 20},
        SmallCase{"TwentyPageDown", 20, "n", 1, 20},
        SmallCase{"TwentyDownPastTheEnd", 20, std::string(25, 'd'), 1, 20},
        SmallCase{"TwentyEndThenDown", 20, "ed", 1, 20},
        SmallCase{"TwentyEndThenUp", 20, "eu", 1, 19},
        SmallCase{"TwentyPageDownThenUp", 20, "np", 1, 1},
        SmallCase{"TwentyOneEnd", 21, "e", 2, 20}, SmallCase{"TwentyOnePageDown", 21, "n", 2, 20},
        SmallCase{"TwentyOneDownScrollsOnce", 21, std::string(20, 'd'), 2, 20},
        SmallCase{"TwentyOneEndThenUpToTheFirst", 21, "e" + std::string(20, 'u'), 1, 1}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(SmallCatalogueTest, EveryKeyFromEveryStateKeepsTheInvariants) {
    for (int count : {1, 3, 19, 20, 21, 40}) {
        useEntries(count);
        // The last full window starts 19 entries before the end: 21 entries allow tops 1 and 2, 40
        // entries allow 1 to 21. Up to 20 entries, top 1 is the one position there is.
        const int lastTop = count > 20 ? count - 19 : 1;
        const int rows = count < 20 ? count : 20;
        for (int top = 1; top <= lastTop; ++top) {
            for (int row = 1; row <= rows; ++row) {
                for (char key : {'d', 'u', 'n', 'p', 'h', 'e'}) {
                    // Set anew for each key, because the press before it may have moved the
                    // window.
                    screen.listWindow = testing::windowAt(top, row);
                    press(key);
                    ASSERT_NO_FATAL_FAILURE(expectInvariants())
                        << count << " entries, top " << top << " row " << row << " key " << key;
                }
            }
        }
    }
}

TEST_F(SmallCatalogueTest, RepaintsBlankTheRowsThatShowedEntriesBefore) {
    // A full window is on the screen when the catalogue shrinks to three, as
    // a list painted over one of another length.
    for (char key : {'e', 'n', 'h', 'p'}) {
        useEntries(546);
        screen.listWindow = testing::windowAt(1, 10);
        screen.drawHighlight();
        // The window still stands on row 10, past the new last entry, so the key has to bring the
        // bar back as well as clear the old rows.
        catalogue.setEntryCount(3);
        press(key);
        expectWindowOnScreen();
    }
}

TEST_F(SmallCatalogueTest, ShowPositionKeepsTheWindowAtTheFirstEntry) {
    useEntries(21);
    screen.showPosition(21);
    EXPECT_EQ(screen.listWindow.top, 2);
    EXPECT_EQ(screen.listWindow.row, 20);
    useEntries(3);
    // Putting entry 3 on the bottom row, as was done with 21, would need a top of 3 - 19 = -16;
    // top has to stay at 1 and the row gives way.
    screen.showPosition(3);
    EXPECT_EQ(screen.listWindow.top, 1);
    EXPECT_EQ(screen.listWindow.row, 3);
    expectWindowOnScreen();
}

TEST_F(SmallCatalogueTest, LongLinesAreShownUpToTheFrame) {
    // A catalogue file may hold lines of up to 80 characters: they are cut at
    // column 79 rather than wrapped over the frame.
    useEntries(3);
    // 60 + 6 + 14 makes the full 80 characters. Columns 8 to 79 hold 72 of them, so the row ends
    // after six of the Bs.
    const std::string line = std::string(60, 'A') + "SF8001" + std::string(14, 'B');
    catalogue.setEntry(2, CatalogueEntry(line));
    screen.drawList();
    // Puts the bar on entry 2, which is screen row 3, so that the highlighted form of the long
    // line is checked too.
    screen.moveDown();
    EXPECT_EQ(console.text(3, 8, 79), line.substr(0, 72));
    EXPECT_EQ(console.text(3, 80, 80), "\xBA");
    EXPECT_EQ(console.text(4, 1, 1), "\xBA");
    EXPECT_EQ(console.screen().cell(79, 3).background, 2);
    EXPECT_EQ(console.screen().cell(80, 3).background, 1);
}

// The menu over a catalogue of three entries (alphabetical: 2020 SUPER
// BASEBALL, 3*3 EYES, ? PAS DE SONS).
class SmallCatalogueMenuTest : public testing::MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        startUp();
        // Has to come after startUp, which leaves the full built-in catalogue in place.
        menu().catalogue.setEntryCount(3);
        showBar(1, 1);
    }
};

TEST_F(SmallCatalogueMenuTest, KeysStopOnTheLastEntry) {
    struct Step {
        std::string keys;
        int wantRow;
    };
    // The steps build on each other: page down then H goes to row 3 and back to 2, and Q then
    // moves from 2 to 3. A search without a match, as for mario, leaves the bar where it was, and
    // so does Escape.
    const Step steps[] = {{"PPPP", 3},
                          {keys::end, 3},
                          {keys::pageDown, 3},
                          {keys::home, 1},
                          {keys::pageDown + "H", 2},
                          {"Q", 3},
                          {keys::pageUp, 1},
                          {"/pas\r", 3},
                          {"/eyes\r", 2},
                          {"/mario\r", 2},
                          {"/2020\r", 1},
                          {"/\x1b", 1}};
    for (const Step& step : steps) {
        console.type(step.keys);
        EXPECT_TRUE(runKeys());
        expectWindow(1, step.wantRow, step.wantRow);
        // Entries 1 to 3 take screen rows 2 to 4; the other 17 rows of the window must be blank
        // between the frame columns 1 and 80.
        for (int row = 5; row <= 21; ++row) {
            EXPECT_EQ(console.text(row, 2, 79), blanks(78)) << "row " << row;
        }
    }
}

TEST_F(SmallCatalogueMenuTest, FindWrapsWithinTheEntriesThereAre) {
    showBar(1, 3);
    // Only entry 1 matches, so each Down has to wrap round the three entries and come back to it.
    console.type("/baseball" + keys::down + keys::down + "\r");
    EXPECT_TRUE(runKeys());
    expectWindow(1, 1, 1);
    console.type("/e" + keys::up + "\r");
    EXPECT_TRUE(runKeys());
    // "E" stands in all three; Up from the first wraps to the third.
    expectWindow(1, 3, 3);
}

}  // namespace
}  // namespace quill
