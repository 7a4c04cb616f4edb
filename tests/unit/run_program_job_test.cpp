// SPDX-License-Identifier: MIT
// The transfer program runs as system() runs a command: these tests run real
// scripts through PosixSystem::runProgram and look at the process group, the
// dispositions on both sides and the wait.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "fakes/fake_system.h"
#include "host/system/posix_system.h"
#include "support/host_expect.h"

namespace quill {
namespace {

using namespace quill::testing;

bool ignored(int signalNumber) {
    struct sigaction current {};
    ::sigaction(signalNumber, nullptr, &current);
    return current.sa_handler == SIG_IGN;
}

// The SigIgn or SigBlk mask a script recorded from /proc/PID/status.
unsigned long long maskIn(const std::string& status, const std::string& field) {
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stoull(line.substr(line.find('\t') + 1), nullptr, 16);
        }
    }
    ADD_FAILURE() << "no " << field << " in " << status;
    return 0;
}

bool inMask(unsigned long long mask, int signalNumber) {
    return ((mask >> (signalNumber - 1)) & 1) != 0;
}

// State of the first child of ours found stopped, for the test's own fg.
std::string procStat(pid_t pid) {
    std::string text;
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return text;
    }
    char buffer[512];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

pid_t stoppedChild() {
    std::ifstream children("/proc/self/task/" + std::to_string(::getpid()) + "/children");
    for (pid_t pid = 0; children >> pid;) {
        // The child may end meanwhile: its stat then reads as nothing
        // (an ifstream would throw on the read's ESRCH).
        const std::string text = procStat(pid);
        const std::size_t close = text.rfind(')');
        if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'T') {
            return pid;
        }
    }
    return 0;
}

class RunProgramAsJob : public ::testing::Test {
  protected:
    void SetUp() override { real.setTerminal(&terminal); }

    std::string script(const std::string& body) { return folder.writeShellScript("probe", body); }

    FakeSystem folder;
    PosixSystem real;
    RecordingTerminal terminal;
};

TEST_F(RunProgramAsJob, ChildRunsInTheMenusOwnProcessGroup) {
    real.runProgram(script("cut -d' ' -f5 /proc/$$/stat > job.out\n"), "");
    EXPECT_EQ(std::stoi(folder.readFile("job.out")), ::getpgrp());
    EXPECT_EQ(terminal.released, 1);
    EXPECT_EQ(terminal.reclaimed, 1);
}

TEST_F(RunProgramAsJob, AStopIsNoEndTheWaitGoesOnUntilItEnds) {
    // As under system(): the menu follows no stop of the child. Whoever
    // continues the job (here the test, as fg would) lets it run on.
    std::atomic<bool> done{false};
    std::thread continuer([&done] {
        while (!done) {
            if (const pid_t stopped = stoppedChild()) {
                ::kill(stopped, SIGCONT);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    for (const char* stop : {"STOP", "TSTP", "TTIN", "TTOU"}) {
        SCOPED_TRACE(stop);
        real.runProgram(script(std::string("kill -") + stop + " $$\necho continued > cont.out\n"),
                        "");
        EXPECT_EQ(folder.readFile("cont.out"), "continued\n");
    }
    done = true;
    continuer.join();
    EXPECT_EQ(terminal.reclaimed, 4);
}

// Under nohup SIGHUP stays ignored in the transfer program; the signals the
// menu ignores only for the wait (SIGINT, SIGQUIT) and those it handles are
// at their defaults there, with nothing held back. Meanwhile the menu itself
// ignores SIGINT and SIGQUIT, as system() does.
TEST_F(RunProgramAsJob, IgnoredStaysIgnoredTheRestIsAtItsDefault) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction handled {};
    handled.sa_handler = [](int) {};
    sigemptyset(&handled.sa_mask);
    struct sigaction hangUpBefore {};
    struct sigaction terminateBefore {};
    ::sigaction(SIGHUP, &ignore, &hangUpBefore);
    ::sigaction(SIGTERM, &handled, &terminateBefore);
    // Read by the shell itself: a command it forks would see the mask the
    // shell sets up around the fork.
    real.runProgram(script("while IFS= read -r line; do echo \"$line\"; done < /proc/$$/status "
                           "> child.out\n"
                           "while IFS= read -r line; do echo \"$line\"; done < /proc/$PPID/status "
                           "> menu.out\n"),
                    "");
    ::sigaction(SIGHUP, &hangUpBefore, nullptr);
    ::sigaction(SIGTERM, &terminateBefore, nullptr);

    const std::string child = folder.readFile("child.out");
    const unsigned long long childIgnored = maskIn(child, "SigIgn");
    EXPECT_TRUE(inMask(childIgnored, SIGHUP)) << child;
    for (int atDefault : {SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGCHLD}) {
        EXPECT_FALSE(inMask(childIgnored, atDefault)) << strsignal(atDefault);
    }
    constexpr unsigned long long standardSignals = 0x7FFFFFFFull;
    EXPECT_EQ(maskIn(child, "SigBlk") & standardSignals, 0u) << child;

    const std::string menu = folder.readFile("menu.out");
    EXPECT_TRUE(inMask(maskIn(menu, "SigIgn"), SIGINT)) << menu;
    EXPECT_TRUE(inMask(maskIn(menu, "SigIgn"), SIGQUIT)) << menu;
}

TEST_F(RunProgramAsJob, InterruptIgnoredBeforeStaysIgnoredInTheChild) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction before {};
    ::sigaction(SIGINT, &ignore, &before);
    real.runProgram(script("while IFS= read -r line; do echo \"$line\"; done < /proc/$$/status "
                           "> child.out\n"),
                    "");
    EXPECT_TRUE(ignored(SIGINT)) << "put back as it was";
    ::sigaction(SIGINT, &before, nullptr);
    EXPECT_TRUE(inMask(maskIn(folder.readFile("child.out"), "SigIgn"), SIGINT));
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
