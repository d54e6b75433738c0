#pragma once

// One worker thread with its stop event and the stop protocol: signal the event, wait a bounded
// time for the thread to end, report the outcome on the debug stream. Threads are never killed:
// one that misses its limit is reported ("超时") and then waited for, so every body must keep
// its waits bounded and make blocking calls breakable (the `interrupt` hook of Stop).
// Start, Stop and WaitStopped belong to one owning thread; the body runs on the worker.

#include "threads/StopEvent.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace ravo {

enum class StopResult {
    NotRunning,  // nothing to stop
    Ended,       // ended within the limit
    TimedOut,    // missed the limit; it was waited for afterwards
};

class WorkerThread {
public:
    // `stop` may be shared with whatever else must give up when the thread is stopped (a
    // synchronous hand-over to the UI thread, for one).
    explicit WorkerThread(std::shared_ptr<StopEvent> stop = std::make_shared<StopEvent>());
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts body(stopEvent) on a new thread, stopping a running one first (1000 ms). The event
    // is reset here, before the thread exists, so a Stop right after Start is never lost.
    // `name` (a literal, at most 15 characters) names the thread for the system's tools.
    void Start(std::function<void(StopEvent&)> body, const char* name = nullptr);

    // The stop protocol in one call: RequestStop, then a bounded wait, then the join.
    StopResult Stop(std::chrono::milliseconds limit, const std::function<void()>& interrupt = {});

    // The two halves of Stop, for owners that signal several threads before waiting for any.
    // `interrupt` runs right after the event is signalled (e.g. to break a blocked read).
    void RequestStop(const std::function<void()>& interrupt = {});
    // True when the thread has ended (it is then joined) or never ran.
    bool WaitStopped(std::chrono::milliseconds limit);

    // True from Start until the thread is joined.
    bool IsRunning() const { return m_thread.joinable(); }
    // True while the body has not returned.
    bool IsBusy() const;
    void Wake() { m_stop->Wake(); }

private:
    const std::shared_ptr<StopEvent> m_stop;
    std::thread m_thread;
    mutable std::mutex m_doneMutex;
    std::condition_variable m_doneChanged;
    bool m_done = true;  // guarded by m_doneMutex
};

}  // namespace ravo
