// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/menu_fixture.h"
#include "support/screen_expect.h"

namespace quill {
namespace {

using testing::MenuFixture;
using testing::rowMismatch;
using testing::sameScreen;

// Drives the drive-letter dialog through a scripted console and checks what it leaves in the menu,
// on the screen and in CDDRIVE.CDI. Setup starts the program, then a test queues its keys and
// calls editDriveSetting(), which reads them before it returns. Ordinary runs go through
// runDialog(). The fault and read-only tests go through exitCodeOf() instead, because there the
// failure ends the run with an exit code, and the old file must survive.
class DriveSettingTest : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        startUp();
    }

    // Opens the dialog with the keys already typed; returns how it ended.
    void runDialog(std::string_view keys) {
        console.type(keys);
        menu().editDriveSetting();
    }
};

// The keys are a std::string because some cases contain a zero byte, which would end a plain C
// string early. The name becomes part of the test's name, so it has to be unique and made of
// letters and digits.
struct DialogCase {
    const char* name;
    std::string keys;
    char wantLetter;
};

class DialogKeysTest : public DriveSettingTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(DialogKeysTest, SetsTheLetterAndRewritesTheFile) {
    runDialog(GetParam().keys);
    EXPECT_EQ(menu().driveSetting, GetParam().wantLetter);
    // The whole file is compared, so the letter must be followed by CR LF and nothing else, also
    // in the cases that keep E.
    EXPECT_EQ(system.readFile("CDDRIVE.CDI"), std::string{GetParam().wantLetter} + "\r\n");
    // The closing Enter must not stay behind as the menu's last key.
    EXPECT_EQ(menu().lastKey, ' ');
}

// A zero byte followed by a code is read as two keys: in "\0H\r" the zero is ignored and H counts
// as a typed letter, while the = of "\0=\r" is no letter and leaves E. The explicit length 3 keeps
// the string from ending at its first byte. The Esc, Backspace and digits case is split into two
// literals because \x7f would otherwise swallow the digits into its hex escape.
INSTANTIATE_TEST_SUITE_P(Keys, DialogKeysTest,
                         ::testing::Values(DialogCase{"EnterAtOnceKeepsTheLetter", "\r", 'E'},
                                           DialogCase{"LowerCaseThenDigit", "e7\r", 'E'},
                                           DialogCase{"CapitalLetter", "G\r", 'G'},
                                           DialogCase{"LastOfSeveralLettersCounts", "abcXy\r", 'Y'},
                                           DialogCase{"EscBackspaceDigitsIgnored",
                                                      "\x1b\x08\x7f"
                                                      "0123456789\r",
                                                      'E'},
                                           DialogCase{"UpKeySetsH", std::string("\0H\r", 3), 'H'},
                                           DialogCase{"DownKeySetsP", std::string("\0P\r", 3), 'P'},
                                           DialogCase{"F9SetsC", std::string("\0C\r", 3), 'C'},
                                           DialogCase{"F3CodeIsIgnored", std::string("\0=\r", 3),
                                                      'E'}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(DriveSettingTest, EveryLowerCaseLetterSetsItsCapital) {
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        // One menu serves all 26 passes, so each dialog opens on the letter the previous pass set.
        runDialog(std::string{letter} + "\r");
        // Lower and upper case lie 32 apart in ASCII: 'a' is 97, and 97 - 32 = 65 is 'A'.
        const char capital = static_cast<char>(letter - 32);
        EXPECT_EQ(menu().driveSetting, capital);
        EXPECT_EQ(system.readFile("CDDRIVE.CDI"), std::string{capital} + "\r\n");
    }
}

TEST_F(DriveSettingTest, BoxShowsTheLetterInLightCyanOnRed) {
    // No Enter follows, so the keys run out with the box still open, and the screen kept at that
    // moment can be examined after the call has returned.
    console.type("k");
    // Inspect the box while the dialog waits: the screen where the keys ran out.
    menu().editDriveSetting();
    ASSERT_TRUE(console.ranOutOfKeys());
    const CellGrid& s = console.screenAtRunOut();
    // Sixteen edge characters and two corners make the box 18 wide, columns 30 to 47. In the
    // middle row the frame and prompt take 30 to 44, the letter 45, and the space and right frame
    // 46 and 47.
    const std::string edge(16, '\xCD');
    EXPECT_EQ(rowMismatch(s, 11, 30, "\xC9" + edge + "\xBB", 14, 4), "");
    EXPECT_EQ(rowMismatch(s, 12, 30, "\xBA SET CD PATH: ", 14, 4), "");
    EXPECT_EQ(rowMismatch(s, 12, 45, "K", 11, 4), "");
    EXPECT_EQ(rowMismatch(s, 12, 46, " \xBA", 14, 4), "");
    EXPECT_EQ(rowMismatch(s, 13, 30, "\xC8" + edge + "\xBC", 14, 4), "");
    // Columns 29 and 48 are the neighbours just outside the box; their background must still be 1,
    // so the red does not spill over. Note that cell() takes the column first, rowMismatch() the
    // row.
    EXPECT_EQ(s.cell(29, 12).background, 1);
    EXPECT_EQ(s.cell(48, 12).background, 1);
}

TEST_F(DriveSettingTest, KeysTypedAfterTheClosingEnterAreDiscarded) {
    // Only f and Enter belong to the dialog. Were the rest left waiting, the menu would take PPQ
    // as its own keys.
    runDialog("f\rPPQ");
    EXPECT_EQ(console.keysWaiting(), 0u);
    EXPECT_EQ(menu().mainScreen.listWindow.row, 1);
}

TEST_F(DriveSettingTest, FileThatHeldMoreIsReducedToThreeBytes) {
    // Written after startUp(), so the dialog meets a file of 18 bytes; Enter alone keeps E, and
    // the old tail must not survive behind the new three bytes.
    system.writeFile("CDDRIVE.CDI", "E:\\\r\nsecond line\r\n");
    runDialog("\r");
    EXPECT_EQ(system.readFile("CDDRIVE.CDI"), "E\r\n");
}

TEST_F(DriveSettingTest, ScreenWindowAndOrderAreAsBeforeAfterward) {
    console.type("PPPQ");
    runKeys();
    // A copy, taken before the dialog draws over the screen, so that the later comparison has the
    // old cells to go by.
    const CellGrid before = console.screen();
    const ListWindow window = menu().mainScreen.listWindow;
    runDialog("z\r");
    EXPECT_TRUE(sameScreen(console.screen(), before));
    EXPECT_EQ(menu().mainScreen.listWindow.top, window.top);
    EXPECT_EQ(menu().mainScreen.listWindow.row, window.row);
    EXPECT_EQ(menu().sortedOrder, 1);
    // The current drawing colours must come back too, not just the cells: the box was drawn on
    // background 4.
    EXPECT_EQ(console.screen().foreground(), 14);
    EXPECT_EQ(console.screen().background(), 1);
}

TEST_F(DriveSettingTest, NewLetterIsUsedByTheNextLaunch) {
    runDialog("k\r");
    menu().launchImage();
    // Stops the test here if nothing was launched, since the next line reads the first run.
    ASSERT_EQ(system.runs().size(), 1u);
    EXPECT_EQ(system.runs()[0].commandLine.view().substr(0, 1), "K");
}

// One host call that fails, the errno it gives, and the exit code the run must end with.
struct FaultCase {
    const char* name;
    HostCall call;
    int hostErrno;
    int wantExitCode;
};

class DriveFileFaultTest : public DriveSettingTest,
                           public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DriveFileFaultTest, FailureEndsTheRunAndKeepsTheOldFile) {
    system.writeFile("CDDRIVE.CDI", "E:\\\r\n");
    // Armed after the file is written, so that the fault is not spent on the test's own
    // preparation. The call is not tied to a file name here.
    system.failNext(GetParam().call, GetParam().hostErrno);
    console.type("x\r");
    const int exitCode = exitCodeOf(&Menu::editDriveSetting);
    EXPECT_EQ(exitCode, GetParam().wantExitCode);
    // The old content is five bytes and the new would be X, CR, LF, so a partly done rewrite would
    // show.
    EXPECT_EQ(system.readFile("CDDRIVE.CDI"), "E:\\\r\n");
    // "Runtime error " is 14 characters long with its final space; what follows it is not
    // compared.
    EXPECT_EQ(system.report().substr(0, 14), "Runtime error ");
    // Nothing is left behind beside the drive file.
    EXPECT_EQ(system.listFolder(),
              (std::vector<std::string>{"CDDRIVE.CDI", "VGS.EXE", "printer.txt"}));
}

// The exit code follows the errno rather than the call: a failing write gives 162 for EIO but 101
// for ENOSPC, and EROFS on open and EACCES on rename both give 5.
INSTANTIATE_TEST_SUITE_P(Faults, DriveFileFaultTest,
                         ::testing::Values(FaultCase{"CreateFails", HostCall::open, EROFS, 5},
                                           FaultCase{"WriteFails", HostCall::write, EIO, 162},
                                           FaultCase{"DiskFull", HostCall::write, ENOSPC, 101},
                                           FaultCase{"FlushFails", HostCall::fsync, EIO, 162},
                                           FaultCase{"CloseFails", HostCall::close, EIO, 162},
                                           FaultCase{"ReplaceFails", HostCall::rename, EACCES, 5}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A rename needs write permission on the folder, not on the file it replaces, so the file's own
// mode has to be looked at for this to end in 5.
TEST_F(DriveSettingTest, ReadOnlyDriveFileGivesAccessDeniedAndStaysAsItWas) {
    system.writeFile("CDDRIVE.CDI", "E\r\n");
    ASSERT_EQ(::chmod(system.path("CDDRIVE.CDI").c_str(), 0444), 0);
    console.type("x\r");
    const int exitCode = exitCodeOf(&Menu::editDriveSetting);
    EXPECT_EQ(exitCode, 5);
    EXPECT_EQ(system.readFile("CDDRIVE.CDI"), "E\r\n");
}

}  // namespace
}  // namespace quill
