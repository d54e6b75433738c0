#pragma once

// The one form of a lighting choice from the page to the effect engine: the 14 bytes of the
// profile's "LightInfo". Plain data, so the effect engine can take it without the profile code.

#include <cstdint>

namespace ravo {

struct LightSettings {
    uint8_t mode = 0;        // "SelectItem": position in the lighting panel's mode list
    uint8_t brightness = 0;  // "Light", 0..4
    uint8_t speed = 0;       // "Speed", 0..4
    uint8_t direction = 0;   // "Fx": 0 backward, otherwise forward
    uint8_t multiColor = 0;  // "MultiColor", 0 or 1
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t reserved[3] = {0, 0, 0};  // not stored in the file
    uint8_t zzccLedMode = 0;          // "ZZCCLedMode"
    uint8_t customGroup = 0;          // "CustomGroup": custom colour page shown in mode 20
    uint8_t oldLedMode = 0;           // "OldLedmode": the mode a game event replaced

    friend bool operator==(const LightSettings&, const LightSettings&) = default;
};
static_assert(sizeof(LightSettings) == 14);

}  // namespace ravo
