// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fakes/fake_system.h"
#include "host/files/file_reader.h"

namespace quill {
namespace {

// Checks readWholeFile() on real files in a temporary folder made for each test and removed after
// it. The reader fills the 16-byte buffer handed to it and returns the bytes, a flag for a larger
// file and a failure text. Failures that real files do not give reliably are injected by passing a
// substitute for the host calls.
class FileReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp() writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/quill-reader-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { EXPECT_EQ(std::system(("rm -rf '" + folder_ + "'").c_str()), 0); }

    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    std::string write(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary that ends with this statement, so the bytes are flushed and
        // the file closed before its path is returned.
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }

    // Its size sets the limits tested: 16 bytes just fit, 17 do not.
    std::array<char, 16> buffer_{};
    std::string folder_;
};

TEST_F(FileReaderTest, ReadsARegularFileWhole) {
    // An empty file, one with a zero byte in the middle, and one that fills the buffer exactly,
    // which must not count as larger.
    for (const std::string& bytes :
         {std::string(), std::string("SF\r\n\0x", 6), std::string(16, 'a')}) {
        const FileBytes read = readWholeFile(write("cat.txt", bytes).c_str(), buffer_);
        EXPECT_FALSE(read.failed()) << read.failure;
        EXPECT_EQ(read.bytes, bytes);
        EXPECT_FALSE(read.larger);
        // The result points into the caller's buffer, so it is good only until that buffer is
        // reused.
        EXPECT_EQ(read.bytes.data(), buffer_.data());
    }
}

TEST_F(FileReaderTest, FlagsAFileLargerThanTheBuffer) {
    const FileBytes read = readWholeFile(write("big.txt", std::string(17, 'b')).c_str(), buffer_);
    // Being too large is not a failure: the first 16 bytes are delivered, and a caller learns of
    // the missing one only from the flag.
    EXPECT_FALSE(read.failed());
    EXPECT_TRUE(read.larger);
    EXPECT_EQ(read.bytes, std::string(16, 'b'));
}

TEST_F(FileReaderTest, GivesTheSystemsReasonOrRefusesWhatIsNotARegularFile) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string failure;
    };
    // A FIFO without a writer is refused at once, not waited on.
    const Case cases[] = {
        {path("missing.txt"), "No such file or directory"},
        {path("missing/cat.txt"), "No such file or directory"},
        {folder_, "Is a directory"},
        {path("fifo"), "not a regular file"},
        {"/dev/null", "not a regular file"},
    };
    for (const Case& c : cases) {
        const FileBytes read = readWholeFile(c.path.c_str(), buffer_);
        EXPECT_EQ(read.failure, c.failure) << c.path;
        // With a failure no bytes are given, so an old buffer content cannot pass for the file's.
        EXPECT_TRUE(read.bytes.empty()) << c.path;
    }
}

// A host whose reads fail with an I/O error, as a failing disk's do.
class FailingReads : public HostCalls {
  public:
    ssize_t read(int, void*, std::size_t) override {
        // Follows the convention of POSIX read(): -1 with the reason in errno, from which the
        // failure text is made.
        errno = EIO;
        return -1;
    }
    int close(int descriptor) override {
        ++closes;
        // Counted, then passed on, so that the real descriptor is released.
        return HostCalls::close(descriptor);
    }
    int closes = 0;
};

TEST_F(FileReaderTest, AReadFailureGivesTheSystemsReasonAndClosesTheFile) {
    FailingReads host;
    const FileBytes read = readWholeFile(write("cat.txt", "x").c_str(), buffer_, host);
    EXPECT_EQ(read.failure, "Input/output error");
    // Exactly one close: none would leak the descriptor, and a second could hit one that has since
    // been reused.
    EXPECT_EQ(host.closes, 1);
}

// The host refuses the opening, as it does for a file without read permission
// (which root could read all the same, so the refusal is injected).
TEST_F(FileReaderTest, AnUnreadableFileGivesPermissionDenied) {
    const std::string locked = write("locked.txt", "x");
    FakeHostCalls host;
    // Armed for this path, after the file has been written by ordinary means.
    host.arm(HostCall::open, EACCES, locked, false);
    const FileBytes read = readWholeFile(locked.c_str(), buffer_, host);
    EXPECT_EQ(read.failure, "Permission denied");
    EXPECT_TRUE(read.bytes.empty());
}

}  // namespace
}  // namespace quill
