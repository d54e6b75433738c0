#pragma once

// A manual-reset stop event for worker threads: once Set, every wait returns true until Reset.
// Wake ends the current (or next) timed wait early without setting the event, so a thread that
// sleeps until its next piece of work can be told that the work moved. Waits for a condition
// of the caller's (WaitFor with a predicate) also end when the event is set, so no wait
// outlives a stop request.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace ravo {

class StopEvent {
public:
    using Clock = std::chrono::steady_clock;

    void Set();
    void Reset();
    bool IsSet() const;
    void Wake();

    // A deadline that never passes: the wait ends only when the event is set or woken.
    static constexpr Clock::time_point kNoDeadline = Clock::time_point::max();

    // Waits until the event is set, Wake is called or the deadline passes; true when set.
    bool WaitUntil(Clock::time_point deadline);
    bool WaitFor(std::chrono::nanoseconds timeout) { return WaitUntil(Clock::now() + timeout); }
    // For a thread with nothing to do until it is told; true when set.
    bool WaitForWake() { return WaitUntil(kNoDeadline); }

    // Waits until done() holds (true) or the event is set (false). done() runs under the
    // event's lock; whatever it reads must be changed through Update.
    bool WaitFor(const std::function<bool()>& done);
    // Runs `change` under the event's lock and wakes every waiter.
    void Update(const std::function<void()>& change);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_set = false;          // guarded by m_mutex
    bool m_wakePending = false;  // guarded by m_mutex
};

}  // namespace ravo
