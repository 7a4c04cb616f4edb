// SPDX-License-Identifier: MIT
// Starting the transfer program: what the child gets, and what the menu
// holds back while it runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "fakes/fake_system.h"
#include "host/system/posix_system.h"
#include "support/host_expect.h"

namespace quill {
namespace {

using namespace std::string_literals;
using namespace quill::testing;

// A real PosixSystem starting a small script in the fake's folder. The script
// records what it received and what it inherited.
class PosixSystemRun : public ::testing::Test {
  protected:
    // Registered before each test so that every release and reclaim made by runProgram is counted
    // from zero.
    void SetUp() override { real.setTerminal(&terminal); }

    // Scripts write to relative file names and the tests read them back through the folder, so
    // this relies on the child starting in that folder.
    std::string script(const std::string& name, const std::string& body) {
        return folder.writeShellScript(name, body);
    }
    // Writes the argument count on its own line, then the first argument in brackets so that
    // leading and trailing blanks show. With no argument the result is "0", a line feed and "[]";
    // one empty argument would give "1" instead, which tells the two cases apart.
    std::string argumentProbe() {
        return script("probe", "{ printf '%s\\n' \"$#\"; printf '[%s]' \"$1\"; } > args.out\n");
    }

    FakeSystem folder;
    PosixSystem real;
    RecordingTerminal terminal;
};

TEST_F(PosixSystemRun, PassesTheCommandLineAsOneArgumentExactly) {
    const std::string probe = argumentProbe();
    // The three trailing blanks are part of the command line and have to arrive, which the closing
    // bracket in the expected text proves.
    real.runProgram(probe, "E:\\SF04M\\SF4001   ");
    EXPECT_EQ(real.startFailure(), "");
    EXPECT_EQ(folder.readFile("args.out"), "1\n[E:\\SF04M\\SF4001   ]");
    // Quotes, a star and doubled blanks are what a shell would rewrite: it would strip the quotes,
    // expand the star to file names and split the words, so the count would no longer be 1.
    real.runProgram(probe, "  \"two words\" *  ");
    EXPECT_EQ(folder.readFile("args.out"), "1\n[  \"two words\" *  ]") << "no shell in between";
    EXPECT_EQ(terminal.released, 2);
    EXPECT_EQ(terminal.reclaimed, 2);
}

TEST_F(PosixSystemRun, EmptyCommandLinePassesNoArgument) {
    real.runProgram(argumentProbe(), "");
    EXPECT_EQ(folder.readFile("args.out"), "0\n[]");
}

TEST_F(PosixSystemRun, ChildSharesFolderAndEnvironment) {
    ::setenv("QUILL_TEST_INHERITED", "seen", 1);
    // The script prints the physical folder first and the variable second without a line feed, so
    // one comparison covers both. The variable is removed again after the run to keep it out of
    // later tests.
    real.runProgram(
        script("probe", "{ pwd -P; printf '%s' \"$QUILL_TEST_INHERITED\"; } > env.out\n"), "");
    ::unsetenv("QUILL_TEST_INHERITED");
    EXPECT_EQ(folder.readFile("env.out"), folder.folder() + "\nseen");
}

// Each way a start fails, with the reason the menu shows.
TEST_F(PosixSystemRun, FailedStartIsToldWithItsReason) {
    struct Case {
        const char* name;
        const char* content;  // nullptr: no such file
        mode_t mode;
        const char* reason;
    };
    // The last but one row names a script that exists: the system looks for an interpreter called
    // "/bin/sh" plus a carriage return and reports the same error as for a missing file, so the
    // reason has to be worked out separately. A shell would run the two files without an
    // interpreter line itself; here they count as failed starts.
    const Case cases[] = {
        {"missing", nullptr, 0, "No such file or directory"},
        {"not-executable", "#!/bin/sh\n", 0644, "Permission denied"},
        {"no-interpreter-line", "echo hello\n", 0755, "not a program this system can run"},
        {"empty", "", 0755, "not a program this system can run"},
        {"line-ending-in-cr", "#!/bin/sh\r\necho hello\r\n", 0755,
         "the interpreter its first line names is not there"},
        {"a-folder", nullptr, 0, "Permission denied"},
    };
    ::mkdir(folder.path("a-folder").c_str(), 0755);
    for (const Case& failing : cases) {
        SCOPED_TRACE(failing.name);
        // Rows without content are left alone: "missing" must not exist, and "a-folder" was
        // already made as a directory, which cannot be written as a file.
        if (failing.content != nullptr) {
            folder.writeFile(failing.name, failing.content);
            ::chmod(folder.path(failing.name).c_str(), failing.mode);
        }
        real.runProgram(folder.path(failing.name), "E:\\SF04M\\SF4001 ");
        EXPECT_EQ(real.startFailure(), failing.reason);
    }
    // Six cases, one release and one reclaim each: a start that fails must still give the screen
    // back, or the menu would be left without it.
    EXPECT_EQ(terminal.released, 6) << "the screen is handed over as for a run";
    EXPECT_EQ(terminal.reclaimed, 6);
    // A later run that succeeds has to clear the reason left by the failures before it.
    real.runProgram(argumentProbe(), "again");
    EXPECT_EQ(real.startFailure(), "");
    EXPECT_EQ(folder.readFile("args.out"), "1\n[again]");
}

TEST_F(PosixSystemRun, ZeroByteRefusesTheRunInsteadOfCuttingIt) {
    const std::string probe = argumentProbe();
    // The s suffix keeps the zero byte and the X behind it in the string; as a plain literal the
    // text would end at the zero, just the cut this test rules out.
    real.runProgram(probe, "E:\\SF04M\0X"s);
    EXPECT_STREQ(real.startFailure().data(), ::strerror(EINVAL));
    // The same rule holds for the program's path, where a cut would silently start the probe
    // itself.
    real.runProgram(probe + '\0', "E");
    EXPECT_STREQ(real.startFailure().data(), ::strerror(EINVAL));
    // A command line of 5000 characters is refused as too long, with a reason of its own.
    real.runProgram(probe, std::string(5000, 'x'));
    EXPECT_STREQ(real.startFailure().data(), ::strerror(E2BIG));
    // None of the three calls started the probe, since a single run would have left this file
    // behind.
    EXPECT_FALSE(folder.exists("args.out"));
    EXPECT_EQ(terminal.released, 0) << "the screen is not handed over for nothing";
}

// The type a signal handler may write while the main flow reads it.
volatile sig_atomic_t interruptsSeen = 0;
void countInterrupt(int) {
    interruptsSeen = interruptsSeen + 1;
}

TEST_F(PosixSystemRun, KeyboardSignalsAreIgnoredWhileTheChildRunsThenRestored) {
    struct sigaction counting {};
    counting.sa_handler = countInterrupt;
    sigemptyset(&counting.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGINT, &counting, &before), 0);
    interruptsSeen = 0;
    // The script's parent is the test process waiting in runProgram, so both signals hit it during
    // the wait. SIGQUIT has no handler in this test; at its default action it would end the whole
    // test run.
    real.runProgram(script("probe", "kill -INT $PPID; kill -QUIT $PPID; echo done > done.out\n"),
                    "");
    EXPECT_EQ(folder.readFile("done.out"), "done\n");
    // An ignored signal is discarded rather than kept pending, so nothing arrives late once the
    // handler is back.
    EXPECT_EQ(interruptsSeen, 0) << "SIGINT reached the menu while the child ran";
    ::raise(SIGINT);
    EXPECT_EQ(interruptsSeen, 1) << "the menu's own handler is back";
    ::sigaction(SIGINT, &before, nullptr);
}

TEST_F(PosixSystemRun, ChildGetsNoDescriptorsOfOurs) {
    folder.writeFile("leak.marker", "");
    const int leaked = ::open(folder.path("leak.marker").c_str(), O_RDONLY);  // no O_CLOEXEC
    ::setenv("QUILLBARROW_LPT1", folder.path("printer.txt").c_str(), 1);
    // A second descriptor to look for, this time one opened by PosixSystem itself.
    real.openPrinter();
    ::unsetenv("QUILLBARROW_LPT1");

    // With exec the listing replaces the shell, so /proc/self/fd shows the descriptors that came
    // through the start of the program.
    real.runProgram(script("probe", "exec ls -l /proc/self/fd > fds.out\n"), "");
    ::close(leaked);

    // "N -> target" per descriptor. Above 2 only the listing's own handle and
    // the shell's copies of 0 to 2 may appear.
    std::map<int, std::string> targets;
    std::istringstream listing(folder.readFile("fds.out"));
    for (std::string line; std::getline(listing, line);) {
        // Lines without an arrow, such as the total at the top, describe no descriptor.
        const std::size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos) {
            continue;
        }
        // The arrow's leading blank sits right behind the number. In "... 12:00 3 -> /dev/null"
        // the search backwards from the 3 finds the blank before it, and one further on the number
        // starts.
        const std::size_t number = line.rfind(' ', arrow - 1) + 1;
        targets[std::stoi(line.substr(number, arrow - number))] = line.substr(arrow + 4);
    }
    // Guards against an empty or unreadable listing, with which the loop below would pass without
    // checking anything.
    ASSERT_EQ(targets.count(1), 1u);
    for (const auto& [descriptor, target] : targets) {
        if (descriptor <= 2 || target.rfind("/proc/", 0) == 0) {
            continue;
        }
        // Looking up 0 to 2 may add an empty entry to the map during the loop; a map keeps its
        // iterators valid on insertion.
        const bool copyOfStandard =
            target == targets[0] || target == targets[1] || target == targets[2];
        EXPECT_TRUE(copyOfStandard) << "descriptor " << descriptor << " -> " << target;
    }
}

}  // namespace
}  // namespace quill
