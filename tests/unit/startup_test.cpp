// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "fakes/fake_console.h"
#include "fakes/fake_system.h"
#include "menu/control/key_codes.h"
#include "support/menu_fixture.h"
#include "support/screen_expect.h"

namespace quill {
namespace {

using testing::MenuFixture;
using testing::rowMismatch;

// Checks what the program does between its start and its first key: it looks for VGS.EXE and
// CDDRIVE.CDI in the current folder and then along PATH, takes the drive setting from the second
// file and opens on the sorted list. If a file is not found, a notice waits for a key and the
// farewell follows. Tests arrange files, PATH, failures and keys first, because the search runs
// once inside startUp or runProgram. startUp leaves a menu to inspect, while runProgram goes on to
// the end and returns the exit code.
class StartUpTest : public MenuFixture {};

TEST_F(StartUpTest, OpensOnTheSortedListWithTheBarOnTheFirstEntry) {
    startUp();
    Menu& m = menu();
    EXPECT_EQ(m.sortedOrder, 1);
    EXPECT_EQ(m.catalogue.entryCount(), 546);
    // Only the first 19 characters, the length of the title, are compared, as more text may follow
    // it in the entry.
    EXPECT_EQ(m.catalogue.entry(1).view().substr(0, 19), "2020 SUPER BASEBALL");
    EXPECT_EQ(m.mainScreen.listWindow.row, 1);
    EXPECT_EQ(m.mainScreen.listWindow.current, 1);
    EXPECT_EQ(m.mainScreen.listWindow.top, 1);
    // The window has 20 rows, so bottom is top + 19.
    EXPECT_EQ(m.mainScreen.listWindow.bottom, 20);
    EXPECT_EQ(m.mainScreen.redrawPending, 0);
    EXPECT_EQ(m.driveSetting, 'E');
    EXPECT_FALSE(console.cursorVisible());
    // Start-up hides the cursor but keeps its shape, which the farewell has to put back.
    EXPECT_EQ(m.savedCursorShape, 0x0607);
    // Bar on the first entry, yellow on green; the rest of the screen blue.
    EXPECT_EQ(rowMismatch(console.screen(), 2, 8, m.catalogue.entry(1).view(), 14, 2), "");
    EXPECT_EQ(console.screen().cell(1, 25).background, 1);
    EXPECT_EQ(console.screen().cell(80, 25).background, 1);
}

TEST_F(StartUpTest, BothStoredPathsAreAbsolute) {
    startUp();
    EXPECT_EQ(std::string(menu().transferPath.view()), system.folder() + "/VGS.EXE");
    EXPECT_EQ(std::string(menu().driveFilePath.view()), system.folder() + "/CDDRIVE.CDI");
}

// One arrangement of the two files and PATH. The here flags tell whether the current folder keeps
// its copies, and the In folders get further copies whether or not PATH leads to them.
struct SearchCase {
    const char* name;
    bool transferHere;
    bool driveHere;
    const char* pathVariable;  // nullptr: PATH unset
    const char* transferIn;    // folder holding another VGS.EXE, or nullptr
    const char* driveIn;       // folder holding another CDDRIVE.CDI, or nullptr
    // If either expected path is null, the run must end in the farewell and neither path is
    // compared.
    const char* wantTransfer;  // relative to the test folder; nullptr: the notice
    const char* wantDrive;
};

class StartUpSearchTest : public StartUpTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(StartUpSearchTest, FindsTheFilesWhereExpected) {
    const SearchCase& c = GetParam();
    if (!c.transferHere) {
        std::remove((system.folder() + "/VGS.EXE").c_str());
    }
    if (!c.driveHere) {
        std::remove((system.folder() + "/CDDRIVE.CDI").c_str());
    }
    if (c.transferIn != nullptr) {
        system.makeDirectory(c.transferIn);
        system.writeFile(std::string(c.transferIn) + "/VGS.EXE", "other");
    }
    if (c.driveIn != nullptr) {
        system.makeDirectory(c.driveIn);
        // The content differs from one place to another, but these cases tell the copies apart by
        // the stored path.
        system.writeFile(std::string(c.driveIn) + "/CDDRIVE.CDI", "F\r\n");
    }
    // Null leaves PATH alone, so that an unset PATH and an empty one stay two separate cases.
    if (c.pathVariable != nullptr) {
        system.setEnvironment("PATH", c.pathVariable);
    }
    // Typed in advance for the notice, which would otherwise have no key to end its wait. The
    // cases that find both files do not need it.
    console.type("x");
    startUp();
    if (c.wantTransfer == nullptr || c.wantDrive == nullptr) {
        EXPECT_EQ(menu().runEnd(), RunEnd::farewell);
        EXPECT_EQ(console.waitsForKeystroke(), 1);
        // The notice waits until a key is there but does not take it, so the one typed above is
        // still counted.
        EXPECT_EQ(console.keysWaiting(), 1u) << "the keystroke stays unread";
        // A missing file is an ordinary end of the program, not a run-time error.
        EXPECT_EQ(system.exitCode(), 0);
        return;
    }
    EXPECT_FALSE(menu().ended());
    // The cases give PATH entries and expectations relative to the test folder; the stored paths
    // must be absolute.
    EXPECT_EQ(std::string(menu().transferPath.view()), system.path(c.wantTransfer));
    EXPECT_EQ(std::string(menu().driveFilePath.view()), system.path(c.wantDrive));
}

// With tools:drive each file lies behind a different entry, so the two are searched for
// separately. With one:two only the folder two is created, so the search has to pass over an entry
// that leads nowhere and still find two/VGS.EXE.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpSearchTest,
    ::testing::Values(SearchCase{"BothInCurrentFolder", true, true, nullptr, nullptr, nullptr,
                                 "VGS.EXE", "CDDRIVE.CDI"},
                      SearchCase{"OnlyThroughPath", false, false, "tools:drive", "tools", "drive",
                                 "tools/VGS.EXE", "drive/CDDRIVE.CDI"},
                      SearchCase{"CurrentFolderWinsOverPath", true, true, "tools:drive", "tools",
                                 "drive", "VGS.EXE", "CDDRIVE.CDI"},
                      SearchCase{"PathUnsetSearchesOnlyCurrentFolder", false, true, nullptr,
                                 "tools", nullptr, nullptr, nullptr},
                      SearchCase{"PathEmptySearchesOnlyCurrentFolder", true, false, "", nullptr,
                                 "drive", nullptr, nullptr},
                      SearchCase{"FirstPathEntryWins", false, true, "one:two", "two", nullptr,
                                 "two/VGS.EXE", "CDDRIVE.CDI"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The column is (80 - width) / 2 rounded down, the width being that of the middle line: 21
// characters give 29, and the longer CDDRIVE.CDI line of 25 gives 27.
struct NoticeCase {
    const char* name;
    bool transferPresent;
    bool drivePresent;
    int column;
    const char* middle;
};

class MissingFileTest : public StartUpTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(MissingFileTest, ShowsItsNoticeThenTheFarewellAtAKey) {
    const NoticeCase& c = GetParam();
    if (!c.transferPresent) {
        std::remove((system.folder() + "/VGS.EXE").c_str());
    }
    if (!c.drivePresent) {
        std::remove((system.folder() + "/CDDRIVE.CDI").c_str());
    }
    console.type("k");
    EXPECT_EQ(runProgram(), 0);

    const std::string middle = c.middle;
    // The middle line without its two side bars: 19 horizontal pieces for a line of 21.
    const std::string edge(middle.size() - 2, '\xCD');
    // Taken while the notice waited, since the farewell has replaced it on the live screen by now.
    const CellGrid& notice = console.screenAtWait();
    // The notice is written in the console's start-up colours.
    const int noColour = defaultColour;
    EXPECT_EQ(rowMismatch(notice, 11, c.column, "\xC9" + edge + "\xBB", noColour, noColour), "");
    EXPECT_EQ(rowMismatch(notice, 12, c.column, middle, noColour, noColour), "");
    EXPECT_EQ(rowMismatch(notice, 13, c.column, "\xC8" + edge + "\xBC", noColour, noColour), "");
    // A blank on either side shows that the frame is no wider than expected: columns 28 and 50 for
    // the 21 characters from column 29.
    EXPECT_EQ(notice.cell(c.column - 1, 12).character, ' ');
    EXPECT_EQ(notice.cell(c.column + static_cast<int>(middle.size()), 12).character, ' ');
    EXPECT_EQ(console.keysWaiting(), 1u);
    EXPECT_EQ(console.text(1, 1, 33), "THANX FOR USING -+ QUILLBARROW +-");
    EXPECT_TRUE(console.cursorVisible());
}

// With both files missing only VGS.EXE is named, so its notice comes first and ends the run.
INSTANTIATE_TEST_SUITE_P(Notices, MissingFileTest,
                         ::testing::Values(NoticeCase{"TransferProgramMissing", false, true, 29,
                                                      "\xBA VGS.EXE NOT FOUND \xBA"},
                                           NoticeCase{"BothMissing", false, false, 29,
                                                      "\xBA VGS.EXE NOT FOUND \xBA"},
                                           NoticeCase{"DriveFileMissing", true, false, 27,
                                                      "\xBA CDDRIVE.CDI NOT FOUND \xBA"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The content is written as it stands, line ends included. An empty file has no first byte and
// must give 26 rather than an error.
struct DriveFileCase {
    const char* name;
    std::string content;
    char wantSetting;
};

class DriveFileReadTest : public StartUpTest,
                          public ::testing::WithParamInterface<DriveFileCase> {};

// Nothing is trimmed, skipped or put in upper case: a leading return gives 13, a small d stays
// small, and text after the first byte has no effect.
TEST_P(DriveFileReadTest, TakesTheFirstByteUnchanged) {
    system.writeFile("CDDRIVE.CDI", GetParam().content);
    startUp();
    EXPECT_EQ(menu().driveSetting, GetParam().wantSetting);
}

INSTANTIATE_TEST_SUITE_P(
    Contents, DriveFileReadTest,
    ::testing::Values(DriveFileCase{"Empty", "", 26}, DriveFileCase{"StartsWithReturn", "\r\n", 13},
                      DriveFileCase{"LowerCase", "d\r\n", 'd'},
                      DriveFileCase{"LetterColonBackslashAndMoreLines", "E:\\\r\nF\r\n", 'E'},
                      DriveFileCase{"NoLineEnd", "G", 'G'},
                      DriveFileCase{"HighByte", "\xE9\r\n", '\xE9'}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(StartUpTest, UnreadableDriveFileEndsWithTheRunTimeError) {
    // The file is there but cannot be opened, which is not the same as not found: no notice
    // appears, and EACCES turns into run-time error 5, which is also the exit code.
    system.failNext(HostCall::open, EACCES, system.path("CDDRIVE.CDI"));
    EXPECT_EQ(runProgram(), 5);
    EXPECT_EQ(system.report().substr(0, 18), "Runtime error 005 ");
    // The main screen is never painted and the farewell does not run.
    EXPECT_NE(console.text(1, 1, 5), "THANX");
    // Restoring the cursor belongs to the farewell, so it is still hidden after a run-time error.
    EXPECT_FALSE(console.cursorVisible());
}

TEST_F(StartUpTest, FolderNamedLikeTheDriveFileIsPassedOver) {
    // The file has to go first, because a folder cannot be created under a name in use.
    std::remove((system.folder() + "/CDDRIVE.CDI").c_str());
    system.makeDirectory("CDDRIVE.CDI");
    system.makeDirectory("drive");
    system.writeFile("drive/CDDRIVE.CDI", "E\r\n");
    system.setEnvironment("PATH", "drive");
    startUp();
    EXPECT_EQ(menu().driveSetting, 'E');
    EXPECT_EQ(std::string(menu().driveFilePath.view()), system.path("drive/CDDRIVE.CDI"));
}

// In a current directory deeper than a host path can name, the files there
// count as not found: those in PATH are taken, or the notice is shown.
TEST_F(StartUpTest, FilesInACurrentFolderTooDeepToNameAreNotFound) {
    system.makeDirectory("tools");
    system.writeFile("tools/VGS.EXE", "stand-in");
    system.writeFile("tools/CDDRIVE.CDI", "F\r\n");
    // Given as an absolute path, because the current folder changes on the next line and a
    // relative entry would then lead elsewhere.
    system.setEnvironment("PATH", system.path("tools"));
    system.enterTooDeepFolder();
    // Written into the current folder, whereas writeFile above wrote into the test folder. The
    // program must not pick this copy.
    system.writeFileHere("VGS.EXE", "stand-in");
    startUp();
    EXPECT_EQ(std::string(menu().transferPath.view()), system.path("tools/VGS.EXE"));
    EXPECT_EQ(std::string(menu().driveFilePath.view()), system.path("tools/CDDRIVE.CDI"));
    console.type(testing::keys::enter);
    EXPECT_TRUE(runKeys());
    ASSERT_EQ(system.runs().size(), 1u) << "Enter runs the VGS.EXE of PATH";
    EXPECT_EQ(std::string(system.runs()[0].program.view()), system.path("tools/VGS.EXE"));
    // F is the letter in the PATH copy of CDDRIVE.CDI, so the command line shows that this copy
    // was read as well as located.
    EXPECT_EQ(system.runs()[0].commandLine.view().substr(0, 2), "F:");
}

TEST_F(StartUpTest, BothFilesOnlyInACurrentFolderTooDeepToNameGiveTheNotice) {
    system.enterTooDeepFolder();
    system.writeFileHere("VGS.EXE", "stand-in");
    system.writeFileHere("CDDRIVE.CDI", "E\r\n");
    console.type("k");
    EXPECT_EQ(runProgram(), 0);
    // A path that is too long must count as a missing file and not stop the run with an error.
    EXPECT_EQ(system.report(), "") << "no run-time error";
    EXPECT_EQ(rowMismatch(console.screenAtWait(), 12, 29, "\xBA VGS.EXE NOT FOUND \xBA",
                          defaultColour, defaultColour),
              "");
}

TEST_F(StartUpTest, FarewellAfterF5RestoresTheCursorAndShowsItsLines) {
    console.typeExtended(keyCode::f5);
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(console.cursorVisible());
    EXPECT_EQ(console.getCursorShape(), 0x0607);
    const CellGrid& s = console.screen();
    EXPECT_EQ(console.text(1, 1, 33), "THANX FOR USING -+ QUILLBARROW +-");
    // 33 dashes and then a blank: the rule is exactly as long as the title above it.
    EXPECT_EQ(console.text(2, 1, 34), std::string(33, '-') + " ");
    EXPECT_EQ(console.text(3, 1, 60),
              "If you have any suggest or remarks for me, leave me mail at:");
    EXPECT_EQ(console.text(9, 1, 45), "We are always looking for CD COPY DEALERS !!!");
    EXPECT_EQ(console.text(11, 1, 43), "Hi to all my friends around the world......");
    // The ownership notice says what LICENSE says: MIT, by the authors.
    EXPECT_EQ(console.text(13, 1, 80),
              "QUILLBARROW V.1.0 is (c) 2027 the QUILLBARROW authors, free software under the  ");
    EXPECT_EQ(console.text(14, 1, 74),
              "MIT licence: use, change and pass it on freely. It comes with no warranty.");
    // These rows separate the paragraphs. Row 15 is the first one below the text, and the cursor
    // is left there.
    for (int row : {4, 8, 10, 12, 15}) {
        EXPECT_EQ(console.text(row), std::string(80, ' ')) << row;
    }
    EXPECT_EQ(s.cell(1, 1).foreground, 15);
    EXPECT_EQ(s.cell(1, 1).background, 0);
    // The opposite corner was blue under the menu, so black here shows that the whole screen was
    // cleared.
    EXPECT_EQ(s.cell(80, 25).background, 0);
    EXPECT_EQ(s.cursorRow(), 15);
    EXPECT_EQ(s.cursorColumn(), 1);
}

}  // namespace
}  // namespace quill
