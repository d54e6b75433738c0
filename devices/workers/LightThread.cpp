/*
 * Drives SoftwareLighting from a worker that sleeps on its stop event until a deadline, asks
 * LightCadence what fell due and passes that to RunTick, then tells the host when the frame
 * generation changed. Start registers this object as the lighting's observer, so a lighting change
 * wakes the sleep before its deadline. While the link is closed or output suspended the loop only
 * re-arms a short wait, and it resumes the cadence when it leaves that state.
 */
#include "devices/workers/LightThread.h"

#include "threads/ThreadLog.h"

#include <algorithm>

namespace ravo {

// A Pass whose next is kUntilChanged can go straight to WaitUntil as a wait with no deadline.
static_assert(LightCadence::kUntilChanged == StopEvent::kNoDeadline);

namespace {

using Clock = StopEvent::Clock;

// Truncating the millisecond count to 32 bits makes it wrap about every 49.7 days.
uint32_t TickCountMs(Clock::time_point t) {
    // A 32-bit millisecond count that wraps, as the effects' timers expect.
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
}

}  // namespace

LightThread::LightThread(LightThreadHost& host, effects::SoftwareLighting& lighting)
    : m_host(host), m_lighting(lighting) {}

LightThread::~LightThread() {
    Stop();
}

void LightThread::Start() {
    Stop();
    m_lighting.SetObserver(this);
    m_worker.Start([this](StopEvent& stop) { Run(stop); }, "ravo-light");
}

StopResult LightThread::Stop() {
    const StopResult result = m_worker.Stop(kStopLimit);
    if (result != StopResult::NotRunning) {
        m_lighting.SetObserver(nullptr);
    }
    return result;
}

void LightThread::Run(StopEvent& stop) {
    LightCadence cadence(Clock::now());
    Clock::time_point deadline = Clock::now() + kTick;
    bool parked = false;
    for (;;) {
        if (stop.WaitUntil(deadline)) {
            ThreadDebugLine("KB灯光线程设定退出");
            return;
        }
        m_wakeUps.fetch_add(1, std::memory_order_relaxed);
        const Clock::time_point now = Clock::now();
        if (!m_host.IsLinkOpen()) {
            deadline = now + kLinkClosedWait;
            parked = true;
            continue;
        }
        if (m_host.IsLightOutputSuspended()) {
            deadline = now + kSuspendedWait;
            parked = true;
            continue;
        }
        // Resuming after a park counts the parked time as one tick instead of a backlog of steps
        // to catch up.
        if (parked) {
            parked = false;
            cadence.Resume(now);
        }
        const LightCadence::Pass pass = cadence.Advance(now, m_lighting.CurrentPacing());
        if (pass.steps > 0 || pass.iterations > 0) {
            m_steps.fetch_add(pass.steps, std::memory_order_relaxed);
            m_lighting.RunTick(pass.steps, pass.iterations, TickCountMs(now));
        }
        // Also frames published by changes made on other threads, which wake this one.
        const uint64_t generation = m_lighting.FrameGeneration();
        if (generation != m_frameGeneration) {
            m_frameGeneration = generation;
            m_host.OnFramePublished();
        }
        // Steps due meanwhile are replayed in one pass: nobody sees frames faster than this.
        const bool ran = pass.steps > 0 || pass.iterations > 0;
        // A pass that ran sleeps at least kFrameWait: a next step 10 ms away gives a deadline 33
        // ms away. kUntilChanged passes through max unchanged.
        deadline = ran ? std::max(pass.next, now + kFrameWait) : pass.next;
    }
}

}  // namespace ravo
