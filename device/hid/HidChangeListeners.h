#pragma once

// The listeners a HID backend tells when its interfaces may have come or gone (see
// HidBackend::WatchChanges). Safe from any thread; a listener runs without any lock held.

#include "device/hid/HidBackend.h"

#include <memory>
#include <mutex>
#include <vector>

namespace ravo {

class HidChangeListeners {
public:
    // Registered until the returned handle is released.
    std::shared_ptr<void> Add(HidChangeListener listener);
    // Calls every registered listener; true when there is at least one.
    bool NotifyAll() const;
    bool Empty() const;

private:
    mutable std::mutex m_mutex;
    mutable std::vector<std::weak_ptr<HidChangeListener>> m_listeners;  // guarded by m_mutex
};

}  // namespace ravo
