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
};

TEST_F(StartFailureNoticeTest, NamesTheProgramAndTheReasonInAFrame) {
    for (void (Menu::*run)() : {&Menu::launchImage, &Menu::runTransferProgram}) {
        // No key yet: the notice is on the screen, waiting for one.
        EXPECT_THROW((menu().*run)(), KeysExhausted);
        EXPECT_EQ(console.text(11, 26, 55), "\xC9" + std::string(28, '\xCD') + "\xBB");
        EXPECT_EQ(console.text(12, 26, 55), "\xBA VGS.EXE: Permission denied \xBA");
        EXPECT_EQ(console.text(13, 26, 55), "\xC8" + std::string(28, '\xCD') + "\xBC");
    }
}

TEST_F(StartFailureNoticeTest, AKeyTakesItAwayAndTheMenuRepaints) {
    // Down is two codes: both go, so that it does not move the bar as well.
    const TextScreen before = console.screen();
    console.type(testing::keys::down);
    menu().runTransferProgram();
    EXPECT_EQ(console.keysWaiting(), 0u);
    EXPECT_TRUE(testing::sameScreen(console.screen(), before));
}

TEST_F(StartFailureNoticeTest, ALongReasonIsCutToTheScreen) {
    system.failStarts(std::string(100, 'x'));
    EXPECT_THROW(menu().runTransferProgram(), KeysExhausted);
    const std::string_view middle = console.text(12);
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
