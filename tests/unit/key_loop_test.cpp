// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "menu/control/key_codes.h"
#include "support/menu_fixture.h"

namespace quill {
namespace {

using testing::MenuFixture;

// The menu is already started when a test begins. Tests type keys into the console, let the loop
// run and then look at the menu, the screen, the programs run or the printer file, whose text
// printed() gives.
class KeyLoopTest : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        startUp();
    }
    std::string printed() { return system.readFile("printer.txt"); }
};

// An extended key reaches the loop as two codes, a 0 and then its scan code. One pass takes one
// code, so nothing may be printed after the first.
TEST_F(KeyLoopTest, ExtendedKeyTakesTwoPassesAndOnlyTheSecondActs) {
    console.typeExtended(keyCode::f1);
    EXPECT_TRUE(menu().keyLoopPass());
    EXPECT_EQ(printed(), "");
    EXPECT_TRUE(menu().keyLoopPass());
    EXPECT_NE(printed(), "");
}

// The menu starts at top 1, row 1 and order 1 with nothing run or printed, and a case differs from
// that just where its keys act.
struct DispatchCase {
    const char* name;
    std::string keys;
    int wantTop;
    int wantRow;
    int wantSortedOrder;
    std::size_t wantRuns;
    bool wantPrinted;
};

class DispatchTest : public KeyLoopTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(DispatchTest, TypedCharacterActsAsItsKey) {
    const DispatchCase& c = GetParam();
    console.type(c.keys);
    EXPECT_TRUE(runKeys());
    EXPECT_EQ(menu().mainScreen.listWindow.top, c.wantTop);
    EXPECT_EQ(menu().mainScreen.listWindow.row, c.wantRow);
    EXPECT_EQ(menu().sortedOrder, c.wantSortedOrder);
    EXPECT_EQ(system.runs().size(), c.wantRuns);
    EXPECT_EQ(!printed().empty(), c.wantPrinted);
}

// Q moves top from 1 to 20 and leaves the bar on row 1; PPH goes down to row 3 and back to 2. The
// dialog that "=" opens takes the Enter after it, so "=\r" runs nothing while "\r" alone runs one
// program.
INSTANTIATE_TEST_SUITE_P(
    Keys, DispatchTest,
    ::testing::Values(
        DispatchCase{"CapitalQPagesDown", "Q", 20, 1, 1, 0, false},
        DispatchCase{"LowerQDoesNothing", "q", 1, 1, 1, 0, false},
        DispatchCase{"CapitalPMovesDown", "PP", 1, 3, 1, 0, false},
        DispatchCase{"CapitalHMovesUp", "PPH", 1, 2, 1, 0, false},
        DispatchCase{"CapitalIPagesUp", "QQI", 20, 1, 1, 0, false},
        DispatchCase{"LowerLettersDoNothing", "phiq", 1, 1, 1, 0, false},
        DispatchCase{"GreaterThanSorts", ">", 1, 1, 0, 0, false},
        DispatchCase{"LessThanRunsTransfer", "<", 1, 1, 1, 1, false},
        DispatchCase{"SemicolonPrints", ";", 1, 1, 1, 0, true},
        DispatchCase{"EnterLaunches", "\r", 1, 1, 1, 1, false},
        DispatchCase{"UnknownCodesAreIgnored", "xyz\x1b\x08\x7f\x03 1", 1, 1, 1, 0, false},
        DispatchCase{"EqualsDialogClosedByEnterDoesNotLaunch", "=\r", 1, 1, 1, 0, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(KeyLoopTest, QuestionMarkEndsThroughTheFarewell) {
    console.type("P?P");
    EXPECT_FALSE(runKeys());
    menu().showFarewell();
    EXPECT_EQ(menu().runEnd(), RunEnd::farewell);
    EXPECT_EQ(system.exitCode(), 0);
    // The ? ends the loop, so the second P is left unread.
    EXPECT_EQ(console.keysWaiting(), 1u);
    EXPECT_EQ(console.text(1, 1, 15), "THANX FOR USING");
}

TEST_F(KeyLoopTest, DriveDialogClosingEnterNeitherLaunchesNorEndsTheLoop) {
    console.type("=x\r");
    // The whole dialog runs inside this one pass, which takes the x and the Enter as well.
    EXPECT_TRUE(menu().keyLoopPass());
    EXPECT_EQ(menu().lastKey, ' ');
    EXPECT_TRUE(system.runs().empty());
    console.type("P");
    EXPECT_TRUE(menu().keyLoopPass());
    EXPECT_EQ(menu().mainScreen.listWindow.row, 2);
}

TEST_F(KeyLoopTest, DriveDialogClosedByEnterAfterAQuestionMarkKeepsRunning) {
    // "?" inside the dialog is just an ignored key, and the blank it leaves
    // in lastKey is not the F5 code.
    console.type("=?\r");
    EXPECT_TRUE(menu().keyLoopPass());
    EXPECT_FALSE(system.exitCode().has_value());
}

// After each frame the hidden cursor stands at the bar's first column, where a
// screen reader that follows the cursor reads the entry under the bar.
TEST_F(KeyLoopTest, HiddenCursorFollowsTheBar) {
    namespace keys = testing::keys;
    // The steps share one menu, so each starts from where the last left the bar; the empty one
    // checks the frame shown before any key.
    const std::string steps[] = {"",   "P",        keys::down, keys::pageDown, keys::end,
                                 "H",  keys::home, "Q",        keys::f4,       "=x\r",
                                 "\r", "<",        ";",        "/mario\r",     "/zel\x1b"};
    for (const std::string& keys : steps) {
        console.type(keys);
        EXPECT_TRUE(runKeys());
        const ListWindow& w = menu().mainScreen.listWindow;
        EXPECT_EQ(console.screen().cursorColumn(), 8) << keys;
        EXPECT_EQ(console.screen().cursorRow(), w.row + 1) << keys;
        EXPECT_FALSE(console.cursorVisible()) << keys;
    }
}

TEST_F(KeyLoopTest, CursorShowsAfterTheFindPromptWhenTheLineOpens) {
    console.type("/");
    EXPECT_TRUE(runKeys());
    EXPECT_TRUE(console.cursorVisible());
    EXPECT_EQ(console.screen().cursorColumn(), 7);
    EXPECT_EQ(console.screen().cursorRow(), 25);
}

TEST_F(KeyLoopTest, CursorShowsAfterTheFindTextWhileTheLineIsOpen) {
    console.type("/sf82");
    EXPECT_TRUE(runKeys());
    EXPECT_TRUE(console.cursorVisible());
    // The empty line has its cursor at column 7, and the four characters of sf82 move it on to 7 +
    // 4 = 11.
    EXPECT_EQ(console.screen().cursorColumn(), 11);
    EXPECT_EQ(console.screen().cursorRow(), 25);
}

}  // namespace
}  // namespace quill
