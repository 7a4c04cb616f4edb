// SPDX-License-Identifier: MIT
// The drive file's rewrite: the old content stays until the new is safely
// in place, links keep naming the file, and what may not be written is left
// as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_system.h"
#include "host/files/safe_rewrite.h"
#include "support/host_expect.h"

namespace quill {
namespace {

using namespace std::string_literals;
using namespace quill::testing;

class TextFileRewrite : public ::testing::Test {
  protected:
    static constexpr std::string_view oldContent = "E:\\\r\nsecond line\r\n";

    // A fault on the drive file, injected just before the step it names,
    // which then reports it.
    struct Fault {
        HostCall call;
        int hostErrno;
        FileOperation at;
    };

    void SetUp() override {
        system.writeFile("CDDRIVE.CDI", oldContent);
        system.driveFile().bind(drivePath);
    }

    // The drive file afresh with this content, under a second name as well
    // (other.cdi, a hard link) or under its own alone.
    void prepare(bool hardLinked, std::string_view content = oldContent) {
        ::unlink(system.path("other.cdi").c_str());
        system.writeFile("CDDRIVE.CDI", content);
        if (hardLinked) {
            ASSERT_EQ(::link(drivePath.c_str(), system.path("other.cdi").c_str()), 0);
        }
    }

    // create, write the letter, end the line, close: stops at the first step
    // that fails and gives its outcome.
    IoOutcome rewrite(char letter, const std::string& name = {},
                      std::optional<Fault> fault = std::nullopt) {
        TextFile& file = system.driveFile();
        if (!name.empty()) {
            file.bind(system.path(name));
        }
        const auto step = [&](FileOperation operation, auto&& action) {
            if (fault && fault->at == operation) {
                system.failNext(fault->call, fault->hostErrno, "CDDRIVE.CDI");
            }
            action();
            return system.takeIoOutcome();
        };
        if (const IoOutcome created =
                step(FileOperation::createForWriting, [&] { file.createForWriting(); });
            created.failed()) {
            return created;
        }
        if (const IoOutcome written =
                step(FileOperation::write, [&] { file.write(std::string_view(&letter, 1)); });
            written.failed()) {
            return written;
        }
        if (const IoOutcome ended = step(FileOperation::endLine, [&] { file.endLine(); });
            ended.failed()) {
            return ended;
        }
        return step(FileOperation::close, [&] { file.close(); });
    }

    FakeSystem system;
    std::string drivePath = system.path("CDDRIVE.CDI");
};

TEST_F(TextFileRewrite, LeavesExactlyTheLetterAndALineEnd) {
    EXPECT_FALSE(rewrite('F').failed());
    EXPECT_EQ(system.readFile("CDDRIVE.CDI"), "F\r\n");
    EXPECT_EQ(system.listFolder(), std::vector<std::string>{"CDDRIVE.CDI"});
    EXPECT_FALSE(rewrite('G', "NEW.CDI").failed()) << "a missing file is created";
    EXPECT_EQ(system.readFile("NEW.CDI"), "G\r\n");
}

TEST_F(TextFileRewrite, OldContentStaysUntilClose) {
    TextFile& file = system.driveFile();
    file.createForWriting();
    file.write("F");
    file.endLine();
    EXPECT_EQ(system.readFile("CDDRIVE.CDI"), oldContent);
    file.close();
    EXPECT_EQ(system.readFile("CDDRIVE.CDI"), "F\r\n");
}

TEST_F(TextFileRewrite, KeepsThePermissions) {
    ::chmod(drivePath.c_str(), 0640);
    EXPECT_FALSE(rewrite('F').failed());
    EXPECT_EQ(modeOf(drivePath) & 07777, 0640u);
}

// Replaced through a temporary file, the old file is never touched; written in
// place (a second name, or a folder that refuses new files), its old bytes
// are read first and put back, so a failure at any step leaves the content as
// it was: in place, a failing line end comes after the letter has covered
// the old one.
TEST_F(TextFileRewrite, AnyFailureLeavesTheOldContent) {
    struct Case {
        bool hardLinked;
        Fault fault;
        int expected;
    };
    using enum FileOperation;
    const Case cases[] = {
        {false, {HostCall::open, ENOSPC, createForWriting}, 101},
        {false, {HostCall::open, EMFILE, createForWriting}, 4},
        {false, {HostCall::open, EROFS, createForWriting}, 5},
        {false, {HostCall::write, ENOSPC, write}, 101},
        {false, {HostCall::write, EIO, write}, 162},
        {false, {HostCall::write, ENOSPC, endLine}, 101},
        {false, {HostCall::fsync, EIO, close}, 162},
        {false, {HostCall::close, EIO, close}, 162},
        {false, {HostCall::rename, EACCES, close}, 5},
        {false, {HostCall::rename, EXDEV, close}, 162},
        {true, {HostCall::open, EACCES, createForWriting}, 5},
        {true, {HostCall::read, EIO, createForWriting}, 162},
        {true, {HostCall::write, ENOSPC, write}, 101},
        {true, {HostCall::write, ENOSPC, endLine}, 101},
        {true, {HostCall::write, EIO, endLine}, 162},
        {true, {HostCall::ftruncate, EIO, close}, 162},
        {true, {HostCall::fsync, EIO, close}, 162},
        {true, {HostCall::close, EIO, close}, 162},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.hardLinked ? "hard-linked" : "own name") << ", call "
                     << static_cast<int>(c.fault.call) << " errno " << c.fault.hostErrno << " at "
                     << at(c.fault.at));
        prepare(c.hardLinked);
        const ino_t original = inodeOf(drivePath);
        expectOutcome(rewrite('F', {}, c.fault), c.expected, driveSegment, c.fault.at);
        EXPECT_EQ(system.readFile("CDDRIVE.CDI"), oldContent);
        EXPECT_EQ(inodeOf(drivePath), original);
        if (c.hardLinked) {
            EXPECT_EQ(inodeOf(system.path("other.cdi")), original) << "still one file";
            EXPECT_EQ(system.listFolder(), (std::vector<std::string>{"CDDRIVE.CDI", "other.cdi"}));
        } else {
            EXPECT_EQ(system.listFolder(), std::vector<std::string>{"CDDRIVE.CDI"})
                << "no temporary file is left behind";
        }
    }
}

// The disk fills after one byte. Replaced, the temporary file takes the
// letter and refuses the line end; in place, the letter covers the old one
// (no new space) and the line end grows the one-byte file past the space left.
TEST_F(TextFileRewrite, DiskFullAtTheLineEndLeavesTheOldContent) {
    for (const bool hardLinked : {false, true}) {
        SCOPED_TRACE(hardLinked ? "hard-linked" : "own name");
        prepare(hardLinked, "E");
        system.fillDiskAfter(1);
        expectOutcome(rewrite('F'), 101, driveSegment, FileOperation::endLine);
        system.clearFaults();
        EXPECT_EQ(system.readFile("CDDRIVE.CDI"), "E");
        system.driveFile().close();
        // The close keeps reporting the failure.
        expectOutcome(system.takeIoOutcome(), 101, driveSegment, FileOperation::close);
    }
}

// In place, old bytes are kept to be put back up to keptOldBytes: a line that
// would cover more of a longer file is refused before it is written, and what
// it had covered already is put back.
TEST_F(TextFileRewrite, InPlaceCoversNoMoreOldBytesThanItKeeps) {
    const std::string longOld(SafeRewrite::keptOldBytes + 10, 'x');
    prepare(true, longOld);
    TextFile& file = system.driveFile();
    file.createForWriting();
    file.write(std::string(SafeRewrite::keptOldBytes, 'y'));
    EXPECT_FALSE(system.takeIoOutcome().failed()) << "the kept bytes may all be covered";
    file.endLine();
    expectOutcome(system.takeIoOutcome(), 162, driveSegment, FileOperation::endLine);
    EXPECT_EQ(system.readFile("CDDRIVE.CDI"), longOld);
}

TEST_F(TextFileRewrite, ReadOnlyFileIsAccessDeniedAndUntouched) {
    struct stat before {};
    for (mode_t mode : {0444, 0400, 0000}) {
        ::chmod(drivePath.c_str(), mode);
        ::stat(drivePath.c_str(), &before);
        expectOutcome(rewrite('F'), 5, driveSegment, FileOperation::createForWriting);
        struct stat after {};
        ::stat(drivePath.c_str(), &after);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        ::chmod(drivePath.c_str(), 0644);
        EXPECT_EQ(system.readFile("CDDRIVE.CDI"), oldContent);
    }
}

TEST_F(TextFileRewrite, FolderRefusingTheTemporaryFileFallsBackToOverwriting) {
    const ino_t original = inodeOf(drivePath);
    system.failNext(HostCall::open, EACCES, "CDDRIVE.CDI");
    TextFile& file = system.driveFile();
    file.createForWriting();
    file.write("F");
    file.endLine();
    EXPECT_FALSE(system.takeIoOutcome().failed());
    EXPECT_EQ(system.readFile("CDDRIVE.CDI"), "F\r\n"s + std::string(oldContent.substr(3)))
        << "nothing is cut off before the new bytes are in";
    file.close();
    EXPECT_FALSE(system.takeIoOutcome().failed());
    EXPECT_EQ(system.readFile("CDDRIVE.CDI"), "F\r\n");
    EXPECT_EQ(inodeOf(drivePath), original);

    system.failEvery(HostCall::open, EACCES, "CDDRIVE.CDI");
    expectOutcome(rewrite('G'), 5, driveSegment, FileOperation::createForWriting);
    system.clearFaults();
    EXPECT_EQ(system.readFile("CDDRIVE.CDI"), "F\r\n") << "folder and file both refuse";
}

TEST_F(TextFileRewrite, MissingFolderOrDirectoryAsTarget) {
    expectOutcome(rewrite('F', "gone/CDDRIVE.CDI"), 3, driveSegment,
                  FileOperation::createForWriting);
    system.makeDirectory("folder");
    expectOutcome(rewrite('F', "folder"), 5, driveSegment, FileOperation::createForWriting);
}

TEST_F(TextFileRewrite, LinksStayLinksToTheSameTarget) {
    system.makeDirectory("real");
    system.writeFile("real/drive.cdi", oldContent);
    struct Case {
        std::string link;
        std::string content;
    };
    const Case links[] = {
        {"relative.cdi", "real/drive.cdi"},
        {"absolute.cdi", system.path("real/drive.cdi")},
        {"chained.cdi", "relative.cdi"},
        {"real/inner.cdi", "drive.cdi"},  // relative to the link's own folder
    };
    char letter = 'F';
    for (const Case& c : links) {
        ASSERT_EQ(::symlink(c.content.c_str(), system.path(c.link).c_str()), 0);
        EXPECT_FALSE(rewrite(letter, c.link).failed()) << c.link;
        EXPECT_TRUE(S_ISLNK(modeOf(system.path(c.link)))) << c.link;
        std::array<char, 4096> target{};
        const ssize_t length =
            ::readlink(system.path(c.link).c_str(), target.data(), target.size());
        EXPECT_EQ(std::string(target.data(), static_cast<std::size_t>(length)), c.content);
        EXPECT_EQ(system.readFile("real/drive.cdi"), std::string{letter} + "\r\n") << c.link;
        ++letter;
    }
    EXPECT_EQ(system.listFolder("real"), (std::vector<std::string>{"drive.cdi", "inner.cdi"}));
}

// Only a regular file is rewritten: a FIFO would hold the writer until a
// reader came, and replacing a device, a socket or a FIFO by a regular file
// would break it for everyone. Each is refused before anything is opened.
TEST_F(TextFileRewrite, AnythingButARegularFileIsRefusedAndStaysAsItWas) {
    ASSERT_EQ(::mkfifo(system.path("fifo").c_str(), 0666), 0);
    ASSERT_EQ(::symlink("fifo", system.path("link-to-fifo").c_str()), 0);
    const int socketDescriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(socketDescriptor, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = system.path("socket");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(socketDescriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address),
              0);
    std::vector<std::string> names = {"fifo", "link-to-fifo", "socket"};
    if (::mknod(system.path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        names.push_back("null");
    }
    const int fifoReader = ::open(system.path("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fifoReader, 0);
    const std::vector<std::string> before = system.listFolder();
    for (const std::string& name : names) {
        const mode_t type = modeOf(system.path(name)) & S_IFMT;
        const ino_t inode = inodeOf(system.path(name));
        expectOutcome(rewrite('F', name), 5, driveSegment, FileOperation::createForWriting);
        EXPECT_EQ(modeOf(system.path(name)) & S_IFMT, type) << name;
        EXPECT_EQ(inodeOf(system.path(name)), inode) << name;
    }
    char byte = 0;
    EXPECT_LE(::read(fifoReader, &byte, 1), 0) << "nothing reached the FIFO";
    EXPECT_EQ(system.listFolder(), before) << "no temporary file is left behind";
    ::close(fifoReader);
    ::close(socketDescriptor);
}

// A second name of the file (a hard link) must go on naming the same file,
// which a rename would split off: the file is written in place, the three new
// bytes over the start of the old content, then cut to their length.
TEST_F(TextFileRewrite, HardLinkedFileIsRewrittenInPlace) {
    ASSERT_EQ(::link(drivePath.c_str(), system.path("other.cdi").c_str()), 0);
    const ino_t original = inodeOf(drivePath);
    TextFile& file = system.driveFile();
    file.createForWriting();
    file.write("F");
    file.endLine();
    EXPECT_FALSE(system.takeIoOutcome().failed());
    EXPECT_EQ(system.readFile("other.cdi"), "F\r\n"s + std::string(oldContent.substr(3)));
    file.close();
    EXPECT_FALSE(system.takeIoOutcome().failed());
    EXPECT_EQ(system.readFile("CDDRIVE.CDI"), "F\r\n");
    EXPECT_EQ(system.readFile("other.cdi"), "F\r\n");
    EXPECT_EQ(inodeOf(drivePath), original);
    EXPECT_EQ(inodeOf(system.path("other.cdi")), original);
    EXPECT_EQ(system.listFolder(), (std::vector<std::string>{"CDDRIVE.CDI", "other.cdi"}));
}

TEST_F(TextFileRewrite, LinkLoopIsPathNotFound) {
    ASSERT_EQ(::symlink("loop-b", system.path("loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", system.path("loop-b").c_str()), 0);
    expectOutcome(rewrite('F', "loop-a"), 3, driveSegment, FileOperation::createForWriting);
}

}  // namespace
}  // namespace quill
