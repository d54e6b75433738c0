/*
 * Runs one body on a std::thread and marks its end with a done flag under a separate mutex.
 * Because the owner waits on that flag, the wait can have a time limit before the join, which
 * std::thread::join alone does not offer. Start resets the shared stop event, and Stop (or
 * RequestStop then WaitStopped) sets it, waits and joins.
 */
#include "threads/WorkerThread.h"

#include "threads/ThreadLog.h"

#include <pthread.h>

namespace ravo {

WorkerThread::WorkerThread(std::shared_ptr<StopEvent> stop) : m_stop(std::move(stop)) {}

WorkerThread::~WorkerThread() {
    Stop(std::chrono::milliseconds(1000));
}

void WorkerThread::Start(std::function<void(StopEvent&)> body, const char* name) {
    // Stopping first keeps at most one thread per object, and the reset has to come after it
    // because Stop leaves the event set.
    Stop(std::chrono::milliseconds(1000));
    m_stop->Reset();
    {
        std::scoped_lock lock(m_doneMutex);
        // Cleared before the thread starts, so IsBusy and WaitStopped never see the done flag of
        // the previous run.
        m_done = false;
    }
    m_thread = std::thread([this, body = std::move(body), name] {
        if (name != nullptr) {
            // Seen in top -H and /proc; the kernel keeps at most 15 characters.
            pthread_setname_np(pthread_self(), name);
        }
        body(*m_stop);
        {
            std::scoped_lock lock(m_doneMutex);
            m_done = true;
        }
        m_doneChanged.notify_all();
    });
}

void WorkerThread::RequestStop(const std::function<void()>& interrupt) {
    m_stop->Set();
    // With no thread there is nothing blocked to break, so the hook is skipped.
    if (interrupt && m_thread.joinable()) {
        interrupt();
    }
}

bool WorkerThread::WaitStopped(std::chrono::milliseconds limit) {
    if (!m_thread.joinable()) {
        return true;
    }
    {
        std::unique_lock lock(m_doneMutex);
        if (!m_doneChanged.wait_for(lock, limit, [this] { return m_done; })) {
            return false;
        }
    }
    m_thread.join();
    return true;
}

bool WorkerThread::IsBusy() const {
    std::scoped_lock lock(m_doneMutex);
    return !m_done;
}

StopResult WorkerThread::Stop(std::chrono::milliseconds limit,
                              const std::function<void()>& interrupt) {
    if (!m_thread.joinable()) {
        return StopResult::NotRunning;
    }
    RequestStop(interrupt);
    const bool ended = WaitStopped(limit);
    if (ended) {
        ThreadDebugLine("线程退出：：对象处于激发状态");
    } else {
        ThreadDebugLine("线程退出：：对象处于非激发状态，超时");
        m_thread.join();
    }
    return ended ? StopResult::Ended : StopResult::TimedOut;
}

}  // namespace ravo
