// SPDX-License-Identifier: MIT
#include "display/presenter/frame_gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "display/presenter/frame_scheduler.h"
#include "keyboard/key_decoder.h"

namespace quill {
namespace {

constexpr std::int64_t noTime = std::numeric_limits<std::int64_t>::max();

// How the fake terminal answers, counted from when the bytes before the
// question have arrived.
struct Terminal {
    const char* name = "promptly";
    std::int64_t delayMs = 2;
    bool answersAttributes = true;
    bool answersStatus = true;
    bool statusAsCursorReport = false;  // ESC [ 1 ; 1 R for the status
    bool twice = false;                 // every answer comes again 300 ms later
    int lostAnswer = -1;                // the answer to this frame question never comes
    bool split = false;                 // after ESC and after ESC [, 50 ms apart
};

Terminal promptly() {
    return {};
}
Terminal late(std::int64_t delayMs) {
    Terminal t;
    t.name = delayMs == 150 ? "late 0.15 s" : "late 0.3 s";
    t.delayMs = delayMs;
    return t;
}
Terminal silent() {
    Terminal t;
    t.name = "never";
    t.answersAttributes = t.answersStatus = false;
    return t;
}
Terminal attributesOnly() {  // as st
    Terminal t;
    t.name = "attributes only";
    t.answersStatus = false;
    return t;
}
Terminal twice() {
    Terminal t;
    t.name = "twice";
    t.twice = true;
    return t;
}
Terminal oneLost() {
    Terminal t = late(300);
    t.name = "one lost";
    t.lostAnswer = 1;
    return t;
}
Terminal split() {
    Terminal t = late(150);
    t.name = "split";
    t.split = true;
    return t;
}
Terminal cursorReport() {
    Terminal t;
    t.name = "cursor report";
    t.statusAsCursorReport = true;
    return t;
}

std::vector<Terminal> everyTerminal() {
    return {promptly(), late(150), late(300), silent(),      attributesOnly(),
            twice(),    oneLost(), split(),   cursorReport()};
}

struct Frame {
    std::int64_t sentMs;
    std::int64_t arrivedMs;
    int version;
};

struct LinkRun {
    std::vector<Frame> frames;
    std::vector<DeviceQuestion> questions;  // after the start-up pair
    std::vector<bool> awaitedAtKey;         // an answer was on its way as each key came
    int finalVersion = 0;
    std::int64_t lastKeyMs = 0;
    std::string codes;  // what the decoder made of the answers: must stay empty

    std::int64_t lastArrivalMs() const { return frames.back().arrivedMs; }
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
    std::int64_t lagAfterLastKey() const { return lastArrivalMs() - lastKeyMs; }
};

// A line to the fake terminal that carries a byte in msPerByte: each frame
// holds the line for its bytes. The loop is the console's: keys are handled
// (taking stepMs each) whenever one waits; before each, a frame goes out
// where the scheduler (its hold and its gate) allows it and the model
// changed, with the question it asks for. The terminal's answers come as
// bytes through a key decoder, as they do in the console.
struct SlowLink {
    Terminal terminal;
    std::int64_t frameBytes = 120;
    std::int64_t firstFrameBytes = 1700;
    std::int64_t msPerByte = 1;  // 9600 baud
    bool queueShows = false;     // a serial line: its output queue shows
    std::int64_t stepMs = 1;

    struct Chunk {
        std::int64_t atMs;
        std::string bytes;
    };
    // The terminal writes one answer after the other: a split one is not
    // overtaken by the next.
    mutable std::int64_t lastChunkMs_ = 0;

    LinkRun run(const std::vector<std::int64_t>& keyArrivals) const {
        FrameScheduler scheduler;
        KeyDecoder decoder;
        LinkRun run;
        std::vector<Chunk> pending;
        std::int64_t now = 0;
        std::int64_t lineFreeMs = 0;
        std::size_t nextKey = 0;
        int version = 0;
        int sentVersion = -1;
        int frameQuestions = 0;
        const auto note = [&] { decoder.expectAnswersUntil(scheduler.answersDueByMs(now)); };

        scheduler.probed(now);
        lineFreeMs = 50 * msPerByte;  // the start-up modes
        answer(lineFreeMs, DeviceQuestion::status, -1, pending);
        answer(lineFreeMs, DeviceQuestion::attributes, -1, pending);
        note();
        for (;;) {
            std::stable_sort(pending.begin(), pending.end(),
                             [](const Chunk& a, const Chunk& b) { return a.atMs < b.atMs; });
            while (!pending.empty() && pending.front().atMs <= now) {
                decoder.feed(pending.front().bytes, now);
                pending.erase(pending.begin());
            }
            decoder.timeout(now);
            for (DeviceQuestion a = decoder.takeDeviceAnswer(); a != DeviceQuestion::none;
                 a = decoder.takeDeviceAnswer()) {
                scheduler.answered(a, now);
            }
            note();
            while (decoder.hasCode()) {
                run.codes += static_cast<char>(decoder.takeCode());
            }
            const bool keyWaiting = nextKey < keyArrivals.size() && keyArrivals[nextKey] <= now;
            const std::size_t queued = queueShows && lineFreeMs > now ? 1 : 0;
            scheduler.noteInput(keyWaiting, now);
            if (scheduler.frameDue(keyWaiting, now, queued)) {
                if (version != sentVersion) {
                    const std::int64_t bytes = run.frames.empty() ? firstFrameBytes : frameBytes;
                    lineFreeMs = std::max(now, lineFreeMs) + bytes * msPerByte;
                    run.frames.push_back({now, lineFreeMs, version});
                    sentVersion = version;
                    const DeviceQuestion asked = scheduler.questionFor(now, keyWaiting);
                    scheduler.presented(now, static_cast<std::size_t>(bytes), asked);
                    note();
                    if (asked != DeviceQuestion::none) {
                        run.questions.push_back(asked);
                        answer(lineFreeMs, asked, frameQuestions++, pending);
                    }
                } else {
                    scheduler.presented(now, 0, DeviceQuestion::none);  // nothing changed
                }
            }
            if (keyWaiting) {
                run.awaitedAtKey.push_back(scheduler.awaitingAnswer(now));
                run.lastKeyMs = keyArrivals[nextKey++];
                ++version;
                now += stepMs;
                continue;
            }
            std::int64_t wake = nextKey < keyArrivals.size() ? keyArrivals[nextKey] : noTime;
            for (const Chunk& chunk : pending) {
                wake = std::min(wake, chunk.atMs);
            }
            if (decoder.waitingForMore()) {
                wake = std::min(wake, decoder.deadlineMs());
            }
            const int limit = scheduler.waitLimitMs(now, queued);
            if (limit >= 0) {
                wake = std::min(wake, now + static_cast<std::int64_t>(limit));
            }
            if (wake == noTime) {
                break;
            }
            now = std::max(now, wake);
        }
        run.finalVersion = version;
        return run;
    }

    // The terminal's answer to a question whose bytes before it arrive at arrivedMs.
    void answer(std::int64_t arrivedMs, DeviceQuestion asked, int frameQuestion,
                std::vector<Chunk>& pending) const {
        const Terminal& t = terminal;
        std::string bytes;
        if (asked == DeviceQuestion::attributes && t.answersAttributes) {
            bytes = "\x1b[?1;2c";
        } else if (asked == DeviceQuestion::status && t.answersStatus) {
            bytes = t.statusAsCursorReport ? "\x1b[1;1R" : "\x1b[0n";
        }
        if (bytes.empty() || (frameQuestion >= 0 && frameQuestion == t.lostAnswer)) {
            return;
        }
        for (std::int64_t copy = 0; copy < (t.twice ? 2u : 1u); ++copy) {
            const std::int64_t at = std::max(arrivedMs + t.delayMs + copy * 300, lastChunkMs_);
            lastChunkMs_ = t.split ? at + 100 : at;
            if (t.split) {
                pending.push_back({at, bytes.substr(0, 1)});
                pending.push_back({at + 50, bytes.substr(1, 1)});
                pending.push_back({at + 100, bytes.substr(2)});
            } else {
                pending.push_back({at, bytes});
            }
        }
    }
};

std::vector<std::int64_t> keysEvery(std::int64_t intervalMs, int count, std::int64_t from) {
    std::vector<std::int64_t> arrivals;
    for (int i = 0; i < count; ++i) {
        arrivals.push_back(from + intervalMs * static_cast<std::int64_t>(i));
    }
    return arrivals;
}

bool answers(const Terminal& t) {
    return t.answersAttributes || t.answersStatus;
}

TEST(FrameGateLinkTest, EveryTerminalShowsTheLastKeyAndNoAnswerIsAKey) {
    // 20 keys 50 ms apart, and a key held down (30 a second for 2 s), past
    // the first screen, on a 9600 baud line.
    for (const Terminal& terminal : everyTerminal()) {
        for (const auto& keys : {keysEvery(50, 20, 3000), keysEvery(33, 60, 3000)}) {
            SCOPED_TRACE(terminal.name);
            SlowLink link;
            link.terminal = terminal;
            const LinkRun run = link.run(keys);
            EXPECT_EQ(run.frames.back().version, run.finalVersion);
            EXPECT_EQ(run.codes, "");
            if (!answers(terminal)) {
                EXPECT_TRUE(run.questions.empty());
                continue;
            }
            // One frame on the line, and the one the first key of a run
            // sends before the line is known to be busy; a lost answer lets
            // one more go at its time.
            EXPECT_LE(run.mostInFlight(), terminal.lostAnswer >= 0 ? 3u : 2u);
            const std::int64_t lost = terminal.lostAnswer >= 0 ? FrameGate::answerMarginMs : 0;
            EXPECT_LE(run.lagAfterLastKey(), 3 * link.frameBytes + terminal.delayMs + 200 + lost);
        }
    }
}

TEST(FrameGateLinkTest, OnlyKindsTheTerminalAnswersAreAskedAgain) {
    for (const Terminal& terminal : everyTerminal()) {
        SCOPED_TRACE(terminal.name);
        SlowLink link;
        link.terminal = terminal;
        const LinkRun run = link.run(keysEvery(33, 60, 3000));
        for (const DeviceQuestion asked : run.questions) {
            EXPECT_TRUE(asked == DeviceQuestion::attributes ? terminal.answersAttributes
                                                            : terminal.answersStatus);
        }
        if (terminal.answersAttributes && terminal.answersStatus) {
            // Both answered: they take turns, so a second copy releases nothing.
            for (std::size_t i = 1; i < run.questions.size(); ++i) {
                EXPECT_NE(run.questions[i], run.questions[i - 1]);
            }
        }
    }
}

TEST(FrameGateLinkTest, TerminalThatKeepsUpIsAskedNothingAtTypingPace) {
    // A fast terminal (a byte in a few microseconds, rounded up to a
    // millisecond a frame) and keys 150 ms apart from the first second on:
    // no question is out when a key comes, whatever the terminal answers.
    for (const Terminal& terminal : everyTerminal()) {
        SCOPED_TRACE(terminal.name);
        if (terminal.delayMs > 100 || terminal.twice) {
            continue;  // a slow round trip: pacing is asked for
        }
        SlowLink link;
        link.terminal = terminal;
        link.frameBytes = link.firstFrameBytes = 1;
        const LinkRun run = link.run(keysEvery(150, 20, 1200));
        EXPECT_TRUE(run.questions.empty());
        EXPECT_EQ(std::count(run.awaitedAtKey.begin(), run.awaitedAtKey.end(), true), 0);
    }
}

TEST(FrameGateLinkTest, FirstSecondKeysAreNeverHeldForAnAnswerThatDoesNotCome) {
    // Keys from 150 ms after start on a fast line: each key's frame goes at
    // once, whether the terminal answers the start-up pair, one of it or none.
    for (const Terminal& terminal : {promptly(), silent(), attributesOnly()}) {
        SCOPED_TRACE(terminal.name);
        SlowLink link;
        link.terminal = terminal;
        link.frameBytes = link.firstFrameBytes = 1;
        const std::vector<std::int64_t> keys = keysEvery(100, 9, 150);
        const LinkRun run = link.run(keys);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_LE(run.frames[i + 1].sentMs, keys[i] + link.stepMs + 1) << i;
        }
    }
}

TEST(FrameGateLinkTest, LostAnswerHoldsFramesAboutASecondPastItsTime) {
    // A large frame (5 KB) after a small one at 300 ms: its lost answer holds
    // the next frame no longer than its round trip plus the margin, where
    // scaling the latency by the bytes would hold it for tens of seconds.
    SlowLink link;
    link.terminal = oneLost();
    link.msPerByte = 0;  // a far, fast link: latency only
    link.frameBytes = 5000;
    const LinkRun run = link.run(keysEvery(40, 30, 2000));
    EXPECT_EQ(run.frames.back().version, run.finalVersion);
    std::int64_t longestGap = 0;
    for (std::size_t i = 2; i < run.frames.size(); ++i) {
        longestGap = std::max(longestGap, run.frames[i].sentMs - run.frames[i - 1].sentMs);
    }
    EXPECT_LE(longestGap, 300 + FrameGate::answerMarginMs + 10);
    EXPECT_LE(run.lagAfterLastKey(), 2 * 300 + 10);  // paced again after the loss
}

TEST(FrameGateLinkTest, WithoutAnswersFramesPileUpOnTheLine) {
    // What the gate prevents: the same held key with a terminal that never
    // answers sends a frame for every key.
    SlowLink link;
    link.terminal = silent();
    const LinkRun run = link.run(keysEvery(33, 60, 3000));
    EXPECT_GT(run.mostInFlight(), 10u);
    EXPECT_GT(run.lagAfterLastKey(), 10 * link.frameBytes);
}

TEST(FrameGateLinkTest, SerialQueueHoldsFramesEvenWithoutAnswers) {
    SlowLink link;
    link.terminal = silent();
    link.queueShows = true;
    const LinkRun run = link.run(keysEvery(33, 60, 3000));
    EXPECT_EQ(run.mostInFlight(), 1u);
    EXPECT_EQ(run.frames.back().version, run.finalVersion);
    EXPECT_LE(run.lagAfterLastKey(), 2 * link.frameBytes + FrameGate::queueRecheckMs);
}

TEST(FrameGateTest, StartUpPairTellsWhichKindsTheTerminalAnswers) {
    FrameGate gate;
    gate.probed(0);
    EXPECT_TRUE(gate.mayPresent(1, 0));  // it holds no frame
    EXPECT_TRUE(gate.awaitingAnswer(1));
    EXPECT_EQ(gate.lastAwaited(1), DeviceQuestion::attributes);
    EXPECT_EQ(gate.questionFor(1, true), DeviceQuestion::none);  // nothing known yet
    // Only the attributes are answered: the status question before them
    // never will be, and nothing is awaited any more.
    gate.answered(DeviceQuestion::attributes, 20);
    EXPECT_FALSE(gate.awaitingAnswer(20));
    EXPECT_EQ(gate.lastAwaited(20), DeviceQuestion::none);
    EXPECT_EQ(gate.questionFor(30, true), DeviceQuestion::attributes);
    gate.sent(30, 100, DeviceQuestion::attributes);
    EXPECT_EQ(gate.questionFor(31, true), DeviceQuestion::attributes);  // never the status
}

TEST(FrameGateTest, SilentTerminalIsNeverAskedAgain) {
    FrameGate gate;
    gate.probed(0);
    EXPECT_EQ(gate.answersDueByMs(0), FrameGate::answerMarginMs);
    EXPECT_FALSE(gate.awaitingAnswer(FrameGate::answerMarginMs));
    gate.sent(FrameGate::answerMarginMs, 100, DeviceQuestion::none);
    EXPECT_EQ(gate.questionFor(FrameGate::answerMarginMs + 1, true), DeviceQuestion::none);
    EXPECT_TRUE(gate.mayPresent(FrameGate::answerMarginMs + 1, 0));
}

TEST(FrameGateTest, QuestionHoldsFramesUntilAnsweredOrItsTimeRunsOut) {
    FrameGate gate;
    gate.probed(0);
    gate.answered(DeviceQuestion::status, 90);
    gate.answered(DeviceQuestion::attributes, 100);  // a round trip of 100 ms
    ASSERT_TRUE(gate.mayPresent(100, 0));
    gate.sent(100, 50, DeviceQuestion::none);
    // The next frame comes within the round trip: it asks.
    EXPECT_EQ(gate.questionFor(150, false), DeviceQuestion::status);
    EXPECT_EQ(gate.questionFor(250, false), DeviceQuestion::none);
    gate.sent(150, 50, DeviceQuestion::status);
    EXPECT_FALSE(gate.mayPresent(151, 0));
    const std::int64_t deadline = 150 + 100 + FrameGate::answerMarginMs;
    EXPECT_EQ(gate.waitLimitMs(160, 0), static_cast<int>(deadline - 160));
    // The question asked before it releases nothing.
    gate.answered(DeviceQuestion::attributes, 170);
    EXPECT_FALSE(gate.mayPresent(171, 0));
    gate.answered(DeviceQuestion::status, 260);
    EXPECT_TRUE(gate.mayPresent(260, 0));
    // Just released: the frame that goes now asks again, the other kind.
    EXPECT_EQ(gate.questionFor(261, false), DeviceQuestion::attributes);
}

TEST(FrameGateTest, LostAnswerCountsAsLostAtItsTimeAndTheNextOneCounts) {
    FrameGate gate;
    gate.probed(0);
    gate.answered(DeviceQuestion::attributes, 300);  // st over a far link
    gate.sent(300, 2000, DeviceQuestion::attributes);
    const std::int64_t deadline = 300 + 300 + FrameGate::answerMarginMs;
    EXPECT_EQ(gate.answersDueByMs(400), deadline);
    EXPECT_FALSE(gate.mayPresent(deadline - 1, 0));
    EXPECT_TRUE(gate.mayPresent(deadline, 0));
    EXPECT_FALSE(gate.awaitingAnswer(deadline));
    gate.sent(deadline, 100, DeviceQuestion::attributes);
    gate.answered(DeviceQuestion::attributes, deadline + 300);
    EXPECT_TRUE(gate.mayPresent(deadline + 300, 0));
    EXPECT_FALSE(gate.awaitingAnswer(deadline + 300));
}

TEST(FrameGateTest, QueriesChangeNothing) {
    FrameGate gate;
    gate.probed(0);
    gate.answered(DeviceQuestion::attributes, 10);
    gate.sent(20, 100, DeviceQuestion::attributes);
    for (int i = 0; i < 3; ++i) {  // long past the deadline, asked over and over
        EXPECT_TRUE(gate.mayPresent(5000, 0));
        EXPECT_FALSE(gate.awaitingAnswer(5000));
        EXPECT_EQ(gate.waitLimitMs(5000, 0), -1);
    }
    // Still waiting at an earlier time: nothing was forgotten by asking.
    EXPECT_TRUE(gate.awaitingAnswer(25));
    EXPECT_FALSE(gate.mayPresent(25, 0));
}

TEST(FrameGateTest, QueuedBytesHoldFramesAndAreLookedAtAgainSoon) {
    FrameGate gate;
    EXPECT_FALSE(gate.mayPresent(0, 42));
    EXPECT_EQ(gate.waitLimitMs(0, 42), static_cast<int>(FrameGate::queueRecheckMs));
    EXPECT_TRUE(gate.mayPresent(10, 0));
    EXPECT_EQ(gate.waitLimitMs(10, 0), -1);
}

}  // namespace
}  // namespace quill
