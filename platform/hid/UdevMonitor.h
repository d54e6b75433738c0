#pragma once

// Watches the system's hidraw nodes come and go through udev, on a thread of its own, and
// tells its listeners. Where no udev daemon runs, the kernel's own device events are used.

#include "device/hid/HidChangeListeners.h"

#include <memory>

namespace ravo::platform {

class UdevMonitor {
public:
    // Null when udev cannot be watched (the caller then lists regularly).
    static std::unique_ptr<UdevMonitor> Start(HidChangeListeners& listeners);
    virtual ~UdevMonitor() = default;
};

}  // namespace ravo::platform
