#pragma once

// The light thread's time base, apart from the thread so it can be checked with made-up
// times: a tick is counted when at least 2 ms passed since the last counted one; a step is due
// when the count reaches the mode's interval. The per-iteration animations (the light sequence
// player and the per-light overrides) advance once per kAnimationPeriod, 1/64 s: the pace at
// which the effects were designed to look right (their loop waited 1 ms on a system timer
// that rounds every wait up to 15.6 ms), so a breathing key breathes in 0.25 to 0.5 s instead
// of flickering at every 2 ms tick. The next wake-up is when the next step or animation
// iteration is due; in still modes, only when something changes (kUntilChanged).

#include "devices/effects/SoftwareLighting.h"

#include <chrono>

namespace ravo {

class LightCadence {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kTick{2};
    // A still mode is woken by every change (settings, keys, lists, and a frame painted over
    // by another thread); repeating its step would only paint the same frame again, and the
    // frame writer's keep-alive repeats the frame to the keyboard.
    static constexpr Clock::time_point kUntilChanged = Clock::time_point::max();
    static constexpr std::chrono::microseconds kAnimationPeriod{15625};
    // A late wake-up catches up at most this many steps.
    static constexpr unsigned kMaxCatchUpSteps = 32;

    struct Pass {
        unsigned ticks = 0;       // ticks counted since the last pass
        unsigned steps = 0;       // mode steps due: more than one after a late wake-up
        unsigned iterations = 0;  // animation iterations due (player, per-light overrides)
        Clock::time_point next;   // when to wake up next
    };

    explicit LightCadence(Clock::time_point start) : m_last(start), m_lastIteration(start) {}

    // A pass at `now` with the mode's pacing.
    Pass Advance(Clock::time_point now, const effects::LightPacing& pacing);
    // The thread was parked (link closed, output suspended): effects continue where they
    // stopped, the parked time counting as one tick.
    void Resume(Clock::time_point now) {
        m_last = now - kTick;
        m_lastIteration = now - kAnimationPeriod;
    }

    unsigned Count() const { return m_count; }

private:
    Clock::time_point m_last;
    Clock::time_point m_lastIteration;
    unsigned m_count = 0;
};

}  // namespace ravo
