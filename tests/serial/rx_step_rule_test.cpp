// SPDX-License-Identifier: GPL-3.0-or-later
// When the event worker raises receive steps: gathering, holding and the periodic look.
#include "serial/rx_step_rule.h"

#include <gtest/gtest.h>

namespace kuvar::serial {
namespace {

using namespace std::chrono_literals;
using Clock = TRxStepRule::Clock;

TEST(RxStepRule, WaitsForBytesForeverUnlessHoldingOrWatchingLines) {
    struct Case {
        bool wantRx, periodic, holding;
        int timeout;
        bool waitsForReadable;
    } cases[] = {
        {true, false, false, -1, true},  // a plain stream: woken by bytes only
        {true, true, false, 50, true},   // modem lines or the transmit queue watched
        {true, false, true, 20, false},  // held bytes: look at the count, not at readability
        {true, true, true, 20, false},   // the shorter of the two
        {false, true, false, 50, false}, // no receive events at all
    };
    for (const Case& c : cases) {
        TRxStepRule rule(c.wantRx, c.periodic);
        if (c.holding)
            rule.StepEnded(false, 10); // a handler that read nothing
        EXPECT_EQ(rule.Holding(), c.holding);
        EXPECT_EQ(rule.WaitTimeoutMs(), c.timeout) << c.wantRx << c.periodic << c.holding;
        EXPECT_EQ(rule.WaitsForReadable(), c.waitsForReadable);
    }
}

TEST(RxStepRule, BytesSoonAfterAStepGatherForTheRestOfTheSpacing) {
    TRxStepRule rule(true, false);
    const Clock::time_point t0 = Clock::now();
    EXPECT_EQ(rule.GatherMs(t0), 0) << "the first bytes go at once";
    // The spacing counts from when a step is raised: the worker sleeps it out while the step runs.
    rule.StepRaised(t0);
    rule.StepEnded(true, 0);
    struct Case {
        Clock::duration after;
        int gather;
    } cases[] = {{0ms, 4}, {1ms, 3}, {2500us, 2}, {3999us, 1}, {4ms, 0}, {1s, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(rule.GatherMs(t0 + c.after), c.gather)
            << std::chrono::duration_cast<std::chrono::microseconds>(c.after).count() << " us";
    // A full driver queue goes at once; anything short of it gathers.
    EXPECT_EQ(rule.GatherMs(t0, TRxStepRule::kFullDriverQueue), 0);
    EXPECT_EQ(rule.GatherMs(t0, TRxStepRule::kFullDriverQueue - 1), 4);
    // A step that carried no received bytes (a modem line, say) is not raised as one: its end
    // leaves the spacing as it was.
    rule.StepEnded(true, 0);
    EXPECT_EQ(rule.GatherMs(t0 + 1ms), 3);
    EXPECT_EQ(rule.GatherMs(t0 + 1s), 0);
}

// Once the line streams (steps come one after the other) the spacing grows to about a screen
// refresh; a command written, a quiet spell or a full driver queue bring bytes on sooner.
TEST(RxStepRule, AStreamIsPacedToTheScreenWithoutHoldingRepliesOrAQuietLine) {
    constexpr int kShort = static_cast<int>(TRxStepRule::kMinRxStepSpacing.count());
    constexpr int kStream = static_cast<int>(TRxStepRule::kStreamRxStepSpacing.count());
    struct Case {
        const char* name;
        std::vector<Clock::duration> steps; // when steps were raised, from t0
        bool commandWritten;                // after the last step
        Clock::duration asked;              // when bytes come, from the last step
        std::uint32_t unread;
        int gather;
    } cases[] = {
        {"the first bytes of a quiet line", {}, false, 0ms, 30, 0},
        {"one step is no stream yet", {0ms}, false, 1ms, 30, kShort - 1},
        {"back-to-back steps: a stream", {0ms, 4ms}, false, 1ms, 30, kStream - 1},
        {"a stream's steps a refresh apart", {0ms, 4ms, 20ms, 36ms}, false, 10ms, 30, kStream - 10},
        {"a step held up by a long paint", {0ms, 4ms, 20ms, 50ms}, false, 1ms, 30, kStream - 1},
        {"a command's reply", {0ms, 4ms, 20ms}, true, 1ms, 30, kShort - 1},
        {"a reply after the short spacing", {0ms, 4ms, 20ms}, true, 5ms, 30, 0},
        {"a full driver queue", {0ms, 4ms, 20ms}, false, 1ms, TRxStepRule::kFullDriverQueue, 0},
        {"bytes after a refresh", {0ms, 4ms}, false, 16ms, 30, 0},
        {"after a quiet spell", {0ms, 4ms, 20ms, 200ms}, false, 1ms, 30, kShort - 1},
    };
    for (const Case& c : cases) {
        TRxStepRule rule(true, false);
        const Clock::time_point t0 = Clock::now();
        Clock::time_point last = t0;
        for (const Clock::duration at : c.steps) {
            last = t0 + at;
            rule.StepRaised(last);
            rule.StepEnded(true, 0);
        }
        if (c.commandWritten)
            rule.CommandWritten();
        EXPECT_EQ(rule.GatherMs(last + c.asked, c.unread), c.gather) << c.name;
        // However the line goes, nothing waits longer than a stream's spacing.
        EXPECT_LE(rule.GatherMs(last), kStream) << c.name;
    }
}

TEST(RxStepRule, HeldBytesRaiseAgainOnlyWhenMoreComeOrTheQueueIsFull) {
    struct Step {
        std::uint32_t unread;
        bool raised;
        bool holdingAfter;
    };
    struct Case {
        const char* name;
        std::uint32_t left;
        std::vector<Step> steps;
    } cases[] = {
        {"unchanged, then more", 10, {{10, false, true}, {10, false, true}, {11, true, true}}},
        {"fewer is no news", 10, {{7, false, true}, {8, true, true}}},
        {"gone ends the hold", 10, {{0, false, false}, {5, false, false}}},
        {"a full driver queue", 4095, {{4095, true, true}}},
    };
    for (const Case& c : cases) {
        TRxStepRule rule(true, false);
        rule.StepEnded(false, c.left);
        for (const Step& s : c.steps) {
            EXPECT_EQ(rule.RaiseHeld(s.unread), s.raised) << c.name << " at " << s.unread;
            EXPECT_EQ(rule.Holding(), s.holdingAfter) << c.name << " at " << s.unread;
        }
    }
}

TEST(RxStepRule, OnlyAHandlerThatReadNothingHoldsItsBytes) {
    TRxStepRule rule(true, false);
    rule.StepEnded(true, 30); // came during the step: new, raise at once
    EXPECT_FALSE(rule.Holding());
    EXPECT_TRUE(rule.WaitsForReadable());
    rule.StepEnded(false, 30);
    EXPECT_TRUE(rule.Holding());
    rule.StepEnded(false, 0);
    EXPECT_FALSE(rule.Holding());
}

} // namespace
} // namespace kuvar::serial
