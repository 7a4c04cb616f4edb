// SPDX-License-Identifier: MIT
// How the transfer program ended, as the menu tells it: a status other than
// 0 or a signal is told in one line before the terminal is taken back; a
// program that stops itself where nothing above the menu could continue it
// is continued.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fakes/fake_system.h"
#include "host/system/posix_system.h"
#include "support/host_expect.h"

namespace quill {
namespace {

using namespace quill::testing;

constexpr unsigned watchdogSeconds = 10;

// Records the lines it is told and whether each came before the terminal
// was taken back.
class TellingTerminal : public RecordingTerminal {
  public:
    void tellChildEnding(std::string_view line) override {
        lines.emplace_back(line);
        toldBeforeReclaim = reclaimed == 0;
    }
    bool stopOfChildCanBeUndone() const override { return jobControlAbove; }

    std::vector<std::string> lines;
    bool toldBeforeReclaim = false;
    bool jobControlAbove = true;
};

class ChildEnding : public ::testing::Test {
  protected:
    void SetUp() override { real.setTerminal(&terminal); }

    std::string program(const std::string& body) {
        return folder.writeShellScript("VGS.EXE", body);
    }

    FakeSystem folder;
    PosixSystem real;
    TellingTerminal terminal;
};

TEST_F(ChildEnding, AFailureIsToldInOneLineAndSuccessIsNot) {
    const struct {
        const char* body;
        const char* line;  // "" for none
    } cases[] = {
        {"exit 0\n", ""},
        {"echo done\n", ""},
        {"exit 3\n", "VGS.EXE ended with exit status 3"},
        {"exit 1\n", "VGS.EXE ended with exit status 1"},
        {"exit 255\n", "VGS.EXE ended with exit status 255"},
        {"missing-command-here 2>/dev/null\n", "VGS.EXE ended with exit status 127"},
        {"kill -KILL $$\n", "VGS.EXE was ended by signal 9 (Killed)"},
        {"kill -TERM $$\n", "VGS.EXE was ended by signal 15 (Terminated)"},
        {"kill -SEGV $$\n", "VGS.EXE was ended by signal 11 (Segmentation fault)"},
        {"kill -PIPE $$\n", "VGS.EXE was ended by signal 13 (Broken pipe)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        terminal.lines.clear();
        terminal.reclaimed = 0;
        real.runProgram(program(c.body), "");
        EXPECT_EQ(real.startFailure(), "");
        const std::vector<std::string> expected =
            *c.line == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.line};
        EXPECT_EQ(terminal.lines, expected);
        EXPECT_EQ(terminal.reclaimed, 1);
        if (!expected.empty()) {
            EXPECT_TRUE(terminal.toldBeforeReclaim);
        }
    }
}

TEST_F(ChildEnding, AStartThatFailedIsLeftToTheMenusNotice) {
    real.runProgram(folder.path("NOT-THERE.EXE"), "");
    EXPECT_NE(real.startFailure(), "");
    EXPECT_TRUE(terminal.lines.empty());
}

// Without job control above the menu the program that stops itself is
// continued and waited for to its end; the line after the stop shows it ran
// on.
TEST_F(ChildEnding, AProgramThatStopsItselfIsContinuedWhereNothingElseCould) {
    terminal.jobControlAbove = false;
    ::alarm(watchdogSeconds);  // a program left stopped ends the case
    real.runProgram(program("kill -STOP $$\necho ran on > after.out\nexit 4\n"), "");
    ::alarm(0);
    EXPECT_EQ(folder.readFile("after.out"), "ran on\n");
    EXPECT_EQ(terminal.lines, std::vector<std::string>{"VGS.EXE ended with exit status 4"});
}

}  // namespace
}  // namespace quill
