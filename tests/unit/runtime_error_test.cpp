// SPDX-License-Identifier: MIT
#include "host/runtime_error.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "fakes/fake_system.h"
#include "host/system/posix_system.h"
#include "support/host_expect.h"

namespace quill {
namespace {

using namespace quill::testing;

// The number is padded to three decimal digits, segment and offset to four upper-case hexadecimal
// ones: 162 with 0xABCD and 0x00EF gives "162 at ABCD:00EF". The line ends in CR LF.
TEST(RuntimeErrorReport, ShowsNumberAndPlaceInFixedWidths) {
    struct Case {
        int number;
        std::uint16_t segment;
        std::uint16_t offset;
        std::string_view expected;
    };
    const Case cases[] = {
        {5, 0x0002, 0x0010, "Runtime error 005 at 0002:0010.\r\n"},
        {162, 0xABCD, 0x00EF, "Runtime error 162 at ABCD:00EF.\r\n"},
        {2, 0x0000, 0x0000, "Runtime error 002 at 0000:0000.\r\n"},
        {101, 0xFFFF, 0xF00F, "Runtime error 101 at FFFF:F00F.\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatRuntimeError(c.number, c.segment, c.offset).view(), c.expected);
    }
}

// The same host error can map to different numbers. ENOENT on a file gives 2, or 3 when its folder
// is missing too; ENOSPC gives 101 on a file and 159 on a device; EIO gives 162 on a file and 160
// on a device. Errors without a row of their own kind, such as EINVAL, end up at 162.
TEST(RuntimeErrorNumbers, MapHostErrorsByFileKind) {
    struct Case {
        int hostErrno;
        FileKind kind;
        bool folderMissing;
        int expected;
    };
    constexpr FileKind file = FileKind::regularFile;
    constexpr FileKind device = FileKind::device;
    const Case cases[] = {
        {ENOENT, file, false, 2},     {ENOENT, file, true, 3},        {ENOENT, device, false, 2},
        {ENOTDIR, file, false, 3},    {ENAMETOOLONG, file, false, 3}, {EMFILE, file, false, 4},
        {ENFILE, device, false, 4},   {EACCES, file, false, 5},       {EPERM, device, false, 5},
        {EROFS, file, false, 5},      {EISDIR, file, false, 5},       {ENOSPC, file, false, 101},
        {EDQUOT, file, false, 101},   {EFBIG, file, false, 101},      {ENXIO, device, false, 152},
        {ENODEV, device, false, 152}, {EBUSY, device, false, 152},    {ENOSPC, device, false, 159},
        {EIO, device, false, 160},    {EIO, file, false, 162},        {EPIPE, device, false, 162},
        {EINVAL, file, false, 162},   {ENXIO, file, false, 162},
    };
    for (const Case& c : cases) {
        // The message names errno and kind, as several rows share an errno and the number alone
        // would not tell which one failed.
        EXPECT_EQ(errorNumberForErrno(c.hostErrno, c.kind, c.folderMissing), c.expected)
            << "errno " << c.hostErrno << (c.kind == device ? " on a device" : " on a file");
    }
}

// The numbers as the host's own failures produce them.
class RuntimeErrorHost : public ::testing::Test {
  protected:
    // Takes the outcome itself instead of calling ioCheck, which would end the process on a
    // failure. The name stays bound, so a test can go on with the same file.
    IoOutcome openDriveFile(const std::string& name) {
        system.driveFile().bind(name);
        system.driveFile().openForReading();
        return system.takeIoOutcome();
    }
    // Writes without looking at the result of the open. When the open fails, the outcome taken
    // afterwards still has to be that first failure and not one from the write.
    IoOutcome printOnce() {
        system.openPrinter();
        system.printerDevice().write("LINE");
        return system.takeIoOutcome();
    }

    FakeSystem system;
};

TEST_F(RuntimeErrorHost, TellsMissingFileFromMissingFolder) {
    expectOutcome(openDriveFile(system.path("CDDRIVE.CDI")), 2, driveSegment,
                  FileOperation::openForReading);
    // The host reports ENOENT here as for the missing file above, so only a look at the folder can
    // turn 2 into 3.
    expectOutcome(openDriveFile(system.path("gone/CDDRIVE.CDI")), 3, driveSegment,
                  FileOperation::openForReading);
    // A plain file used as a folder gives ENOTDIR, which maps to 3 without that look.
    system.writeFile("plain", "x");
    expectOutcome(openDriveFile(system.path("plain/CDDRIVE.CDI")), 3, driveSegment,
                  FileOperation::openForReading);
}

TEST_F(RuntimeErrorHost, DirectoryWhereAFileWasWantedIsAccessDenied) {
    system.makeDirectory("CDDRIVE.CDI");
    expectOutcome(openDriveFile(system.path("CDDRIVE.CDI")), 5, driveSegment,
                  FileOperation::openForReading);
    // Uses the name bound by openDriveFile above, so the directory is now met by a create instead
    // of a read.
    system.driveFile().createForWriting();
    expectOutcome(system.takeIoOutcome(), 5, driveSegment, FileOperation::createForWriting);
    system.setEnvironment("QUILLBARROW_LPT1", system.path("CDDRIVE.CDI"));
    // The operation is the open although printOnce also writes: the directory is already refused
    // there.
    expectOutcome(printOnce(), 5, printerSegment, FileOperation::openForAppending);
}

TEST_F(RuntimeErrorHost, NoSpaceOnACharacterDeviceIsPrinterOutOfPaper) {
    // On Linux /dev/full can be opened, but each write to it fails with ENOSPC, so this is a real
    // device failure with nothing injected. The same error on a regular file would be 101.
    system.setEnvironment("QUILLBARROW_LPT1", "/dev/full");
    expectOutcome(printOnce(), 159, printerSegment, FileOperation::write);
}

// The errors are injected, since /dev/null accepts every write. What differs is the kind of
// target: EIO is 160 on the device and 162 on printer.txt, ENOSPC 159 and 101.
TEST_F(RuntimeErrorHost, WriteFailuresDependOnWhatWasWritten) {
    struct Case {
        std::string_view printer;
        int hostErrno;
        int expected;
    };
    const Case cases[] = {
        {"/dev/null", EIO, 160},    {"/dev/null", ENXIO, 152},    {"/dev/null", EBUSY, 152},
        {"/dev/null", ENOSPC, 159}, {"printer.txt", ENOSPC, 101}, {"printer.txt", EDQUOT, 101},
        {"printer.txt", EIO, 162},  {"printer.txt", EBADF, 162},
    };
    for (const Case& c : cases) {
        system.setEnvironment("QUILLBARROW_LPT1", system.path(c.printer));
        // Set again for each row and for the write alone, so the open before it succeeds and the
        // outcome names the write.
        system.failNext(HostCall::write, c.hostErrno);
        expectOutcome(printOnce(), c.expected, printerSegment, FileOperation::write);
    }
}

// The real program's end, in a child process: report on standard output after
// the terminal was restored, exit code the error number.
class RuntimeErrorExit : public ::testing::Test {
  protected:
    // Runs inside the child process of EXPECT_EXIT. Standard output goes to a file, which the
    // parent reads once the child has ended. The body is expected to end the process itself; if it
    // returns, exit code 250 shows that, as no test here expects it.
    [[noreturn]] void runRedirected(void (*body)(PosixSystem&)) {
        const int output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(output, STDOUT_FILENO);
        PosixSystem real;
        RecordingTerminal terminal;
        // Puts the mark "<restored>" into the same output as the report, so their order can be
        // read from the file.
        terminal.markRestoreOnOutput = true;
        real.setTerminal(&terminal);
        body(real);
        ::_exit(250);
    }

    FakeSystem folder;
    // Built from the folder, which therefore has to be declared before it.
    std::string outputPath = folder.path("stdout.txt");
};

TEST_F(RuntimeErrorExit, FailedOperationEndsWithReportAndNumber) {
    // The body is passed as a plain function pointer, so its lambda can capture nothing and
    // reaches the path through a static. It is assigned on its own line because an initialiser
    // would run only once, even if the test is repeated with another folder.
    static std::string missing;
    missing = folder.path("gone/CDDRIVE.CDI");
    EXPECT_EXIT(runRedirected([](PosixSystem& real) {
                    real.driveFile().bind(missing);
                    real.driveFile().openForReading();
                    // The folder "gone" does not exist, so the open gives 3, seen both as the exit
                    // code and as 003 in the report.
                    real.ioCheck();
                }),
                ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(folder.readFile("stdout.txt"), "<restored>Runtime error 003 at 0001:0010.\r\n");
}

TEST_F(RuntimeErrorExit, IoCheckAfterSuccessGoesOn) {
    static std::string present;
    present = folder.path("CDDRIVE.CDI");
    folder.writeFile("CDDRIVE.CDI", "E\r\n");
    EXPECT_EXIT(runRedirected([](PosixSystem& real) {
                    real.driveFile().bind(present);
                    real.driveFile().openForReading();
                    real.ioCheck();
                    // Reached only if ioCheck returned; code 7 is chosen here and could not come
                    // from the open.
                    real.endProgram(7);
                }),
                ::testing::ExitedWithCode(7), "");
    // The terminal is restored at a normal end as well, but no report follows.
    EXPECT_EQ(folder.readFile("stdout.txt"), "<restored>");
}

}  // namespace
}  // namespace quill
