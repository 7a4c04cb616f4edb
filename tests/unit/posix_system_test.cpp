/*
 * Exercises the host layer on real files: error numbers and their report, environment and path
 * lookup, starting programs, the printer, and reading and rewriting the drive file. Most tests use
 * FakeSystem, which works in a folder of its own and can make a chosen host call fail; PosixSystem
 * itself is used where a process, a signal or the exit must be seen. File operations do not end
 * the program but leave their outcome in lastIoOutcome, and ioCheck turns a failed one into the
 * end. The last group tests the fake that the others rely on.
 */
#include "host/posix_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/fake_system.h"
#include "host/runtime_error.h"

namespace quill {
namespace {

using namespace std::string_literals;

// Counts the handovers; optionally marks the moment the terminal is restored
// on standard output, so that a test can see it came before the report.
class RecordingTerminal : public TerminalHandover {
  public:
    // The tests compare the two counts: equal after a run, and one apart while a program has the
    // terminal.
    void releaseTerminal() override { ++released; }
    void reclaimTerminal() override { ++reclaimed; }
    void restoreTerminal() override {
        ++restored;
        if (markRestoreOnOutput) {
            // Written straight to the descriptor, so the marker lands in the output at this very
            // moment; buffered text could come out later and hide the order. Ten is the length of
            // the marker.
            [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, "<restored>", 10);
        }
    }

    int released = 0;
    int reclaimed = 0;
    int restored = 0;
    bool markRestoreOnOutput = false;
};

// The segment of an outcome names the file concerned: reports show the drive file as 0001 and the
// printer as 0002.
constexpr std::uint16_t driveSegment = static_cast<std::uint16_t>(HostFile::driveFile);
constexpr std::uint16_t printerSegment = static_cast<std::uint16_t>(HostFile::printer);

// The offset of an outcome names the operation in the same way, for example 0010 for opening to
// read and 0070 for closing.
std::uint16_t at(FileOperation operation) {
    return static_cast<std::uint16_t>(operation);
}

// Compares the three parts together, so a right number reported for the wrong file or step still
// fails.
void expectOutcome(const IoOutcome& outcome, int number, std::uint16_t segment,
                   FileOperation operation) {
    EXPECT_EQ(outcome.errorNumber, number);
    EXPECT_EQ(outcome.segment, segment);
    EXPECT_EQ(outcome.offset, at(operation));
}

mode_t modeOf(const std::string& path) {
    struct stat status {};
    // lstat does not follow links, so a link is seen as a link. On failure the test is marked as
    // failed and the mode comes back as 0.
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode;
}

ino_t inodeOf(const std::string& path) {
    struct stat status {};
    // Follows links, unlike modeOf. A changed inode number tells that the file was replaced, an
    // equal one that it was written in place.
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_ino;
}

bool pathExists(const std::string& path) {
    struct stat status {};
    // A dangling link counts as present too. Absence is a normal answer here and fails no test.
    return ::lstat(path.c_str(), &status) == 0;
}

// =============================================================================
// The report and the error numbers
// =============================================================================

TEST(RuntimeErrorReport, ShowsNumberAndPlaceInFixedWidths) {
    struct Case {
        int number;
        std::uint16_t segment;
        std::uint16_t offset;
        std::string_view expected;
    };
    // The number is decimal with at least three digits, the place is upper-case hexadecimal with
    // four and four: 5 becomes 005 and 0xEF becomes 00EF.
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

TEST(RuntimeErrorNumbers, MapHostErrorsByFileKind) {
    struct Case {
        int hostErrno;
        FileKind kind;
        bool folderMissing;
        int expected;
    };
    constexpr FileKind file = FileKind::regularFile;
    constexpr FileKind device = FileKind::device;
    // One host error can give different numbers by kind: ENOSPC is 101 on a file and 159 on a
    // device, EIO is 162 and 160. The folder flag turns ENOENT from 2 into 3. Errors without a
    // number of their own end up as 162.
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
        EXPECT_EQ(errorNumberForErrno(c.hostErrno, c.kind, c.folderMissing), c.expected)
            << "errno " << c.hostErrno << (c.kind == device ? " on a device" : " on a file");
    }
}

// The numbers as the host's own failures produce them.
class RuntimeErrorHost : public ::testing::Test {
  protected:
    IoOutcome openDriveFile(const std::string& name) {
        // Binding just names the file; the outcome looked at is that of the opening.
        system.driveFile().bind(name);
        system.driveFile().openForReading();
        return system.lastIoOutcome();
    }
    IoOutcome printOnce() {
        system.openPrinter();
        // A failed opening of the printer comes to light at this write, so the outcome returned
        // covers both steps.
        system.printerDevice().write("LINE");
        return system.lastIoOutcome();
    }

    FakeSystem system;
};

TEST_F(RuntimeErrorHost, TellsMissingFileFromMissingFolder) {
    expectOutcome(openDriveFile(system.path("CDDRIVE.CDI")), 2, driveSegment,
                  FileOperation::openForReading);
    // The host says ENOENT here as it does above; the missing folder makes the difference between
    // 2 and 3.
    expectOutcome(openDriveFile(system.path("gone/CDDRIVE.CDI")), 3, driveSegment,
                  FileOperation::openForReading);
    // A regular file used as a folder makes the host answer ENOTDIR, which is 3 as well.
    system.writeFile("plain", "x");
    expectOutcome(openDriveFile(system.path("plain/CDDRIVE.CDI")), 3, driveSegment,
                  FileOperation::openForReading);
}

TEST_F(RuntimeErrorHost, DirectoryWhereAFileWasWantedIsAccessDenied) {
    system.makeDirectory("CDDRIVE.CDI");
    expectOutcome(openDriveFile(system.path("CDDRIVE.CDI")), 5, driveSegment,
                  FileOperation::openForReading);
    // The name bound by openDriveFile still holds, so this tries to create over the same
    // directory.
    system.driveFile().createForWriting();
    expectOutcome(system.lastIoOutcome(), 5, driveSegment, FileOperation::createForWriting);
    system.setEnvironment("QUILLBARROW_LPT1", system.path("CDDRIVE.CDI"));
    expectOutcome(printOnce(), 5, printerSegment, FileOperation::openForAppending);
}

TEST_F(RuntimeErrorHost, NoSpaceOnACharacterDeviceIsPrinterOutOfPaper) {
    // Linux opens this device without complaint and answers writes with ENOSPC, so the failure
    // belongs to the write.
    system.setEnvironment("QUILLBARROW_LPT1", "/dev/full");
    expectOutcome(printOnce(), 159, printerSegment, FileOperation::write);
}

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
        // The /dev/null rows rely on path leaving an absolute name as it is.
        system.setEnvironment("QUILLBARROW_LPT1", system.path(c.printer));
        // Armed before the printer is opened, but aimed at write, so the opening itself goes
        // through.
        system.failNext(HostCall::write, c.hostErrno);
        expectOutcome(printOnce(), c.expected, printerSegment, FileOperation::write);
    }
}

// The real program's end, in a child process: report on standard output after
// the terminal was restored, exit code the error number.
class RuntimeErrorExit : public ::testing::Test {
  protected:
    // Meant for the child process of an exit test: it redirects standard output for good and does
    // not return.
    [[noreturn]] void runRedirected(void (*body)(PosixSystem&)) {
        const int output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(output, STDOUT_FILENO);
        PosixSystem real;
        RecordingTerminal terminal;
        terminal.markRestoreOnOutput = true;
        // Set before the body runs, so that ending the program finds a terminal to restore.
        real.setTerminal(&terminal);
        // A body that returns leads to exit code 250, which neither test expects, so an end that
        // failed to happen shows.
        body(real);
        ::_exit(250);
    }

    // Lives in the parent too, so the output can be read after the child has gone.
    FakeSystem folder;
    // Built from folder and therefore declared after it.
    std::string outputPath = folder.path("stdout.txt");
};

TEST_F(RuntimeErrorExit, FailedOperationEndsWithReportAndNumber) {
    // Static, because the lambda is passed as a plain function pointer and can capture nothing. It
    // is assigned separately so that a repeated test gets the path of its new folder.
    static std::string missing;
    missing = folder.path("gone/CDDRIVE.CDI");
    EXPECT_EXIT(runRedirected([](PosixSystem& real) {
                    real.driveFile().bind(missing);
                    real.driveFile().openForReading();
                    // The failed opening alone changes nothing; this call ends the process with
                    // number 3.
                    real.ioCheck();
                }),
                ::testing::ExitedWithCode(3), "");
    // The terminal's marker comes first, then the report, with 0001 for the drive file and 0010
    // for the opening.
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
                    // Reached only when ioCheck returns, so exit code 7 proves that the program
                    // went on.
                    real.endProgram(7);
                }),
                ::testing::ExitedWithCode(7), "");
    // An end without an error restores the terminal and prints no report.
    EXPECT_EQ(folder.readFile("stdout.txt"), "<restored>");
}

// =============================================================================
// Environment, search and expansion
// =============================================================================

TEST(PosixSystemEnvironment, ReadsTheProcessEnvironment) {
    PosixSystem real;
    ::setenv("QUILL_TEST_VARIABLE", "E:\\ with blanks ", 1);
    // Backslash, inner blanks and the trailing blank must come through unchanged.
    EXPECT_EQ(real.getEnvironment("QUILL_TEST_VARIABLE"), "E:\\ with blanks ");
    ::unsetenv("QUILL_TEST_VARIABLE");
    // Unset reads as empty text, so a caller cannot tell it from a variable set to nothing.
    EXPECT_EQ(real.getEnvironment("QUILL_TEST_VARIABLE"), "");
    EXPECT_EQ(real.getEnvironment(""), "");
    EXPECT_EQ(real.getEnvironment("PA=TH"), "");
}

class PosixSystemSearch : public ::testing::Test {
  protected:
    // Goes into the fake's folder, where the search starts because that is the current directory.
    void file(const std::string& name) { system.writeFile(name, "MZ"); }
    std::string search(std::string_view list, std::string_view name = "VGS.EXE") {
        // Copies the result into a string, so it can be compared after the searched path itself is
        // gone.
        return std::string(system.searchPath(name, list).view());
    }

    FakeSystem system;
};

TEST_F(PosixSystemSearch, CurrentFolderComesFirstThenTheListInOrder) {
    system.makeDirectory("a");
    system.makeDirectory("b");
    file("a/VGS.EXE");
    file("b/VGS.EXE");
    const std::string a = system.path("a");
    const std::string b = system.path("b");
    // Both lists name the same two folders, so just their order can explain the different results.
    EXPECT_EQ(search(a + ":" + b), a + "/VGS.EXE");
    EXPECT_EQ(search(b + ":" + a), b + "/VGS.EXE");
    EXPECT_EQ(search("a:b"), "a/VGS.EXE");
    // Added last, as it hides the copies in a and b from the search.
    file("VGS.EXE");
    EXPECT_EQ(search(b + ":" + a), "VGS.EXE");
}

TEST_F(PosixSystemSearch, ExactNameBeatsOneThatDiffersInCase) {
    system.makeDirectory("a");
    system.makeDirectory("b");
    file("a/vgs.exe");
    file("b/VGS.EXE");
    const std::string a = system.path("a");
    const std::string b = system.path("b");
    // Folder a is searched for every spelling before b gets its turn, although b has the exact
    // one.
    EXPECT_EQ(search(a + ":" + b), a + "/vgs.exe") << "an earlier folder wins on case alone";
    file("a/VGS.EXE");
    EXPECT_EQ(search(a + ":" + b), a + "/VGS.EXE");
    file("Vgs.Exe");
    // The empty list leaves the current folder, where no exact name exists yet.
    EXPECT_EQ(search(""), "Vgs.Exe");
    file("vgs.EXE");
    // Upper-case V is 0x56 and lower-case v is 0x76, so Vgs.Exe comes first.
    EXPECT_EQ(search(""), "Vgs.Exe") << "of several case variants the smallest in byte order";
}

TEST_F(PosixSystemSearch, OnlyRegularFilesCount) {
    system.makeDirectory("VGS.EXE");
    // A directory that matches in all but case must not stop the search in a either.
    system.makeDirectory("a/vgs.exe");
    system.makeDirectory("b");
    file("b/VGS.EXE");
    EXPECT_EQ(search("a:b"), "b/VGS.EXE");
    // Now a holds a directory and a link that both differ from the name in case, and the directory
    // must not get in the link's way.
    ASSERT_EQ(::symlink("../b/VGS.EXE", system.path("a/Vgs.exe").c_str()), 0);
    EXPECT_EQ(search("a:b"), "a/Vgs.exe") << "a link to a regular file counts";
    ASSERT_EQ(::symlink("missing", system.path("c").c_str()), 0);
    EXPECT_EQ(search("", "c"), "") << "a dangling link does not";
}

TEST_F(PosixSystemSearch, EmptyListOrEntriesSearchOnlyTheCurrentFolder) {
    system.makeDirectory("a");
    file("a/VGS.EXE");
    EXPECT_EQ(search(""), "");
    // Three colons separate nothing but empty entries, and none of them leads into a.
    EXPECT_EQ(search(":::"), "");
    EXPECT_EQ(search("::a::"), "a/VGS.EXE");
    EXPECT_EQ(search("VGS.EXE"), "") << "a list entry names a folder, not a file";
}

TEST_F(PosixSystemSearch, FolderEndingInSlashGetsNoSecondSlash) {
    system.makeDirectory("a");
    file("a/VGS.EXE");
    EXPECT_EQ(search(system.path("a") + "/"), system.path("a") + "/VGS.EXE");
    // Neither slash is removed: the found path begins with the entry exactly as it stood.
    EXPECT_EQ(search("a//"), "a//VGS.EXE") << "the folder is kept as written";
}

TEST_F(PosixSystemSearch, CandidateTooLongForAHostPathIsNotFound) {
    system.makeDirectory("a");
    file("a/VGS.EXE");
    const std::string deep = "/" + std::string(4090, 'x');
    // The first candidate would be 4091 + 1 + 7 = 4099 characters. Being too long rules out this
    // entry alone, and the next is tried.
    EXPECT_EQ(search(deep + ":a"), "a/VGS.EXE");
    EXPECT_EQ(search("a", std::string(4096, 'n')), "");
    // The zero byte is part of the name, and no host file name can contain one.
    EXPECT_EQ(search("a", "VGS"s + '\0' + ".EXE"), "");
}

TEST_F(PosixSystemSearch, ExpandsAgainstTheCurrentFolderLexically) {
    const std::string here = system.folder();
    const std::string parent = here.substr(0, here.rfind('/'));
    struct Case {
        std::string name;
        std::string expected;
    };
    // Covers single dots, repeated slashes, a trailing slash and climbing: above the root .. has
    // no effect, so /x/../../y is /y. The letter case stays, and an empty name gives the current
    // folder.
    const Case cases[] = {
        {"VGS.EXE", here + "/VGS.EXE"},
        {"Vgs.Exe", here + "/Vgs.Exe"},
        {"./a/../b/./c", here + "/b/c"},
        {"a//b///c/", here + "/a/b/c"},
        {"..", parent.empty() ? "/" : parent},
        {"missing/../../x", parent + "/x"},
        {"/x/../../y", "/y"},
        {"/", "/"},
        {"//usr//./lib/..", "/usr"},
        {"", here},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(system.expandPath(c.name).view(), c.expected) << c.name;
    }
    EXPECT_TRUE(system.expandPath("/" + std::string(4095, 'x')).empty()) << "too long: not found";
}

// =============================================================================
// Programs
// =============================================================================

// A real PosixSystem starting a small script in the fake's folder. The script
// records what it received and what it inherited.
class PosixSystemRun : public ::testing::Test {
  protected:
    // The handover counter is set before a test runs a program, so releases and reclaims are
    // counted from zero.
    void SetUp() override { real.setTerminal(&terminal); }

    std::string script(const std::string& name, const std::string& body) {
        // The first line lets the host start the script with sh; the mode set next makes it
        // executable, without which the start fails with EACCES.
        folder.writeFile(name, "#!/bin/sh\n" + body);
        ::chmod(folder.path(name).c_str(), 0755);
        return folder.path(name);
    }
    std::string argumentProbe() {
        // Writes the number of arguments and then the first one in brackets, which make blanks at
        // its ends visible. The relative name args.out lands in the test's folder because the
        // child inherits the current directory.
        return script("probe", "{ printf '%s\\n' \"$#\"; printf '[%s]' \"$1\"; } > args.out\n");
    }

    // Declared before real, so its folder is already the current directory when real is built.
    FakeSystem folder;
    PosixSystem real;
    RecordingTerminal terminal;
};

TEST_F(PosixSystemRun, PassesTheCommandLineAsOneArgumentExactly) {
    const std::string probe = argumentProbe();
    real.runProgram(probe, "E:\\SF04M\\SF4001   ");
    EXPECT_EQ(real.lastRunError(), 0);
    // One argument, with its three trailing blanks intact: splitting or trimming would change the
    // count or the text.
    EXPECT_EQ(folder.readFile("args.out"), "1\n[E:\\SF04M\\SF4001   ]");
    real.runProgram(probe, "  \"two words\" *  ");
    // A shell would take the quotes away, split at the blanks and replace the star by file names.
    EXPECT_EQ(folder.readFile("args.out"), "1\n[  \"two words\" *  ]") << "no shell in between";
    EXPECT_EQ(terminal.released, 2);
    EXPECT_EQ(terminal.reclaimed, 2);
}

TEST_F(PosixSystemRun, EmptyCommandLinePassesNoArgument) {
    real.runProgram(argumentProbe(), "");
    // Zero arguments, not one empty argument: the count tells them apart where the brackets could
    // not.
    EXPECT_EQ(folder.readFile("args.out"), "0\n[]");
}

TEST_F(PosixSystemRun, ChildSharesFolderAndEnvironment) {
    ::setenv("QUILL_TEST_INHERITED", "seen", 1);
    // The -P makes pwd print the physical folder, free of links, for comparison with the fake's
    // folder name.
    real.runProgram(
        script("probe", "{ pwd -P; printf '%s' \"$QUILL_TEST_INHERITED\"; } > env.out\n"), "");
    ::unsetenv("QUILL_TEST_INHERITED");
    EXPECT_EQ(folder.readFile("env.out"), folder.folder() + "\nseen");
}

TEST_F(PosixSystemRun, FailedStartIsRecordedAndIgnored) {
    real.runProgram(folder.path("missing"), "E:\\SF04M\\SF4001 ");
    // The program is missing, and the host's own error number is kept, not one of the runtime
    // error numbers.
    EXPECT_EQ(real.lastRunError(), ENOENT);
    folder.writeFile("not-executable", "#!/bin/sh\n");
    // The file exists but lacks execute permission, so the start fails for another reason.
    real.runProgram(folder.path("not-executable"), "");
    EXPECT_EQ(real.lastRunError(), EACCES);
    // A start that fails still hands the terminal over and takes it back, once per try.
    EXPECT_EQ(terminal.released, 2);
    EXPECT_EQ(terminal.reclaimed, 2);
    real.runProgram(argumentProbe(), "again");
    // The next good run clears the recorded error.
    EXPECT_EQ(real.lastRunError(), 0);
    EXPECT_EQ(folder.readFile("args.out"), "1\n[again]");
}

TEST_F(PosixSystemRun, ZeroByteRefusesTheRunInsteadOfCuttingIt) {
    const std::string probe = argumentProbe();
    // The s suffix keeps what follows the zero byte; a plain literal would be cut there before the
    // call.
    real.runProgram(probe, "E:\\SF04M\0X"s);
    EXPECT_EQ(real.lastRunError(), EINVAL);
    real.runProgram(probe + '\0', "E");
    // The program's path is held to the same rule as its command line.
    EXPECT_EQ(real.lastRunError(), EINVAL);
    // 5000 characters are refused as too long before anything is started.
    real.runProgram(probe, std::string(5000, 'x'));
    EXPECT_EQ(real.lastRunError(), E2BIG);
    // The probe would have left this file if one of the three had been started.
    EXPECT_FALSE(folder.exists("args.out"));
    EXPECT_EQ(terminal.released, 0) << "the screen is not handed over for nothing";
}

// A signal handler may write to this type safely; volatile makes the test read the value anew
// after the handler ran.
volatile sig_atomic_t interruptsSeen = 0;
void countInterrupt(int) {
    interruptsSeen = interruptsSeen + 1;
}

TEST_F(PosixSystemRun, KeyboardSignalsAreIgnoredWhileTheChildRunsThenRestored) {
    struct sigaction counting {};
    counting.sa_handler = countInterrupt;
    sigemptyset(&counting.sa_mask);
    struct sigaction before {};
    // The previous handling is kept in before and put back at the end, so later tests are not
    // affected.
    ASSERT_EQ(::sigaction(SIGINT, &counting, &before), 0);
    interruptsSeen = 0;
    // The parent of the script is the test process, so both signals hit the process that waits.
    // SIGQUIT would end it by default, so the test getting past this line shows that it was
    // ignored.
    real.runProgram(script("probe", "kill -INT $PPID; kill -QUIT $PPID; echo done > done.out\n"),
                    "");
    // Proves that the script ran past both kill commands.
    EXPECT_EQ(folder.readFile("done.out"), "done\n");
    EXPECT_EQ(interruptsSeen, 0) << "SIGINT reached the menu while the child ran";
    ::raise(SIGINT);
    // A signal raised by a thread for itself is handled before raise returns, so the count is
    // already up to date.
    EXPECT_EQ(interruptsSeen, 1) << "the menu's own handler is back";
    ::sigaction(SIGINT, &before, nullptr);
}

TEST_F(PosixSystemRun, ChildGetsDefaultSignalsAndNoDescriptorsOfOurs) {
    struct sigaction ignore {};
    // An ignored signal stays ignored across the start of a program, so the child inherits this
    // unless it is reset.
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction before {};
    ::sigaction(SIGPIPE, &ignore, &before);
    folder.writeFile("leak.marker", "");
    // Stands for a descriptor opened elsewhere in the process; without the close-on-exec flag it
    // reaches the child unless it is closed on purpose.
    const int leaked = ::open(folder.path("leak.marker").c_str(), O_RDONLY);  // no O_CLOEXEC
    ::setenv("QUILLBARROW_LPT1", folder.path("printer.txt").c_str(), 1);
    // Opens the printer too, so that a second descriptor could leak.
    real.openPrinter();
    ::unsetenv("QUILLBARROW_LPT1");

    // The script picks the two lines that begin SigB and SigI from its own status, then turns into
    // ls, which lists the descriptors that are open.
    real.runProgram(
        script("probe",
               // read by the shell itself: a command it forks would see the
               // mask the shell sets up around the fork
               "while IFS= read -r line; do case $line in Sig[IB]*)"
               " printf '%s\\n' \"$line\";; esac; done < /proc/$$/status > signals.out\n"
               "exec ls -l /proc/self/fd > fds.out\n"),
        "");
    ::close(leaked);
    ::sigaction(SIGPIPE, &before, nullptr);

    // Only the standard signals 1-31 count: the C library keeps 32 and 33 for
    // itself, so a program cannot reset them when its own parent ignored them.
    std::istringstream masks(folder.readFile("signals.out"));
    std::string blockedLine;
    std::string ignoredLine;
    // Relies on the status file naming the blocked signals before the ignored ones; the two prefix
    // checks below confirm it.
    std::getline(masks, blockedLine);
    std::getline(masks, ignoredLine);
    // Signal n is bit n - 1, so the lowest 31 bits stand for signals 1 to 31.
    constexpr unsigned long long standardSignals = 0x7FFFFFFFull;
    const auto maskOf = [](const std::string& line) {
        // A line looks like a name, a colon, a tab and hexadecimal digits; conversion starts after
        // the tab.
        return std::stoull(line.substr(line.find('\t') + 1), nullptr, 16);
    };
    ASSERT_EQ(blockedLine.rfind("SigBlk:", 0), 0u);
    ASSERT_EQ(ignoredLine.rfind("SigIgn:", 0), 0u);
    EXPECT_EQ(maskOf(blockedLine) & standardSignals, 0u) << blockedLine;
    EXPECT_EQ(maskOf(ignoredLine) & standardSignals, 0u) << ignoredLine;
    // "N -> target" per descriptor. Above 2 only the listing's own handle and
    // the shell's copies of 0 to 2 may appear.
    std::map<int, std::string> targets;
    std::istringstream listing(folder.readFile("fds.out"));
    for (std::string line; std::getline(listing, line);) {
        const std::size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos) {
            // Lines without an arrow, such as the total at the top, describe no descriptor.
            continue;
        }
        // The descriptor is the word before the arrow. Searching backwards from there finds the
        // blank in front of it, and one further its first digit.
        const std::size_t number = line.rfind(' ', arrow - 1) + 1;
        targets[std::stoi(line.substr(number, arrow - number))] = line.substr(arrow + 4);
    }
    // Descriptor 1 was redirected to fds.out and must be listed. Without this check an empty or
    // misread listing would pass the loop below.
    ASSERT_EQ(targets.count(1), 1u);
    for (const auto& [descriptor, target] : targets) {
        if (descriptor <= 2 || target.rfind("/proc/", 0) == 0) {
            continue;
        }
        // Looking up a missing 0, 1 or 2 adds an empty target, which does not disturb the running
        // loop, as inserting into a map leaves its iterators valid. A link to leak.marker or
        // printer.txt matches none of the three and fails.
        const bool copyOfStandard =
            target == targets[0] || target == targets[1] || target == targets[2];
        EXPECT_TRUE(copyOfStandard) << "descriptor " << descriptor << " -> " << target;
    }
}

// =============================================================================
// The printer
// =============================================================================

class PosixSystemPrinter : public ::testing::Test {
  protected:
    void printLine(std::string_view text) {
        system.printerDevice().write(text);
        // Checked after the text and again after the line end, so a failure of the first is not
        // covered up by the second.
        system.ioCheck();
        system.printerDevice().endLine();
        system.ioCheck();
    }

    FakeSystem system;
};

TEST_F(PosixSystemPrinter, AppendsAndPassesEachLineOnAtOnce) {
    system.writeFile("printer.txt", "EARLIER RUN\r\n");
    system.openPrinter();
    EXPECT_EQ(system.readFile("printer.txt"), "EARLIER RUN\r\n") << "opening never truncates";
    printLine("SPACE QUEST  ");
    // Read while the printer is still open: text held back in a buffer would be missing here.
    EXPECT_EQ(system.readFile("printer.txt"), "EARLIER RUN\r\nSPACE QUEST  \r\n");
    // A line of a single blank is printed as it is, not dropped as empty.
    printLine(" ");
    EXPECT_EQ(system.readFile("printer.txt"), "EARLIER RUN\r\nSPACE QUEST  \r\n \r\n");
    // Opening a second time goes on after what this run has printed before.
    system.openPrinter();
    printLine("AGAIN");
    EXPECT_EQ(system.readFile("printer.txt"), "EARLIER RUN\r\nSPACE QUEST  \r\n \r\nAGAIN\r\n");
}

TEST_F(PosixSystemPrinter, NamedFileIsCreatedWhenMissing) {
    system.openPrinter();
    // The file is there right after the opening, before anything is printed.
    EXPECT_TRUE(S_ISREG(modeOf(system.path("printer.txt"))));
    printLine("X");
    EXPECT_EQ(system.readFile("printer.txt"), "X\r\n");
}

TEST_F(PosixSystemPrinter, FailedOpeningSurfacesAtTheFirstWrite) {
    // The folder offline does not exist, so the opening fails with number 3.
    system.setEnvironment("QUILLBARROW_LPT1", system.path("offline/lpt1"));
    system.openPrinter();
    EXPECT_FALSE(system.lastIoOutcome().failed()) << "the menu still starts";
    system.printerDevice().write("FIRST LINE");
    // The outcome names the opening although the write brought it up, so the report points to the
    // real cause.
    expectOutcome(system.lastIoOutcome(), 3, printerSegment, FileOperation::openForAppending);
    EXPECT_THROW(system.ioCheck(), ProgramEnded);
    EXPECT_EQ(system.exitCode(), 3);
    // Segment 0002 is the printer and offset 0080 its opening.
    EXPECT_EQ(system.report(), "Runtime error 003 at 0002:0080.\r\n");
    // The missing folder is not made up for by creating it.
    EXPECT_FALSE(system.exists("offline"));
}

TEST_F(PosixSystemPrinter, DefaultDeviceIsNeverCreated) {
    // With a real printer device the opening could succeed and the test would print on it.
    if (pathExists("/dev/lp0")) {
        GTEST_SKIP() << "this host has a /dev/lp0";
    }
    // Without the variable the default device is used; the fake sets the variable from the start.
    system.unsetEnvironment("QUILLBARROW_LPT1");
    system.openPrinter();
    system.printerDevice().write("X");
    // Number 2 says that the device is missing. Opening it with permission to create would have
    // left a regular file in /dev.
    expectOutcome(system.lastIoOutcome(), 2, printerSegment, FileOperation::openForAppending);
    EXPECT_FALSE(pathExists("/dev/lp0"));
}

// =============================================================================
// Text files: reading
// =============================================================================

class TextFileRead : public ::testing::Test {
  protected:
    TextFile& openDrive(std::string_view bytes) {
        // The content is in place before the file is bound and opened, since reading starts from
        // what it holds then.
        system.writeFile("CDDRIVE.CDI", bytes);
        system.driveFile().bind(system.path("CDDRIVE.CDI"));
        system.driveFile().openForReading();
        EXPECT_FALSE(system.lastIoOutcome().failed());
        // The same object on each call, so a reference kept from an earlier call speaks of the
        // newly opened file.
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
    // With the E in front this makes 127 bytes, so the CR is byte 128 and the LF byte 129. One
    // more x moves the CR to 129.
    const std::string longLine(126, 'x');
    // A skip goes on to the next CR and takes one LF directly after it. An LF alone ends no line,
    // and a second CR is left for reading. Character 26 stands for the end, whether the bytes run
    // out or the file holds that character; text after it is not reached.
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
        EXPECT_EQ(file.readChar(), c.first) << testing::PrintToString(c.bytes);
        file.skipLine();
        // Running into the end while skipping is no failure.
        EXPECT_FALSE(system.lastIoOutcome().failed());
        EXPECT_EQ(file.readChar(), c.afterSkip) << testing::PrintToString(c.bytes);
        file.close();
        EXPECT_FALSE(system.lastIoOutcome().failed());
    }
}

TEST_F(TextFileRead, EndOfFileRepeatsAndIsNotAnError) {
    TextFile& file = openDrive("E");
    EXPECT_EQ(file.readChar(), 'E');
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(file.readChar(), 26);
        // Skipping at the end must not move past it or turn it into an error.
        file.skipLine();
        EXPECT_FALSE(system.lastIoOutcome().failed());
    }
}

TEST_F(TextFileRead, OpeningFailuresNameTheOpening) {
    struct Case {
        std::string name;
        int expected;
    };
    system.makeDirectory("folder");
    // Besides a missing file, a missing folder and a directory, two names cannot be used at all:
    // one of 4096 characters and one with a zero byte. Both count as path not found.
    const Case cases[] = {
        {system.path("CDDRIVE.CDI"), 2},
        {system.path("gone/CDDRIVE.CDI"), 3},
        {system.path("folder"), 5},
        {"/" + std::string(4095, 'x'), 3},
        {system.path("CDDRIVE.CDI") + '\0' + "x", 3},
    };
    for (const Case& c : cases) {
        // A new name can be bound without a close, as the opening before it failed.
        system.driveFile().bind(c.name);
        system.driveFile().openForReading();
        expectOutcome(system.lastIoOutcome(), c.expected, driveSegment,
                      FileOperation::openForReading);
    }
}

TEST_F(TextFileRead, ReadFailureAndReadingAClosedFileAreErrors) {
    TextFile& file = openDrive("E\r\n");
    // The opening has succeeded, so the fault waits for the first read from the host.
    system.failNext(HostCall::read, EIO);
    // The value is the same as at the end of the file, so only the outcome tells a failure from an
    // end.
    EXPECT_EQ(file.readChar(), 26);
    expectOutcome(system.lastIoOutcome(), 162, driveSegment, FileOperation::readChar);
    openDrive("E\r\n").close();
    // Still the same file object, which was opened again and closed in the line above.
    file.skipLine();
    expectOutcome(system.lastIoOutcome(), 162, driveSegment, FileOperation::skipLine);
}

// =============================================================================
// Text files: the drive file's rewrite
// =============================================================================

class TextFileRewrite : public ::testing::Test {
  protected:
    // Longer than the three bytes written over it, so a file that was not cut shows a rest.
    static constexpr std::string_view oldContent = "E:\\\r\nsecond line\r\n";

    void SetUp() override {
        system.writeFile("CDDRIVE.CDI", oldContent);
        system.driveFile().bind(drivePath);
    }

    // create, write the letter, end the line, close: stops at the first step
    // that fails and gives its outcome.
    IoOutcome rewrite(char letter, const std::string& name = {}) {
        TextFile& file = system.driveFile();
        // Without a name the binding made before stays in force; a name given here also holds for
        // later calls.
        if (!name.empty()) {
            file.bind(system.path(name));
        }
        file.createForWriting();
        if (system.lastIoOutcome().failed()) {
            return system.lastIoOutcome();
        }
        file.write(std::string_view(&letter, 1));
        if (system.lastIoOutcome().failed()) {
            return system.lastIoOutcome();
        }
        file.endLine();
        if (system.lastIoOutcome().failed()) {
            return system.lastIoOutcome();
        }
        file.close();
        return system.lastIoOutcome();
    }

    FakeSystem system;
    // Needs the fake's folder, so it follows system in the order of initialisation.
    std::string drivePath = system.path("CDDRIVE.CDI");
};

TEST_F(TextFileRewrite, LeavesExactlyTheLetterAndALineEnd) {
    EXPECT_FALSE(rewrite('F').failed());
    EXPECT_EQ(system.readFile("CDDRIVE.CDI"), "F\r\n");
    // The new content is prepared in a temporary file, and none may remain beside the finished
    // one.
    EXPECT_EQ(system.listFolder(), std::vector<std::string>{"CDDRIVE.CDI"});
    EXPECT_FALSE(rewrite('G', "NEW.CDI").failed()) << "a missing file is created";
    EXPECT_EQ(system.readFile("NEW.CDI"), "G\r\n");
}

TEST_F(TextFileRewrite, OldContentStaysUntilClose) {
    TextFile& file = system.driveFile();
    file.createForWriting();
    file.write("F");
    file.endLine();
    // The letter and the line end are written, but until the close a reader finds the old file
    // whole.
    EXPECT_EQ(system.readFile("CDDRIVE.CDI"), oldContent);
    file.close();
    EXPECT_EQ(system.readFile("CDDRIVE.CDI"), "F\r\n");
}

TEST_F(TextFileRewrite, KeepsThePermissions) {
    ::chmod(drivePath.c_str(), 0640);
    EXPECT_FALSE(rewrite('F').failed());
    // The mask drops the file type. A freshly made file would have default permissions, so the old
    // ones must be carried over.
    EXPECT_EQ(modeOf(drivePath) & 07777, 0640u);
}

TEST_F(TextFileRewrite, AnyFailureLeavesTheOldFileIntact) {
    struct Case {
        HostCall call;
        int hostErrno;
        int expected;
        FileOperation at;
    };
    // A full disk can show at creating or writing, while errors of fsync, close and rename come up
    // at the close. EACCES on open is absent from the list because it leads to overwriting in
    // place, which has a test of its own.
    const Case cases[] = {
        {HostCall::open, ENOSPC, 101, FileOperation::createForWriting},
        {HostCall::open, EMFILE, 4, FileOperation::createForWriting},
        {HostCall::open, EROFS, 5, FileOperation::createForWriting},
        {HostCall::write, ENOSPC, 101, FileOperation::write},
        {HostCall::write, EIO, 162, FileOperation::write},
        {HostCall::fsync, EIO, 162, FileOperation::close},
        {HostCall::close, EIO, 162, FileOperation::close},
        {HostCall::rename, EACCES, 5, FileOperation::close},
        {HostCall::rename, EXDEV, 162, FileOperation::close},
    };
    for (const Case& c : cases) {
        system.failNext(c.call, c.hostErrno, "CDDRIVE.CDI");
        expectOutcome(rewrite('F'), c.expected, driveSegment, c.at);
        EXPECT_EQ(system.readFile("CDDRIVE.CDI"), oldContent) << "errno " << c.hostErrno;
        // After a failed write rewrite returns without closing, so the clean-up must already have
        // happened at the failure itself.
        EXPECT_EQ(system.listFolder(), std::vector<std::string>{"CDDRIVE.CDI"})
            << "no temporary file is left behind";
    }
}

TEST_F(TextFileRewrite, DiskFullAtTheLineEndLeavesTheOldFile) {
    // Leaves room for the letter alone, so the write succeeds and the line end does not.
    system.fillDiskAfter(1);
    expectOutcome(rewrite('F'), 101, driveSegment, FileOperation::endLine);
    EXPECT_EQ(system.readFile("CDDRIVE.CDI"), oldContent);
    system.driveFile().close();
    // Closing after a failed write fails with the same number, now at the close, and does not put
    // the incomplete file in place.
    expectOutcome(system.lastIoOutcome(), 101, driveSegment, FileOperation::close);
    EXPECT_THROW(system.ioCheck(), ProgramEnded);
    // The check reports the latest outcome, so the offset is 0070 for the close.
    EXPECT_EQ(system.report(), "Runtime error 101 at 0001:0070.\r\n");
}

TEST_F(TextFileRewrite, ReadOnlyFileIsAccessDeniedAndUntouched) {
    struct stat before {};
    for (mode_t mode : {0444, 0400, 0000}) {
        ::chmod(drivePath.c_str(), mode);
        ::stat(drivePath.c_str(), &before);
        // Renaming over a file needs write permission on the folder, not on the file, so this
        // refusal must come from a look at the file itself.
        expectOutcome(rewrite('F'), 5, driveSegment, FileOperation::createForWriting);
        struct stat after {};
        ::stat(drivePath.c_str(), &after);
        // Same inode, mode and modification time: the file was neither replaced nor touched.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        ::chmod(drivePath.c_str(), 0644);
        // The mode is back at 0644 by now, so the content can be read after the round with 0000 as
        // well.
        EXPECT_EQ(system.readFile("CDDRIVE.CDI"), oldContent);
    }
}

TEST_F(TextFileRewrite, FolderRefusingTheTemporaryFileFallsBackToOverwriting) {
    const ino_t original = inodeOf(drivePath);
    // Just the first opening fails, the one for the temporary file; the next one, of the file
    // itself, goes through.
    system.failNext(HostCall::open, EACCES, "CDDRIVE.CDI");
    TextFile& file = system.driveFile();
    file.createForWriting();
    file.write("F");
    file.endLine();
    EXPECT_FALSE(system.lastIoOutcome().failed());
    // The three new bytes lie over the first three old ones, and the old text from byte 3 on is
    // still there.
    EXPECT_EQ(system.readFile("CDDRIVE.CDI"), "F\r\n"s + std::string(oldContent.substr(3)))
        << "nothing is cut off before the new bytes are in";
    file.close();
    EXPECT_FALSE(system.lastIoOutcome().failed());
    // The close cuts the file after the new bytes.
    EXPECT_EQ(system.readFile("CDDRIVE.CDI"), "F\r\n");
    // The inode is unchanged, so the file was written in place.
    EXPECT_EQ(inodeOf(drivePath), original);

    // This fault stays until cleared, so the second attempt on the file itself fails too.
    system.failEvery(HostCall::open, EACCES, "CDDRIVE.CDI");
    expectOutcome(rewrite('G'), 5, driveSegment, FileOperation::createForWriting);
    system.clearFaults();
    EXPECT_EQ(system.readFile("CDDRIVE.CDI"), "F\r\n") << "folder and file both refuse";
}

TEST_F(TextFileRewrite, MissingFolderOrDirectoryAsTarget) {
    // The folder is missing, which gives 3 and not the creation of a file.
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
    // A different letter per link shows that the target was written in this round and not in an
    // earlier one.
    char letter = 'F';
    // Order matters: relative.cdi must exist before chained.cdi leads through it.
    for (const Case& c : links) {
        ASSERT_EQ(::symlink(c.content.c_str(), system.path(c.link).c_str()), 0);
        EXPECT_FALSE(rewrite(letter, c.link).failed()) << c.link;
        // Renaming over the link's own name would have put a regular file here.
        EXPECT_TRUE(S_ISLNK(modeOf(system.path(c.link)))) << c.link;
        std::array<char, 4096> target{};
        const ssize_t length =
            ::readlink(system.path(c.link).c_str(), target.data(), target.size());
        // readlink adds no closing zero, so its length sets the end of the text.
        EXPECT_EQ(std::string(target.data(), static_cast<std::size_t>(length)), c.content);
        EXPECT_EQ(system.readFile("real/drive.cdi"), std::string{letter} + "\r\n") << c.link;
        ++letter;
    }
    // The target's folder holds no leftover temporary file either.
    EXPECT_EQ(system.listFolder("real"), (std::vector<std::string>{"drive.cdi", "inner.cdi"}));
}

// Replacing a device node by a regular file would break the device for
// everyone; a device is written, never renamed over.
TEST_F(TextFileRewrite, DeviceIsWrittenNotReplaced) {
    const std::string node = system.path("null");
    // Major 1, minor 3 is the null device on Linux. Making a node needs a privilege that the test
    // may not have.
    if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "cannot make a device node here";
    }
    // A file system mounted without device support shows the node but refuses to open it, which
    // would look like a failure of the rewrite.
    const int probe = ::open(node.c_str(), O_WRONLY | O_CLOEXEC);
    if (probe < 0) {
        GTEST_SKIP() << "device nodes do not open on this file system";
    }
    ::close(probe);
    EXPECT_FALSE(rewrite('F', "null").failed());
    EXPECT_TRUE(S_ISCHR(modeOf(node)));
}

TEST_F(TextFileRewrite, LinkLoopIsPathNotFound) {
    // Each link leads to the other, so following them has to stop by itself and give number 3.
    ASSERT_EQ(::symlink("loop-b", system.path("loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", system.path("loop-b").c_str()), 0);
    expectOutcome(rewrite('F', "loop-a"), 3, driveSegment, FileOperation::createForWriting);
}

// =============================================================================
// The fake itself
// =============================================================================

TEST(PosixSystemFake, RecordsRunsExactlyWithoutStartingThem) {
    FakeSystem system;
    RecordingTerminal terminal;
    system.setTerminal(&terminal);
    int seenDuringRun = 0;
    system.whileRunning([&](const RecordedRun& run) {
        // One release without its reclaim so far means that the callback runs between the two.
        seenDuringRun = terminal.released - terminal.reclaimed;
        EXPECT_EQ(run.commandLine.view(), "E:\\SF04M\\SF4001   ");
    });
    system.runProgram("/nowhere/VGS.EXE", "E:\\SF04M\\SF4001   ");
    // Removes the callback, whose check of the command line would fail for the empty one in the
    // next run.
    system.whileRunning(nullptr);
    system.runProgram("/nowhere/VGS.EXE", "");
    ASSERT_EQ(system.runs().size(), 2u);
    EXPECT_EQ(system.runs()[0].program.view(), "/nowhere/VGS.EXE");
    EXPECT_EQ(system.runs()[1].commandLine.view(), "");
    EXPECT_EQ(seenDuringRun, 1) << "the terminal is released while the program runs";
    EXPECT_EQ(terminal.reclaimed, 2);
    // 256 characters do not fit the record, and the fake throws instead of shortening them.
    EXPECT_THROW(system.runProgram("VGS.EXE", std::string(256, 'x')), std::length_error);
}

TEST(PosixSystemFake, RunsUpToTheReservedNumberStayInPlace) {
    FakeSystem system;
    system.runProgram("VGS.EXE", "E");
    // A pointer to the first record stays valid only while the list does not move to a larger
    // block.
    const RecordedRun* first = system.runs().data();
    // Starts at 1, as one run is recorded already, and so fills the list exactly to the reserved
    // number.
    for (std::size_t i = 1; i < FakeSystem::reservedRuns; ++i) {
        system.runProgram("VGS.EXE", "E");
    }
    EXPECT_EQ(system.runs().data(), first);
}

TEST(PosixSystemFake, EndsByThrowingAfterRestoringTheTerminal) {
    FakeSystem system;
    RecordingTerminal terminal;
    system.setTerminal(&terminal);
    try {
        system.endProgram(0);
        // Fails the test if the call comes back, which the program's real end would not do.
        FAIL() << "endProgram returned";
    } catch (const ProgramEnded& end) {
        // Caught by hand instead of with EXPECT_THROW, so that the exit code inside can be
        // checked.
        EXPECT_EQ(end.exitCode, 0);
    }
    EXPECT_EQ(system.exitCode(), 0);
    EXPECT_EQ(terminal.restored, 1);
    // A plain end leaves no report behind.
    EXPECT_EQ(system.report(), "");
}

TEST(PosixSystemFake, HasItsOwnEnvironment) {
    FakeSystem system;
    ::setenv("QUILL_TEST_OUTSIDE", "x", 1);
    // The variable exists in the process, and the fake must not see it, or results would depend on
    // the machine.
    EXPECT_EQ(system.getEnvironment("QUILL_TEST_OUTSIDE"), "");
    ::unsetenv("QUILL_TEST_OUTSIDE");
    EXPECT_EQ(system.getEnvironment("PATH"), "");
    // The printer is the one setting these tests find in place: a file in the fake's folder.
    EXPECT_EQ(system.getEnvironment("QUILLBARROW_LPT1"), system.path("printer.txt"));
    system.setEnvironment("PATH", "a:b");
    EXPECT_EQ(system.getEnvironment("PATH"), "a:b");
    system.unsetEnvironment("PATH");
    EXPECT_EQ(system.getEnvironment("PATH"), "");
}

TEST(PosixSystemFake, WorksInAFolderOfItsOwnAndRemovesIt) {
    std::array<char, 4096> before{};
    // Remembered, because the fake changes the current directory and has to change it back.
    ASSERT_NE(::getcwd(before.data(), before.size()), nullptr);
    // Kept outside the block, since the name is needed after the fake has gone.
    std::string folder;
    {
        FakeSystem system;
        folder = system.folder();
        std::array<char, 4096> inside{};
        ASSERT_NE(::getcwd(inside.data(), inside.size()), nullptr);
        EXPECT_EQ(std::string(inside.data()), folder);
        system.makeDirectory("locked/deeper");
        // The folder above this file is then set to 0500. Nothing can be deleted in it by an
        // ordinary user until the fake makes it writable again.
        system.writeFile("locked/deeper/file", "x");
        ::chmod(system.path("locked").c_str(), 0500);
    }
    std::array<char, 4096> after{};
    ASSERT_NE(::getcwd(after.data(), after.size()), nullptr);
    EXPECT_STREQ(after.data(), before.data());
    EXPECT_FALSE(pathExists(folder));
}

TEST(PosixSystemFake, FaultsHitOnceAndOnlyTheNamedFile) {
    FakeSystem system;
    system.writeFile("CDDRIVE.CDI", "E\r\n");
    system.openPrinter();
    system.driveFile().bind(system.path("CDDRIVE.CDI"));
    // The name limits the fault to the drive file, so the printer's write below does not use it
    // up.
    system.failNext(HostCall::write, EIO, "CDDRIVE.CDI");
    system.printerDevice().write("X");
    EXPECT_FALSE(system.lastIoOutcome().failed()) << "aimed at the drive file only";
    system.driveFile().createForWriting();
    system.driveFile().write("F");
    EXPECT_TRUE(system.lastIoOutcome().failed());
    // The same steps again without setting a new fault: the first hit has used it up.
    system.driveFile().createForWriting();
    system.driveFile().write("F");
    EXPECT_FALSE(system.lastIoOutcome().failed()) << "a fault hits once";
}

}  // namespace
}  // namespace quill
