#pragma once

#include "devices/headset/soundlib/osConfLib.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace ravo {

// The headset's audio library, loaded at run time: the render (headphones) and capture
// (microphone) devices it chose and typed property access on them. A library that did not
// load or has no such device makes every property call fail. UI thread only.
class HeadsetAudio {
public:
    enum Flow { kRender = OSCONF_FLOW_RENDER, kCapture = OSCONF_FLOW_CAPTURE };

    // One device record as the library gives it, with its three feature words.
    struct Device {
        bool present = false;
        OsConfDevice record{};
        std::array<uint32_t, 3> features{};
    };

    HeadsetAudio() = default;
    ~HeadsetAudio();
    HeadsetAudio(const HeadsetAudio&) = delete;
    HeadsetAudio& operator=(const HeadsetAudio&) = delete;

    // RAVO_TKL_AUDIO_LIB when set, else the program's folder + "SDK/osConfLib.so".
    static QString LibraryPath();

    // dlopen and resolve every export; false (with Error()) when the file or an export is missing.
    bool Load(const QString& path);
    bool Loaded() const { return m_handle != nullptr; }
    // ConfLibInit; false when the library refused.
    bool Initialise();
    // CreateDeviceList and the choice of the render and capture devices with their features;
    // false when the library lists no render device. `featuresOk` is false when a feature
    // answer had fewer than seven items.
    bool SelectDevices(bool* featuresOk);
    const Device& DeviceOf(Flow flow) const { return flow == kRender ? m_render : m_capture; }
    QString Error() const { return m_error; }

    std::optional<QString> ReadText(Flow flow, const char* name);
    std::optional<double> ReadNumber(Flow flow, const char* name);
    bool WriteInt(Flow flow, const char* name, int32_t value);
    // A float with an optional extra block of 32-bit values.
    bool WriteFloat(Flow flow, const char* name, float value, const int32_t* extra = nullptr,
                    size_t extraCount = 0);
    bool WriteIntWithExtra(Flow flow, const char* name, int32_t value, const int32_t* extra,
                           size_t extraCount);

    // Scalar volume (0..1) as the panel's 0..100, rounded so a value reads back as written.
    static int ScalarToPercent(double scalar);

private:
    bool Write(Flow flow, const char* name, uint32_t bits, const int32_t* extra, size_t extraCount);
    std::optional<Device> Pick(int flow, int type, int state, int count);
    void ReadFeatures(Device& device, bool* featuresOk);

    void* m_handle = nullptr;
    QString m_error;
    ConfLibInitFn m_init = nullptr;
    CreateDeviceListFn m_createList = nullptr;
    GetDeviceCountFn m_count = nullptr;
    GetDeviceByIdFn m_byId = nullptr;
    PropertyControlFn m_property = nullptr;
    Device m_render;
    Device m_capture;
    // Exchange areas: set value, set extra, get value, get extra.
    std::array<std::array<char, OSCONF_VALUE_BUFFER>, 4> m_buffers{};
};

}  // namespace ravo
