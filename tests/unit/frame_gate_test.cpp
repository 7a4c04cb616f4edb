#include "console/presenter/frame_gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "console/presenter/frame_pacer.h"

namespace quill {
namespace {

constexpr std::uint64_t noTime = std::numeric_limits<std::uint64_t>::max();

// How the fake terminal answers a question, counted from when the frame
// before it has arrived.
enum class Answers { promptly, late, never, twice };
constexpr std::uint64_t startUpBytes = 80;
constexpr std::uint64_t promptMs = 5;
constexpr std::uint64_t lateMs = 600;

// A frame on its way: when it was sent, when its last byte arrived, and
// which state of the model it shows.
struct Frame {
    std::uint64_t sentMs;
    std::uint64_t arrivedMs;
    int version;
};

struct LinkRun {
    std::vector<Frame> frames;
    std::vector<DeviceQuestion> questions;
    int finalVersion = 0;
    std::uint64_t lastKeyMs = 0;

    std::uint64_t lastArrivalMs() const { return frames.back().arrivedMs; }
    // The most frames ever sent and not yet arrived.
    std::size_t mostInFlight() const {
        std::size_t most = 0;
        for (const Frame& frame : frames) {
            const auto inFlight = std::count_if(frames.begin(), frames.end(), [&](const Frame& f) {
                return f.sentMs <= frame.sentMs && f.arrivedMs > frame.sentMs;
            });
            most = std::max(most, static_cast<std::size_t>(inFlight));
        }
        return most;
    }
};

// A slow line to a fake terminal that carries a byte a millisecond: each
// frame holds the line for frameMs, the first one for firstFrameMs, and the
// terminal answers each question as told. With probe, the first question
// goes after the 80 bytes of start-up, before the first frame. The loop is the console's: a
// key is handled (taking stepMs) whenever one waits; before each, a frame
// goes out where the pacer and the gate allow it and the model changed.
// When the line is a serial one, its output queue shows the bytes on it.
struct SlowLink {
    std::uint64_t frameMs = 120;
    std::uint64_t firstFrameMs = 120;
    bool probe = false;
    Answers answers = Answers::promptly;
    bool queueShows = false;
    std::uint64_t stepMs = 1;

    LinkRun run(const std::vector<std::uint64_t>& keyArrivals) const {
        FramePacer pacer;
        FrameGate gate;
        LinkRun run;
        struct Answer {
            std::uint64_t atMs;
            DeviceQuestion question;
        };
        std::vector<Answer> pending;
        std::uint64_t lineFreeMs = 0;
        std::size_t nextKey = 0;
        int version = 0;
        int sentVersion = -1;
        std::uint64_t now = 0;
        if (probe) {
            lineFreeMs = startUpBytes;
            const DeviceQuestion asked = gate.probing(now, startUpBytes);
            run.questions.push_back(asked);
            scheduleAnswers(lineFreeMs, asked, pending);
        }
        for (;;) {
            std::sort(pending.begin(), pending.end(),
                      [](const Answer& a, const Answer& b) { return a.atMs < b.atMs; });
            while (!pending.empty() && pending.front().atMs <= now) {
                gate.answered(pending.front().question, now);
                pending.erase(pending.begin());
            }
            const bool keyWaiting = nextKey < keyArrivals.size() && keyArrivals[nextKey] <= now;
            const std::size_t queued = queueShows && lineFreeMs > now ? 1 : 0;
            if (pacer.shouldPresent(keyWaiting, now) && gate.mayPresent(now, queued)) {
                if (version != sentVersion) {
                    const std::uint64_t bytes = run.frames.empty() ? firstFrameMs : frameMs;
                    lineFreeMs = std::max(now, lineFreeMs) + bytes;
                    run.frames.push_back({now, lineFreeMs, version});
                    sentVersion = version;
                    const DeviceQuestion asked = gate.presenting(now, bytes);
                    if (asked != DeviceQuestion::none) {
                        run.questions.push_back(asked);
                        scheduleAnswers(lineFreeMs, asked, pending);
                    }
                }
                pacer.presented();
            }
            if (keyWaiting) {
                run.lastKeyMs = keyArrivals[nextKey++];
                ++version;
                now += stepMs;
                continue;
            }
            std::uint64_t wake = nextKey < keyArrivals.size() ? keyArrivals[nextKey] : noTime;
            for (const Answer& answer : pending) {
                wake = std::min(wake, answer.atMs);
            }
            const int limit = gate.waitLimitMs(now);
            if (limit >= 0) {
                wake = std::min(wake, now + static_cast<std::uint64_t>(limit));
            }
            if (wake == noTime) {
                break;
            }
            now = std::max(now, wake);
        }
        run.finalVersion = version;
        return run;
    }

    template <typename Answer>
    void scheduleAnswers(std::uint64_t arrivedMs, DeviceQuestion asked,
                         std::vector<Answer>& scheduled) const {
        switch (answers) {
            case Answers::promptly:
                scheduled.push_back({arrivedMs + promptMs, asked});
                break;
            case Answers::late:
                scheduled.push_back({arrivedMs + lateMs, asked});
                break;
            case Answers::never:
                break;
            case Answers::twice:
                scheduled.push_back({arrivedMs + promptMs, asked});
                scheduled.push_back({arrivedMs + 2 * promptMs, asked});
                break;
        }
    }
};

std::vector<std::uint64_t> keysEvery(std::uint64_t intervalMs, int count, std::uint64_t from = 0) {
    std::vector<std::uint64_t> arrivals;
    for (int i = 0; i < count; ++i) {
        arrivals.push_back(from + intervalMs * static_cast<std::uint64_t>(i));
    }
    return arrivals;
}

TEST(FrameGateLinkTest, AnsweringTerminalHasOneFrameInFlightAndEndsOnTheLastKey) {
    // 20 keys 50 ms apart, and a key held down (30 a second for 2 s), on a
    // line that takes 120 ms for each frame.
    for (const auto& keys : {keysEvery(50, 20), keysEvery(33, 60)}) {
        for (const Answers answers : {Answers::promptly, Answers::late}) {
            SlowLink link;
            link.answers = answers;
            const LinkRun run = link.run(keys);
            SCOPED_TRACE(answers == Answers::late ? "late" : "promptly");
            EXPECT_EQ(run.mostInFlight(), 1u);
            EXPECT_EQ(run.frames.back().version, run.finalVersion);
            EXPECT_EQ(run.questions.size(), run.frames.size());
            // The frame on the line when the last key came, then the last one.
            const std::uint64_t answerMs = answers == Answers::late ? lateMs : promptMs;
            EXPECT_LE(run.lastArrivalMs() - run.lastKeyMs, 2 * link.frameMs + answerMs + 1);
        }
    }
}

TEST(FrameGateLinkTest, FirstScreenLongerThanTheWaitKeepsThePacingAfterTheStartUpQuestion) {
    // At 9600 baud the first screen takes longer than answerWaitMs; the
    // question asked after the start-up bytes was answered long before, and
    // the first screen's own question is given the time its bytes need.
    for (const Answers answers : {Answers::promptly, Answers::late}) {
        SlowLink link;
        link.probe = true;
        link.firstFrameMs = 1500;
        link.answers = answers;
        const LinkRun run = link.run(keysEvery(33, 60, 2000));
        EXPECT_EQ(run.mostInFlight(), 1u);
        EXPECT_EQ(run.frames.back().version, run.finalVersion);
        EXPECT_EQ(run.questions.size(), run.frames.size() + 1);
    }
}

TEST(FrameGateLinkTest, WithoutTheGateFramesPileUpOnTheLine) {
    // What the gate prevents: the same held key with a terminal that never
    // answers, past the first second, sends a frame for every key.
    SlowLink link;
    link.answers = Answers::never;
    const LinkRun run = link.run(keysEvery(33, 60, 2000));
    EXPECT_GT(run.mostInFlight(), 10u);
    EXPECT_GT(run.lastArrivalMs() - run.lastKeyMs, 10 * link.frameMs);
}

TEST(FrameGateLinkTest, SilentTerminalIsAskedOnceAndThenGetsEveryFrame) {
    SlowLink link;
    link.frameMs = 2;  // a fast terminal that does not answer
    link.answers = Answers::never;
    std::vector<std::uint64_t> keys = {0};
    for (std::uint64_t at = 100; at < 3000; at += 100) {
        keys.push_back(at);
    }
    const LinkRun run = link.run(keys);
    EXPECT_EQ(run.questions.size(), 1u);
    EXPECT_EQ(run.frames.back().version, run.finalVersion);
    // Held only until the question's time ran out; after that, each key's
    // frame goes as soon as the key is handled.
    for (const Frame& frame : run.frames) {
        if (frame.sentMs > FrameGate::answerWaitMs + 1) {
            EXPECT_EQ(frame.sentMs % 100, link.stepMs) << frame.sentMs;
        }
    }
    EXPECT_GE(run.frames.size(), keys.size() - 10);
}

TEST(FrameGateLinkTest, TerminalAnsweringTwiceStillShowsTheLastKey) {
    for (const auto& keys : {keysEvery(50, 20), keysEvery(33, 60), keysEvery(4, 200)}) {
        SlowLink link;
        link.answers = Answers::twice;
        const LinkRun run = link.run(keys);
        // The second answer is to the question before the one waiting: it
        // releases nothing.
        EXPECT_EQ(run.mostInFlight(), 1u);
        EXPECT_EQ(run.frames.back().version, run.finalVersion);
        EXPECT_EQ(run.questions.size(), run.frames.size());
        for (std::size_t i = 1; i < run.questions.size(); ++i) {
            EXPECT_NE(run.questions[i], run.questions[i - 1]);
        }
    }
}

TEST(FrameGateLinkTest, SerialQueueHoldsFramesEvenWithoutAnswers) {
    SlowLink link;
    link.answers = Answers::never;
    link.queueShows = true;
    const LinkRun run = link.run(keysEvery(33, 60, 2000));
    EXPECT_EQ(run.mostInFlight(), 1u);
    EXPECT_EQ(run.frames.back().version, run.finalVersion);
    EXPECT_LE(run.lastArrivalMs() - run.lastKeyMs, 2 * link.frameMs + FrameGate::queueRecheckMs);
}

TEST(FrameGateTest, QuestionHoldsFramesUntilAnsweredOrItsTimeRunsOut) {
    FrameGate gate;
    EXPECT_EQ(gate.waitLimitMs(0), -1);
    ASSERT_TRUE(gate.mayPresent(100, 0));
    EXPECT_EQ(gate.presenting(100, 50), DeviceQuestion::attributes);
    EXPECT_FALSE(gate.mayPresent(101, 0));
    EXPECT_EQ(gate.waitLimitMs(150), static_cast<int>(FrameGate::answerWaitMs - 50));
    gate.answered(DeviceQuestion::attributes, 200);  // 100 ms for 50 bytes
    EXPECT_TRUE(gate.mayPresent(202, 0));

    // 300 bytes may take 600 ms, and then the wait; an answer to the
    // question before releases nothing.
    EXPECT_EQ(gate.presenting(700, 300), DeviceQuestion::status);
    gate.answered(DeviceQuestion::attributes, 710);
    const std::uint64_t deadline = 700 + 600 + FrameGate::answerWaitMs;
    EXPECT_EQ(gate.waitLimitMs(710), static_cast<int>(deadline - 710));
    EXPECT_FALSE(gate.mayPresent(deadline - 1, 0));
    EXPECT_TRUE(gate.awaitingAnswer(deadline - 1));
    EXPECT_TRUE(gate.answers());
    EXPECT_TRUE(gate.mayPresent(deadline, 0));
    EXPECT_FALSE(gate.answers());
    // Not asked again, and an answer coming after all changes nothing.
    gate.answered(DeviceQuestion::status, deadline + 5);
    EXPECT_EQ(gate.presenting(deadline + 10, 50), DeviceQuestion::none);
    EXPECT_FALSE(gate.awaitingAnswer(2000));
    EXPECT_TRUE(gate.mayPresent(2000, 0));
}

TEST(FrameGateTest, UnansweredStartUpQuestionMeansASilentTerminal) {
    FrameGate gate;
    EXPECT_EQ(gate.probing(0, 80), DeviceQuestion::attributes);
    // It holds no frame, but its answer is still to come before a handover.
    EXPECT_TRUE(gate.mayPresent(1, 0));
    EXPECT_TRUE(gate.awaitingAnswer(1));
    EXPECT_EQ(gate.presenting(1, 1500), DeviceQuestion::status);
    EXPECT_EQ(gate.waitLimitMs(1), static_cast<int>(FrameGate::answerWaitMs - 1));
    EXPECT_FALSE(gate.mayPresent(FrameGate::answerWaitMs - 1, 0));
    EXPECT_TRUE(gate.mayPresent(FrameGate::answerWaitMs, 0));
    EXPECT_FALSE(gate.answers());
    EXPECT_EQ(gate.presenting(FrameGate::answerWaitMs, 100), DeviceQuestion::none);
}

TEST(FrameGateTest, QueuedBytesHoldFramesAndAreLookedAtAgainSoon) {
    FrameGate gate;
    EXPECT_FALSE(gate.mayPresent(0, 42));
    EXPECT_EQ(gate.waitLimitMs(0), static_cast<int>(FrameGate::queueRecheckMs));
    EXPECT_TRUE(gate.mayPresent(10, 0));
    EXPECT_EQ(gate.waitLimitMs(10), -1);
}

}  // namespace
}  // namespace quill
