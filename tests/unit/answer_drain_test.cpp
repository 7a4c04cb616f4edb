// SPDX-License-Identifier: MIT
// The answer drain of the signal handlers, each case in a child process whose
// standard input is a pipe the test writes to: the drain reads descriptor 0.
#include "terminal/answer_drain.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "posix/monotonic_clock.h"

namespace quill {
namespace {

struct Written {
    std::string bytes;
    int afterMs;
};

// The child publishes what is awaited, drains, and reports in its exit code:
// 0 when what it kept and what was left are as expected and the drain took
// no longer than mostMs.
int drainInChild(DeviceQuestion awaited, std::int64_t forMs, std::size_t startHeld,
                 const std::vector<Written>& writes, const std::string& kept,
                 const std::string& left, std::int64_t mostMs) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(ends[0], STDIN_FILENO);
        close(ends[1]);
        alarm(5);
        const std::int64_t start = monotonicMs();
        terminal::publishAwaitedAnswer(awaited, static_cast<std::int64_t>(start) + forMs,
                                       startHeld);
        terminal::drainAwaitedAnswer();
        const std::int64_t took = monotonicMs() - start;
        char bytes[terminal::keptCapacity];
        const std::size_t count = terminal::takeDrainedBytes(bytes);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the rest is written
        char rest[64];
        const ssize_t got = read(STDIN_FILENO, rest, sizeof rest);
        const std::string after = got > 0 ? std::string(rest, static_cast<std::size_t>(got)) : "";
        _exit(std::string(bytes, count) != kept ? 1 : after != left ? 2 : took > mostMs ? 3 : 0);
    }
    close(ends[0]);
    for (const Written& w : writes) {
        std::this_thread::sleep_for(std::chrono::milliseconds(w.afterMs));
        EXPECT_EQ(write(ends[1], w.bytes.data(), w.bytes.size()),
                  static_cast<ssize_t>(w.bytes.size()));
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(ends[1]);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(AnswerDrainTest, TakesTheAnswerWholeAndNothingAfterIt) {
    // Split after ESC [ with a pause, keys before it: all taken up to the
    // answer's end, what follows stays for the shell.
    EXPECT_EQ(drainInChild(DeviceQuestion::attributes, 1000, 0,
                           {{"x\x1b[B\x1b[", 10}, {"?62;22c", 100}, {"after", 0}},
                           "x\x1b[B\x1b[?62;22c", "after", 900),
              0);
    // A cursor report answers the status question.
    EXPECT_EQ(drainInChild(DeviceQuestion::status, 1000, 0, {{"\x1b[1;1Rafter", 50}}, "\x1b[1;1R",
                           "after", 900),
              0);
    // The decoder held ESC [ already: the rest ends it.
    EXPECT_EQ(drainInChild(DeviceQuestion::attributes, 1000, 2, {{"?1;2cafter", 50}}, "?1;2c",
                           "after", 900),
              0);
}

TEST(AnswerDrainTest, GivesUpAtThePublishedTimeAndWithNothingAwaited) {
    EXPECT_EQ(drainInChild(DeviceQuestion::attributes, 200, 0, {{"y", 400}}, "", "y", 350), 0);
    EXPECT_EQ(drainInChild(DeviceQuestion::none, 1000, 0, {{"z", 100}}, "", "z", 50), 0);
}

}  // namespace
}  // namespace quill
