#pragma once

#include "threads/WorkerThread.h"

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ravo {

// A background thread the main window owns: asked to stop, then given a bounded time to end.
class Worker {
public:
    virtual ~Worker() = default;
    virtual std::string Name() const = 0;
    // Signals the worker's stop event; returns at once.
    virtual void RequestStop() = 0;
    // Waits at most `limit` for the thread to end; true when it has ended (and is joined).
    virtual bool WaitStopped(std::chrono::milliseconds limit) = 0;
};

// A Worker whose body runs on a WorkerThread named after the worker (first 15 characters).
class SlotThread : public Worker {
public:
    SlotThread(std::string name, std::function<void(StopEvent&)> body) : m_name(std::move(name)) {
        m_threadName = m_name.substr(0, 15);
        m_thread.Start(std::move(body), m_threadName.c_str());
    }
    std::string Name() const override { return m_name; }
    void RequestStop() override { m_thread.RequestStop(); }
    bool WaitStopped(std::chrono::milliseconds limit) override {
        return m_thread.WaitStopped(limit);
    }

private:
    std::string m_name;
    std::string m_threadName;  // outlives the thread, which reads it at start
    WorkerThread m_thread;     // last: stopped before the names go
};

// The main window's twenty worker slots (0: device watcher, 8: synchronised lighting).
class WorkerSlots {
public:
    static constexpr int kSlotCount = 20;
    static constexpr int kWatcherSlot = 0;
    static constexpr int kSyncLightingSlot = 8;
    static constexpr std::chrono::milliseconds kStopLimit{1000};

    WorkerSlots() = default;
    ~WorkerSlots();
    WorkerSlots(const WorkerSlots&) = delete;
    WorkerSlots& operator=(const WorkerSlots&) = delete;

    // False when the slot is out of range or taken.
    bool Start(int slot, std::unique_ptr<Worker> worker);
    Worker* At(int slot) const;

    // Signals every worker first, then waits for each in slot order, at most `limit` each.
    // Returns the names of the workers that did not end in time (they are waited for anyway:
    // every wait of a worker is bounded, so it ends soon after).
    std::vector<std::string> StopAll(std::chrono::milliseconds limit = kStopLimit);

private:
    std::array<std::unique_ptr<Worker>, kSlotCount> m_slots;
};

}  // namespace ravo
