#pragma once

#include "devices/effects/LightTypes.h"
#include "profile/LightSettings.h"

#include <array>
#include <cstdint>

namespace ravo::effects {

// The steps read the device's light settings (LightSettings); the light thread picks and paces
// the step by the keyboard light copy's mode and speed (also a LightSettings).
using ravo::LightSettings;

// A light copy that sets only what the light thread reads of it.
inline LightSettings LightCopyOf(uint8_t mode, uint8_t speed) {
    LightSettings copy;
    copy.mode = mode;
    copy.speed = speed;
    return copy;
}

inline constexpr size_t kMusicLevels = 25;
inline constexpr size_t kExternalValues = 6;
// 2000 is full scale; far louder values mean nothing more and would overflow the heights.
inline constexpr int32_t kMaxMusicLevel = 65535;

// How mode 29 draws (the profile's music lighting choice).
struct MusicLook {
    uint8_t audioMode = 0;  // visualisation 0..6; others draw nothing
    Rgb background;
    Rgb foreground;
    bool sevenColour = false;  // bars take wheel colours instead of the foreground

    friend bool operator==(const MusicLook&, const MusicLook&) = default;
};

// Per-device state of the running effect. Arithmetic on these bytes is 8-bit on purpose.
struct EffectState {
    uint8_t phase = 0;
    uint8_t colourIndex = 0;
    uint8_t secondIndex = 0;
    uint8_t blinkState = 0;
    uint32_t blinkTime = 0;  // ms tick of the last flash toggle

    std::array<uint8_t, kLightCount> level{};  // L
    std::array<uint8_t, kLightCount> hue{};    // H
    std::array<uint8_t, kLightCount> pulse{};  // S
    std::array<uint8_t, kColumns> columnFlags{};

    // Wave planes P1..P4: one byte per column, bit r = matrix row r.
    std::array<std::array<uint8_t, kColumns>, 4> planes{};
    uint8_t planeCounter = 0;

    // Inputs of the music (29) and external-colour (30) modes.
    std::array<int32_t, kMusicLevels> musicLevels{};
    std::array<int32_t, kMusicLevels> musicColumnFlags{};
    std::array<int32_t, kExternalValues> externalColour{};
    // Until the first colour arrives mode 30 shows the lighting colour rather than a dark board.
    bool externalColourFed = false;
};

}  // namespace ravo::effects
