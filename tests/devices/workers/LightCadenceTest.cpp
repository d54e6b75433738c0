#include "devices/workers/LightCadence.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace ravo {
namespace {

using Clock = LightCadence::Clock;
using effects::LightPacing;
using effects::ModePacing;

LightPacing Interval(uint8_t ticks, bool still = false) {
    return LightPacing{ModePacing::Interval, ticks, still};
}

// Wakes exactly when asked; returns the times of the steps over `span`.
std::vector<Clock::duration> StepTimes(const LightPacing& pacing, Clock::duration span,
                                       int* wakeUps = nullptr) {
    const Clock::time_point t0{};
    LightCadence cadence(t0);
    std::vector<Clock::duration> steps;
    Clock::time_point now = t0 + LightCadence::kTick;
    int wakes = 0;
    while (now - t0 <= span) {
        ++wakes;
        const LightCadence::Pass pass = cadence.Advance(now, pacing);
        for (unsigned i = 0; i < pass.steps; ++i) {
            steps.push_back(now - t0);
        }
        EXPECT_GT(pass.next, now);
        now = pass.next;
    }
    if (wakeUps) {
        *wakeUps = wakes;
    }
    return steps;
}

TEST(LightCadence, StepsEveryIntervalOfTwoMillisecondTicks) {
    struct Case {
        uint8_t interval;
        Clock::duration period;
    };
    for (const Case& c : {Case{1, 2ms}, Case{2, 4ms}, Case{5, 10ms}, Case{0, 2ms}}) {
        SCOPED_TRACE(int(c.interval));
        int wakeUps = 0;
        const auto steps = StepTimes(Interval(c.interval), 1s, &wakeUps);
        ASSERT_GE(steps.size(), 2u);
        for (size_t i = 1; i < steps.size(); ++i) {
            ASSERT_EQ(steps[i] - steps[i - 1], c.period);
        }
        // No wake-up without a step, but for the first tick.
        EXPECT_LE(wakeUps, static_cast<int>(steps.size()) + 1);
    }
}

// A still mode paints its step once and then sleeps until something changes.
TEST(LightCadence, StillModesStepOnceThenWaitForAChange) {
    int wakeUps = 0;
    const auto steps = StepTimes(Interval(1, true), 10s, &wakeUps);
    EXPECT_EQ(wakeUps, 1);
    EXPECT_EQ(steps.size(), 1u);

    // Woken by a change after a long sleep it steps at once; woken again within the mode's
    // interval, it steps when the interval is up; both times it sleeps again afterwards.
    const Clock::time_point t0{};
    LightCadence cadence(t0);
    EXPECT_EQ(cadence.Advance(t0 + 2ms, Interval(1, true)).next, LightCadence::kUntilChanged);
    const LightCadence::Pass late = cadence.Advance(t0 + 5s, Interval(5, true));
    EXPECT_EQ(late.steps, 1u);
    EXPECT_EQ(late.next, LightCadence::kUntilChanged);
    const LightCadence::Pass soon = cadence.Advance(t0 + 5s + 2ms, Interval(5, true));
    EXPECT_EQ(soon.steps, 0u);
    EXPECT_LE(soon.next, t0 + 5s + 10ms);
    const LightCadence::Pass step = cadence.Advance(soon.next, Interval(5, true));
    EXPECT_EQ(step.steps, 1u);
    EXPECT_EQ(step.next, LightCadence::kUntilChanged);
}

// The sequence player and the per-light overrides advance 64 times a second, whatever the
// mode's step interval: a breathing key takes 16 to 32 iterations (0.25 to 0.5 s) per breath.
TEST(LightCadence, AnimationsAdvanceSixtyFourTimesASecond) {
    struct Case {
        const char* name;
        LightPacing pacing;
        unsigned iterations;
    } cases[] = {
        {"player", {ModePacing::Player, 5, false, false}, 64},
        {"interval mode with breathing keys", {ModePacing::Interval, 3, false, true}, 64},
        {"still mode with breathing keys", {ModePacing::Interval, 1, false, true}, 64},
        {"interval mode, no animated keys", {ModePacing::Interval, 3, false, false}, 0},
    };
    for (const Case& c : cases) {
        const Clock::time_point t0{};
        LightCadence cadence(t0);
        Clock::time_point now = t0 + LightCadence::kTick;
        unsigned iterations = 0;
        int wakeUps = 0;
        while (now - t0 <= 1s) {
            ++wakeUps;
            const LightCadence::Pass pass = cadence.Advance(now, c.pacing);
            iterations += pass.iterations;
            ASSERT_GT(pass.next, now) << c.name;
            now = pass.next;
        }
        EXPECT_EQ(iterations, c.iterations) << c.name;
        if (c.pacing.kind == ModePacing::Player) {
            EXPECT_LE(wakeUps, 66) << c.name;  // no wake-up between iterations
        }
    }
}

TEST(LightCadence, LateAndEarlyWakeUps) {
    const Clock::time_point t0{};
    LightCadence cadence(t0);
    // Late: every tick that passed is counted, and the steps due are caught up.
    LightCadence::Pass pass = cadence.Advance(t0 + 23ms, Interval(5));
    EXPECT_EQ(pass.ticks, 11u);
    EXPECT_EQ(pass.steps, 2u);
    EXPECT_EQ(pass.next, t0 + 22ms + 8ms);
    // Early (a change woke the thread): nothing runs, the next tick is taken.
    pass = cadence.Advance(t0 + 23500us, Interval(5));
    EXPECT_EQ(pass.ticks, 0u);
    EXPECT_EQ(pass.next, t0 + 24ms);
    // Resuming after a park counts one tick, so the effect continues where it stopped.
    cadence.Resume(t0 + 5s);
    pass = cadence.Advance(t0 + 5s, Interval(5));
    EXPECT_EQ(pass.ticks, 1u);
    EXPECT_EQ(cadence.Count(), 2u);
    // A very late wake-up catches up a bounded number of steps.
    pass = cadence.Advance(t0 + 10s, Interval(1));
    EXPECT_EQ(pass.steps, LightCadence::kMaxCatchUpSteps);
    EXPECT_EQ(cadence.Count(), 0u);
}

}  // namespace
}  // namespace ravo
