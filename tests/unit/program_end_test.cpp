// SPDX-License-Identifier: MIT
// The ends that never return on the host, each in a child process: the
// farewell's exit, the run-time error's, and a whole run of the menu over the
// real system, which ends the process and never comes back to its caller.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "fakes/fake_console.h"
#include "fakes/fake_system.h"
#include "host/system/posix_system.h"
#include "menu/control/menu.h"

namespace quill {
namespace {

// Standard output into the file, for what the child writes there.
void sendStandardOutputTo(const std::string& path) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ::dup2(file, STDOUT_FILENO);
    ::close(file);
}

// A temporary folder as the current directory, the files in it, no PATH.
// The child is forked as the test stands (the death tests' fast style), so
// that it works in the same folder.
class ProgramEndTest : public ::testing::Test {
  protected:
    FakeSystem folder;
};

TEST_F(ProgramEndTest, EndProgramExitsWithTheCode) {
    EXPECT_EXIT(
        {
            PosixSystem system;
            system.endProgram(7);
            ::_exit(99);  // a return would show as this exit code
        },
        ::testing::ExitedWithCode(7), "");
}

TEST_F(ProgramEndTest, AFailedIoCheckReportsAndExitsWithTheErrorNumber) {
    const std::string output = folder.path("stdout.txt");
    EXPECT_EXIT(
        {
            sendStandardOutputTo(output);
            FakeHostCalls host;
            PosixSystem system(host);
            system.driveFile().bind(folder.path("absent.cdi"));
            system.driveFile().openForReading();
            if (system.ioCheck()) {
                ::_exit(98);  // the failure went unseen
            }
            ::_exit(99);  // ioCheck returned after the failure
        },
        ::testing::ExitedWithCode(ioError::fileNotFound), "");
    EXPECT_EQ(folder.readFile("stdout.txt"), "Runtime error 002 at 0001:0010.\r\n");
}

TEST_F(ProgramEndTest, AWorkingIoCheckReturnsTrue) {
    PosixSystem system;
    EXPECT_TRUE(system.ioCheck());
}

// The whole run over the real system: VGS.EXE is missing, so the notice, a
// key, the farewell and the exit with 0; run() never returns to main.
TEST_F(ProgramEndTest, TheMenuRunOverTheHostEndsTheProcess) {
    EXPECT_EXIT(
        {
            ::setenv("PATH", "", 1);
            PosixSystem system;
            FakeConsole console;
            console.type("x");
            Menu menu(console, system);
            menu.run();
            ::_exit(99);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ProgramEndTest, AnUnreadableDriveFileEndsTheRunWithItsErrorNumber) {
    folder.writeFile("VGS.EXE", "stand-in");
    folder.writeFile("CDDRIVE.CDI", "E\r\n");
    const std::string output = folder.path("stdout.txt");
    EXPECT_EXIT(
        {
            ::setenv("PATH", "", 1);
            sendStandardOutputTo(output);
            FakeHostCalls host;
            host.arm(HostCall::open, EACCES, folder.path("CDDRIVE.CDI"), true);
            PosixSystem system(host);
            FakeConsole console;
            Menu menu(console, system);
            menu.run();
            ::_exit(99);
        },
        ::testing::ExitedWithCode(ioError::accessDenied), "");
    EXPECT_EQ(folder.readFile("stdout.txt"), "Runtime error 005 at 0001:0010.\r\n");
}

}  // namespace
}  // namespace quill
