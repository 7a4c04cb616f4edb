// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "support/menu_fixture.h"
#include "support/screen_expect.h"

namespace quill {
namespace {

using testing::blanks;
using testing::MenuFixture;
using testing::rowMismatch;
using testing::sameScreen;
namespace keys = testing::keys;

// Alphabetical order: MARIO stands in the entries at 270, 271 and 452-455;
// SF8282 is the image of entry 3; ZELDA only in the last entry, 546; MAR first
// at 158 (LOTHMAR); nothing holds XYZZY or "~" (but an X stands in entry 19).
class FindLineTest : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        startUp();
    }

    // Whole 80-column row, so the expected strings must be padded with blanks to full width:
    // "Find: " is 6 columns, "mar" 3, then 71 blanks.
    std::string findRow() { return std::string(console.text(25)); }
};

// Places are counted from 1: top is the entry on the window's first row and row is the bar's place
// among the 20, so the chosen entry is top + row - 1. For example, 527 and 20 mean entry 546, the
// last one.
struct FindCase {
    const char* name;
    int top;
    int row;
    std::string keys;
    int wantTop;
    int wantRow;
};

class FindTableTest : public FindLineTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindTableTest, PutsTheBarOnTheMatch) {
    const FindCase& c = GetParam();
    showBar(c.top, c.row);
    console.type(c.keys);
    // The cases hold whole sessions, ending in Enter or Esc, so what is checked below is the state
    // after the line has closed.
    EXPECT_TRUE(runKeys());
    expectWindow(c.wantTop, c.wantRow, c.wantTop + c.wantRow - 1);
    // The list shows the window, the bar on its row.
    for (int r = 1; r <= 20; ++r) {
        // Window row r stands on screen row r + 1, with its text from column 8 on; the last column
        // is 7 plus the length, so a 17-letter entry fills columns 8 to 24.
        const std::string entry = entryText(c.wantTop + r - 1);
        ASSERT_EQ(console.text(r + 1, 8, 7 + static_cast<int>(entry.size())), entry) << r;
        // Here cell takes the column first, while text takes the row first. Background 2 marks the
        // bar and 1 the other rows, so a bar left behind on its old row fails too.
        ASSERT_EQ(console.screen().cell(8, r + 1).background, r == c.wantRow ? 2 : 1) << r;
    }
    // Every case closes the line: row 25 is blank and the cursor hidden.
    EXPECT_EQ(rowMismatch(console.screen(), 25, 1, blanks(80), 14, 1), "");
    EXPECT_FALSE(console.cursorVisible());
}

// Two of these step through all six MARIO entries: from 270 to 271, 452, 453, 454, 455 and round
// to 270 again.
const std::string down3 = keys::down + keys::down + keys::down;

// A search begins at the bar's own entry: 270 with row 1 stays, but row 3 is entry 272, so the
// next match is 452. Slash and Enter alone begin one entry further on, which takes 270 to 271. A
// match inside the window moves only the bar; one outside becomes the top row, unless fewer than
// 20 entries would follow, as with 546, shown at top 527, row 20. After Backspace the shorter text
// is searched from the original place, not from the match reached: "mar" gives 158 although "mari"
// had gone on to 270.
INSTANTIATE_TEST_SUITE_P(
    Finds, FindTableTest,
    ::testing::Values(
        FindCase{"WordOfATitleOutsideTheWindow", 1, 1, "/mario\r", 270, 1},
        FindCase{"LettersWithoutRegardToCase", 1, 1, "/MaRiO\r", 270, 1},
        FindCase{"ImageNameInsideTheWindowMovesOnlyTheBar", 1, 1, "/sf8282\r", 1, 3},
        FindCase{"MatchAtTheStartingEntryStays", 270, 1, "/mario\r", 270, 1},
        FindCase{"MatchAfterTheStartingEntry", 270, 3, "/mario\r", 452, 1},
        FindCase{"WrapsPastTheLastEntry", 500, 10, "/mario\r", 270, 1},
        FindCase{"NearTheEndTheWindowStopsAtTheLastEntries", 1, 1, "/zelda\r", 527, 20},
        FindCase{"FoundNowhereLeavesTheBar", 40, 6, "/~~\r", 40, 6},
        FindCase{"NoMatchKeepsTheLastMatch", 1, 1, "/mario~\r", 270, 1},
        FindCase{"BackspaceGoesBackToAnEarlierMatch", 1, 1, "/mari\b\r", 158, 1},
        FindCase{"DelRemovesLikeBackspace", 1, 1, "/mari\x7f\r", 158, 1},
        FindCase{"BackspaceToEmptyGoesBackToTheStart", 100, 5, "/mario\b\b\b\b\b\r", 100, 5},
        FindCase{"DownGoesToTheNextMatchInTheWindow", 1, 1, "/mario" + keys::down + "\r", 270, 2},
        FindCase{"DownLeavesTheWindowForTheNextMatch", 1, 1,
                 "/mario" + keys::down + keys::down + "\r", 452, 1},
        FindCase{"DownThroughEveryMatchWrapsToTheFirst", 1, 1, "/mario" + down3 + down3 + "\r", 270,
                 1},
        FindCase{"UpWrapsToTheLastMatch", 1, 1, "/mario" + keys::up + "\r", 455, 1},
        FindCase{"UpThroughTwoMatches", 1, 1, "/mario" + keys::up + keys::up + "\r", 454, 1},
        FindCase{"DownWithNoMatchDoesNothing", 40, 6, "/~" + keys::down + "\r", 40, 6},
        FindCase{"DownOnAnEmptyTextDoesNothing", 40, 6, "/" + keys::down + keys::up + "\r", 40, 6},
        FindCase{"EscGivesTheOldPlaceBack", 100, 5, "/mario\x1b", 100, 5},
        FindCase{"EscAfterDownGivesTheOldPlaceBack", 100, 5, "/mario" + keys::down + "\x1b", 100,
                 5},
        FindCase{"SlashEnterRepeatsThePreviousFind", 1, 1, "/mario\r/\r", 270, 2},
        FindCase{"SlashEnterTwiceGoesOnAgain", 1, 1, "/mario\r/\r/\r", 452, 1},
        FindCase{"SlashEnterWithoutAPreviousFindDoesNothing", 40, 6, "/\r", 40, 6},
        FindCase{"EscapedTextIsNotRepeated", 1, 1, "/zelda\x1b/\r", 1, 1},
        FindCase{"NothingTypedLeavesTheBar", 100, 5, "/\x1b", 100, 5}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(FindLineTest, RowShowsThePromptTheTextAndTheCursorAfterIt) {
    // No Enter or Esc follows, so the line is still open when the row is examined.
    console.type("/mar");
    EXPECT_TRUE(runKeys());
    EXPECT_EQ(findRow(), "Find: mar" + blanks(71));
    EXPECT_EQ(rowMismatch(console.screen(), 25, 1, "Find: mar", 14, 1), "");
    EXPECT_TRUE(console.cursorVisible());
    // Six columns of prompt and three letters put the cursor on column 10.
    EXPECT_EQ(console.screen().cursorColumn(), 10);
    EXPECT_EQ(console.screen().cursorRow(), 25);
}

TEST_F(FindLineTest, NoMatchIsSaidAfterTheText) {
    console.type("/xyzzy");
    EXPECT_TRUE(runKeys());
    EXPECT_EQ(findRow(), "Find: xyzzy  (not found)" + blanks(56));
    // The cursor belongs after the text, at 6 + 5 + 1, and not after the note.
    EXPECT_EQ(console.screen().cursorColumn(), 12);
}

TEST_F(FindLineTest, BackspaceTakesTheNoteAwayOnceTheTextMatches) {
    // The "~" brings the note up, as no entry holds it; removing it must also blank the note's old
    // columns.
    console.type("/mario~\b");
    EXPECT_TRUE(runKeys());
    EXPECT_EQ(findRow(), "Find: mario" + blanks(69));
}

// The longest text and its note take 6 + 60 + 2 + 11 = 79 columns, which leaves column 80 blank. A
// longer limit or note would reach the last cell of the screen, where a write can make a terminal
// scroll.
TEST_F(FindLineTest, TextStopsAtSixtyCharactersAndNothingReachesColumn80) {
    console.type("/" + std::string(70, 'w'));
    EXPECT_TRUE(runKeys());
    EXPECT_EQ(findRow(), "Find: " + std::string(60, 'w') + "  (not found)" + blanks(1));
    EXPECT_EQ(console.screen().cursorColumn(), 67);
    // Nothing scrolled: the frame still starts on row 1.
    EXPECT_EQ(console.text(1, 1, 1), "\xC9");
    EXPECT_EQ(console.text(24, 1, 14), "-+ QUILLBARROW");
}

TEST_F(FindLineTest, ColumnEightyOfTheLastRowIsNeverWritten) {
    // Four ways through the line: text past the limit, a match given up with Esc, a text found
    // nowhere, and an empty text with Enter. They share one menu, so the last runs with earlier
    // finds behind it.
    const std::string sessions[] = {"/" + std::string(70, 'w') + "\r", "/mario\x1b", "/xyzzy\r",
                                    "/\r"};
    for (const std::string& keys : sessions) {
        console.resetWrittenRows();
        console.type(keys);
        runKeys();
        // Guards the next check, which would also pass if the line had never been drawn.
        EXPECT_TRUE(console.rowWritten(25)) << keys;
        EXPECT_FALSE(console.cellWritten(80, 25)) << keys;
    }
}

TEST_F(FindLineTest, EscGivesTheScreenBackExactly) {
    showBar(100, 5);
    // A copy, not a reference, since the keys below go on changing the console's screen.
    const CellGrid before = console.screen();
    for (const std::string text : {"/mario", "/sf8282", "/xyzzy", "/zel"}) {
        // Down before Esc moves on to another match where there is one, so Esc has to undo more
        // than the typed search.
        console.type(text + keys::down + "\x1b");
        runKeys();
        EXPECT_TRUE(sameScreen(console.screen(), before)) << text;
    }
}

// The bar goes from entry 1 on screen row 2 to entry 3 on row 4. Rows 5 to 21 hold entries 4 to
// 20, which look the same before and after and must not be sent again.
TEST_F(FindLineTest, MatchInsideTheWindowRepaintsOnlyTheBarRows) {
    console.resetWrittenRows();
    console.type("/sf8282\r");
    runKeys();
    expectWindow(1, 3, 3);
    for (int row = 5; row <= 21; ++row) {
        EXPECT_FALSE(console.rowWritten(row)) << row;
    }
}

TEST_F(FindLineTest, EveryOtherKeyIsIgnoredWhileTheLineIsOpen) {
    const std::string ignored = keys::f1 + keys::f2 + keys::f3 + keys::f4 + keys::f5 +
                                keys::pageDown + keys::pageUp + keys::home + keys::end +
                                "\t\x03\x01" + testing::extended(scanCode::left);
    console.type("/" + ignored + "\x1b" + "P");
    EXPECT_TRUE(runKeys());
    // Still alphabetical: an F4 that got through would have made this 0.
    EXPECT_EQ(menu().sortedOrder, 1);
    EXPECT_TRUE(system.runs().empty());
    EXPECT_EQ(system.readFile("printer.txt"), "");
    EXPECT_EQ(system.readFile("CDDRIVE.CDI"), "E\r\n");
    EXPECT_FALSE(system.exitCode().has_value());
    // The "P" after Esc is read by the key loop again.
    expectWindow(1, 2, 2);
}

// These characters have the same values as the second bytes of function keys, so the find line
// must tell a typed character from an extended key.
TEST_F(FindLineTest, TypedCommandCharactersAreText) {
    console.type("/;?=\r");
    EXPECT_TRUE(runKeys());
    EXPECT_FALSE(system.exitCode().has_value());
    EXPECT_EQ(system.readFile("printer.txt"), "");
    // Opened anew, the line starts empty; the previous text is kept for Enter but not shown.
    console.type("/");
    runKeys();
    EXPECT_EQ(findRow(), "Find: " + blanks(74));
}

}  // namespace
}  // namespace quill
