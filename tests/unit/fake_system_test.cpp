// SPDX-License-Identifier: MIT
// The fake system's own behaviour where the tests over it take it on trust
// and would not see it go wrong: runs recorded exactly and in place (the
// allocation test counts on no growth), an environment and a folder of its
// own, removed again, and faults that hit where and as often as asked.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <string>

#include "fakes/fake_system.h"
#include "support/host_expect.h"

namespace quill {
namespace {

using namespace quill::testing;

// Exercises FakeSystem directly, without a menu on top: recorded program runs, its environment,
// its temporary folder and its injected disk faults. Each test builds its own instance, because
// the object moves the process into a folder of its own and goes back when destroyed; the folder
// tests use an inner scope to look at the state afterwards. The file tests write through the drive
// file or printer and then collect the result with takeIoOutcome().
TEST(PosixSystemFake, RecordsRunsExactlyWithoutStartingThem) {
    FakeSystem system;
    RecordingTerminal terminal;
    system.setTerminal(&terminal);
    int seenDuringRun = 0;
    system.whileRunning([&](const RecordedRun& run) {
        // The callback runs between release and reclaim, so the difference is 1 here; after the
        // run it would be 0 again.
        seenDuringRun = terminal.released - terminal.reclaimed;
        EXPECT_EQ(run.commandLine.view(), "E:\\SF04M\\SF4001   ");
    });
    system.runProgram("/nowhere/VGS.EXE", "E:\\SF04M\\SF4001   ");
    // The callback expects the first command line, so it must be removed before a run with an
    // empty one.
    system.whileRunning(nullptr);
    system.runProgram("/nowhere/VGS.EXE", "");
    ASSERT_EQ(system.runs().size(), 2u);
    EXPECT_EQ(system.runs()[0].program.view(), "/nowhere/VGS.EXE");
    EXPECT_EQ(system.runs()[1].commandLine.view(), "");
    EXPECT_EQ(seenDuringRun, 1) << "the terminal is released while the program runs";
    EXPECT_EQ(terminal.reclaimed, 2);
    // The death test runs its statement in a child process, so the runs recorded here are not
    // affected. A command line of 256 characters ends the program rather than being recorded cut
    // short.
    EXPECT_DEATH(system.runProgram("VGS.EXE", std::string(256, 'x')), "too long to record exactly");
}

TEST(PosixSystemFake, RunsUpToTheReservedNumberStayInPlace) {
    FakeSystem system;
    system.runProgram("VGS.EXE", "E");
    const RecordedRun* first = system.runs().data();
    // Starts at 1 because one run is already recorded, so the total reaches reservedRuns exactly.
    // An unchanged data pointer then shows that the list was never moved to a larger block.
    for (std::size_t i = 1; i < FakeSystem::reservedRuns; ++i) {
        system.runProgram("VGS.EXE", "E");
    }
    EXPECT_EQ(system.runs().data(), first);
}

TEST(PosixSystemFake, HasItsOwnEnvironment) {
    FakeSystem system;
    ::setenv("QUILL_TEST_OUTSIDE", "x", 1);
    // The variable is set in the real process environment, yet the fake answers with an empty
    // string, just as it does for one that was unset.
    EXPECT_EQ(system.getEnvironment("QUILL_TEST_OUTSIDE"), "");
    ::unsetenv("QUILL_TEST_OUTSIDE");
    EXPECT_EQ(system.getEnvironment("PATH"), "");
    EXPECT_EQ(system.getEnvironment("QUILLBARROW_LPT1"), system.path("printer.txt"));
    system.setEnvironment("PATH", "a:b");
    EXPECT_EQ(system.getEnvironment("PATH"), "a:b");
    system.unsetEnvironment("PATH");
    EXPECT_EQ(system.getEnvironment("PATH"), "");
}

TEST(PosixSystemFake, WorksInAFolderOfItsOwnAndRemovesIt) {
    std::array<char, 4096> before{};
    ASSERT_NE(::getcwd(before.data(), before.size()), nullptr);
    // Kept outside the scope, since the path is still needed once the system is gone.
    std::string folder;
    {
        FakeSystem system;
        folder = system.folder();
        std::array<char, 4096> inside{};
        ASSERT_NE(::getcwd(inside.data(), inside.size()), nullptr);
        EXPECT_EQ(std::string(inside.data()), folder);
        // The folder "locked" loses its write permission below, and an ordinary user cannot delete
        // entries from such a folder. The cleanup has to restore the permission before it can
        // remove "deeper".
        system.makeDirectory("locked/deeper");
        system.writeFile("locked/deeper/file", "x");
        ::chmod(system.path("locked").c_str(), 0500);
    }
    std::array<char, 4096> after{};
    ASSERT_NE(::getcwd(after.data(), after.size()), nullptr);
    EXPECT_STREQ(after.data(), before.data());
    EXPECT_FALSE(pathExists(folder));
}

TEST(PosixSystemFake, RemovesAFolderTooDeepToName) {
    std::array<char, 4096> before{};
    ASSERT_NE(::getcwd(before.data(), before.size()), nullptr);
    std::string folder;
    {
        FakeSystem system;
        folder = system.folder();
        // The working directory now lies deeper than a 4096-byte path can name, so the next file
        // is written relative to it, and cleanup cannot rely on a full path to reach it.
        system.enterTooDeepFolder();
        system.writeFileHere("VGS.EXE", "MZ");
        std::array<char, 4096> inside{};
        EXPECT_EQ(::getcwd(inside.data(), inside.size()), nullptr);
        EXPECT_EQ(errno, ERANGE) << "deeper than a host path";
    }
    std::array<char, 4096> after{};
    ASSERT_NE(::getcwd(after.data(), after.size()), nullptr);
    // Both must hold after the scope: the process is back where it started, and the whole deep
    // tree is gone.
    EXPECT_STREQ(after.data(), before.data());
    EXPECT_FALSE(pathExists(folder));
}

// Bytes over a file's present content take no space on a filling disk; those
// that grow it do, and the write that crosses the limit is cut short.
TEST(PosixSystemFake, DiskFillsOnlyForBytesThatGrowAFile) {
    FakeSystem system;
    system.writeFile("CDDRIVE.CDI", "E\r\n");
    system.driveFile().bind(system.path("CDDRIVE.CDI"));
    // The second name makes the drive file be written in place. Through a temporary file, even the
    // first bytes would be growth and the count below would not hold.
    ASSERT_EQ(::link(system.path("CDDRIVE.CDI").c_str(), system.path("other.cdi").c_str()), 0);
    system.fillDiskAfter(2);
    TextFile& file = system.driveFile();
    file.createForWriting();
    file.write("FG");
    file.write("HIJ");
    EXPECT_FALSE(system.takeIoOutcome().failed()) << "one byte over the old ones, two new";
    file.write("K");
    expectOutcome(system.takeIoOutcome(), 101, driveSegment, FileOperation::write);
}

TEST(PosixSystemFake, FaultsHitOnceAndOnlyTheNamedFile) {
    FakeSystem system;
    system.writeFile("CDDRIVE.CDI", "E\r\n");
    system.openPrinter();
    system.driveFile().bind(system.path("CDDRIVE.CDI"));
    system.failNext(HostCall::write, EIO, "CDDRIVE.CDI");
    // This write comes first, so it would meet the fault if the name were ignored; it must also
    // leave the fault armed for the drive file.
    system.printerDevice().write("X");
    EXPECT_FALSE(system.takeIoOutcome().failed()) << "aimed at the drive file only";
    system.driveFile().createForWriting();
    system.driveFile().write("F");
    EXPECT_TRUE(system.takeIoOutcome().failed()) << "the write to its temporary";
    // Starting afresh after the failed write needs no close() in between.
    system.driveFile().createForWriting();
    system.driveFile().write("F");
    EXPECT_FALSE(system.takeIoOutcome().failed()) << "a fault hits once";
}

}  // namespace
}  // namespace quill
