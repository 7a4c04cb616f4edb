// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "menu/control/key_codes.h"
#include "support/menu_fixture.h"

namespace quill {
namespace {

using testing::MenuFixture;
using testing::sameScreen;

// Switches the list between alphabetical and catalogue order and checks that the window and bar
// keep their positions while the entries under them change. The menu starts in alphabetical order,
// with sortedOrder 1, and a switch rearranges the table itself and repaints the screen. Switches
// come from F4, from the > key or from a direct call to toggleOrder. The last tests sort small
// tables without a menu.
class OrderToggleTest : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        startUp();
    }
};

TEST_F(OrderToggleTest, FirstSwitchShowsCatalogueOrderWithTheBarOnTheSamePosition) {
    placeBar(1, 1);
    console.typeExtended(keyCode::f4);
    runKeys();
    EXPECT_EQ(menu().sortedOrder, 0);
    EXPECT_EQ(console.text(2, 8, 24), "SUPER MARIO WORLD");
    EXPECT_EQ(console.text(2, 68, 73), "SF4001");
    EXPECT_EQ(console.screen().cell(8, 2).background, 2);
    EXPECT_EQ(menu().mainScreen.listWindow.row, 1);
    EXPECT_EQ(menu().mainScreen.listWindow.current, 1);
}

TEST_F(OrderToggleTest, WindowStaysWhereItWasWithOtherEntries) {
    placeBar(100, 7);
    menu().mainScreen.drawList();
    menu().mainScreen.drawHighlight();
    // Nothing is drawn after this call, so the rows checked below have to be repainted by the
    // switch itself.
    menu().toggleOrder();
    const ListWindow& w = menu().mainScreen.listWindow;
    EXPECT_EQ(w.top, 100);
    EXPECT_EQ(w.row, 7);
    EXPECT_EQ(w.current, 106);
    for (int r = 1; r <= 20; ++r) {
        const std::string entry = entryText(99 + r);
        EXPECT_EQ(console.text(r + 1, 8, 7 + static_cast<int>(entry.size())), entry);
    }
    // The bar is on screen row 8. Columns 8 to 75 hold 68 characters, the length of the shorter
    // entries, so longer ones are cut for the comparison.
    EXPECT_EQ(console.text(8, 8, 8 + 67), entryText(106).substr(0, 68));
    EXPECT_EQ(console.screen().cell(8, 8).background, 2);
}

TEST_F(OrderToggleTest, TwoSwitchesGiveBackTheStartUpArrangement) {
    const CellGrid before = console.screen();
    // A copy, because the switches rearrange the menu's own table.
    Catalogue sorted = menu().catalogue;
    console.type(">>");
    runKeys();
    EXPECT_EQ(menu().sortedOrder, 1);
    for (int p = 1; p <= 546; ++p) {
        ASSERT_EQ(menu().catalogue.entry(p), sorted.entry(p)) << p;
    }
    EXPECT_TRUE(sameScreen(console.screen(), before));
}

TEST_F(OrderToggleTest, ShorterEntryTakingTheBarLeavesNoGreenBehind) {
    // Alphabetical position 1 is 68 characters long; catalogue position 1 is
    // 70. Switching back and forth must leave the bar exactly as wide.
    menu().toggleOrder();
    ASSERT_EQ(menu().catalogue.entry(1).size(), 70u);
    EXPECT_EQ(console.screen().cell(77, 2).background, 2);
    menu().toggleOrder();
    ASSERT_EQ(menu().catalogue.entry(1).size(), 68u);
    // The 70-character entry's bar reached column 77, so columns 76 and 77 would show a leftover;
    // the bar now ends at 75.
    for (int column = 76; column <= 80; ++column) {
        EXPECT_EQ(console.screen().cell(column, 2).background, 1) << column;
    }
    EXPECT_EQ(console.screen().cell(75, 2).background, 2);
}

TEST_F(OrderToggleTest, LeavesTheEmptyCellsEmpty) {
    console.type(">>>");
    runKeys();
    Catalogue& table = menu().catalogue;
    EXPECT_EQ(table.entryCount(), 546);
    // Empty entries would sort ahead of the others, so a sort that ran past the count would move
    // them to the front.
    for (int p = 547; p <= 600; ++p) {
        ASSERT_TRUE(table.entry(p).empty()) << p;
    }
}

TEST(SortCatalogueTest, EmptyTableStaysEmpty) {
    Catalogue table;
    table.sortCatalogue();
    EXPECT_TRUE(table.entry(1).empty());
}

TEST(SortCatalogueTest, SingleEntryExchangesWithItself) {
    Catalogue table;
    table.setEntry(1, CatalogueEntry{"ONLY"});
    // Sorts before "ONLY", so it would change places if the sort looked beyond the count of 1.
    table.setEntry(2, CatalogueEntry{"AAA OUTSIDE THE COUNT"});
    table.setEntryCount(1);
    table.sortCatalogue();
    EXPECT_EQ(table.entry(1).view(), "ONLY");
    EXPECT_EQ(table.entry(2).view(), "AAA OUTSIDE THE COUNT");
}

TEST(SortCatalogueTest, SortedTableIsUnchangedAndPrefixesComeFirst) {
    Catalogue table;
    table.setEntry(1, CatalogueEntry{"B"});
    table.setEntry(2, CatalogueEntry{"AB"});
    table.setEntry(3, CatalogueEntry{"A"});
    // Bytes compare as unsigned: 0xF8 is 248 and comes after 'z', 122. As a signed char it would
    // be negative and come before "AB".
    table.setEntry(4, CatalogueEntry{"A\xF8"});
    table.setEntry(5, CatalogueEntry{"Az"});
    table.setEntryCount(5);
    table.sortCatalogue();
    const char* want[] = {"A", "AB", "Az", "A\xF8", "B"};
    for (int p = 1; p <= 5; ++p) {
        EXPECT_EQ(table.entry(p).view(), want[p - 1]) << p;
    }
    // The second sort starts from a table already in order and must leave it so.
    table.sortCatalogue();
    for (int p = 1; p <= 5; ++p) {
        EXPECT_EQ(table.entry(p).view(), want[p - 1]) << p;
    }
}

}  // namespace
}  // namespace quill
