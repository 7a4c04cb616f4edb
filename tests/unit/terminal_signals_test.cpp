// SPDX-License-Identifier: MIT
// The terminal's signal handling, each case in a child process of its own on
// a pseudo-terminal of its own: the handlers and the restore state are
// process-wide, and the cases end by signals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "terminal/session/tty.h"
#include "terminal/terminal.h"

namespace quill {
namespace {

constexpr std::string_view givenBack = "<terminal given back>";
// A case that blocks where it must not is ended by this alarm, which the
// terminal's handlers treat as an ending signal.
constexpr unsigned watchdogSeconds = 5;

struct ChildRun {
    int status = 0;
    std::string output;  // what the child wrote to its terminal
};

// Runs body in a child whose standard input and output are a new
// pseudo-terminal, and collects what it wrote there until it ended; with
// readAfterMs, only from then on, so that the terminal's output queue can
// fill meanwhile as on a slow link.
template <typename Body>
ChildRun runOnPseudoTerminal(Body body, int readAfterMs = 0) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(grantpt(master), 0);
    EXPECT_EQ(unlockpt(master), 0);
    const std::string slaveName = ptsname(master);
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        const int slave = open(slaveName.c_str(), O_RDWR);  // the controlling terminal
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
        close(master);
        alarm(watchdogSeconds);
        _exit(body());
    }
    ChildRun run;
    usleep(static_cast<useconds_t>(readAfterMs) * 1000);
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) {
            break;  // EIO once the child and its terminal are gone
        }
        run.output.append(buffer, static_cast<std::size_t>(got));
    }
    waitpid(child, &run.status, 0);
    close(master);
    return run;
}

int openTerminal() {
    if (!terminal::setRestoreSequence(givenBack)) {
        return 10;
    }
    terminal::open();
    return 0;
}

// Deeper than any stack: the volatile keeps each frame, and the depth limit
// only keeps the compiler from calling the recursion endless.
int recurse(long depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return depth >= (1L << 40) ? frame[0] : recurse(depth + 1) + frame[0];
}

TEST(TerminalSignalsTest, AStackOverflowStillGivesTheTerminalBack) {
    const ChildRun run = runOnPseudoTerminal([] {
        if (const int failed = openTerminal()) {
            return failed;
        }
        return recurse(0);
    });
    ASSERT_TRUE(WIFSIGNALED(run.status)) << "status " << run.status;
    EXPECT_EQ(WTERMSIG(run.status), SIGSEGV);
    EXPECT_NE(run.output.find(givenBack), std::string::npos) << run.output;
}

// What the program must not leave behind goes at every ending that skips its
// own closing: an ending signal's before the terminal is given back, the
// console's (Ctrl-Break, the terminal gone) after it.
constexpr std::string_view cleanedUp = "<cleaned up>";
void writeCleanedUp() {
    [[maybe_unused]] const ssize_t written =
        write(STDOUT_FILENO, cleanedUp.data(), cleanedUp.size());
}

TEST(TerminalSignalsTest, EveryEndingRunsTheEndingCleanup) {
    constexpr int consoleStatus = 7;
    const struct {
        const char* ending;
        void (*end)();
        int signalNumber;  // 0: the console's exit status
    } endings[] = {
        {"SIGTERM", [] { raise(SIGTERM); }, SIGTERM},
        {"SIGHUP", [] { raise(SIGHUP); }, SIGHUP},
        {"the console's",
         [] {
             terminal::restore();
             realTty().endProgram(consoleStatus);
         },
         0},
    };
    for (const auto& e : endings) {
        SCOPED_TRACE(e.ending);
        const ChildRun run = runOnPseudoTerminal([&e] {
            if (const int failed = openTerminal()) {
                return failed;
            }
            terminal::setEndingCleanup(writeCleanedUp);
            e.end();
            return 11;
        });
        const std::size_t cleaned = run.output.find(cleanedUp);
        const std::size_t given = run.output.find(givenBack);
        ASSERT_NE(cleaned, std::string::npos) << run.output;
        ASSERT_NE(given, std::string::npos) << run.output;
        EXPECT_EQ(cleaned < given, e.signalNumber != 0) << run.output;
        if (e.signalNumber != 0) {
            ASSERT_TRUE(WIFSIGNALED(run.status)) << "status " << run.status;
            EXPECT_EQ(WTERMSIG(run.status), e.signalNumber);
        } else {
            ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
            EXPECT_EQ(WEXITSTATUS(run.status), consoleStatus);
        }
    }
}

TEST(TerminalSignalsTest, ASignalBeforeTheWaitEndsIt) {
    // Each signal arrives after the program last looked at its flag and
    // before the wait for a key begins: the wait must not sleep through it.
    for (int signalNumber : {SIGWINCH, SIGINT, SIGCONT}) {
        SCOPED_TRACE(signalNumber);
        const ChildRun run = runOnPseudoTerminal([signalNumber] {
            if (const int failed = openTerminal()) {
                return failed;
            }
            raise(signalNumber);
            return terminal::waitForInput(-1) ? 11 : 0;
        });
        ASSERT_TRUE(WIFEXITED(run.status)) << "the wait slept through it: status " << run.status;
        EXPECT_EQ(WEXITSTATUS(run.status), 0);
    }
}

TEST(TerminalSignalsTest, ABlockedMaskInheritedIsUndone) {
    const ChildRun run = runOnPseudoTerminal([] {
        sigset_t blocked;
        sigemptyset(&blocked);
        for (int signalNumber : {SIGWINCH, SIGTERM, SIGINT, SIGCHLD, SIGHUP}) {
            sigaddset(&blocked, signalNumber);
        }
        sigprocmask(SIG_BLOCK, &blocked, nullptr);
        if (const int failed = openTerminal()) {
            return failed;
        }
        sigset_t now;
        sigprocmask(SIG_BLOCK, nullptr, &now);
        for (int signalNumber : {SIGWINCH, SIGTERM, SIGINT, SIGCHLD, SIGHUP}) {
            if (sigismember(&now, signalNumber)) {
                return 20 + signalNumber;
            }
        }
        raise(SIGTERM);
        return 12;
    });
    ASSERT_TRUE(WIFSIGNALED(run.status)) << "status " << run.status;
    EXPECT_EQ(WTERMSIG(run.status), SIGTERM);
    EXPECT_NE(run.output.find(givenBack), std::string::npos);
}

TEST(TerminalSignalsTest, ARestoreSequenceThatDoesNotFitIsRefusedWhole) {
    const ChildRun run = runOnPseudoTerminal([] {
        const std::string tooLong(terminal::restoreCapacity + 1, 'x');
        const std::string fitting(terminal::restoreCapacity, 'y');
        if (terminal::setRestoreSequence(tooLong) || !terminal::setRestoreSequence(fitting)) {
            return 13;
        }
        terminal::restore();
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    // After the move to a fresh line below the picture, which leads every
    // restore (the pseudo-terminal's output processing turns LF into CR LF).
    EXPECT_EQ(run.output, "\x1b[25;1H\r\r\n" + std::string(terminal::restoreCapacity, 'y'));
}

// Fills the terminal's output queue until it takes no more, through a
// non-blocking write, and leaves the file description non-blocking, as a
// program sharing it may leave it.
void fillOutputQueue() {
    fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
    const std::string filler(1024, 'f');
    while (write(STDOUT_FILENO, filler.data(), filler.size()) > 0) {
    }
}

// A second ending signal that arrives while the restore waits for room in a
// full output queue neither cuts it short nor ends the program first.
TEST(TerminalSignalsTest, ASecondSignalDuringTheRestoreWaitsForItsEnd) {
    const std::string marker = std::string(600, 'r') + "<restored whole>";
    const ChildRun run = runOnPseudoTerminal(
        [&marker] {
            if (!terminal::setRestoreSequence(marker)) {
                return 10;
            }
            terminal::open();
            fillOutputQueue();
            fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) & ~O_NONBLOCK);
            const pid_t self = getpid();
            if (fork() == 0) {
                usleep(100'000);  // the restore is waiting by now
                kill(self, SIGUSR1);
                _exit(0);
            }
            raise(SIGTERM);
            return 12;
        },
        400);
    ASSERT_TRUE(WIFSIGNALED(run.status)) << "status " << run.status;
    EXPECT_EQ(WTERMSIG(run.status), SIGTERM);
    const std::size_t restored = run.output.find(marker);
    ASSERT_NE(restored, std::string::npos) << "the restore was cut short";
    EXPECT_EQ(run.output.size(), restored + marker.size()) << "written more than once";
}

// A terminal left non-blocking by another program: a write that finds the
// output queue full waits for room and gets every byte out; and taking the
// terminal (raw mode, as at start, after the transfer program and on a
// continue) makes it blocking again.
TEST(TerminalSignalsTest, ANonBlockingTerminalLosesNoByte) {
    const std::string frame = std::string(8000, 'x') + "<frame end>";
    const ChildRun run = runOnPseudoTerminal(
        [&frame] {
            if (const int failed = openTerminal()) {
                return failed;
            }
            fillOutputQueue();
            if (!terminal::write(frame)) {
                return 11;
            }
            terminal::enterRawMode();
            return (fcntl(STDIN_FILENO, F_GETFL) & O_NONBLOCK) != 0 ? 12 : 0;
        },
        300);
    ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_NE(run.output.find(frame), std::string::npos) << "the frame lost bytes";
}

}  // namespace
}  // namespace quill
