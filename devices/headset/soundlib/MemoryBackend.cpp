// The in-memory build: one headphone and one microphone whose properties live in a table, so
// the program's audio settings can be exercised without sound hardware. Like the system build
// it refuses what Linux has no backend for. Test hooks (exported, outside the library's own
// interface) read the writes made so far and make every property call fail.
#include "devices/headset/soundlib/AudioBackend.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace osconf {

namespace {

std::mutex g_memoryMutex;
std::map<std::pair<int, std::string>, std::string, std::less<>> g_values;  // g_memoryMutex
std::string g_log;                                                         // g_memoryMutex
std::atomic<bool> g_failing{false};

class MemoryBackend : public AudioBackend {
public:
    bool Init() override { return !g_failing.load(); }

    std::vector<OsConfDevice> Devices(int flow) override {
        if (flow == OSCONF_FLOW_RENDER)
            return {{1, OSCONF_TYPE_HEADPHONES, 0, OSCONF_STATE_ACTIVE}};
        return {{2, OSCONF_TYPE_MICROPHONE, 0, OSCONF_STATE_ACTIVE}};
    }

    bool Read(const OsConfDevice& device, std::string_view name, std::string& text) override {
        if (g_failing.load() || HasNoLinuxBackend(name))
            return false;
        if (name == "GetSupportFeature") {
            text = kNoFeatures;
            return true;
        }
        if (name == "GetAAMaxVol") {
            text = "100";
            return true;
        }
        std::scoped_lock lock(g_memoryMutex);
        const auto it = g_values.find(std::make_pair(Flow(device), std::string(name)));
        if (it == g_values.end())
            return false;
        text = it->second;
        return true;
    }

    bool Write(const OsConfDevice& device, std::string_view name, uint32_t bits,
               const void*) override {
        if (g_failing.load() || HasNoLinuxBackend(name))
            return false;
        const std::string text = FormatValue(name, bits);
        std::scoped_lock lock(g_memoryMutex);
        g_values[std::make_pair(Flow(device), std::string(name))] = text;
        g_log += std::to_string(Flow(device)) + " " + std::string(name) + " " + text + "\n";
        return true;
    }

private:
    static int Flow(const OsConfDevice& device) {
        return device.type == OSCONF_TYPE_MICROPHONE ? OSCONF_FLOW_CAPTURE : OSCONF_FLOW_RENDER;
    }
};

}  // namespace

std::unique_ptr<AudioBackend> MakeBackend() {
    return std::make_unique<MemoryBackend>();
}

}  // namespace osconf

extern "C" {

// Every write so far as lines "flow name value"; returns the length the whole log needs.
OSCONF_API int OsConfMemoryLog(char* buffer, int size) {
    std::scoped_lock lock(osconf::g_memoryMutex);
    const std::string& log = osconf::g_log;
    if (buffer != nullptr && size > 0) {
        const size_t n = std::min(log.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, log.data(), n);
        buffer[n] = '\0';
    }
    return static_cast<int>(log.size());
}

// Forgets every value and the log.
OSCONF_API void OsConfMemoryReset(void) {
    std::scoped_lock lock(osconf::g_memoryMutex);
    osconf::g_values.clear();
    osconf::g_log.clear();
}

OSCONF_API void OsConfMemorySetFailing(int failing) {
    osconf::g_failing.store(failing != 0);
}

}  // extern "C"
