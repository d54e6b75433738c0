/*
 * Keeps listeners as weak references to shared functions whose owning pointers are handed back as
 * handles, so releasing a handle unregisters the listener. Add prunes dead entries, and NotifyAll
 * takes strong references under the lock and makes the calls after the lock is released.
 */
#include "device/hid/HidChangeListeners.h"

#include <algorithm>

namespace ravo {

std::shared_ptr<void> HidChangeListeners::Add(HidChangeListener listener) {
    auto handle = std::make_shared<HidChangeListener>(std::move(listener));
    std::lock_guard lock(m_mutex);
    std::erase_if(m_listeners, [](const auto& weak) { return weak.expired(); });
    m_listeners.push_back(handle);
    return handle;
}

bool HidChangeListeners::NotifyAll() const {
    std::vector<std::shared_ptr<HidChangeListener>> live;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& weak : m_listeners)
            if (auto listener = weak.lock())
                live.push_back(std::move(listener));
    }
    // The strong copies keep each listener alive through its call, even if its handle is released
    // meanwhile.
    for (const auto& listener : live)
        (*listener)();
    return !live.empty();
}

bool HidChangeListeners::Empty() const {
    std::lock_guard lock(m_mutex);
    return std::none_of(m_listeners.begin(), m_listeners.end(),
                        [](const auto& weak) { return !weak.expired(); });
}

}  // namespace ravo
