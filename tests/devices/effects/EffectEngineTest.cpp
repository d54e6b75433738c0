/*
 * Checks the effect engine routine by routine, then one step of each mode from a known state.
 * MakeEngine fixes brightness level 2, speed 2 and the colour kOwn. Expected lights are built from
 * the shared tables: kWheel for multicolour hues, and kOwn scaled through HalfOf for one-colour
 * modes. StepCases pairs each mode with a prepare and a check, run around one Step call at time
 * 100000. Later tests cover flash timing, the scripted stages, mode starts and out-of-range
 * settings.
 */
#include "devices/effects/EffectEngine.h"
#include "devices/effects/EffectTables.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace ravo::effects;
using namespace ravo::effects::tables;

namespace {

constexpr uint8_t kHalf = 128;  // brightness byte of level 2

// Builds an expected entry from a colour, with the brightness as the fourth byte.
LightEntry Lit(Rgb c, uint8_t brightness) {
    return LightEntry{c.r, c.g, c.b, brightness};
}
// Scales a level by the level-2 byte as 128 × x >> 8, so 255 becomes 127 and 215 becomes 107.
uint8_t HalfOf(uint8_t x) {
    return static_cast<uint8_t>((kHalf * x) >> 8);
}
// The lighting colour that one-colour modes show, scaled by their level.
const Rgb kOwn{10, 20, 30};

// Each case starts from the same engine, constructed with 12345. Only multicolour and direction
// vary between cases.
EffectEngine MakeEngine(bool multicolour, bool forward) {
    EffectEngine e(12345);
    LightSettings& s = e.Settings();
    s.brightness = 2;
    s.speed = 2;
    s.direction = forward ? 1 : 0;
    s.multiColor = multicolour ? 1 : 0;
    s.red = kOwn.r;
    s.green = kOwn.g;
    s.blue = kOwn.b;
    return e;
}

// Forward past the end restarts at 0 instead of carrying the rest: 190 + 7 in period 192 gives 0,
// not 5. Backward from 0 counts down from the period: 192 - 20 = 172.
TEST(EffectRoutines, NextPhase) {
    struct Case {
        bool forward;
        uint8_t period, phase, step, expected;
    };
    const Case cases[] = {
        {true, 192, 191, 1, 0}, {false, 192, 0, 1, 191},  {false, 52, 0, 1, 51},
        {true, 192, 10, 1, 11}, {false, 192, 10, 1, 9},   {true, 192, 190, 7, 0},
        {true, 128, 127, 1, 0}, {false, 192, 0, 20, 172}, {true, 25, 24, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EffectEngine::NextPhase(c.forward, c.period, c.phase, c.step), c.expected)
            << c.forward << " " << int(c.period) << " " << int(c.phase) << " " << int(c.step);
    }
}

// Each sequence starts with the level put on light 7, then lists what each DecayLevel call should
// leave. Variants 0 and 10 agree down to 35 and differ after it.
TEST(EffectRoutines, DecayLevelSequences) {
    struct Case {
        int variant;
        std::vector<int> sequence;
    };
    const Case cases[] = {
        {29, {255, 210, 165, 120, 75, 40, 5, 4, 3, 2, 1, 0, 0}},
        {0, {255, 215, 175, 135, 95, 65, 35, 20, 12, 11, 10}},
        {10, {255, 215, 175, 135, 95, 65, 35, 25, 17, 9, 8}},
        // A level with bit 4 set below 45 stops at 0 instead of wrapping round to bright.
        {29, {30, 0, 0}},
    };
    for (const Case& c : cases) {
        EffectEngine e;
        e.State().level[7] = static_cast<uint8_t>(c.sequence[0]);
        for (size_t i = 1; i < c.sequence.size(); ++i) {
            e.DecayLevel(7, c.variant);
            EXPECT_EQ(e.State().level[7], c.sequence[i])
                << "variant " << c.variant << " step " << i;
        }
    }
}

TEST(EffectRoutines, FindKeyAndTriggerKey) {
    EXPECT_EQ(EffectEngine::FindKey(49), 49);
    EXPECT_EQ(EffectEngine::FindKey(120), kNoLight);  // column 0's lights have no key order
    EXPECT_EQ(EffectEngine::FindKey(169), kNoLight);
    EXPECT_EQ(EffectEngine::FindKey(200), kNoLight);

    EffectEngine e;
    e.TriggerKey(51, 1);  // column 10, row 2
    // The trigger sets row 2's bit in column 10 of every plane.
    for (const auto& plane : e.State().planes) {
        EXPECT_EQ(plane[10], 1 << 2);
    }
    EffectEngine other;
    // A trigger with 0, or one on kNoLight, leaves every plane empty.
    other.TriggerKey(51, 0);
    other.TriggerKey(kNoLight, 1);  // 170 fills empty matrix places; never a key
    for (const auto& plane : other.State().planes) {
        for (uint8_t b : plane) {
            EXPECT_EQ(b, 0);
        }
    }
}

// Bit 6 starts in column 9 of all four planes. One shift copies it to column 8 in planes 0 and 3
// and to column 10 in planes 1 and 2. The bit left in column 9 moves down to 0x20 in planes 0 and
// 1 and up to 0x80 in planes 2 and 3.
TEST(EffectRoutines, ShiftPlanesSpreadsBothWays) {
    EffectEngine e;
    auto& p = e.State().planes;
    for (auto& plane : p) {
        plane[9] = 0x40;
    }
    e.ShiftPlanes();
    EXPECT_EQ(p[0][8], 0x40);
    EXPECT_EQ(p[0][9], 0x20);
    EXPECT_EQ(p[3][8], 0x40);
    EXPECT_EQ(p[3][9], 0x80);
    EXPECT_EQ(p[1][10], 0x40);
    EXPECT_EQ(p[1][9], 0x20);
    EXPECT_EQ(p[2][10], 0x40);
    EXPECT_EQ(p[2][9], 0x80);
    // The sweep empties planes 0 and 2 at those columns, and moves plane 3 and plane 1 one column
    // further out.
    e.SweepPlanes();
    EXPECT_EQ(p[0][8], 0);
    EXPECT_EQ(p[2][10], 0);
    EXPECT_EQ(p[3][7], 0x40);   // P4 one column towards 0
    EXPECT_EQ(p[1][11], 0x40);  // P2 one column towards 22
}

// The start hues must all lie in 0..191.
TEST(EffectRoutines, StartHueSpread) {
    EffectEngine e;
    e.StartHueSpread();
    EXPECT_EQ(e.State().hue[0], 33);
    EXPECT_EQ(e.State().hue[1], 66);
    EXPECT_EQ(e.State().hue[5], 6);
    for (uint8_t h : e.State().hue) {
        EXPECT_LT(h, 192);
    }
}

TEST(EffectRoutines, IntervalsAndPacing) {
    struct Case {
        int mode, speed;
        uint8_t interval;
    };
    // For mode 1 the interval shrinks from 5 at speed 0 to 1 at speed 4, while mode 16 stays at 4.
    // Out-of-range speed 9 still gives 1 for mode 4, and mode 30 at speed 1 gives 0.
    const Case cases[] = {{1, 0, 5},  {1, 4, 1},  {12, 0, 3}, {12, 2, 2}, {12, 4, 1}, {16, 0, 4},
                          {16, 4, 4}, {18, 0, 1}, {30, 0, 1}, {30, 1, 0}, {4, 9, 1},  {29, 0, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(EffectEngine::Interval(c.mode, c.speed), c.interval) << c.mode << "/" << c.speed;
    }
    // Modes 0, 19 and 31 are paced by the player, 29 by music, and 4 by interval.
    EXPECT_EQ(EffectEngine::PacingOf(0), ModePacing::Player);
    EXPECT_EQ(EffectEngine::PacingOf(19), ModePacing::Player);
    EXPECT_EQ(EffectEngine::PacingOf(31), ModePacing::Player);
    EXPECT_EQ(EffectEngine::PacingOf(29), ModePacing::Music);
    EXPECT_EQ(EffectEngine::PacingOf(4), ModePacing::Interval);
}

TEST(EffectSteps, RowWaveFromPhaseZero) {
    EffectEngine e = MakeEngine(false, true);
    // One forward step from phase 0 shows wheel entry 2 + 24·r on row r of every column, so rows
    // 0, 1 and 5 show 2, 26 and 122. Row 0 is skipped where the matrix has no light.
    e.StepRowWave();
    const uint8_t full = kHalf;
    for (size_t c = 0; c < kColumns; ++c) {
        if (kMatrix[c][0] != kNoLight) {
            EXPECT_EQ(e.Lights()[kMatrix[c][0]], Lit(kWheel[2], full)) << "row 0 col " << c;
        }
        EXPECT_EQ(e.Lights()[kMatrix[c][1]], Lit(kWheel[26], full)) << "row 1 col " << c;
        EXPECT_EQ(e.Lights()[kMatrix[c][5]], Lit(kWheel[122], full)) << "row 5 col " << c;
    }
}

// A light that only frame 0 hits, so nothing lights it again within the cycle.
uint8_t LightOnlyInFrame(size_t frame) {
    // Counts how often each light of the frame appears across all ripple frames, and returns the
    // first light that appears exactly once.
    for (uint8_t k : kRippleFrames[frame].lights) {
        int hits = 0;
        for (const auto& f : kRippleFrames) {
            for (uint8_t x : f.lights) {
                hits += x == k;
            }
        }
        if (k != kNoLight && hits == 1) {
            return k;
        }
    }
    // kNoLight when every light of the frame recurs; the caller asserts against this.
    return kNoLight;
}

TEST(EffectSteps, RippleFadesOverFiftyOneSteps) {
    EffectEngine e = MakeEngine(false, true);
    e.State().phase = 51;  // the next step shows frame 0
    const uint8_t k = LightOnlyInFrame(0);
    ASSERT_NE(k, kNoLight);
    // Each step lowers the light's level by 5 and raises its hue by 3, so after 51 steps the level
    // is 255 - 255 = 0 and the hue is 153.
    for (int step = 1; step <= 51; ++step) {
        e.StepRipple();
        EXPECT_EQ(e.State().level[k], 255 - 5 * step) << "step " << step;
        EXPECT_EQ(e.State().hue[k], 3 * step) << "step " << step;
        EXPECT_EQ(e.Lights()[k], Lit(kOwn, HalfOf(static_cast<uint8_t>(255 - 5 * step))));
    }
    EXPECT_EQ(e.State().level[k], 0);
    // The hue climbs to the end of the table and stays there (light 169 is in no frame).
    e.State().hue[169] = 252;
    e.StepRipple();
    EXPECT_EQ(e.State().hue[169], 255);
    e.StepRipple();
    EXPECT_EQ(e.State().hue[169], 255);
    // With multicolour on, light 169 shows kWheel[255] at the plain level-2 byte.
    e.Settings().multiColor = 1;
    e.StepRipple();
    EXPECT_EQ(e.Lights()[169], Lit(kWheel[255], kHalf));
}

TEST(EffectSteps, PresetColour) {
    struct Case {
        uint8_t ledMode, index;
    };
    // zzccLedMode 1, 2 and 3 select wheel entries 25, 70 and 95 for every light and store them in
    // phase. Mode 0, and any other value such as 7, gives 174.
    const Case cases[] = {{1, 25}, {2, 70}, {3, 95}, {0, 174}, {7, 174}};
    for (const Case& c : cases) {
        EffectEngine e = MakeEngine(false, true);
        e.Settings().zzccLedMode = c.ledMode;
        e.StepPresetColour();
        EXPECT_EQ(e.State().phase, c.index);
        for (const LightEntry& l : e.Lights()) {
            ASSERT_EQ(l, Lit(kWheel[c.index], kHalf)) << "ZZCCLedMode " << int(c.ledMode);
        }
    }
}

// One step of every mode on a known state.
struct StepCase {
    std::string name;
    int mode;
    bool multicolour;
    bool forward;
    // Runs on the fresh engine before the single Step, to put it into the state the check needs.
    std::function<void(EffectEngine&)> prepare;
    // Receives the engine after the step.
    std::function<void(const EffectEngine&)> check;
};

void NoPrep(EffectEngine&) {}

std::vector<StepCase> StepCases() {
    std::vector<StepCase> cases;
    const auto& m = kMatrix;
    // From phase 0, forward, the phase becomes 1. Column c shows hue 2 + 7·c on every row, so
    // column 22 shows 156.
    cases.push_back({"column wave multicolour", 1, true, true, NoPrep, [&](const EffectEngine& e) {
                         EXPECT_EQ(e.State().phase, 1);
                         EXPECT_EQ(e.Lights()[m[0][1]], Lit(kWheel[2], kHalf));
                         EXPECT_EQ(e.Lights()[m[1][1]], Lit(kWheel[9], kHalf));
                         EXPECT_EQ(e.Lights()[m[22][5]], Lit(kWheel[2 + 7 * 22], kHalf));
                     }});
    // Without multicolour, the same positions index kBreath96 for the brightness of kOwn.
    cases.push_back({"column wave one colour", 1, false, true, NoPrep, [&](const EffectEngine& e) {
                         EXPECT_EQ(e.Lights()[m[0][1]], Lit(kOwn, HalfOf(kBreath96[2])));
                         EXPECT_EQ(e.Lights()[m[1][1]], Lit(kOwn, HalfOf(kBreath96[9])));
                     }});
    // Backward from phase 0 the phase wraps to 191. Columns step the hue up by 2 from there, so
    // column 1 shows (191 + 2) mod 192 = 1.
    cases.push_back(
        {"column pulse multicolour backward", 2, true, false, NoPrep, [&](const EffectEngine& e) {
             EXPECT_EQ(e.State().phase, 191);
             EXPECT_EQ(e.Lights()[m[0][1]], Lit(kWheel[191], kHalf));
             EXPECT_EQ(e.Lights()[m[1][1]], Lit(kWheel[1], kHalf));
         }});
    // The brightness comes from kPulse at the column plus 1: column 0 reads kPulse[1] and column 5
    // reads kPulse[6].
    cases.push_back({"column pulse one colour", 2, false, true, NoPrep, [&](const EffectEngine& e) {
                         EXPECT_EQ(e.Lights()[m[0][1]], Lit(kOwn, HalfOf(kPulse[1])));
                         EXPECT_EQ(e.Lights()[m[5][1]], Lit(kOwn, HalfOf(kPulse[6])));
                     }});
    // Light 15 shows hue 1 and light 14 shows hue 6, and light 77 shows (1 + 5·106) mod 192 = 147.
    cases.push_back({"key wave", 3, true, true, NoPrep, [&](const EffectEngine& e) {
                         EXPECT_EQ(e.Lights()[15], Lit(kWheel[1], kHalf));
                         EXPECT_EQ(e.Lights()[14], Lit(kWheel[6], kHalf));
                         EXPECT_EQ(e.Lights()[77], Lit(kWheel[(1 + 5 * 106) % 192], kHalf));
                         EXPECT_EQ(e.Lights()[120], LightEntry{});  // not in the key order
                     }});
    // Backward from 0 the phase wraps to 191, and every light takes that one hue.
    cases.push_back({"spectrum backward", 4, false, false, NoPrep, [&](const EffectEngine& e) {
                         for (const LightEntry& l : e.Lights()) {
                             ASSERT_EQ(l, Lit(kWheel[191], kHalf));
                         }
                     }});
    // Phase 63 steps to 64. Column 2 row 0 shows hue 14 and column 22 row 5 shows hue 154 (7 per
    // column), both at full level.
    cases.push_back({"breathe by column", 5, true, true,
                     [](EffectEngine& e) { e.State().phase = 63; },
                     [&](const EffectEngine& e) {
                         EXPECT_EQ(e.State().phase, 64);
                         EXPECT_EQ(e.Lights()[m[2][0]], Lit(kWheel[14], HalfOf(255)));
                         EXPECT_EQ(e.Lights()[m[22][5]], Lit(kWheel[154], HalfOf(255)));
                     }});
    // Light 120 is set beforehand to show that the multicolour rings leave it alone, while lights
    // 49 and 115 take wheel hues 138 and 6.
    cases.push_back({"static rings", 6, true, true,
                     [](EffectEngine& e) {
                         e.Lights()[120] = LightEntry{1, 2, 3, 4};
                     },
                     [&](const EffectEngine& e) {
                         EXPECT_EQ(e.Lights()[49], Lit(kWheel[138], kHalf));
                         EXPECT_EQ(e.Lights()[115], Lit(kWheel[6], kHalf));
                         EXPECT_EQ(e.Lights()[120], (LightEntry{1, 2, 3, 4}));
                     }});
    // In one colour the mode paints kOwn even on lights 120 and 169.
    cases.push_back({"static one colour", 6, false, true, NoPrep, [&](const EffectEngine& e) {
                         EXPECT_EQ(e.Lights()[120], Lit(kOwn, kHalf));
                         EXPECT_EQ(e.Lights()[169], Lit(kOwn, kHalf));
                     }});
    // Modes 7 and 25 share one check. A lit light keeps its level and shows its hue at that level.
    // An unlit light shows wheel entry 0 at brightness 0.
    for (int mode : {7, 25}) {
        cases.push_back({"rise and fall", mode, true, true,
                         [](EffectEngine& e) {
                             e.State().level[5] = 200;
                             e.State().hue[5] = 40;
                         },
                         [&](const EffectEngine& e) {
                             EXPECT_EQ(e.State().level[5], 200);
                             EXPECT_EQ(e.Lights()[5], Lit(kWheel[40], HalfOf(200)));
                             EXPECT_EQ(e.Lights()[6], Lit(kWheel[0], 0));
                         }});
    }
    // Key 49 is triggered before the step. The step lights it at 215 with hue 7 and spreads its
    // bit through plane 0.
    cases.push_back({"ripple planes", 8, false, true, [](EffectEngine& e) { e.TriggerKey(49, 1); },
                     [&](const EffectEngine& e) {
                         EXPECT_EQ(e.State().level[49], 215);
                         EXPECT_EQ(e.State().hue[49], 7);
                         EXPECT_EQ(e.Lights()[49], Lit(kOwn, HalfOf(215)));
                         EXPECT_EQ(e.State().planes[0][7], 1 << 2);  // spread to column 7
                         EXPECT_EQ(e.State().planes[0][8], 1 << 1);
                     }});
    // The sweep carries plane 3 to column 7 and plane 1 to column 9, and plane 0 at column 8 is
    // left empty.
    cases.push_back({"sweep", 9, false, true, [](EffectEngine& e) { e.TriggerKey(49, 1); },
                     [&](const EffectEngine& e) {
                         EXPECT_EQ(e.State().level[49], 215);
                         EXPECT_EQ(e.State().planes[3][7], 1 << 2);
                         EXPECT_EQ(e.State().planes[1][9], 1 << 2);
                         EXPECT_EQ(e.State().planes[0][8], 0);
                     }});
    // The sparks come from a random draw, so the check only sets bounds: one to six new sparks,
    // each on a key, at level 215, with a hue below 192.
    cases.push_back({"random sparks", 10, true, true, NoPrep, [&](const EffectEngine& e) {
                         int lit = 0;
                         for (size_t i = 0; i < kLightCount; ++i) {
                             if (e.State().level[i] != 0) {
                                 ++lit;
                                 EXPECT_EQ(e.State().level[i], 215);
                                 EXPECT_NE(EffectEngine::FindKey(static_cast<uint8_t>(i)),
                                           kNoLight);
                                 EXPECT_LT(e.State().hue[i], 192);
                             }
                         }
                         EXPECT_GE(lit, 1);
                         EXPECT_LE(lit, 6);
                     }});
    // One step moves each spread hue on by 1: 33 becomes 34 and 6 becomes 7.
    cases.push_back({"hue spread", 11, true, true, [](EffectEngine& e) { e.StartHueSpread(); },
                     [&](const EffectEngine& e) {
                         EXPECT_EQ(e.State().hue[0], 34);
                         EXPECT_EQ(e.Lights()[0], Lit(kWheel[34], kHalf));
                         EXPECT_EQ(e.State().hue[5], 7);
                     }});
    cases.push_back({"centre wave after five steps", 13, false, true,
                     [](EffectEngine& e) {
                         // The start and four explicit steps come first, and Step makes the fifth;
                         // by then the wave has reached light 129.
                         e.StartCentreWave();
                         for (int i = 0; i < 4; ++i) {
                             e.StepCentreWave();
                         }
                     },
                     [&](const EffectEngine& e) {
                         EXPECT_EQ(e.State().level[129], 215);  // column 9, bottom row
                         EXPECT_EQ(e.Lights()[129], Lit(kOwn, HalfOf(215)));
                     }});
    // The first scripted step lights light 0 at 215 and sets phase to 1, while planeCounter stays
    // at stage 0.
    cases.push_back({"scripted first row", 14, false, true, NoPrep, [&](const EffectEngine& e) {
                         EXPECT_EQ(e.State().level[0], 215);
                         EXPECT_EQ(e.State().phase, 1);
                         EXPECT_EQ(e.State().planeCounter, 0);
                     }});
    cases.push_back({"twinkle", 15, true, true, [](EffectEngine& e) { e.StartTwinkle(); },
                     [&](const EffectEngine& e) {
                         EXPECT_EQ(e.State().level[105], 74);  // F[6] + 2
                         EXPECT_EQ(e.State().level[0], 102);   // F[13] + 2
                         EXPECT_EQ(e.State().hue[0], 14);
                         // Light 0 shows hue 14, with its brightness read from kPulse at its level
                         // of 102.
                         EXPECT_EQ(e.Lights()[0], Lit(kWheel[14], HalfOf(kPulse[102])));
                     }});
    // The start and one explicit step come first, so Step makes the second. Lights 0 and 21 are
    // both at 215.
    cases.push_back({"side waves second step", 16, false, true,
                     [](EffectEngine& e) {
                         e.StartSideWaves();
                         e.StepSideWaves();
                     },
                     [&](const EffectEngine& e) {
                         EXPECT_EQ(e.State().level[21], 215);
                         EXPECT_EQ(e.State().level[0], 215);
                         EXPECT_EQ(e.Lights()[21], Lit(kOwn, HalfOf(215)));
                     }});
    // Light 49 shows hue 8 and light 28 shows hue 15, 7 apart; light 15 shows 1 + 7·12 = 85.
    cases.push_back({"ring wave", 18, true, true, NoPrep, [&](const EffectEngine& e) {
                         EXPECT_EQ(e.Lights()[49], Lit(kWheel[8], kHalf));
                         EXPECT_EQ(e.Lights()[28], Lit(kWheel[15], kHalf));
                         EXPECT_EQ(e.Lights()[15], Lit(kWheel[1 + 7 * 12], kHalf));
                     }});
    // Mode 20 keeps each light's stored colour and sets only its brightness byte to the level-2
    // value.
    cases.push_back({"custom lights keep colours", 20, false, true,
                     [](EffectEngine& e) {
                         e.Lights()[3] = LightEntry{9, 8, 7, 0};
                     },
                     [&](const EffectEngine& e) {
                         EXPECT_EQ(e.Lights()[3], (LightEntry{9, 8, 7, kHalf}));
                     }});
    // Forward from phase 0, the phase moves to 1 and light 0 is lit at 214.
    cases.push_back({"snake forward", 21, false, true, NoPrep, [&](const EffectEngine& e) {
                         EXPECT_EQ(e.State().phase, 1);
                         EXPECT_EQ(e.State().level[0], 214);
                     }});
    // Backward from 0, the phase wraps to 170 and nothing is lit.
    cases.push_back({"snake backward from 0", 21, false, false, NoPrep, [&](const EffectEngine& e) {
                         EXPECT_EQ(e.State().phase, 170);
                         for (uint8_t l : e.State().level) {
                             ASSERT_EQ(l, 0);
                         }
                     }});
    // Backward from phase 5, the phase moves to 4 and light 5 is lit at 214.
    cases.push_back({"snake backward", 21, false, false,
                     [](EffectEngine& e) { e.State().phase = 5; },
                     [&](const EffectEngine& e) {
                         EXPECT_EQ(e.State().phase, 4);
                         EXPECT_EQ(e.State().level[5], 214);
                     }});
    cases.push_back({"random pulses", 22, true, true,
                     [](EffectEngine& e) { e.StartRandomPulses(); },
                     [&](const EffectEngine& e) {
                         EXPECT_EQ(e.State().pulse[21], 80);  // column 1: 184-35-35-35, +1
                         EXPECT_EQ(e.State().hue[21], 7);
                         EXPECT_EQ(e.Lights()[21], Lit(kWheel[7], HalfOf(kPulse[80])));
                     }});
    // Phase 127 wraps to 0 and moves on to the next of the four colours, which starts at
    // brightness 0.
    cases.push_back({"breathe four colours", 26, false, true,
                     [](EffectEngine& e) { e.State().phase = 127; },
                     [&](const EffectEngine& e) {
                         EXPECT_EQ(e.State().phase, 0);
                         EXPECT_EQ(e.State().colourIndex, 1);
                         EXPECT_EQ(e.Lights()[0], Lit(kFourColours[1], 0));
                     }});
    // Every light is set beforehand so that the check can see all of them cleared.
    cases.push_back({"off", 28, false, true,
                     [](EffectEngine& e) {
                         e.Lights().fill(LightEntry{1, 1, 1, 1});
                     },
                     [&](const EffectEngine& e) {
                         for (const LightEntry& l : e.Lights()) {
                             ASSERT_EQ(l, LightEntry{});
                         }
                     }});
    cases.push_back({"external colour", 30, false, true,
                     [](EffectEngine& e) {
                         const int32_t values[6] = {0x1FF, 0, 0x100, 7, 7, 7};
                         e.FeedExternalColour(values, 6);
                     },
                     [&](const EffectEngine& e) {
                         EXPECT_EQ(e.Lights()[169], Lit(Rgb{255, 0, 0}, kHalf));
                     }});
    return cases;
}

// Each case gets a fresh engine and its preparation, then one Step at the fixed time 100000.
TEST(EffectSteps, EveryModeOnAKnownState) {
    for (const StepCase& c : StepCases()) {
        SCOPED_TRACE(c.name + " mode " + std::to_string(c.mode));
        EffectEngine e = MakeEngine(c.multicolour, c.forward);
        c.prepare(e);
        e.Step(c.mode, 100000);
        c.check(e);
    }
}

// Modes 23 and 27 flash by time, not by step count, with a period of kSlowInterval[2] × 200 at
// speed 2. The light stays on until one period after the first step and is off, with blinkState 0,
// exactly at that time.
TEST(EffectSteps, FlashTogglesOnItsOwnClock) {
    for (int mode : {23, 27}) {
        SCOPED_TRACE(mode);
        EffectEngine e = MakeEngine(true, true);
        const uint32_t period = kSlowInterval[2] * 200u;
        e.Step(mode, 10000);
        const LightEntry on = mode == 23 ? Lit(kWheel[16], kHalf) : Lit(kFourColours[1], kHalf);
        EXPECT_EQ(e.Lights()[0], on);
        e.Step(mode, 10000 + period - 1);
        EXPECT_EQ(e.Lights()[0], on);
        e.Step(mode, 10000 + period);
        EXPECT_EQ(e.Lights()[0], LightEntry{});
        EXPECT_EQ(e.State().blinkState, 0);
    }
}

// Twenty steps finish stage 0, giving planeCounter 1 and phase back at 0, and 31 more bring the
// phase to 31. Stage 1 then ends within 40 steps. One more step reaches stage 3 and sets row 2's
// bit in column 10 of plane 0.
TEST(EffectSteps, ScriptedRunsThroughItsStages) {
    EffectEngine e = MakeEngine(false, true);
    for (int i = 0; i < 20; ++i) {
        e.StepScripted();
    }
    EXPECT_EQ(e.State().planeCounter, 1);
    EXPECT_EQ(e.State().phase, 0);
    for (int i = 0; i < 31; ++i) {
        e.StepScripted();
    }
    EXPECT_EQ(e.State().phase, 31);
    for (int i = 0; i < 40 && e.State().planeCounter == 1; ++i) {
        e.StepScripted();
    }
    EXPECT_EQ(e.State().planeCounter, 2);
    e.StepScripted();
    EXPECT_EQ(e.State().planeCounter, 3);
    EXPECT_NE(e.State().planes[0][10] & (1 << 2), 0);
}

// StartMode(13) clears phase, levels and music levels, sets the music column flags and the planes,
// and leaves hue at 0. StartMode(4) starts the hue spread at 33 and clears the planes.
TEST(EffectSteps, ResetEffectAndStarts) {
    EffectEngine e = MakeEngine(true, true);
    e.State().phase = 9;
    e.State().level.fill(3);
    e.State().musicLevels.fill(500);
    e.StartMode(13);
    EXPECT_EQ(e.State().phase, 0);
    EXPECT_EQ(e.State().level[4], 0);
    EXPECT_EQ(e.State().musicLevels[0], 0);
    EXPECT_EQ(e.State().musicColumnFlags[24], 1);
    EXPECT_EQ(e.State().planes[2][9], 0x40);
    EXPECT_EQ(e.State().hue[0], 0);
    e.StartMode(4);
    EXPECT_EQ(e.State().hue[0], 33);
    EXPECT_EQ(e.State().planes[2][9], 0);
}

// Brightness 200 and speed 77 are run through every mode 0..40 for 300 steps each. The last light
// shows the out-of-range brightness as the top byte, 255.
TEST(EffectSteps, OutOfRangeSettingsStayInTables) {
    EffectEngine e = MakeEngine(true, true);
    e.Settings().brightness = 200;
    e.Settings().speed = 77;
    for (int mode = 0; mode <= 40; ++mode) {
        e.StartMode(mode);
        for (int i = 0; i < 300; ++i) {
            e.Step(mode, static_cast<uint32_t>(i * 7));
        }
    }
    // Mode 30, fed nothing yet, painted the lighting colour at the top brightness; the player
    // modes left it.
    EXPECT_EQ(e.Lights()[0], (LightEntry{kOwn.r, kOwn.g, kOwn.b, 255}));
}

}  // namespace
