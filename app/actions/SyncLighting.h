#pragma once

// "Same effect on all devices": the effects every device kind can show, each kind's mode for
// them, and the settings the synchronised lighting worker paints from.

#include "profile/LightSettings.h"

#include <cstdint>
#include <mutex>

namespace ravo {

// The common effects: 0 breathe, 1 static, 2 flash, 3 spectrum, 4 off.
inline constexpr int kCommonEffectCount = 5;

// The common effect a device's mode stands for, or -1. The kind is the catalogue's type code;
// a device behind its receiver (6, 9) counts as its own kind.
int CommonEffectOfMode(int deviceType, int mode);
// The mode of that kind for a common effect, or -1 for an unknown kind or effect.
int ModeOfCommonEffect(int deviceType, int effect);

struct SyncLightingSettings {
    uint8_t effect = 0;
    uint8_t brightness = 0;
    uint8_t speed = 0;
    uint8_t direction = 0;
    uint8_t multiColour = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    friend bool operator==(const SyncLightingSettings&, const SyncLightingSettings&) = default;
};

// Process-wide: written on the UI thread, read by the synchronised lighting worker.
class SyncLightingStore {
public:
    static SyncLightingStore& Instance();

    // Takes the effect and the settings' brightness .. blue.
    void Store(int effect, const LightSettings& from);
    SyncLightingSettings Get() const;

private:
    mutable std::mutex m_mutex;
    SyncLightingSettings m_settings;  // guarded by m_mutex
};

}  // namespace ravo
