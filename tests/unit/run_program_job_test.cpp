// The transfer program runs as a shell runs a job: these tests run real
// scripts through PosixSystem::runProgram and record how the terminal is
// handed over around them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "fakes/fake_system.h"
#include "host/posix_system.h"

namespace quill {
namespace {

using Calls = std::vector<std::string>;

// Records the handover calls in order, and the process groups named in them.
class JobRecorder : public TerminalHandover {
  public:
    void releaseTerminal() override { calls.push_back("release"); }
    void reclaimTerminal() override { calls.push_back("reclaim"); }
    void giveForeground(int processGroup) override {
        calls.push_back("give");
        givenGroup = processGroup;
    }
    void takeForeground() override { calls.push_back("take"); }
    void stopWithChild() override { calls.push_back("stop"); }
    bool resumeChild(int processGroup) override {
        calls.push_back("resume");
        resumedGroup = processGroup;
        const bool continued = menuContinued;
        menuContinued = false;
        return continued;
    }
    void restoreTerminal() override { calls.push_back("restore"); }

    Calls calls;
    // The menu has been stopped and continued since the child last had the
    // terminal: the next resumeChild says so.
    bool menuContinued = false;
    int givenGroup = 0;
    int resumedGroup = 0;
};

bool ignored(int signalNumber) {
    struct sigaction current {};
    ::sigaction(signalNumber, nullptr, &current);
    return current.sa_handler == SIG_IGN;
}

class RunProgramAsJob : public ::testing::Test {
  protected:
    void SetUp() override { real.setTerminal(&terminal); }

    std::string script(const std::string& body) {
        folder.writeFile("probe", "#!/bin/sh\n" + body);
        ::chmod(folder.path("probe").c_str(), 0755);
        return folder.path("probe");
    }

    FakeSystem folder;
    PosixSystem real;
    JobRecorder terminal;
};

TEST_F(RunProgramAsJob, ChildHasAProcessGroupOfItsOwnAndTheForeground) {
    real.runProgram(script("cut -d' ' -f1,5 /proc/$$/stat > job.out\n"), "");
    std::istringstream job(folder.readFile("job.out"));
    int pid = 0;
    int group = 0;
    job >> pid >> group;
    EXPECT_EQ(group, pid);
    EXPECT_NE(group, ::getpgrp());
    EXPECT_EQ(terminal.givenGroup, group);
    // The screen is prepared before the foreground goes, and the foreground
    // (with raw mode) is back before the screen is taken again.
    EXPECT_EQ(terminal.calls, (Calls{"release", "give", "take", "reclaim"}));
}

TEST_F(RunProgramAsJob, StoppedChildIsFollowedAndContinued) {
    for (const char* stop : {"STOP", "TSTP", "TTIN", "TTOU"}) {
        SCOPED_TRACE(stop);
        terminal.calls.clear();
        real.runProgram(script(std::string("kill -") + stop + " $$\necho continued > cont.out\n"),
                        "");
        EXPECT_EQ(folder.readFile("cont.out"), "continued\n");
        // The menu had not stopped itself meanwhile, so it stops with the child.
        EXPECT_EQ(terminal.calls,
                  (Calls{"release", "give", "resume", "stop", "resume", "take", "reclaim"}));
        EXPECT_EQ(terminal.resumedGroup, terminal.givenGroup);
    }
}

TEST_F(RunProgramAsJob, ChildStoppedWhileTheMenuWasStoppedIsOnlyContinued) {
    // The child lost the terminal with the menu; it gets it back and runs on,
    // and the menu does not stop again.
    terminal.menuContinued = true;
    real.runProgram(script("kill -TTIN $$\necho continued > cont.out\n"), "");
    EXPECT_EQ(folder.readFile("cont.out"), "continued\n");
    EXPECT_EQ(terminal.calls, (Calls{"release", "give", "resume", "take", "reclaim"}));
}

TEST_F(RunProgramAsJob, RequestToEndIsPassedOnToTheChildFirst) {
    struct Case {
        int number;
        const char* name;
    };
    for (const Case& ending : {Case{SIGTERM, "TERM"}, Case{SIGHUP, "HUP"}}) {
        SCOPED_TRACE(ending.name);
        if (ignored(ending.number)) {
            continue;  // the menu keeps a signal ignored as it found it
        }
        const std::string name = ending.name;
        const std::string probe =
            script("trap 'echo passed-on > ending.out; exit 0' " + name + "\nkill -" + name +
                   " $PPID\n"
                   "i=0; while [ $i -lt 500 ]; do sleep 0.01; i=$((i + 1)); done\n");
        EXPECT_EXIT(real.runProgram(probe, ""), ::testing::KilledBySignal(ending.number), "");
        EXPECT_EQ(folder.readFile("ending.out"), "passed-on\n");
    }
}

}  // namespace
}  // namespace quill
