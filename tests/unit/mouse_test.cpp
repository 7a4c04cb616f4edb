// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/menu_fixture.h"

namespace quill {
namespace {

using testing::MenuFixture;
namespace keys = testing::keys;
using Kind = MouseAction::Kind;

// Sends mouse actions through the whole menu and checks the bar's place and the programs run.
// Actions and keys are queued on the fake console first; runKeys then handles them in order, so
// one test can mix clicks, wheel turns and typing. A click on screen row y selects window row y -
// 1, and a second click on the same entry soon after runs it. The time in each press is given by
// the test, so no test has to wait.
MouseAction press(int column, int row, std::int64_t timeMs = 1000) {
    return {Kind::press, column, row, timeMs};
}
// The wheel actions carry a position inside the list, but the moves expected from them start at
// the bar, not there.
const MouseAction wheelDown{Kind::wheelDown, 40, 10, 0};
const MouseAction wheelUp{Kind::wheelUp, 40, 10, 0};

class MouseTest : public MenuFixture {
  protected:
    void SetUp() override {
        // The base fixture has to be set up before the menu is started on it.
        MenuFixture::SetUp();
        startUp();
    }
};

struct MouseCase {
    const char* name;
    int top;
    int row;
    std::vector<MouseAction> actions;
    int wantTop;
    int wantRow;
    std::size_t wantRuns;
    // Stands last with a default, so that just the cases with a short list need to name it.
    int entries = 546;
};

class MouseTableTest : public MouseTest, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(MouseTableTest, MovesTheBarAsExpected) {
    const MouseCase& c = GetParam();
    // The count is set before the bar is shown, so that the window is drawn for the list the
    // actions will meet.
    menu().catalogue.setEntryCount(static_cast<std::int16_t>(c.entries));
    showBar(c.top, c.row);
    for (const MouseAction& action : c.actions) {
        console.mouse(action);
    }
    EXPECT_TRUE(runKeys());
    expectWindow(c.wantTop, c.wantRow, c.wantTop + c.wantRow - 1);
    EXPECT_EQ(system.runs().size(), c.wantRuns);
}

// Clicks count in columns 2 to 79 and on rows that show an entry. The wheel moves three entries:
// from top 100, row 19, entry 118 becomes 121, which is top 102, row 20. Presses at 1000 and 1400
// make a double click, 1000 and 1401 do not. A double click uses up both presses, so a third
// starts afresh and a fourth completes a second run. Anything in between, even a click on the
// frame, breaks the pair.
INSTANTIATE_TEST_SUITE_P(
    Actions, MouseTableTest,
    ::testing::Values(
        MouseCase{"WheelDownMovesThreeEntries", 1, 1, {wheelDown}, 1, 4, 0},
        MouseCase{"WheelUpMovesThreeEntries", 1, 10, {wheelUp}, 1, 7, 0},
        MouseCase{"WheelUpStopsAtTheFirstEntry", 1, 2, {wheelUp}, 1, 1, 0},
        MouseCase{"WheelDownScrollsAtTheWindowsEnd", 100, 19, {wheelDown}, 102, 20, 0},
        MouseCase{"WheelDownStopsAtTheLastEntry", 527, 19, {wheelDown}, 527, 20, 0},
        MouseCase{"WheelDownStopsAtTheThirdOfThree", 1, 2, {wheelDown}, 1, 3, 0, 3},
        MouseCase{"ClickOnAnEntry", 1, 1, {press(30, 6)}, 1, 5, 0},
        MouseCase{"ClickLeftOfTheEntryInsideTheFrame", 1, 1, {press(2, 6)}, 1, 5, 0},
        MouseCase{"ClickRightOfTheEntryInsideTheFrame", 1, 1, {press(79, 21)}, 1, 20, 0},
        MouseCase{"ClickInAnotherWindow", 300, 1, {press(10, 21)}, 300, 20, 0},
        MouseCase{"ClickOnTheBarItself", 1, 4, {press(30, 5)}, 1, 4, 0},
        MouseCase{"ClickOnTheLeftFrame", 1, 1, {press(1, 6)}, 1, 1, 0},
        MouseCase{"ClickOnTheRightFrame", 1, 1, {press(80, 6)}, 1, 1, 0},
        MouseCase{"ClickOnTheTopBorder", 1, 4, {press(30, 1)}, 1, 4, 0},
        MouseCase{"ClickOnTheBottomBorder", 1, 4, {press(30, 22)}, 1, 4, 0},
        MouseCase{"ClickOnTheMenuLine", 1, 4, {press(5, 23)}, 1, 4, 0},
        MouseCase{"ClickOnTheTitleLine", 1, 4, {press(5, 24)}, 1, 4, 0},
        MouseCase{"ClickOnRow25", 1, 4, {press(5, 25)}, 1, 4, 0},
        MouseCase{"ClickOnABlankRowBelowTheLastEntry", 1, 2, {press(30, 6)}, 1, 2, 0, 3},
        MouseCase{"ClickOnTheLastOfThreeEntries", 1, 1, {press(30, 4)}, 1, 3, 0, 3},
        MouseCase{
            "DoubleClickWithin400Ms", 1, 1, {press(30, 6, 1000), press(30, 6, 1400)}, 1, 5, 1},
        MouseCase{
            "DoubleClickOnTheBarsEntry", 1, 5, {press(30, 6, 1000), press(9, 6, 1010)}, 1, 5, 1},
        MouseCase{"TwoClicksBeyond400Ms", 1, 1, {press(30, 6, 1000), press(30, 6, 1401)}, 1, 5, 0},
        MouseCase{
            "TwoClicksOnDifferentEntries", 1, 1, {press(30, 6, 1000), press(30, 7, 1100)}, 1, 6, 0},
        MouseCase{"ClickElsewhereInBetween",
                  1,
                  1,
                  {press(30, 6, 1000), press(1, 6, 1100), press(30, 6, 1200)},
                  1,
                  5,
                  0},
        MouseCase{
            "WheelInBetween", 1, 1, {press(30, 6, 1000), wheelDown, press(30, 6, 1200)}, 1, 5, 0},
        MouseCase{"TripleClickRunsOnce",
                  1,
                  1,
                  {press(30, 6, 1000), press(30, 6, 1100), press(30, 6, 1200)},
                  1,
                  5,
                  1},
        MouseCase{"FourClicksRunTwice",
                  1,
                  1,
                  {press(30, 6, 1000), press(30, 6, 1100), press(30, 6, 1200), press(30, 6, 1300)},
                  1,
                  5,
                  2},
        MouseCase{
            "DoubleClickOnABlankRow", 1, 1, {press(30, 6, 1000), press(30, 6, 1100)}, 1, 1, 0, 3},
        MouseCase{
            "EarlierTimeIsNoDoubleClick", 1, 1, {press(30, 6, 1000), press(30, 6, 900)}, 1, 5, 0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(MouseTest, ClickRepaintsOnlyTheOldAndTheNewBarRows) {
    // Starting the menu has already written rows, which must not be counted.
    console.resetWrittenRows();
    console.mouse(press(30, 12));
    runKeys();
    EXPECT_EQ(console.rowsWrittenCount(), 2);
    EXPECT_TRUE(console.rowWritten(2));
    // The bar leaves window row 1, screen row 2, for window row 11, screen row 12.
    EXPECT_TRUE(console.rowWritten(12));
}

TEST_F(MouseTest, DoubleClickRunsWhatEnterRunsOnThatEntry) {
    showBar(200, 1);
    console.mouse(press(40, 10, 5000));
    console.mouse(press(40, 10, 5200));
    // Enter is pressed on the entry the double click selected, so the second run gives the command
    // line to compare with.
    console.type(keys::enter);
    EXPECT_TRUE(runKeys());
    ASSERT_EQ(system.runs().size(), 2u);
    // Screen row 10 is window row 9, and 200 + 9 - 1 = 208.
    EXPECT_EQ(menu().mainScreen.listWindow.current, 208);
    EXPECT_EQ(system.runs()[0].commandLine.view(), system.runs()[1].commandLine.view());
    EXPECT_EQ(system.runs()[0].commandLine.view().substr(0, 3), "E:\\");
}

TEST_F(MouseTest, IgnoredWhileTheFindLineIsOpen) {
    showBar(100, 5);
    console.type("/");
    console.mouse(wheelDown);
    console.mouse(press(30, 12, 1000));
    // Only 100 ms after the last press on the same row, so outside the find line this pair would
    // run the entry.
    console.mouse(press(30, 12, 1100));
    console.type(keys::escape);
    EXPECT_TRUE(runKeys());
    expectWindow(100, 5, 104);
    EXPECT_TRUE(system.runs().empty());
}

TEST_F(MouseTest, IgnoredInTheDriveDialog) {
    console.type("=");
    console.mouse(press(30, 12, 1000));
    console.mouse(press(30, 12, 1100));
    console.mouse(wheelDown);
    // Enter closes the dialog with the drive unchanged, so a stray click or wheel turn would show
    // in the setting, the file or the window.
    console.type(keys::enter);
    EXPECT_TRUE(runKeys());
    expectWindow(1, 1, 1);
    EXPECT_EQ(menu().driveSetting, 'E');
    EXPECT_EQ(system.readFile("CDDRIVE.CDI"), "E\r\n");
    EXPECT_TRUE(system.runs().empty());
}

TEST_F(MouseTest, TypedCharacterWithTheMouseCodeIsNoMouseAction) {
    // Code page 437's 254 typed on its own, not after an extended-key prefix.
    console.typeCode(mouseScanCode);
    console.mouse(press(30, 12));
    console.typeCode(mouseScanCode);
    EXPECT_TRUE(runKeys());
    // The press on screen row 12 accounts for the whole move to window row 11; the two typed codes
    // add nothing.
    expectWindow(1, 11, 11);
}

}  // namespace
}  // namespace quill
