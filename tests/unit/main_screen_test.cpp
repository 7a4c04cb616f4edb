// SPDX-License-Identifier: MIT
#include "menu/screen/main_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_console.h"
#include "menu/screen/screen_texts.h"
#include "support/screen_expect.h"
#include "support/window_at.h"

namespace quill {
namespace {

using testing::blanks;
using testing::rowMismatch;

// Paints the main screen on a fake console and compares the resulting cells, text and colours,
// with the expected layout. Window row r stands on screen row r + 1 between the borders on rows 1
// and 22, and entries begin at column 8. The tests set the list window directly and then call the
// drawing methods, so state and screen differ until something is drawn. The list has to be drawn
// before the bar, which lies over one of its rows.
constexpr int yellow = 14;
constexpr int blue = 1;
constexpr int green = 2;

class MainScreenTest : public ::testing::Test {
  protected:
    // The colours are set before the clear, so that the screen is cleared with yellow on blue in
    // force.
    void SetUp() override {
        catalogue.loadCatalogue();
        console.setTextBackground(screenColour::blue);
        console.setTextColour(screenColour::yellow);
        console.clearScreen();
    }

    void paintStartScreen() {
        screen.drawMainScreen();
        screen.drawHighlight();
    }

    // Puts the bar on a window row without going through the moves.
    void placeBar(int top, int row) { screen.listWindow = testing::windowAt(top, row); }

    const CellGrid& cells() const { return console.screen(); }

    FakeConsole console;
    Catalogue catalogue;
    // Built from the two members above, so they have to be declared first. Changes a test makes to
    // the catalogue show up in the next drawing.
    MainScreen screen{console, catalogue};
};

TEST_F(MainScreenTest, StartScreenCellByCell) {
    paintStartScreen();

    EXPECT_EQ(rowMismatch(cells(), 1, 1, topBorder, yellow, blue), "");
    for (int r = 1; r <= 20; ++r) {
        const int row = r + 1;
        const std::string entry{catalogue.entry(r).view()};
        const int background = r == 1 ? green : blue;
        // The frame and six blanks fill columns 1 to 7, which is why the entry starts at column 8.
        std::string side = "\xBA" + blanks(6);
        EXPECT_EQ(rowMismatch(cells(), row, 1, side, yellow, blue), "");
        EXPECT_EQ(rowMismatch(cells(), row, 8, entry, yellow, background), "");
        // A 70-character entry ends at column 77, so this gives 78 and leaves two blanks before
        // the frame at column 80.
        const int afterEntry = 8 + static_cast<int>(entry.size());
        EXPECT_EQ(rowMismatch(cells(), row, afterEntry, blanks(80 - afterEntry), yellow, blue), "");
        EXPECT_EQ(rowMismatch(cells(), row, 80, "\xBA", yellow, blue), "");
    }
    EXPECT_EQ(rowMismatch(cells(), 22, 1, bottomBorder, yellow, blue), "");
    EXPECT_EQ(rowMismatch(cells(), 23, 1, menuLine, 12, blue), "");
    EXPECT_EQ(rowMismatch(cells(), 24, 1, titleLine, 15, blue), "");
    EXPECT_EQ(rowMismatch(cells(), 25, 1, blanks(80), yellow, blue), "");
    // The bar's line end leaves the cursor at column 1 of the next row.
    EXPECT_EQ(cells().cursorColumn(), 1);
    EXPECT_EQ(cells().cursorRow(), 3);
    EXPECT_EQ(cells().background(), blue);
}

// Other tests compare the screen with these same constants and would not notice a changed text, so
// the texts are spelled out here. The title line's parts are 25, 33 and 22 characters, 80
// together.
TEST_F(MainScreenTest, FixedLinesAreTheirExactTexts) {
    EXPECT_EQ(menuLine,
              "F1: PRINT LIST    F2: RUN VGS (c)    F3: SET CD-ROM    F4: SORT    F5: QUIT ME !");
    EXPECT_EQ(titleLine.substr(0, 25), "-+ QUILLBARROW   V.1.0 +-");
    EXPECT_EQ(titleLine.substr(25, 33), blanks(33));
    EXPECT_EQ(titleLine.substr(58), "(c)QUILLBARROW AUTHORS");
    EXPECT_EQ(titleLine.size(), 80u);
    EXPECT_EQ(topBorder, "\xC9" + std::string(78, '\xCD') + "\xBB");
    EXPECT_EQ(bottomBorder, "\xC8" + std::string(78, '\xCD') + "\xBC");
}

struct BarCase {
    int position;
    // Equals 7 plus the entry's length: 77 for 70 characters, 75 for 68.
    int lastGreenColumn;
};

class BarWidthTest : public MainScreenTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(BarWidthTest, BarIsExactlyAsWideAsItsEntry) {
    const BarCase c = GetParam();
    // The position becomes the window's top, which puts its entry on screen row 2, the row
    // examined below.
    placeBar(c.position, 1);
    paintStartScreen();
    for (int column = 1; column <= 80; ++column) {
        const bool inBar = column >= 8 && column <= c.lastGreenColumn;
        EXPECT_EQ(cells().cell(column, 2).background, inBar ? green : blue) << column;
    }
}

// Catalogue order: position 1 is 70 characters long, 111 is 68, 546 is 70.
INSTANTIATE_TEST_SUITE_P(EntryLengths, BarWidthTest,
                         ::testing::Values(BarCase{1, 77}, BarCase{111, 75}, BarCase{527, 75}));

// The bar is on screen row 21 here, so its line end puts the cursor on the border's row without
// changing that row.
TEST_F(MainScreenTest, BarOnLastWindowRowLeavesBottomBorderIntact) {
    placeBar(1, 20);
    paintStartScreen();
    EXPECT_EQ(rowMismatch(cells(), 22, 1, bottomBorder, yellow, blue), "");
    EXPECT_EQ(cells().cursorRow(), 22);
    EXPECT_EQ(cells().cursorColumn(), 1);
    EXPECT_EQ(rowMismatch(cells(), 23, 1, menuLine, 12, blue), "");
}

TEST_F(MainScreenTest, DrawListOverLongerEntriesLeavesNothingBehind) {
    paintStartScreen();
    // Window rows that showed 70-character entries now show 68-character ones.
    placeBar(111, 1);
    screen.drawList();
    for (int r = 1; r <= 20; ++r) {
        // Window row 1 shows entry 111, so row r shows 110 + r. At 68 characters these end at
        // column 75, and columns 76 to 79 have to be blank.
        const auto& entry = catalogue.entry(110 + r);
        ASSERT_EQ(entry.size(), 68u);
        EXPECT_EQ(console.text(r + 1, 8, 75), entry.view());
        EXPECT_EQ(console.text(r + 1, 76, 79), blanks(4));
    }
}

TEST_F(MainScreenTest, ClearThenDrawHighlightEqualsDrawHighlightAlone) {
    placeBar(100, 7);
    paintStartScreen();
    // Has to be a copy: cells() returns a reference to the live screen, which would be compared
    // with itself.
    const CellGrid once = cells();
    screen.clearHighlight();
    screen.drawHighlight();
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            ASSERT_EQ(cells().cell(column, row), once.cell(column, row)) << column << "," << row;
        }
    }
}

TEST_F(MainScreenTest, ShorterEntryUnderTheBarLeavesNoGreenBehind) {
    // The bar shows a 70-character entry; then the table changes so that a
    // 68-character entry stands at that position, as after an order switch.
    paintStartScreen();
    Catalogue& table = catalogue;
    table.setEntry(1, catalogue.entry(111));
    // The table already holds the shorter entry, so the old bar's width can no longer be read from
    // it. Columns 76 and 77 are the ones that could stay green.
    screen.clearHighlight();
    screen.drawList();
    screen.drawHighlight();
    for (int column = 76; column <= 79; ++column) {
        EXPECT_EQ(cells().cell(column, 2).background, blue) << column;
    }
    EXPECT_EQ(cells().cell(75, 2).background, green);
}

}  // namespace
}  // namespace quill
