// SPDX-License-Identifier: MIT
#include "display/presenter/frame_scheduler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quill {
namespace {

// The hold on frames while keys wait, with no question asked and nothing
// queued, so that only the hold decides. A key loop on a clock the test
// controls: keys arrive at the given times, each takes stepMs to handle, and
// before each key is taken the scheduler is asked, as the console asks it
// before each read.
struct KeyRun {
    std::vector<std::int64_t> frames;   // when frames went out
    std::vector<std::int64_t> handled;  // when each key had been handled
};

// A frame that went out, as far as the hold is concerned.
void present(FrameScheduler& scheduler, std::int64_t now) {
    scheduler.presented(now, 0, DeviceQuestion::none);
}

KeyRun runKeys(const std::vector<std::int64_t>& arrivals, std::int64_t stepMs) {
    FrameScheduler scheduler;
    KeyRun run;
    std::int64_t now = 0;
    for (std::int64_t arrival : arrivals) {
        const bool waiting = arrival <= now;
        scheduler.noteInput(waiting, now);
        if (scheduler.frameDue(waiting, now, 0)) {
            run.frames.push_back(now);
            present(scheduler, now);
        }
        if (!waiting) {
            now = arrival;  // the wait for the next key
        }
        now += stepMs;
        run.handled.push_back(now);
    }
    if (scheduler.frameDue(false, now, 0)) {  // the wait after the last key
        run.frames.push_back(now);
    }
    return run;
}

std::vector<std::int64_t> burst(std::size_t keys, std::int64_t at) {
    return std::vector<std::int64_t>(keys, at);
}

TEST(FrameSchedulerPacingTest, BurstOfKeysGivesOneFrameOfTheFinalScreen) {
    // 200 Down keys in one write, handled well within the longest hold.
    EXPECT_EQ(runKeys(burst(200, 0), 0).frames, (std::vector<std::int64_t>{0}));
}

TEST(FrameSchedulerPacingTest, BurstAfterALongQuietGivesOneFrame) {
    // The hold is counted from the first frame held back, not from the last
    // frame sent: a burst long after the previous key is still one frame.
    std::vector<std::int64_t> arrivals = {0};
    const auto later = burst(200, 10000);
    arrivals.insert(arrivals.end(), later.begin(), later.end());
    EXPECT_EQ(runKeys(arrivals, 0).frames, (std::vector<std::int64_t>{0, 10000}));
}

TEST(FrameSchedulerPacingTest, KeysTypedSlowerThanTheyAreHandledEachGetAFrame) {
    std::vector<std::int64_t> arrivals;
    for (std::int64_t t = 0; t < 100; t += 10) {
        arrivals.push_back(t);
    }
    const KeyRun run = runKeys(arrivals, 1);
    // The first key was already waiting when the loop began; every later
    // wait for a key comes after a frame of the key before it.
    EXPECT_EQ(run.frames, (std::vector<std::int64_t>{1, 11, 21, 31, 41, 51, 61, 71, 81, 91}));
}

TEST(FrameSchedulerPacingTest, ContinuousInputStillPaintsAtLeastEveryLongestHold) {
    // Keys arrive faster than they are handled for two seconds, so input
    // always waits; yet no handled key waits longer than the longest hold to
    // be shown, give or take the handling of one key (the scheduler is
    // asked between keys).
    for (std::int64_t step : {1u, 3u, 7u, 20u}) {
        SCOPED_TRACE(step);
        std::vector<std::int64_t> arrivals;
        for (std::int64_t t = 0; t < 2000; t += step / 2 + 1) {
            arrivals.push_back(t);
        }
        const KeyRun run = runKeys(arrivals, step);
        ASSERT_GT(run.frames.size(), 2000 / (FrameScheduler::longestHoldMs + 2 * step));
        std::size_t frame = 0;
        for (std::int64_t handled : run.handled) {
            while (run.frames[frame] < handled) {
                ++frame;
            }
            EXPECT_LE(run.frames[frame] - handled, FrameScheduler::longestHoldMs + step);
        }
    }
}

TEST(FrameSchedulerPacingTest, ForcedFrameStartsTheHoldAfresh) {
    FrameScheduler scheduler;
    const auto shouldPresent = [&scheduler](bool waiting, std::int64_t now) {
        scheduler.noteInput(waiting, now);
        return scheduler.frameDue(waiting, now, 0);
    };
    EXPECT_FALSE(shouldPresent(true, 0));
    EXPECT_FALSE(shouldPresent(true, 40));
    present(scheduler, 50);  // a wait or a hand-over sent the frame
    EXPECT_FALSE(shouldPresent(true, 60));
    EXPECT_FALSE(shouldPresent(true, 109));
    EXPECT_TRUE(shouldPresent(true, 110));
    EXPECT_TRUE(shouldPresent(false, 111));
}

TEST(FrameSchedulerPacingTest, AskingChangesNothing) {
    FrameScheduler scheduler;
    EXPECT_FALSE(scheduler.frameDue(true, 0, 0));
    EXPECT_FALSE(scheduler.frameDue(true, 100, 0));  // no hold was started
    scheduler.noteInput(true, 100);
    EXPECT_FALSE(scheduler.frameDue(true, 149, 0));
    EXPECT_TRUE(scheduler.frameDue(true, 150, 0));
}

}  // namespace
}  // namespace quill
