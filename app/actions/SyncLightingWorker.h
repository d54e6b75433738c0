#pragma once

// The synchronised lighting: while "same mode on all devices" holds the devices' own effects
// still (their command links' light-output-suspended flag), one worker thread computes one
// colour and brightness per step from the synchronised lighting settings and writes it into
// every light of every flagged device, so all of them show the same effect at the same time.

#include "app/actions/SyncLighting.h"
#include "app/shell/WorkerSlots.h"
#include "devices/effects/LightEntry.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace ravo {

class CNorvexUSBDevice;

// A device the worker may paint. TakesPart, LinkOpen and SetLight are called on the worker's
// thread and must be safe there (atomics; SetLight under the device's light lock).
class SyncLightTarget {
public:
    virtual ~SyncLightTarget() = default;
    virtual bool TakesPart() const = 0;
    virtual bool LinkOpen() const = 0;
    virtual int LightCount() const = 0;
    virtual void SetLight(int index, LightEntry entry) = 0;
};

// The five common effects' state and steps; single-threaded (the worker's).
class SyncLightingEffects {
public:
    // Counted passes between two steps at a speed level (0 for levels past 4, as the table has
    // them: such a level steps on every pass).
    static uint8_t Interval(uint8_t speed);
    // One step of the settings' effect at `nowMs`; nothing for an effect above 4.
    std::optional<LightEntry> Step(const SyncLightingSettings& settings, uint32_t nowMs);

    uint8_t BreathPhase() const { return m_breathPhase; }
    uint8_t BreathColourIndex() const { return m_breathColour; }
    uint8_t SpectrumIndex() const { return m_spectrum; }
    bool FlashOn() const { return m_flashOn; }
    uint8_t FlashColourIndex() const { return m_flashColour; }

private:
    uint8_t m_breathPhase = 0;
    uint8_t m_breathColour = 0;
    uint8_t m_spectrum = 0;
    bool m_flashOn = false;
    uint32_t m_flashTime = 0;
    uint8_t m_flashColour = 0;
};

// The worker of slot 8. Targets are added on the UI thread as devices arrive (the lists only
// grow while the program runs) and painted in the order mice, mouse pads, headsets, keyboards.
// The owner stops the thread before any target goes away.
class SyncLightingWorker : public Worker {
public:
    // With no device flagged the worker sleeps until Wake; while a flagged device's link is
    // closed it looks again after this.
    static constexpr std::chrono::milliseconds kIdleWait{1000};
    static constexpr std::chrono::milliseconds kTick{2};

    // `settings` is read on every pass (the process-wide store by default).
    explicit SyncLightingWorker(const SyncLightingStore& settings = SyncLightingStore::Instance());
    ~SyncLightingWorker() override;

    // `kind` is the device's type code (2 mouse, 3 mouse pad, 7 headset, 1 keyboard), which
    // places it in the painting order. The target must outlive the thread.
    void Add(SyncLightTarget* target, int kind);
    // Starts the thread; Stop (RequestStop + WaitStopped) ends it.
    void Start();
    // A device was flagged (or the settings changed): paint at once.
    void Wake() { m_thread.Wake(); }

    std::string Name() const override { return "sync lighting"; }
    void RequestStop() override { m_thread.RequestStop(); }
    bool WaitStopped(std::chrono::milliseconds limit) override {
        return m_thread.WaitStopped(limit);
    }

    // For tests and measurements.
    uint64_t Steps() const { return m_steps.load(std::memory_order_relaxed); }
    uint64_t IdleChecks() const { return m_idleChecks.load(std::memory_order_relaxed); }

    // One step painted into every taking-part target (worker thread, or a test's).
    void PaintStep(uint32_t nowMs);

private:
    struct Entry {
        SyncLightTarget* target;
        int order;
    };
    void Run(StopEvent& stop);
    // A copy of the targets, in painting order (the caller's buffer is reused).
    void CopyTargets(std::vector<Entry>& out) const;

    const SyncLightingStore& m_settings;
    mutable std::mutex m_targetsLock;
    std::vector<Entry> m_targets;  // guarded by m_targetsLock
    // Worker thread only (or a test's PaintStep while no thread runs).
    SyncLightingEffects m_effects;
    std::vector<Entry> m_walk;
    std::atomic<uint64_t> m_steps{0};
    std::atomic<uint64_t> m_idleChecks{0};
    WorkerThread m_thread;  // last: stopped before what it uses goes
};

// The target of a device object (its command link's flag and its light buffer).
class DeviceSyncTarget : public SyncLightTarget {
public:
    explicit DeviceSyncTarget(CNorvexUSBDevice& device);
    bool TakesPart() const override;
    bool LinkOpen() const override;
    int LightCount() const override { return m_lightCount; }
    void SetLight(int index, LightEntry entry) override;

private:
    CNorvexUSBDevice& m_device;
    const int m_lightCount;  // fixed when the page was made
};

}  // namespace ravo
