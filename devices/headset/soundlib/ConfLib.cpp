// The exports: argument checks and the device lists; the work is the backend's.
#include "devices/headset/soundlib/AudioBackend.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace osconf {

namespace {

// One mutex covers every export, so only one caller at a time uses the backend and the lists.
std::mutex g_mutex;
std::unique_ptr<AudioBackend> g_backend;  // guarded by g_mutex
// CreateDeviceList fills one list for each of flows 0 and 1.
std::vector<OsConfDevice> g_lists[2];     // guarded by g_mutex

bool ValidFlow(int flow) {
    return flow == OSCONF_FLOW_RENDER || flow == OSCONF_FLOW_CAPTURE;
}

}  // namespace

bool IsFloatProperty(std::string_view name) {
    return name == "VolumeScalarControl" || name == "AAVolumeScalarControl" ||
           name == "VolumeControl" || name == "AAVolumeControl";
}

bool HasNoLinuxBackend(std::string_view name) {
    constexpr std::string_view kNone[] = {"Enable_MAGICVOICE", "MagicVoice_Selection",
                                          "Enable_MICECHO",    "VirtualSurroundEffectControl",
                                          "Enable_RFX_GFX",    "RFX_ENVIRONMENT",
                                          "RFX_ROOMSIZE",      "Enable_ENC_LFX"};
    return std::find(std::begin(kNone), std::end(kNone), name) != std::end(kNone);
}

int EqBand(std::string_view name) {
    constexpr std::string_view kPrefix = "EQ_Slider";
    if (!name.starts_with(kPrefix))
        return -1;
    // Only "EQ_Slider1" through "EQ_Slider9" and "EQ_Slider10" match; "EQ_Slider0", "EQ_Slider01"
    // and "EQ_Slider11" give -1.
    const std::string_view digits = name.substr(kPrefix.size());
    if (digits == "10")
        return 9;
    if (digits.size() == 1 && digits[0] >= '1' && digits[0] <= '9')
        return digits[0] - '1';
    return -1;
}

float AsFloat(uint32_t bits) {
    float f = 0;
    // memcpy reinterprets the 32 bits as a float without breaking C++ aliasing rules.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::string FormatValue(std::string_view name, uint32_t bits) {
    char text[64];
    if (IsFloatProperty(name))
        std::snprintf(text, sizeof text, "%g", static_cast<double>(AsFloat(bits)));
    else
        std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(bits));
    return text;
}

}  // namespace osconf

using namespace osconf;

extern "C" {

int ConfLibInit(void) {
    std::scoped_lock lock(g_mutex);
    // The backend is made once and kept, but every call runs Init again. Like the other exports,
    // it returns 0 on success and 1 on failure.
    if (!g_backend)
        g_backend = MakeBackend();
    return g_backend && g_backend->Init() ? 0 : 1;
}

int ConfLibUnInit(void) {
    std::scoped_lock lock(g_mutex);
    // Afterwards, backend calls return 1 until ConfLibInit runs again, and both device lists are
    // empty.
    g_backend.reset();
    g_lists[0].clear();
    g_lists[1].clear();
    return 0;
}

int CreateDeviceList(void) {
    std::scoped_lock lock(g_mutex);
    if (!g_backend)
        return 1;
    // The lists are snapshots. GetDeviceCount and GetDeviceById read these lists, not the backend,
    // so a headset change appears only after another CreateDeviceList.
    for (int flow = 0; flow < 2; ++flow)
        g_lists[flow] = g_backend->Devices(flow);
    return 0;
}

int GetDeviceCount(int flow, int* count) {
    std::scoped_lock lock(g_mutex);
    if (!ValidFlow(flow) || count == nullptr)
        return 1;
    *count = static_cast<int>(g_lists[flow].size());
    return 0;
}

int GetDeviceById(int flow, int index, OsConfDevice* device) {
    std::scoped_lock lock(g_mutex);
    if (!ValidFlow(flow) || device == nullptr || index < 0 ||
        static_cast<size_t>(index) >= g_lists[flow].size())
        return 1;
    *device = g_lists[flow][static_cast<size_t>(index)];
    return 0;
}

int PropertyControl(OsConfDevice device, const char* name, void* value, void* extra,
                    int direction) {
    std::scoped_lock lock(g_mutex);
    if (!g_backend || name == nullptr || value == nullptr)
        return 1;
    if (direction == OSCONF_READ) {
        std::string text;
        if (!g_backend->Read(device, name, text))
            return 1;
        // The text is cut to OSCONF_VALUE_BUFFER - 1 characters and terminated, so `value` must
        // hold OSCONF_VALUE_BUFFER bytes.
        const size_t n = std::min(text.size(), size_t{OSCONF_VALUE_BUFFER - 1});
        std::memcpy(value, text.data(), n);
        static_cast<char*>(value)[n] = '\0';
        return 0;
    }
    if (direction != OSCONF_WRITE)
        return 1;
    uint32_t bits = 0;
    // A write always takes the first four bytes of `value` as the raw bits, whatever type the
    // property has.
    std::memcpy(&bits, value, sizeof bits);
    return g_backend->Write(device, name, bits, extra) ? 0 : 1;
}

// The callback is accepted but never stored or called.
int RegisterCallbackFunction(void (*)(void*), void*) {
    return 0;
}

// The ASIO panel and the test-sound calls always report failure.
int ShowAsioPanel(void) {
    return 1;
}

int PlayTestSound(OsConfDevice) {
    return 1;
}

int StopTestSound(OsConfDevice) {
    return 1;
}

int CloseTestSound(OsConfDevice) {
    return 1;
}

}  // extern "C"
