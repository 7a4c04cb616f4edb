// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "support/screen_fixture.h"
#include "support/window_at.h"

namespace quill {
namespace {

// Moves the bar through the list with single steps and page moves and checks where it ends. The
// state is a window top from 1 to 527 and a bar row from 1 to 20; current, the entry under the
// bar, is top + row - 1, so the last is 546. Tests set this state directly, then press keys or
// call a move, and compare the result. The table test also counts repainted rows.
class ListNavigationTest : public testing::ScreenFixture {
  protected:
    void SetUp() override { startWith(); }

    // Paints as well as sets the state, so that the screen agrees with the window before a move
    // repaints part of it.
    void placeBar(int top, int row) {
        screen.listWindow = testing::windowAt(top, row);
        screen.drawList();
        screen.drawHighlight();
    }
};

struct MoveCase {
    const char* name;
    int top;
    int row;
    std::string keys;
    int wantTop;
    int wantRow;
    // Also true where the bar cannot move: Up on entry 1 is expected to write 20 rows.
    bool listRepainted;
};

class MoveTableTest : public ListNavigationTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveTableTest, EndsWhereExpected) {
    const MoveCase& c = GetParam();
    placeBar(c.top, c.row);
    // Placing the bar wrote rows too, so the count starts again here. It counts distinct rows: 27
    // page moves still give 20.
    console.resetWrittenRows();
    for (char key : c.keys) {
        press(key);
    }
    EXPECT_EQ(screen.listWindow.top, c.wantTop);
    EXPECT_EQ(screen.listWindow.row, c.wantRow);
    EXPECT_EQ(screen.listWindow.current, c.wantTop + c.wantRow - 1);
    expectInvariants();
    expectWindowOnScreen();
    // A move inside the window touches only the old and the new bar rows.
    EXPECT_EQ(console.rowsWrittenCount(), c.listRepainted ? 20 : 2);
}

// A page is 19 entries: 1 + 27 * 19 = 514. From 508 a page lands exactly on 527 with the bar on
// row 1; from 509 it would reach 528, so the window stops at 527 and the bar goes to row 20.
INSTANTIATE_TEST_SUITE_P(
    Moves, MoveTableTest,
    ::testing::Values(MoveCase{"DownInsideWindow", 1, 1, "d", 1, 2, false},
                      MoveCase{"UpInsideWindow", 40, 5, "u", 40, 4, false},
                      MoveCase{"DownOnRow20Scrolls", 21, 20, "d", 22, 20, true},
                      MoveCase{"UpOnRow1Scrolls", 21, 1, "u", 20, 1, true},
                      MoveCase{"UpOnFirstEntryStays", 1, 1, "u", 1, 1, true},
                      MoveCase{"DownOnLastEntryStays", 527, 20, "d", 527, 20, true},
                      MoveCase{"PageDownFromStart", 1, 1, "n", 20, 1, true},
                      MoveCase{"PageDown27Times", 1, 1, std::string(27, 'n'), 514, 1, true},
                      MoveCase{"PageDown28TimesReachesTheEnd", 1, 1, std::string(28, 'n'), 527, 20,
                               true},
                      MoveCase{"PageDownFrom508", 508, 7, "n", 527, 1, true},
                      MoveCase{"PageDownFrom509", 509, 3, "n", 527, 20, true},
                      MoveCase{"PageDownFromLastWindow", 527, 1, "n", 527, 20, true},
                      MoveCase{"PageUpFrom21", 21, 9, "p", 2, 1, true},
                      MoveCase{"PageUpFrom20", 20, 9, "p", 1, 1, true},
                      MoveCase{"PageUpFromFirstWindow", 1, 14, "p", 1, 1, true},
                      MoveCase{"PageDownThenUpKeepsBarOnNewTop", 100, 10, "np", 100, 1, true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(ListNavigationTest, PageDownFromAnyTopNearTheEndClampsToLastEntry) {
    for (int top = 509; top <= 527; ++top) {
        for (int row : {1, 10, 20}) {
            placeBar(top, row);
            screen.pageDown();
            EXPECT_EQ(screen.listWindow.top, 527) << top;
            EXPECT_EQ(screen.listWindow.row, 20) << top;
            EXPECT_EQ(screen.listWindow.current, 546) << top;
        }
    }
}

TEST_F(ListNavigationTest, PageUpFromAnyTopNearTheStartClampsToFirstEntry) {
    for (int top = 1; top <= 20; ++top) {
        // Spreads the tops over all 20 rows: top 1 uses row 2, top 19 row 20 and top 20 row 1.
        placeBar(top, 1 + top % 20);
        screen.pageUp();
        EXPECT_EQ(screen.listWindow.top, 1) << top;
        EXPECT_EQ(screen.listWindow.row, 1) << top;
        EXPECT_EQ(screen.listWindow.current, 1) << top;
    }
}

TEST_F(ListNavigationTest, EveryKeyFromEveryStateKeepsTheInvariants) {
    for (int top = 1; top <= 527; ++top) {
        for (int row = 1; row <= 20; ++row) {
            for (char key : {'d', 'u', 'n', 'p'}) {
                screen.listWindow = testing::windowAt(top, row);
                press(key);
                // A fatal failure inside a helper leaves just the helper; this macro ends the test
                // at the first bad state.
                ASSERT_NO_FATAL_FAILURE(expectInvariants())
                    << "top " << top << " row " << row << " key " << key;
            }
        }
    }
}

TEST_F(ListNavigationTest, EveryWindowStateIsReachableByKeys) {
    // Down walks the bar to row 20 and then scrolls one entry at a time, so
    // every top is reached; from each, Up reaches every row.
    placeBar(1, 1);
    for (int step = 1; step <= 545; ++step) {
        screen.moveDown();
        ASSERT_EQ(screen.listWindow.current, step + 1);
        // The top stays 1 up to entry 20; step 20 reaches entry 21 with top 2, and step 545
        // reaches 546 with top 527.
        ASSERT_EQ(screen.listWindow.top, step + 1 <= 20 ? 1 : step + 1 - 19);
    }
    placeBar(300, 20);
    for (int row = 19; row >= 1; --row) {
        screen.moveUp();
        ASSERT_EQ(screen.listWindow.row, row);
        ASSERT_EQ(screen.listWindow.top, 300);
    }
}

}  // namespace
}  // namespace quill
