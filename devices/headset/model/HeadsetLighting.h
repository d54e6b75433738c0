#pragma once

// The headset's lighting: the pad's effects on 13 lights, with the headset's own wave, and the
// frame as the twelve HID output reports the headset takes.

#include "devices/effects/LightEntry.h"
#include "devices/pad/model/MousePadEffects.h"

#include <array>
#include <cstdint>
#include <span>

namespace ravo::effects {

class HeadsetEffects : public MousePadEffects {
public:
    static constexpr size_t kHeadsetLights = 13;
    // The pad's steps, but the wave is the headset's. The pad's chases run over the pad's pairs;
    // the headset shows only its first 13 lights, so the missing pair lights fall away.
    static constexpr WaveShape kHeadsetWave{kHeadsetLights, 16, 3, 0, 10};

    HeadsetEffects() : MousePadEffects(kHeadsetWave) {}
};

inline constexpr size_t kHeadsetReportCount = 12;
inline constexpr size_t kHeadsetReportLength = 17;
// The headset cannot show a component above this.
inline constexpr uint8_t kHeadsetComponentLimit = 247;
using HeadsetReport = std::array<uint8_t, kHeadsetReportLength>;
using HeadsetReports = std::array<HeadsetReport, kHeadsetReportCount>;

// The frame for the headset's 13 lights (missing ones dark): each colour scaled by its light's
// brightness and limited, every report zero-filled, in the order the headset takes them.
void BuildHeadsetReports(std::span<const LightEntry> lights, HeadsetReports& reports);

}  // namespace ravo::effects
