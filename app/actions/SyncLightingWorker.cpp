/*
 * Runs a background thread that paints one shared lighting effect onto every registered target
 * taking part in sync. Targets are added from outside under a lock and kept sorted by kind. Each
 * pass copies them into a reused vector and works on that copy without the lock. The thread sleeps
 * until woken while no target is flagged, and polls at kIdleWait while flagged targets have no
 * open link. Otherwise it paints one step every Interval(speed) ticks, and SyncLightingEffects
 * keeps the phase, colour and flash state between steps.
 */
#include "app/actions/SyncLightingWorker.h"

#include "devices/common/page/NorvexUSBDevice.h"
#include "devices/effects/EffectEngine.h"
#include "devices/effects/EffectTables.h"

#include <QLoggingCategory>

#include <algorithm>

namespace ravo {

Q_LOGGING_CATEGORY(lcSyncLighting, "ravo.synclighting", QtWarningMsg)

namespace {

constexpr uint8_t kWheelRange = 192;
constexpr uint8_t kBreathRange = 128;
constexpr uint8_t kFlashColourStep = 14;
constexpr uint32_t kFlashUnitMs = 200;

// Painting order by device type: mice, mouse pads, headsets, keyboards, then the rest.
int PaintOrder(int kind) {
    switch (kind) {
        case 2:
        case 6:
            return 0;
        case 3:
            return 1;
        case 7:
            return 2;
        case 1:
        case 9:
            return 3;
        default:
            return 4;
    }
}

LightEntry MakeEntry(effects::Rgb colour, uint8_t brightness) {
    return LightEntry{colour.r, colour.g, colour.b, brightness};
}

}  // namespace

uint8_t SyncLightingEffects::Interval(uint8_t speed) {
    // A speed past the table's end gives 0. Run raises that to one tick, and in Step it makes
    // every flash call toggle.
    return speed < effects::tables::kSlowInterval.size() ? effects::tables::kSlowInterval[speed]
                                                         : 0;
}

std::optional<LightEntry> SyncLightingEffects::Step(const SyncLightingSettings& s, uint32_t nowMs) {
    using effects::EffectEngine;
    // Brightness above 4 is clamped to 4 before the table is indexed.
    const uint8_t full = effects::tables::kBrightness[std::min<uint8_t>(s.brightness, 4)];
    const effects::Rgb own{s.red, s.green, s.blue};
    switch (s.effect) {
        case 0: {  // breathe
            // A non-zero direction passes true, the same value spectrum always passes.
            m_breathPhase =
                EffectEngine::NextPhase(s.direction != 0, kBreathRange, m_breathPhase, 1);
            effects::Rgb colour = own;
            if (s.multiColour != 0) {
                // With multiColour, the wheel colour advances by 16 only while the phase is 0 or
                // 1.
                if (m_breathPhase <= 1)
                    m_breathColour = EffectEngine::NextPhase(true, kWheelRange, m_breathColour, 16);
                colour = effects::tables::kWheel[m_breathColour];
            }
            // The table value scales full as a fraction of 256: for full 200 and a table value of
            // 128, (200*128)>>8 gives 100.
            return MakeEntry(colour, static_cast<uint8_t>(
                                         (full * effects::tables::kBreath128[m_breathPhase]) >> 8));
        }
        case 1:  // static
            return MakeEntry(own, full);
        case 2: {  // flash
            // Unsigned subtraction keeps the elapsed time right when the millisecond count wraps.
            // With Interval 3, the state flips once 600 ms have passed.
            if (nowMs - m_flashTime >= uint32_t{Interval(s.speed)} * kFlashUnitMs) {
                m_flashOn = !m_flashOn;
                m_flashTime = nowMs;
                // Wrapped before it leaves the wheel (182 + 14 would be past its end).
                const unsigned next = m_flashColour + kFlashColourStep;
                m_flashColour = next >= kWheelRange ? 0 : static_cast<uint8_t>(next);
            }
            if (!m_flashOn)
                return MakeEntry({0, 0, 0}, 0);
            return MakeEntry(s.multiColour != 0 ? effects::tables::kWheel[m_flashColour] : own,
                             full);
        }
        case 3:  // spectrum: always forward
            m_spectrum = EffectEngine::NextPhase(true, kWheelRange, m_spectrum, 1);
            return MakeEntry(effects::tables::kWheel[m_spectrum], full);
        case 4:  // off
            return MakeEntry({0, 0, 0}, 0);
        default:
            // An effect above 4 paints nothing; Run also skips such settings.
            return std::nullopt;
    }
}

SyncLightingWorker::SyncLightingWorker(const SyncLightingStore& settings) : m_settings(settings) {}

SyncLightingWorker::~SyncLightingWorker() {
    m_thread.Stop(WorkerSlots::kStopLimit);
}

void SyncLightingWorker::Add(SyncLightTarget* target, int kind) {
    if (target == nullptr)
        return;
    std::scoped_lock lock(m_targetsLock);
    // upper_bound puts a new entry after every entry of equal order. Two mice therefore stay in
    // the order they were added, ahead of every pad.
    const Entry entry{target, PaintOrder(kind)};
    // Kept in painting order, so a pass needs no sorting.
    const auto at =
        std::upper_bound(m_targets.begin(), m_targets.end(), entry,
                         [](const Entry& a, const Entry& b) { return a.order < b.order; });
    m_targets.insert(at, entry);
}

void SyncLightingWorker::Start() {
    m_thread.Start([this](StopEvent& stop) { Run(stop); }, "ravo-synclight");
}

void SyncLightingWorker::CopyTargets(std::vector<Entry>& out) const {
    std::scoped_lock lock(m_targetsLock);
    // The copy lets painting call into targets without holding m_targetsLock, so Add is never held
    // up by a whole pass.
    out.assign(m_targets.begin(), m_targets.end());  // reuses out's storage once it is large
}

void SyncLightingWorker::PaintStep(uint32_t nowMs) {
    const std::optional<LightEntry> entry = m_effects.Step(m_settings.Get(), nowMs);
    if (!entry)
        return;
    CopyTargets(m_walk);
    for (const Entry& e : m_walk) {
        // The flag is read again here because it may change between Run's check and the paint.
        if (!e.target->TakesPart())
            continue;
        for (int i = 0; i < e.target->LightCount(); ++i)
            e.target->SetLight(i, *entry);
    }
    // Counts painted steps. Relaxed order is used because nothing else is ordered by this count.
    m_steps.fetch_add(1, std::memory_order_relaxed);
}

void SyncLightingWorker::Run(StopEvent& stop) {
    using Clock = StopEvent::Clock;
    const Clock::time_point started = Clock::now();
    // A zero first wait makes the first pass run at once.
    std::chrono::milliseconds wait{0};
    bool idle = false;
    // Idle passes wait for a wake with no timeout, while others wait for `wait`; either call
    // returning true ends the loop.
    while (!(idle ? stop.WaitForWake() : stop.WaitFor(wait))) {
        idle = false;
        CopyTargets(m_walk);
        bool flagged = false;
        bool active = false;
        for (const Entry& e : m_walk) {
            if (!e.target->TakesPart())
                continue;
            flagged = true;
            // One flagged target with an open link is enough to paint, so the scan stops at it.
            if (e.target->LinkOpen()) {
                active = true;
                break;
            }
        }
        if (!active) {
            m_idleChecks.fetch_add(1, std::memory_order_relaxed);
            // Only "same mode" flags a device, and it wakes us; a flagged device's link may
            // open again on its own, so that case is looked at again.
            idle = !flagged;
            wait = kIdleWait;
            continue;
        }
        const SyncLightingSettings settings = m_settings.Get();
        if (settings.effect > 4) {
            wait = kIdleWait;
            continue;
        }
        // A step every Interval counted passes of at least kTick each.
        wait = kTick * std::max<uint8_t>(SyncLightingEffects::Interval(settings.speed), 1);
        const auto now =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        // Milliseconds are counted from the thread's start. The cast to 32 bits wraps, which
        // Step's unsigned difference tolerates.
        PaintStep(static_cast<uint32_t>(now.count()));
    }
    qCDebug(lcSyncLighting) << "同步灯光线程设定退出";
}

DeviceSyncTarget::DeviceSyncTarget(CNorvexUSBDevice& device)
    : m_device(device), m_lightCount(device.GetLightCount()) {}

bool DeviceSyncTarget::TakesPart() const {
    return m_device.Link().LightingSync();
}

bool DeviceSyncTarget::LinkOpen() const {
    return m_device.Link().IsOpen();
}

void DeviceSyncTarget::SetLight(int index, LightEntry entry) {
    m_device.SetLight(index, entry);
}

}  // namespace ravo
