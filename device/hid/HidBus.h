#pragma once

#include "device/hid/HidBackend.h"
#include "device/hid/HidNodeReader.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ravo {

// The process-wide set of HID backends every HidDevice lists and opens through: the real
// bus, the virtual bus, or both. Chosen once at start-up (and by tests).
class HidBus {
public:
    static HidBus& Instance();

    void SetBackends(std::vector<std::shared_ptr<HidBackend>> backends);
    std::vector<std::shared_ptr<HidBackend>> Backends() const;

    // Lists every backend in order. A backend whose listing failed adds nothing, and the
    // others' interfaces are listed all the same; false only when every backend failed.
    // failedBackends (optional) counts the failures.
    bool Enumerate(std::vector<std::string>& paths, size_t* failedBackends = nullptr) const;
    // A collection opened for reading shares one reader with the other collections of its
    // node that this process reads (see HidNodeReader); an exclusive open has the node alone.
    std::unique_ptr<HidConnection> Open(const std::string& path,
                                        const HidOpenOptions& options) const;
    // The device file behind `path` (HidBackend::DeviceNode); empty when it has none.
    std::string DeviceNode(const std::string& path) const;
    // Watches every backend for changes (HidBackend::WatchChanges); `everyBackend` tells whether
    // all of them can tell of changes. Releasing the handles ends the watch.
    std::vector<std::shared_ptr<void>> WatchChanges(const HidChangeListener& listener,
                                                    bool* everyBackend) const;

private:
    std::unique_ptr<HidConnection> OpenSharingReads(const std::shared_ptr<HidBackend>& backend,
                                                    const std::string& node,
                                                    const std::string& path,
                                                    const HidOpenOptions& options) const;

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<HidBackend>> m_backends;  // guarded by m_mutex
    // The node readers in use, by backend and node path; guarded by m_readersMutex.
    mutable std::mutex m_readersMutex;
    mutable std::map<std::pair<const HidBackend*, std::string>, std::weak_ptr<HidNodeReader>>
        m_readers;
};

}  // namespace ravo
