/*
 * Turns a frame into the headset's twelve reports. The red, green and blue of each of the first 13
 * lights are scaled by that light's brightness and capped at 247. Each component then goes out as
 * lights 0..6 and 7..12, to both addresses.
 */
#include "devices/headset/model/HeadsetLighting.h"

#include <algorithm>

namespace ravo::effects {

namespace {

constexpr uint8_t kReportId = 0xFF;

struct ReportPlace {
    uint8_t address;
    uint8_t reg;
    uint8_t component;  // 0 red, 1 green, 2 blue
    uint8_t firstLight;
};

// Lights 0..6 and 7..12 of one component, to both addresses.
constexpr ReportPlace kPlaces[kHeadsetReportCount] = {
    {0x22, 0xAA, 0, 0}, {0x22, 0xAD, 0, 7}, {0x44, 0xAA, 0, 0}, {0x44, 0xAD, 0, 7},
    {0x22, 0xAB, 1, 0}, {0x22, 0xAE, 1, 7}, {0x44, 0xAB, 1, 0}, {0x44, 0xAE, 1, 7},
    {0x22, 0xAC, 2, 0}, {0x22, 0xAF, 2, 7}, {0x44, 0xAC, 2, 0}, {0x44, 0xAF, 2, 7},
};

}  // namespace

void BuildHeadsetReports(std::span<const LightEntry> lights, HeadsetReports& reports) {
    std::array<std::array<uint8_t, HeadsetEffects::kHeadsetLights>, 3> components{};
    // If there are fewer than 13 entries, the missing lights stay at 0.
    const size_t count = std::min(lights.size(), HeadsetEffects::kHeadsetLights);
    for (size_t i = 0; i < count; ++i) {
        const LightEntry& e = lights[i];
        const uint8_t rgb[3] = {e.c0, e.c1, e.c2};
        // Each value is (c * brightness) >> 8: 200 at 128 gives 100, and 255 at 255 gives 254,
        // which is capped to 247.
        for (size_t c = 0; c < 3; ++c)
            components[c][i] = static_cast<uint8_t>(
                std::min((rgb[c] * e.brightness) >> 8, int{kHeadsetComponentLimit}));
    }
    for (size_t r = 0; r < kHeadsetReportCount; ++r) {
        const ReportPlace& place = kPlaces[r];
        HeadsetReport& report = reports[r];
        // Each report on its own: a short one must not carry the previous report's last byte.
        report.fill(0);
        report[0] = kReportId;
        report[1] = place.address;
        report[2] = place.reg;
        // Copies seven or six bytes starting at byte 4; byte 3 and the tail stay zero.
        const size_t n = place.firstLight == 0 ? 7 : HeadsetEffects::kHeadsetLights - 7;
        std::copy_n(components[place.component].begin() + place.firstLight, n, report.begin() + 4);
    }
}

}  // namespace ravo::effects
