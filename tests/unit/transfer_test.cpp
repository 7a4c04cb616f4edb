// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "menu/control/key_codes.h"
#include "support/menu_fixture.h"

namespace quill {
namespace {

using testing::MenuFixture;
using testing::sameScreen;

// Checks which program and command line a launch produces, and what state the menu is in once the
// program ends. Tests place the bar and call launchImage(), or queue keys and let runKeys() handle
// them, then read the runs recorded by the system object. A callback given to whileRunning() acts
// in the middle of a run. The menu starts in alphabetical order with the bar on position 1, and
// several tests rely on that.
class TransferTest : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        startUp();
    }

    std::string lastCommandLine() const {
        // Needs at least one recorded run, because back() has nothing to return on an empty list.
        return std::string(system.runs().back().commandLine.view());
    }
};

struct CommandLineCase {
    int position;  // in catalogue order
    const char* want;
};

class CatalogueOrderLaunchTest : public TransferTest,
                                 public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CatalogueOrderLaunchTest, BuildsDriveDirectoryAndImageName) {
    menu().toggleOrder();  // catalogue order
    const int position = GetParam().position;
    // The top stops at 527 so that the last of the 546 entries lands on row 20: 546 - 527 + 1. Up
    // to 527 the entry is itself the top, on row 1.
    const int top = position <= 527 ? position : 527;
    placeBar(top, position - top + 1);
    menu().launchImage();
    ASSERT_EQ(system.runs().size(), 1u);
    EXPECT_EQ(std::string(system.runs()[0].program.view()), system.path("VGS.EXE"));
    EXPECT_EQ(lastCommandLine(), GetParam().want);
}

// The cases sit on both sides of each directory change, where the number in the image name
// restarts: 131 gives SF4131, 132 gives SF8001 and 496 gives SF8365 (496 - 131). Trailing blanks
// count too: they drop from three to two between 110 and 111.
INSTANTIATE_TEST_SUITE_P(EveryGroup, CatalogueOrderLaunchTest,
                         ::testing::Values(CommandLineCase{1, "E:\\SF04M\\SF4001   "},
                                           CommandLineCase{110, "E:\\SF04M\\SF4110   "},
                                           CommandLineCase{111, "E:\\SF04M\\SF4111  "},
                                           CommandLineCase{131, "E:\\SF04M\\SF4131  "},
                                           CommandLineCase{132, "E:\\SF08M\\SF8001  "},
                                           CommandLineCase{496, "E:\\SF08M\\SF8365  "},
                                           CommandLineCase{497, "E:\\SF10M\\SF1001  "},
                                           CommandLineCase{506, "E:\\SF10M\\SF1010  "},
                                           CommandLineCase{507, "E:\\SF12M\\SF1201  "},
                                           CommandLineCase{531, "E:\\SF12M\\SF1225  "},
                                           CommandLineCase{532, "E:\\SF16M\\SF1601.1 "},
                                           CommandLineCase{546, "E:\\SF16M\\SF1615.1 "}));

TEST_F(TransferTest, AlphabeticalOrderRunsTheEntryUnderTheBar) {
    // Position 1 in alphabetical order is "2020 SUPER BASEBALL", SF1221.
    menu().launchImage();
    EXPECT_EQ(lastCommandLine(), "E:\\SF12M\\SF1221  ");
    // Position 4 is "ACTRAISER", SF8001.
    placeBar(1, 4);
    menu().launchImage();
    EXPECT_EQ(lastCommandLine(), "E:\\SF08M\\SF8001  ");
}

struct DriveByteCase {
    const char* name;
    std::string fileContent;
    std::string wantPrefix;
};

// Built on MenuFixture directly, since TransferTest would call startUp() before the test could
// write the drive file.
class DriveByteLaunchTest : public MenuFixture,
                            public ::testing::WithParamInterface<DriveByteCase> {};

TEST_P(DriveByteLaunchTest, DriveByteGoesInUnchanged) {
    system.writeFile("CDDRIVE.CDI", GetParam().fileContent);
    startUp();
    menu().launchImage();
    ASSERT_EQ(system.runs().size(), 1u);
    const std::string commandLine{system.runs()[0].commandLine.view()};
    EXPECT_EQ(commandLine, GetParam().wantPrefix + ":\\SF12M\\SF1221  ");
}

// Only the first byte of the file counts, so the line end after "d" must not show up, and its case
// is kept.
INSTANTIATE_TEST_SUITE_P(Bytes, DriveByteLaunchTest,
                         ::testing::Values(DriveByteCase{"LowerCase", "d\r\n", "d"},
                                           DriveByteCase{"EmptyFileGivesEndOfFileCharacter", "",
                                                         "\x1A"},
                                           DriveByteCase{"Digit", "7", "7"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(TransferTest, F2RunsWithAnEmptyCommandLine) {
    console.typeExtended(keyCode::f2);
    runKeys();
    ASSERT_EQ(system.runs().size(), 1u);
    EXPECT_EQ(system.runs()[0].commandLine.size(), 0u);
    EXPECT_EQ(std::string(system.runs()[0].program.view()), system.path("VGS.EXE"));
}

TEST_F(TransferTest, TheScreenIsClearedForTheProgramAndRebuiltAfterIt) {
    placeBar(200, 13);
    menu().mainScreen.drawList();
    menu().mainScreen.drawHighlight();
    const CellGrid before = console.screen();
    // Starts false, so the test also fails if the callback is never called.
    bool screenWasClear = false;
    system.whileRunning([&](const RecordedRun&) {
        screenWasClear = console.text(1) == std::string(80, ' ') &&
                         console.screen().cell(40, 12).background == 1;
    });
    console.type("\r");
    runKeys();
    EXPECT_TRUE(screenWasClear);
    EXPECT_TRUE(sameScreen(console.screen(), before));
    EXPECT_EQ(menu().mainScreen.listWindow.top, 200);
    EXPECT_EQ(menu().mainScreen.listWindow.row, 13);
}

TEST_F(TransferTest, EnterTwiceRunsTheSameEntryTwice) {
    placeBar(30, 5);
    // Both Enters are queued beforehand; the second is handled after the first run has returned,
    // with the bar still on entry 34 (30 + 5 - 1).
    console.type("\r\r");
    runKeys();
    ASSERT_EQ(system.runs().size(), 2u);
    EXPECT_EQ(system.runs()[0].commandLine, system.runs()[1].commandLine);
    EXPECT_EQ(menu().mainScreen.listWindow.current, 34);
}

TEST_F(TransferTest, SizeCodeMatchingNoDirectoryRunsNothingButRebuilds) {
    CatalogueEntry odd = menu().catalogue.entry(1);
    std::string text{odd.view()};
    // Index 62 counts from zero, so this is the 63rd character of the entry.
    text[62] = '9';
    menu().catalogue.setEntry(1, CatalogueEntry{text});
    menu().launchImage();
    EXPECT_TRUE(system.runs().empty());
    // Columns 8 to 25 are 18 characters, and the altered entry showing there proves the list was
    // drawn again.
    EXPECT_EQ(console.text(2, 8, 8 + 17), text.substr(0, 18));
    EXPECT_EQ(console.screen().cell(8, 2).background, 2);
}

TEST_F(TransferTest, KeysTypedDuringTheRunReachTheKeyLoop) {
    // Typed after Enter has been taken; if the return from the program dropped waiting keys, the
    // bar would stay on row 1.
    system.whileRunning([&](const RecordedRun&) { console.type("P"); });
    console.type("\r");
    runKeys();
    EXPECT_EQ(menu().mainScreen.listWindow.row, 2);
}

}  // namespace
}  // namespace quill
