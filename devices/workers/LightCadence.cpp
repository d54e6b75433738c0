/*
 * Paces the light thread. Each Advance call turns the time since the last call into whole ticks of
 * kTick, the effect steps due at the mode's interval, the animation iterations of kAnimationPeriod
 * that passed, and the time to wake next. m_last, m_count and m_lastIteration carry the leftovers
 * between calls, so late wake-ups are caught up rather than lost.
 */
#include "devices/workers/LightCadence.h"

#include <algorithm>

namespace ravo {

LightCadence::Pass LightCadence::Advance(Clock::time_point now,
                                         const effects::LightPacing& pacing) {
    Pass pass;
    const bool player = pacing.kind == effects::ModePacing::Player;
    const bool animated = player || pacing.animated;
    if (now > m_lastIteration) {
        const auto periods = static_cast<unsigned>((now - m_lastIteration) / kAnimationPeriod);
        m_lastIteration += periods * kAnimationPeriod;
        pass.iterations = animated ? periods : 0;
    }
    const Clock::time_point nextIteration = m_lastIteration + kAnimationPeriod;

    const auto elapsed = now > m_last ? static_cast<unsigned>((now - m_last) / kTick) : 0u;
    if (elapsed == 0) {
        // Woken by a change before the next tick: take it at that tick.
        pass.next = m_last + kTick;
        if (player) {
            pass.next = nextIteration;
        }
        return pass;
    }
    m_last += elapsed * kTick;
    m_count = std::min(m_count + elapsed, 255u);
    pass.ticks = elapsed;

    // With interval 3 and a count of 7, two steps run and 1 is carried over; hitting
    // kMaxCatchUpSteps drops the backlog instead.
    if (!player && m_count >= pacing.interval) {
        // Steps keep the speed level's pace even when the thread was scheduled late.
        const unsigned interval = std::max<unsigned>(pacing.interval, 1);
        pass.steps = std::min(m_count / interval, kMaxCatchUpSteps);
        m_count = pass.steps == kMaxCatchUpSteps ? 0 : m_count % interval;
        if (pacing.still) {
            // Repeating a still step paints the same frame again.
            pass.steps = 1;
            m_count = 0;
        }
    }
    if (player) {
        pass.next = nextIteration;
    } else if (pacing.still && m_count == 0) {
        pass.next = kUntilChanged;
    } else {
        const unsigned interval = std::max<unsigned>(pacing.interval, 1);
        // Interval 4 with a count of 1 wakes 3 ticks later.
        const unsigned ticks = m_count >= interval ? 1 : interval - m_count;
        pass.next = m_last + ticks * kTick;
        if (animated) {
            pass.next = std::min(pass.next, nextIteration);
        }
    }
    return pass;
}

}  // namespace ravo
