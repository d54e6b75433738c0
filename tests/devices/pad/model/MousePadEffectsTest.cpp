// The mouse pad's own effects: the wave along its lights, the two chases and the rotation of
// the first column flags they move by.
#include "devices/pad/model/MousePadEffects.h"

#include "devices/effects/EffectTables.h"

#include <gtest/gtest.h>

#include <vector>

namespace ravo::effects {
namespace {

using namespace tables;

LightEntry Wheel(size_t i, uint8_t brightness) {
    return LightEntry{kWheel[i].r, kWheel[i].g, kWheel[i].b, brightness};
}

TEST(MousePadEffects, WaveSpreadsTheWheelSevenStepsPerLight) {
    MousePadEffects pad;
    LightSettings& s = pad.Engine().Settings();
    s.multiColor = 1;
    s.direction = 1;
    s.brightness = 4;
    pad.Engine().State().phase = 190;
    pad.StepLightWave();
    // Phase 191, so light 0 starts at wheel entry 0 and each next light 7 further.
    EXPECT_EQ(pad.Lights()[0], Wheel(0, 255));
    EXPECT_EQ(pad.Lights()[1], Wheel(7, 255));
    EXPECT_EQ(pad.Lights()[14], Wheel(98, 255));
    // Backward the phase falls instead.
    s.direction = 0;
    pad.StepLightWave();
    EXPECT_EQ(pad.Engine().State().phase, 190);
    EXPECT_EQ(pad.Lights()[0], Wheel(191, 255));
}

TEST(MousePadEffects, SingleColourWaveScalesTheColourAlongTheLights) {
    MousePadEffects pad;
    LightSettings& s = pad.Engine().Settings();
    s.red = 200;
    s.green = 100;
    s.blue = 0;
    s.brightness = 2;
    s.direction = 1;
    pad.StepLightWave();
    for (size_t i = 0; i < MousePadEffects::kPadLights; ++i) {
        const uint8_t f = kBreath96[(2 + 7 * i) % 96];
        SCOPED_TRACE(i);
        EXPECT_EQ(pad.Lights()[i].c0, 200 * f / 255);
        EXPECT_EQ(pad.Lights()[i].c1, 100 * f / 255);
        EXPECT_EQ(pad.Lights()[i].c2, 0);
        EXPECT_EQ(pad.Lights()[i].brightness, 128);
    }
}

TEST(MousePadEffects, RotateFirstColumnsMovesOnlyTheFirstN) {
    struct Case {
        size_t n;
        bool up;
        std::vector<uint8_t> expected;  // flags 0..9 after one rotation of 1,2,..,10
    };
    const Case cases[] = {
        {8, true, {8, 1, 2, 3, 4, 5, 6, 7, 9, 10}},
        {8, false, {2, 3, 4, 5, 6, 7, 8, 1, 9, 10}},
        {1, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        MousePadEffects pad;
        auto& f = pad.Engine().State().columnFlags;
        for (uint8_t i = 0; i < 10; ++i)
            f[i] = static_cast<uint8_t>(i + 1);
        pad.RotateFirstColumns(c.n, c.up);
        EXPECT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + 10), c.expected);
    }
    // Past 23 only the 23 columns there are rotate.
    MousePadEffects pad;
    pad.Engine().State().columnFlags[22] = 7;
    pad.RotateFirstColumns(40, true);
    EXPECT_EQ(pad.Engine().State().columnFlags[0], 7);
}

// Both chases light the pad once their mode starts (without a seeded column they stayed dark),
// and the pair chase lights both lights of a pair alike; light 0 is no pair's.
TEST(MousePadEffects, ChasesLightUpAfterTheirModeStarts) {
    for (int mode : {MousePadEffects::kLightChase, MousePadEffects::kPairChase}) {
        SCOPED_TRACE(mode);
        MousePadEffects pad;
        LightSettings& s = pad.Engine().Settings();
        s.mode = static_cast<uint8_t>(mode);
        s.brightness = 4;
        s.red = 255;
        s.direction = 1;
        pad.StartMode(mode);
        bool lit = false;
        for (int step = 0; step < 40; ++step) {
            pad.Step(mode, 0);
            for (const LightEntry& e : pad.Lights())
                lit = lit || e.brightness != 0;
            if (mode == MousePadEffects::kPairChase) {
                for (size_t p = 1; p <= 7; ++p)
                    EXPECT_EQ(pad.Lights()[p], pad.Lights()[15 - p]) << "pair " << p;
                EXPECT_EQ(pad.Lights()[0].brightness, 0);
            }
        }
        EXPECT_TRUE(lit);
    }
}

TEST(MousePadEffects, ModesPickTheirStepAndTheSequenceModesPaintNothing) {
    MousePadEffects pad;
    LightSettings& s = pad.Engine().Settings();
    s.brightness = 4;
    s.red = 10;
    s.green = 20;
    s.blue = 30;
    pad.Step(MousePadEffects::kStatic, 0);
    EXPECT_EQ(pad.Lights()[14], (LightEntry{10, 20, 30, 255}));
    for (int mode : {5, 9, 12}) {
        EXPECT_TRUE(MousePadEffects::PlaysSequence(mode));
        pad.Step(mode, 0);
        EXPECT_EQ(pad.Lights()[14], (LightEntry{10, 20, 30, 255})) << mode;
    }
    pad.Step(MousePadEffects::kOff, 0);
    EXPECT_EQ(pad.Lights()[14].brightness, 0);
    EXPECT_EQ(MousePadEffects::Interval(0), 28);
    EXPECT_EQ(MousePadEffects::Interval(4), 7);
    EXPECT_EQ(MousePadEffects::Interval(9), 7);
}

}  // namespace
}  // namespace ravo::effects
