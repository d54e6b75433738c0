#include "device/hid/HidBus.h"

namespace ravo {

HidBus& HidBus::Instance() {
    static HidBus bus;
    return bus;
}

void HidBus::SetBackends(std::vector<std::shared_ptr<HidBackend>> backends) {
    std::lock_guard lock(m_mutex);
    m_backends = std::move(backends);
}

std::vector<std::shared_ptr<HidBackend>> HidBus::Backends() const {
    std::lock_guard lock(m_mutex);
    return m_backends;
}

bool HidBus::Enumerate(std::vector<std::string>& paths, size_t* failedBackends) const {
    // Listing may take a while on the real bus: work on a copy so SetBackends never waits.
    const auto backends = Backends();
    size_t failed = 0;
    std::vector<std::string> listed;
    for (const auto& backend : backends) {
        // What a failing listing gathered before it failed is not trusted.
        listed.clear();
        if (backend->Enumerate(listed))
            paths.insert(paths.end(), listed.begin(), listed.end());
        else
            ++failed;
    }
    if (failedBackends)
        *failedBackends = failed;
    return backends.empty() || failed < backends.size();
}

std::unique_ptr<HidConnection> HidBus::Open(const std::string& path,
                                            const HidOpenOptions& options) const {
    for (const auto& backend : Backends())
        if (backend->Owns(path))
            return backend->Open(path, options);
    return nullptr;
}

std::string HidBus::DeviceNode(const std::string& path) const {
    for (const auto& backend : Backends())
        if (backend->Owns(path))
            return backend->DeviceNode(path);
    return {};
}

std::vector<std::shared_ptr<void>> HidBus::WatchChanges(const HidChangeListener& listener,
                                                        bool* everyBackend) const {
    std::vector<std::shared_ptr<void>> handles;
    bool all = true;
    for (const auto& backend : Backends()) {
        if (auto handle = backend->WatchChanges(listener))
            handles.push_back(std::move(handle));
        else
            all = false;
    }
    if (everyBackend)
        *everyBackend = all;
    return handles;
}

}  // namespace ravo
