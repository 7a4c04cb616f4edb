// SPDX-License-Identifier: MIT
// Reading a text file as start-up reads the drive file: one character, then
// the rest of the line skipped.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "fakes/fake_system.h"
#include "support/host_expect.h"

namespace quill {
namespace {

using namespace quill::testing;

class TextFileRead : public ::testing::Test {
  protected:
    TextFile& openDrive(std::string_view bytes) {
        system.writeFile("CDDRIVE.CDI", bytes);
        system.driveFile().bind(system.path("CDDRIVE.CDI"));
        system.driveFile().openForReading();
        EXPECT_FALSE(system.takeIoOutcome().failed());
        return system.driveFile();
    }

    FakeSystem system;
};

TEST_F(TextFileRead, FirstCharacterThenTheNextLine) {
    struct Case {
        std::string bytes;
        char first;
        char afterSkip;
    };
    const std::string longLine(126, 'x');
    const Case cases[] = {
        {"", 26, 26},
        {"\r\nF", 13, 26},  // the CR was read; the skip finds no further CR
        {"E:\\\r\nF\r\n", 'E', 'F'},
        {"e\rF", 'e', 'F'},
        {"E\r\r\nF", 'E', '\r'},
        {"E\n\r\nF", 'E', 'F'},
        {"E\x1a\r\nF", 'E', 26},
        {"\x1a\r\nF", 26, 26},
        {"E", 'E', 26},
        {"\xE9\r\n", '\xE9', 26},
        {"E" + longLine + "\r\nF", 'E', 'F'},   // CR ends the first buffer
        {"E" + longLine + "x\r\nF", 'E', 'F'},  // LF starts the second
        {"E" + longLine + "xx\r\nF", 'E', 'F'},
    };
    for (const Case& c : cases) {
        TextFile& file = openDrive(c.bytes);
        EXPECT_EQ(file.readChar(), c.first) << ::testing::PrintToString(c.bytes);
        file.skipLine();
        EXPECT_FALSE(system.takeIoOutcome().failed());
        EXPECT_EQ(file.readChar(), c.afterSkip) << ::testing::PrintToString(c.bytes);
        file.close();
        EXPECT_FALSE(system.takeIoOutcome().failed());
    }
}

TEST_F(TextFileRead, EndOfFileRepeatsAndIsNotAnError) {
    TextFile& file = openDrive("E");
    EXPECT_EQ(file.readChar(), 'E');
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(file.readChar(), 26);
        file.skipLine();
        EXPECT_FALSE(system.takeIoOutcome().failed());
    }
}

TEST_F(TextFileRead, OpeningFailuresNameTheOpening) {
    struct Case {
        std::string name;
        int expected;
    };
    system.makeDirectory("folder");
    ASSERT_EQ(::mkfifo(system.path("fifo").c_str(), 0600), 0);
    const Case cases[] = {
        {system.path("CDDRIVE.CDI"), 2},
        {system.path("gone/CDDRIVE.CDI"), 3},
        {system.path("folder"), 5},
        {system.path("fifo"), 5},  // opened without waiting for a writer, then refused
        {"/" + std::string(4095, 'x'), 3},
        {system.path("CDDRIVE.CDI") + '\0' + "x", 3},
    };
    for (const Case& c : cases) {
        system.driveFile().bind(c.name);
        system.driveFile().openForReading();
        expectOutcome(system.takeIoOutcome(), c.expected, driveSegment,
                      FileOperation::openForReading);
    }
}

TEST_F(TextFileRead, ReadFailureAndReadingAClosedFileAreErrors) {
    TextFile& file = openDrive("E\r\n");
    system.failNext(HostCall::read, EIO);
    EXPECT_EQ(file.readChar(), 26);
    expectOutcome(system.takeIoOutcome(), 162, driveSegment, FileOperation::readChar);
    openDrive("E\r\n").close();
    file.skipLine();
    expectOutcome(system.takeIoOutcome(), 162, driveSegment, FileOperation::skipLine);
}

TEST_F(TextFileRead, SkipsFollowEachOtherLineByLine) {
    TextFile& file = openDrive("E\r\nF\r\nG\r\n");
    EXPECT_EQ(file.readChar(), 'E');
    file.skipLine();
    file.skipLine();
    EXPECT_EQ(file.readChar(), 'G');
    file.skipLine();
    file.skipLine();
    EXPECT_EQ(file.readChar(), 26);
    EXPECT_FALSE(system.takeIoOutcome().failed());
}

// Start-up reads the first byte, skips the line and closes: the skip has no
// effect then, so nothing past the first read is read, however long the line.
TEST_F(TextFileRead, SkipBeforeCloseReadsNothing) {
    TextFile& file = openDrive("E" + std::string(1 << 20, 'x'));
    EXPECT_EQ(file.readChar(), 'E');
    system.failEvery(HostCall::read, EIO);
    file.skipLine();
    file.close();
    EXPECT_FALSE(system.takeIoOutcome().failed()) << "a read was made after the first byte";
}

// As start-up reads: the failure of the first read is what ioCheck reports
// after the skip.
TEST_F(TextFileRead, FailedFirstReadIsReportedAfterTheSkip) {
    TextFile& file = openDrive("E\r\n");
    system.failNext(HostCall::read, EIO);
    EXPECT_EQ(file.readChar(), 26);
    file.skipLine();
    expectOutcome(system.takeIoOutcome(), 162, driveSegment, FileOperation::readChar);
}

TEST_F(TextFileRead, ReadFailureDuringADeferredSkipIsTheNextReadsFailure) {
    TextFile& file = openDrive("E" + std::string(200, 'x') + "\r\nF");
    EXPECT_EQ(file.readChar(), 'E');
    file.skipLine();
    system.failNext(HostCall::read, EIO);
    EXPECT_EQ(file.readChar(), 26);
    expectOutcome(system.takeIoOutcome(), 162, driveSegment, FileOperation::readChar);
}

}  // namespace
}  // namespace quill
