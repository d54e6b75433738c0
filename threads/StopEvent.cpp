/*
 * Implements a manual-reset event over one mutex and condition variable: Set, Wake and Update
 * change state under the lock and notify every waiter after releasing it, while waits recheck
 * their predicate under that same lock, so no change is missed.
 */
#include "threads/StopEvent.h"

namespace ravo {

void StopEvent::Set() {
    {
        std::scoped_lock lock(m_mutex);
        m_set = true;
    }
    m_changed.notify_all();
}

void StopEvent::Reset() {
    std::scoped_lock lock(m_mutex);
    m_set = false;
    m_wakePending = false;
}

bool StopEvent::IsSet() const {
    std::scoped_lock lock(m_mutex);
    return m_set;
}

void StopEvent::Wake() {
    {
        std::scoped_lock lock(m_mutex);
        m_wakePending = true;
    }
    m_changed.notify_all();
}

bool StopEvent::WaitUntil(Clock::time_point deadline) {
    std::unique_lock lock(m_mutex);
    const auto told = [this] { return m_set || m_wakePending; };
    if (deadline == kNoDeadline)
        m_changed.wait(lock, told);
    else
        m_changed.wait_until(lock, deadline, told);
    // A pending wake is cleared by whichever wait ends first, even one ended by a timeout or a
    // set, so an early Wake ends the next wait but not the one after.
    m_wakePending = false;
    return m_set;
}

bool StopEvent::WaitFor(const std::function<bool()>& done) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_set || done(); });
    // Rechecked so a condition that is met while the event is also set still reports true.
    return done();
}

void StopEvent::Update(const std::function<void()>& change) {
    {
        std::scoped_lock lock(m_mutex);
        change();
    }
    m_changed.notify_all();
}

}  // namespace ravo
