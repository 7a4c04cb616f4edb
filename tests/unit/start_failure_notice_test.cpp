// SPDX-License-Identifier: MIT
// A transfer program that cannot be started is told in a framed notice; a
// key takes it away and the menu repaints.
#include <gtest/gtest.h>

#include <string>

#include "support/menu_fixture.h"

namespace quill {
namespace {

using testing::MenuFixture;

class StartFailureNoticeTest : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        startUp();
        system.failStarts("Permission denied");
    }

    // Runs the operation with no key typed; the screen as the notice waits.
    CellGrid screenWhileWaiting(void (Menu::*run)()) {
        CellGrid seen;
        console.whenKeysRunOut([&] { seen = console.screen(); });
        (menu().*run)();
        console.whenKeysRunOut(nullptr);
        return seen;
    }
};

std::string textOf(const CellGrid& screen, int row, int first = 1, int last = CellGrid::columns) {
    std::string text;
    for (int column = first; column <= last; ++column) {
        text += static_cast<char>(screen.cell(column, row).character);
    }
    return text;
}

TEST_F(StartFailureNoticeTest, NamesTheProgramAndTheReasonInAFrame) {
    for (void (Menu::*run)() : {&Menu::launchImage, &Menu::runTransferProgram}) {
        // No key yet: the notice is on the screen, waiting for one.
        const CellGrid shown = screenWhileWaiting(run);
        EXPECT_EQ(textOf(shown, 11, 26, 55), "\xC9" + std::string(28, '\xCD') + "\xBB");
        EXPECT_EQ(textOf(shown, 12, 26, 55), "\xBA VGS.EXE: Permission denied \xBA");
        EXPECT_EQ(textOf(shown, 13, 26, 55), "\xC8" + std::string(28, '\xCD') + "\xBC");
    }
}

TEST_F(StartFailureNoticeTest, AKeyTakesItAwayAndTheMenuRepaints) {
    // Down is two codes: both go, so that it does not move the bar as well.
    const CellGrid before = console.screen();
    console.type(testing::keys::down);
    menu().runTransferProgram();
    EXPECT_EQ(console.keysWaiting(), 0u);
    EXPECT_TRUE(testing::sameScreen(console.screen(), before));
}

TEST_F(StartFailureNoticeTest, ALongReasonIsCutToTheScreen) {
    system.failStarts(std::string(100, 'x'));
    const std::string middle = textOf(screenWhileWaiting(&Menu::runTransferProgram), 12);
    EXPECT_EQ(middle.front(), '\xBA');
    EXPECT_EQ(middle.back(), '\xBA');
    EXPECT_EQ(middle.substr(2, 9), "VGS.EXE: ");
}

TEST_F(StartFailureNoticeTest, NoticeOnlyWhenTheStartFailed) {
    system.failStarts("");
    menu().runTransferProgram();
    EXPECT_EQ(console.text(12).find("VGS.EXE:"), std::string_view::npos);
    EXPECT_EQ(system.runs().size(), 1u);
}

}  // namespace
}  // namespace quill
