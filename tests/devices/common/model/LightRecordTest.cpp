// ctest-labels: asan
#include "devices/common/model/LightRecord.h"

#include <gtest/gtest.h>

namespace ravo {
namespace {

namespace lr = light_record;

// The list is out of order so that the mapping can be seen: program mode i is sent as
// kModeValues[i], and mode 2 goes out as 12.
const std::vector<int> kModeValues = {7, 3, 12, 5};

TEST(LightRecord, EncodesProfileLightingAndSystemBytes) {
    LightSettings light{};
    light.mode = 2;
    light.brightness = 3;
    light.speed = 1;
    light.direction = 1;
    light.multiColor = 1;
    light.red = 10;
    light.green = 20;
    light.blue = 30;
    light.zzccLedMode = 2;
    light.customGroup = 4;
    SystemStageWords sys = {0x00020005u, 0x00030001u, 0x00010001u};
    // Light speed 1 is written as 3 in byte 3. The tail bytes come from the system words, and
    // custom group 4 is the last byte.
    const LightRecord r = EncodeLightRecord(light, sys, 0, kModeValues);
    const LightRecord expected = {0, 12, 3, 3, 1, 1, 10, 20, 30, 0, 0, 0, 0,
                                  0, 0,  0, 0, 0, 2, 1,  1,  1,  3, 0, 0, 4};
    EXPECT_EQ(r, expected);
}

TEST(LightRecord, ModesWithoutACodeUseTheFirstEntry) {
    struct Case {
        uint8_t mode;
        std::vector<int> values;
        uint8_t sent;
    } cases[] = {{40, kModeValues, 7}, {31, kModeValues, 7}, {9, kModeValues, 7},
                 {3, kModeValues, 5},  {3, {}, 0},           {0, {300}, 300 & 0xFF}};
    for (const auto& c : cases) {
        LightSettings light{};
        light.mode = c.mode;
        EXPECT_EQ(EncodeLightRecord(light, {}, 0, c.values)[lr::kMode], c.sent) << int(c.mode);
    }
}

TEST(LightRecord, ReadRecordTurnsBackIntoTheProgramsTerms) {
    LightRecord r = {9, 5, 4, 1, 0, 1, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 7, 0, 3, 1, 0, 1, 2, 0, 0, 6};
    // Normalising with profile 2 overwrites the profile byte 9, maps code 5 back to mode 3, and
    // clears the profile nibble.
    NormaliseReadRecord(r, 2, kModeValues);
    EXPECT_EQ(r[lr::kProfile], 2);
    EXPECT_EQ(r[lr::kMode], 3);
    EXPECT_EQ(r[lr::kProfileNibble], 0);
    const LightSettings c = LightCopyFromRecord(r);
    // Record speed byte 1 reads back as speed 3, the same mapping EncodeLightRecord used.
    LightSettings expected{3, 4, 3, 0, 1, 1, 2, 3};
    expected.zzccLedMode = 3;
    expected.customGroup = 6;
    EXPECT_EQ(c, expected);

    LightSettings light{};
    light.customGroup = 9;
    // The copy supplies mode, speed and zzccLedMode, but the existing customGroup of 9 is kept.
    ApplyLightCopy(c, light);
    EXPECT_EQ(light.mode, 3);
    EXPECT_EQ(light.speed, 3);
    EXPECT_EQ(light.zzccLedMode, 3);
    EXPECT_EQ(light.customGroup, 9);

    SystemStageWords sys = {0x00010002u, 0x00030000u, 0};
    // Repeat, repeat delay and the flags are taken from the record bytes. The polling rate in the
    // words is left as it was.
    ApplyRecordFlags(r, sys);
    EXPECT_EQ(system_stage::Repeat(sys), 2);
    EXPECT_EQ(system_stage::RepeatDelay(sys), 1);
    EXPECT_EQ(system_stage::PollingRate(sys), 3);  // not taken from the record
    EXPECT_EQ(system_stage::Key6Flag(sys), 0);
    EXPECT_EQ(system_stage::WFlag(sys), 1);
    EXPECT_EQ(system_stage::WinFlag(sys), 1);
}

// Code 99 is not in the list, so it is kept unchanged. A speed of 200 reads as 0 and a brightness
// of 77 reads as 4.
TEST(LightRecord, UnknownModeCodeStaysAndLevelsAreBounded) {
    LightRecord r{};
    r[lr::kMode] = 99;
    r[lr::kSpeed] = 200;
    r[lr::kBrightness] = 77;
    NormaliseReadRecord(r, 0, kModeValues);
    EXPECT_EQ(r[lr::kMode], 99);
    const LightSettings c = LightCopyFromRecord(r);
    EXPECT_EQ(c.speed, 0);
    EXPECT_EQ(c.brightness, 4);
}

}  // namespace
}  // namespace ravo
