// Starting the transfer program: what the child gets, and what the menu
// holds back while it runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "fakes/fake_system.h"
#include "host/posix_system.h"
#include "support/host_expect.h"

namespace quill {
namespace {

using namespace std::string_literals;
using namespace quill::testing;

// A real PosixSystem starting a small script in the fake's folder. The script
// records what it received and what it inherited.
class PosixSystemRun : public ::testing::Test {
  protected:
    // The terminal is attached before each test, so that a run's release and reclaim can be
    // counted.
    void SetUp() override { real.setTerminal(&terminal); }

    // Writes the body under a shebang line, makes it executable and returns the full path. Reusing
    // a name replaces the earlier script. Scripts write their results under relative names, which
    // land in this folder because the child shares it.
    std::string script(const std::string& name, const std::string& body) {
        folder.writeFile(name, "#!/bin/sh\n" + body);
        ::chmod(folder.path(name).c_str(), 0755);
        return folder.path(name);
    }
    // Records the argument count, then the first argument in brackets, so blanks at either end
    // stay visible. A run with "again" gives "1\n[again]", one without arguments "0\n[]".
    std::string argumentProbe() {
        return script("probe", "{ printf '%s\\n' \"$#\"; printf '[%s]' \"$1\"; } > args.out\n");
    }

    FakeSystem folder;
    PosixSystem real;
    RecordingTerminal terminal;
};

TEST_F(PosixSystemRun, PassesTheCommandLineAsOneArgumentExactly) {
    const std::string probe = argumentProbe();
    real.runProgram(probe, "E:\\SF04M\\SF4001   ");
    EXPECT_EQ(real.lastRunError(), 0);
    EXPECT_EQ(folder.readFile("args.out"), "1\n[E:\\SF04M\\SF4001   ]");
    // A shell would strip the quotes, split at the blanks and expand the star, so their unchanged
    // arrival shows that the text went straight into the argument list.
    real.runProgram(probe, "  \"two words\" *  ");
    EXPECT_EQ(folder.readFile("args.out"), "1\n[  \"two words\" *  ]") << "no shell in between";
    EXPECT_EQ(terminal.released, 2);
    EXPECT_EQ(terminal.reclaimed, 2);
}

TEST_F(PosixSystemRun, EmptyCommandLinePassesNoArgument) {
    // The count is what decides here: an empty argument would also print "[]", but with 1 in front
    // of it.
    real.runProgram(argumentProbe(), "");
    EXPECT_EQ(folder.readFile("args.out"), "0\n[]");
}

TEST_F(PosixSystemRun, ChildSharesFolderAndEnvironment) {
    ::setenv("QUILL_TEST_INHERITED", "seen", 1);
    // pwd -P prints the path with symbolic links resolved, so the folder's own name has to be the
    // resolved one for the comparison to hold.
    real.runProgram(
        script("probe", "{ pwd -P; printf '%s' \"$QUILL_TEST_INHERITED\"; } > env.out\n"), "");
    ::unsetenv("QUILL_TEST_INHERITED");
    EXPECT_EQ(folder.readFile("env.out"), folder.folder() + "\nseen");
}

TEST_F(PosixSystemRun, FailedStartIsRecordedAndIgnored) {
    real.runProgram(folder.path("missing"), "E:\\SF04M\\SF4001 ");
    EXPECT_EQ(real.lastRunError(), ENOENT);
    // Written without the chmod that script() does, so the file exists but may not be executed:
    // EACCES instead of ENOENT.
    folder.writeFile("not-executable", "#!/bin/sh\n");
    real.runProgram(folder.path("not-executable"), "");
    EXPECT_EQ(real.lastRunError(), EACCES);
    // A start that fails still gives the terminal away and takes it back, once for each of the two
    // runs.
    EXPECT_EQ(terminal.released, 2);
    EXPECT_EQ(terminal.reclaimed, 2);
    real.runProgram(argumentProbe(), "again");
    // A successful run sets the error back to 0, so the EACCES of the run before does not linger.
    EXPECT_EQ(real.lastRunError(), 0);
    EXPECT_EQ(folder.readFile("args.out"), "1\n[again]");
}

TEST_F(PosixSystemRun, ZeroByteRefusesTheRunInsteadOfCuttingIt) {
    const std::string probe = argumentProbe();
    // The s suffix keeps the text after the zero byte. Without it the literal would be read as a C
    // string and end before the zero, and the test would pass an ordinary command line.
    real.runProgram(probe, "E:\\SF04M\0X"s);
    EXPECT_EQ(real.lastRunError(), EINVAL);
    real.runProgram(probe + '\0', "E");
    EXPECT_EQ(real.lastRunError(), EINVAL);
    real.runProgram(probe, std::string(5000, 'x'));
    EXPECT_EQ(real.lastRunError(), E2BIG);
    // All three runs are refused before anything starts, unlike a missing program, where the
    // terminal has already been released by the time the error is known.
    EXPECT_FALSE(folder.exists("args.out"));
    EXPECT_EQ(terminal.released, 0) << "the screen is not handed over for nothing";
}

volatile sig_atomic_t interruptsSeen = 0;
void countInterrupt(int) {
    interruptsSeen = interruptsSeen + 1;
}

// The script signals its parent, which is this test process. SIGINT would be counted by the
// handler below; SIGQUIT has no handler here, so under its default action it would end the whole
// test run.
TEST_F(PosixSystemRun, KeyboardSignalsAreIgnoredWhileTheChildRunsThenRestored) {
    struct sigaction counting {};
    counting.sa_handler = countInterrupt;
    sigemptyset(&counting.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGINT, &counting, &before), 0);
    interruptsSeen = 0;
    real.runProgram(script("probe", "kill -INT $PPID; kill -QUIT $PPID; echo done > done.out\n"),
                    "");
    EXPECT_EQ(folder.readFile("done.out"), "done\n");
    EXPECT_EQ(interruptsSeen, 0) << "SIGINT reached the menu while the child ran";
    ::raise(SIGINT);
    // raise() returns only after the handler has run, so the count can be read at once.
    EXPECT_EQ(interruptsSeen, 1) << "the menu's own handler is back";
    ::sigaction(SIGINT, &before, nullptr);
}

// Ignored signals and descriptors without close-on-exec both survive an exec. The test sets up one
// of each, and opens the printer as well, to see that the child inherits none of them.
TEST_F(PosixSystemRun, ChildGetsDefaultSignalsAndNoDescriptorsOfOurs) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction before {};
    ::sigaction(SIGPIPE, &ignore, &before);
    folder.writeFile("leak.marker", "");
    const int leaked = ::open(folder.path("leak.marker").c_str(), O_RDONLY);  // no O_CLOEXEC
    ::setenv("QUILLBARROW_LPT1", folder.path("printer.txt").c_str(), 1);
    real.openPrinter();
    ::unsetenv("QUILLBARROW_LPT1");

    // The pattern Sig[IB]* picks the SigBlk and SigIgn lines out of the shell's own status. The
    // exec then turns the same process into ls, so the listing shows what the script itself was
    // given.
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
    // The kernel lists SigBlk before SigIgn, so the order of reading matters; the two prefix
    // checks further down would catch a swap.
    std::getline(masks, blockedLine);
    std::getline(masks, ignoredLine);
    // Signal n is bit n - 1 of the mask, so bits 0 to 30 are signals 1 to 31. SIGPIPE, number 13,
    // would show as 0x1000.
    constexpr unsigned long long standardSignals = 0x7FFFFFFFull;
    const auto maskOf = [](const std::string& line) {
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
        // The "total" line that ls prints first has no arrow.
        if (arrow == std::string::npos) {
            continue;
        }
        // The number lies between the last blank before the arrow and the arrow itself: in "...
        // 00:00 10 -> /dev/null" the search back from the 0 stops at the blank before 10.
        const std::size_t number = line.rfind(' ', arrow - 1) + 1;
        targets[std::stoi(line.substr(number, arrow - number))] = line.substr(arrow + 4);
    }
    ASSERT_EQ(targets.count(1), 1u);
    // Looking up 0 or 2 may add an empty entry during the loop, which a std::map allows without
    // invalidating its iterators.
    for (const auto& [descriptor, target] : targets) {
        if (descriptor <= 2 || target.rfind("/proc/", 0) == 0) {
            continue;
        }
        const bool copyOfStandard =
            target == targets[0] || target == targets[1] || target == targets[2];
        EXPECT_TRUE(copyOfStandard) << "descriptor " << descriptor << " -> " << target;
    }
}

}  // namespace
}  // namespace quill
