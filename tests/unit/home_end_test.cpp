// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "support/menu_fixture.h"

namespace quill {
namespace {

using testing::MenuFixture;
namespace keys = testing::keys;

class HomeEndTest : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        startUp();
    }
};

// Places are counted from 1 in whichever order is shown, so the same numbers stand for different
// entries when catalogueOrder is set.
struct HomeEndCase {
    const char* name;
    bool catalogueOrder;
    int top;
    int row;
    std::string keys;
    int wantTop;
    int wantRow;
};

class HomeEndTableTest : public HomeEndTest, public ::testing::WithParamInterface<HomeEndCase> {};

TEST_P(HomeEndTableTest, PutsTheBarAtEitherEnd) {
    const HomeEndCase& c = GetParam();
    if (c.catalogueOrder) {
        // The list starts out alphabetical, so one toggle gives catalogue order. It comes before
        // showBar so that top and row are set in the order under test.
        menu().toggleOrder();
    }
    showBar(c.top, c.row);
    console.resetWrittenRows();
    console.type(c.keys);
    EXPECT_TRUE(runKeys());
    expectWindow(c.wantTop, c.wantRow, c.wantTop + c.wantRow - 1);
    // The keys have to finish their own painting and leave no redraw waiting.
    EXPECT_EQ(menu().mainScreen.redrawPending, 0);
    // The bar shows the entry now at that position, in the order shown.
    const std::string entry = entryText(c.wantTop + c.wantRow - 1);
    // The list begins on screen row 2, so window row 20 is screen row 21.
    const int screenRow = c.wantRow + 1;
    EXPECT_EQ(console.text(screenRow, 8, 7 + static_cast<int>(entry.size())), entry);
    EXPECT_EQ(console.screen().cell(8, screenRow).background, 2);
}

// The last full window of the 546 entries starts at 546 - 20 + 1 = 527. Up after End therefore
// moves only the bar, to row 19. "G" and "O" are tried as typed letters because they equal the
// second bytes of the extended codes for Home and End.
INSTANTIATE_TEST_SUITE_P(
    Keys, HomeEndTableTest,
    ::testing::Values(HomeEndCase{"EndFromTheStart", false, 1, 1, keys::end, 527, 20},
                      HomeEndCase{"EndFromTheMiddle", false, 300, 7, keys::end, 527, 20},
                      HomeEndCase{"EndFromTheEnd", false, 527, 20, keys::end, 527, 20},
                      HomeEndCase{"EndFromTheLastWindowsTop", false, 527, 1, keys::end, 527, 20},
                      HomeEndCase{"HomeFromTheEnd", false, 527, 20, keys::home, 1, 1},
                      HomeEndCase{"HomeFromTheMiddle", false, 300, 7, keys::home, 1, 1},
                      HomeEndCase{"HomeInsideTheFirstWindow", false, 1, 12, keys::home, 1, 1},
                      HomeEndCase{"HomeThenEnd", false, 40, 3, keys::home + keys::end, 527, 20},
                      HomeEndCase{"EndThenHome", false, 40, 3, keys::end + keys::home, 1, 1},
                      HomeEndCase{"EndThenUp", false, 1, 1, keys::end + keys::up, 527, 19},
                      HomeEndCase{"HomeThenDown", false, 300, 7, keys::home + keys::down, 1, 2},
                      HomeEndCase{"EndInCatalogueOrder", true, 1, 1, keys::end, 527, 20},
                      HomeEndCase{"HomeInCatalogueOrder", true, 200, 9, keys::home, 1, 1},
                      HomeEndCase{"TypedCapitalGAndODoNothing", false, 300, 7, "GO", 300, 7},
                      HomeEndCase{"TypedLowerGAndODoNothing", false, 300, 7, "go", 300, 7},
                      // A slow link splits the SS3 Down, ESC O B, into Esc, "O"
                      // and "B": none of them may move the bar.
                      HomeEndCase{"SplitSequenceDoesNotJump", false, 300, 7, "\x1bOB", 300, 7}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(HomeEndTest, EachRepaintsTheListAsAPageKeyDoes) {
    for (const std::string& key : {keys::home, keys::end}) {
        // From here Home leaves the window at entry 1 and moves only the bar, yet all 20 list rows
        // must still be written.
        showBar(1, 5);
        console.resetWrittenRows();
        console.type(key);
        runKeys();
        for (int row = 2; row <= 21; ++row) {
            EXPECT_TRUE(console.rowWritten(row)) << row;
        }
        EXPECT_FALSE(console.rowWritten(25));
    }
}

TEST_F(HomeEndTest, FollowTheOrderShownAfterF4) {
    console.type(keys::end);
    runKeys();
    EXPECT_EQ(console.text(21, 8, 23), "ZELDA NODENSETSU");
    // Home is pressed after F4, so it must lead to the first catalogue entry and not to the
    // alphabetical one.
    console.type(keys::f4 + keys::home);
    runKeys();
    EXPECT_EQ(menu().sortedOrder, 0);
    EXPECT_EQ(console.text(2, 8, 24), "SUPER MARIO WORLD");
    console.type(keys::end);
    runKeys();
    EXPECT_EQ(console.text(21, 8, 20), "JURASSIC PARK");
}

TEST_F(HomeEndTest, LeaveLastKeyAsReadAndDispatchUnchanged) {
    console.type(keys::end);
    // An extended key arrives as two codes, 0 and then its scan code, and each pass of the key
    // loop takes one. Both must show up in lastKey unchanged, so the passes are made one at a
    // time.
    EXPECT_TRUE(menu().keyLoopPass());
    EXPECT_EQ(menu().lastKey, 0);
    EXPECT_TRUE(menu().keyLoopPass());
    EXPECT_EQ(menu().lastKey, 'O');
    // The typed "O" after it is a character again.
    console.type("O" + keys::up);
    runKeys();
    // The typed "O" left the bar on row 20 and Up took it to 19, which is entry 527 + 19 - 1 =
    // 545.
    expectWindow(527, 19, 545);
}

}  // namespace
}  // namespace quill
