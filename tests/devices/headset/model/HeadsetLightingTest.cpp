// The headset's lighting: its wave over 13 lights and the frame as the twelve output reports
// the headset takes.
#include "devices/headset/model/HeadsetLighting.h"

#include "devices/effects/EffectTables.h"

#include <gtest/gtest.h>

#include <vector>

namespace ravo::effects {
namespace {

using namespace tables;

// With multiColor set, neighbouring lights sit 16 wheel entries apart. From phase 190, the step
// leaves light 0 on kWheel[0], and light 12 lands 192 entries further on, back on the same colour.
TEST(HeadsetEffects, WaveSpreadsTheWheelSixteenStepsPerLight) {
    HeadsetEffects headset;
    LightSettings& s = headset.Engine().Settings();
    s.multiColor = 1;
    s.direction = 1;
    s.brightness = 4;
    headset.Engine().State().phase = 190;
    headset.Step(HeadsetEffects::kWave, 0);
    const LightBuffer& lights = headset.Engine().Lights();
    EXPECT_EQ(lights[0], (LightEntry{kWheel[0].r, kWheel[0].g, kWheel[0].b, 255}));
    EXPECT_EQ(lights[1], (LightEntry{kWheel[16].r, kWheel[16].g, kWheel[16].b, 255}));
    EXPECT_EQ(lights[12], (LightEntry{kWheel[0].r, kWheel[0].g, kWheel[0].b, 255}));  // 192 wraps
}

// In single colour the step moves phase from 0 to 3, and lights sit 10 breath steps apart. Light 0
// reads kBreath96[3] and light 1 reads kBreath96[13], each scaled by red 255.
TEST(HeadsetEffects, SingleColourWaveMovesThreeStepsAndSpacesTen) {
    HeadsetEffects headset;
    LightSettings& s = headset.Engine().Settings();
    s.multiColor = 0;
    s.direction = 1;
    s.brightness = 4;
    s.red = 255;
    headset.Engine().State().phase = 0;
    headset.StepLightWave();
    const uint8_t phase = headset.Engine().State().phase;
    EXPECT_EQ(phase, 3);
    const LightBuffer& lights = headset.Engine().Lights();
    EXPECT_EQ(lights[0].c0, kBreath96[3] * 255 / 255);
    EXPECT_EQ(lights[1].c0, kBreath96[13] * 255 / 255);
}

// Builds a list of count copies of one entry.
std::vector<LightEntry> Lights(size_t count, LightEntry entry) {
    return std::vector<LightEntry>(count, entry);
}

TEST(HeadsetReports, TwelveReportsInRegisterOrderEachZeroFilled) {
    std::vector<LightEntry> lights(13);
    for (size_t i = 0; i < lights.size(); ++i)
        lights[i] = LightEntry{static_cast<uint8_t>(10 + i), static_cast<uint8_t>(40 + i),
                               static_cast<uint8_t>(80 + i), 255};
    HeadsetReports reports;
    // A previous frame's bytes must not survive in the short reports.
    for (auto& r : reports)
        r.fill(0xEE);
    BuildHeadsetReports(lights, reports);
    const uint8_t order[12][2] = {{0x22, 0xAA}, {0x22, 0xAD}, {0x44, 0xAA}, {0x44, 0xAD},
                                  {0x22, 0xAB}, {0x22, 0xAE}, {0x44, 0xAB}, {0x44, 0xAE},
                                  {0x22, 0xAC}, {0x22, 0xAF}, {0x44, 0xAC}, {0x44, 0xAF}};
    // Report r carries component r/4 (red, green, blue). Even reports hold lights 0 to 6 and odd
    // ones lights 7 to 12, each scaled by brightness 255 as (v*255)>>8; for example, light 0's red
    // 10 becomes 9. Bytes after the last light are zero.
    for (size_t r = 0; r < kHeadsetReportCount; ++r) {
        SCOPED_TRACE(r);
        const HeadsetReport& report = reports[r];
        EXPECT_EQ(report[0], 0xFF);
        EXPECT_EQ(report[1], order[r][0]);
        EXPECT_EQ(report[2], order[r][1]);
        EXPECT_EQ(report[3], 0);
        const size_t component = r / 4;
        const size_t first = r % 2 == 0 ? 0 : 7;
        const size_t count = first == 0 ? 7 : 6;
        for (size_t i = 0; i < count; ++i) {
            const uint8_t base = component == 0 ? 10 : component == 1 ? 40 : 80;
            EXPECT_EQ(report[4 + i], ((base + first + i) * 255) >> 8) << "light " << first + i;
        }
        for (size_t i = 4 + count; i < kHeadsetReportLength; ++i)
            EXPECT_EQ(report[i], 0) << "byte " << i;
    }
}

TEST(HeadsetReports, FullWhiteIsLimitedAndMissingLightsAreDark) {
    HeadsetReports reports;
    // Full white is capped at kHeadsetComponentLimit for every light. A register byte of 0xAD or
    // above marks a six-light report.
    BuildHeadsetReports(Lights(13, LightEntry{255, 255, 255, 255}), reports);
    for (const HeadsetReport& report : reports) {
        const size_t count = report[2] >= 0xAD ? 6 : 7;
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(report[4 + i], kHeadsetComponentLimit);
    }
    // Fewer lights than the headset has: the rest stay dark; brightness scales the colour.
    BuildHeadsetReports(Lights(3, LightEntry{200, 100, 50, 128}), reports);
    // At brightness 128, red 200 becomes 100, green 100 becomes 50 and light 2's blue 50 becomes
    // 25. Light 3 in report 0 and light 7 in report 1 stay 0.
    EXPECT_EQ(reports[0][4], (200 * 128) >> 8);
    EXPECT_EQ(reports[4][4], (100 * 128) >> 8);
    EXPECT_EQ(reports[8][6], (50 * 128) >> 8);
    EXPECT_EQ(reports[0][7], 0);
    EXPECT_EQ(reports[1][4], 0);
}

}  // namespace
}  // namespace ravo::effects
