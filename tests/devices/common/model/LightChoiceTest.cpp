// One lighting change as the panel and the command-line tool make it.
#include "devices/common/model/LightChoice.h"

#include <gtest/gtest.h>

#include <numeric>

namespace ravo {
namespace {

namespace lr = light_record;

// The baseline for every case: mode 5 with multiColor 1, so a colour edit can be seen turning the
// cycle off.
LightSettings Cycling() {
    LightSettings s;
    s.mode = 5;
    s.brightness = 2;
    s.speed = 2;
    s.direction = 1;
    s.multiColor = 1;
    s.red = 10;
    s.green = 20;
    s.blue = 30;
    return s;
}

TEST(LightChoiceTest, ChangesAreKeptToTheirRanges) {
    struct Case {
        const char* what;
        LightChange change;
        LightSettings expected;
    };
    std::vector<Case> cases;
    // Each case starts from a default change and Cycling(). The edit sets fields of the change,
    // and expect adjusts the baseline to the result ApplyLightChange should give.
    auto add = [&](const char* what, auto edit, auto expect) {
        Case c{what, {}, Cycling()};
        edit(c.change);
        expect(c.expected);
        cases.push_back(c);
    };
    // Colour channels are clamped to 0..255. Setting a colour on its own also sets multiColor to
    // 0.
    add(
        "green typed as 300", [](LightChange& c) { c.colour[1] = 300; },
        [](LightSettings& s) {
            s.green = 255;
            s.multiColor = 0;
        });
    add(
        "red typed as -40", [](LightChange& c) { c.colour[0] = -40; },
        [](LightSettings& s) {
            s.red = 0;
            s.multiColor = 0;
        });
    // When the change also asks for multiColour 1, the colour is taken and the cycle stays on.
    add(
        "colour with the cycle asked for",
        [](LightChange& c) {
            c.colour = {1, 2, 3};
            c.multiColour = 1;
        },
        [](LightSettings& s) {
            s.red = 1;
            s.green = 2;
            s.blue = 3;
        });
    // Brightness is capped at 4, speed is held at 0 or above, and any non-zero direction becomes
    // 1.
    add(
        "brightness above the top", [](LightChange& c) { c.brightness = 9; },
        [](LightSettings& s) { s.brightness = 4; });
    add(
        "speed below zero", [](LightChange& c) { c.speed = -1; },
        [](LightSettings& s) { s.speed = 0; });
    add(
        "direction any non-zero", [](LightChange& c) { c.direction = 7; },
        [](LightSettings& s) { s.direction = 1; });
    // A mode of 300 is ignored, not clamped, so the baseline mode 5 remains.
    add(
        "mode out of range left alone", [](LightChange& c) { c.mode = 300; },
        [](LightSettings&) {});
    // The sub-mode is written to zzccLedMode.
    add(
        "mode and sub-mode",
        [](LightChange& c) {
            c.mode = 17;
            c.subMode = 2;
        },
        [](LightSettings& s) {
            s.mode = 17;
            s.zzccLedMode = 2;
        });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ApplyLightChange(Cycling(), c.change), c.expected);
    }
}

// values[i] == i for 0..30, so a chosen mode is written as its own number; the last check, with
// mode 23, relies on this.
std::vector<int> ShippedValues() {
    std::vector<int> values(31);
    std::iota(values.begin(), values.end(), 0);
    return values;
}

// A full record is read and only the colour is changed. Every other byte must come back unchanged,
// except the multi-colour flag and unused byte 10.
TEST(LightChoiceTest, ARecordIsRewrittenAsTheProgramWritesIt) {
    LightRecord read{};
    read[lr::kProfile] = 3;
    read[lr::kMode] = 6;
    read[lr::kBrightness] = 7;  // above what the program writes: kept unless changed
    read[lr::kSpeed] = 1;
    read[lr::kMultiColour] = 1;
    read[10] = 0x55;  // unused bytes are written as 0
    read[lr::kLedSubMode] = 2;
    read[lr::kWFlag] = 1;
    read[lr::kWinFlag] = 1;
    read[lr::kPollingRate] = 3;
    read[lr::kCustomGroup] = 2;

    LightChange colour;
    colour.colour = {0x10, 0xA0, 0xFF};
    std::string error;
    // The error text is only printed if the change is refused.
    const auto out = ChangeLightRecord(read, colour, ShippedValues(), &error);
    ASSERT_TRUE(out.has_value()) << error;
    LightRecord expected = read;
    expected[lr::kRed] = 0x10;
    expected[lr::kGreen] = 0xA0;
    expected[lr::kBlue] = 0xFF;
    expected[lr::kMultiColour] = 0;
    expected[10] = 0;
    EXPECT_EQ(*out, expected);

    // A code the list does not know stays, unless a mode is chosen.
    read[lr::kMode] = 200;
    LightChange speed;
    speed.speed = 4;
    const auto kept = ChangeLightRecord(read, speed, ShippedValues(), &error);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ((*kept)[lr::kMode], 200);
    // A speed of 4 comes out as 0 in the record, so the record byte is not the settings number
    // unchanged.
    EXPECT_EQ((*kept)[lr::kSpeed], 0);
    LightChange mode;
    mode.mode = 23;
    // Choosing mode 23 replaces the unknown code 200 with entry 23 of the list.
    EXPECT_EQ((*ChangeLightRecord(read, mode, ShippedValues(), &error))[lr::kMode], 23);
}

// Without mode values no mode can be encoded. ChangeLightRecord returns nothing and fills the
// error. CanEncodeLightRecord is false for an empty list and true for a one-entry list.
TEST(LightChoiceTest, NoRecordComesFromAnEmptyModeList) {
    LightChange change;
    change.brightness = 1;
    std::string error;
    EXPECT_FALSE(ChangeLightRecord(LightRecord{}, change, {}, &error).has_value());
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(CanEncodeLightRecord({}));
    EXPECT_TRUE(CanEncodeLightRecord({5}));
}

}  // namespace
}  // namespace ravo
