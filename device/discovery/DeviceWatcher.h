#pragma once

#include "device/discovery/DeviceSlotList.h"
#include "threads/StopEvent.h"
#include "threads/WorkerThread.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace ravo {

// Where the watcher reports, from its own thread.
class DeviceWatcherSink {
public:
    virtual ~DeviceWatcherSink() = default;
    // Message 3090 / 3091: the slot is already claimed / freed. Return once the main window
    // has handled it, or at once when the watcher's stop signal is set.
    virtual void OnDeviceArrived(int slot) = 0;
    virtual void OnDeviceRemoved(int slot) = 0;
    // The activation message: once per run, after the first scan. Must not wait.
    virtual void OnFirstScanDone() = 0;
    // The supported interfaces that are present but would not open have changed (empty: none
    // now), in listing order. Must not wait.
    virtual void OnRefusedInterfacesChanged(const std::vector<std::string>& paths) { (void)paths; }
    // End of every pass (for observers such as tests). Must not wait.
    virtual void OnPassDone() {}
};

// The device watcher thread: while a slot is free, lists the HID interfaces and claims the
// slots of supported ones; on every pass frees the slots whose interface is gone. A pass runs
// when a backend reports a change, and every kSafetyPeriod in case a report went missing; every
// kPeriod instead while some backend cannot report changes or a supported interface could not
// be opened yet.
class DeviceWatcher {
public:
    static constexpr std::chrono::milliseconds kPeriod{100};
    // Change reports are complete (the udev monitor reports lost events as a change too), so
    // the safety pass guards only against the unforeseen; each pass lists the system's HID
    // devices, which costs a few hundred microseconds.
    static constexpr std::chrono::milliseconds kSafetyPeriod{10000};
    static constexpr std::chrono::milliseconds kStopLimit{1000};

    // The stop signal may be shared with the sink so a blocked delivery gives up on stop.
    DeviceWatcher(DeviceSlotList& slotList, DeviceWatcherSink& sink,
                  std::shared_ptr<StopEvent> stop = std::make_shared<StopEvent>(),
                  std::chrono::milliseconds safetyPeriod = kSafetyPeriod);
    ~DeviceWatcher();  // stops and joins
    DeviceWatcher(const DeviceWatcher&) = delete;
    DeviceWatcher& operator=(const DeviceWatcher&) = delete;

    // Starts the thread; false when it is already running.
    bool Start();
    // Sets the stop signal; returns at once.
    void RequestStop();
    // Waits at most `limit` for the thread to end; true when it has ended and is joined.
    bool WaitStopped(std::chrono::milliseconds limit);
    bool Stop(std::chrono::milliseconds limit = kStopLimit) {
        RequestStop();
        return WaitStopped(limit);
    }
    bool IsRunning() const { return m_thread.IsBusy(); }

    const std::shared_ptr<StopEvent>& StopSignal() const { return m_stop; }
    // Passes begun so far (the first is 1), for tests that reason about passes.
    uint64_t PassCount() const { return m_passes.load(); }

private:
    void Run();
    // False when the listing failed or a supported interface could not be opened; those
    // interfaces are added to `refused`.
    bool Scan(class HidDevice& scanner, std::vector<std::string>& refused);
    void CheckClaimed();

    DeviceSlotList& m_slots;
    DeviceWatcherSink& m_sink;
    const std::shared_ptr<StopEvent> m_stop;
    const std::chrono::milliseconds m_safetyPeriod;
    std::atomic<uint64_t> m_passes{0};
    WorkerThread m_thread;  // started and stopped by the owner's thread only
};

}  // namespace ravo
