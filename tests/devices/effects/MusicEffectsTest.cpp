// Mode 29's visualisations and mode 30 on fixture level blocks.
#include "devices/effects/EffectEngine.h"
#include "devices/effects/EffectTables.h"
#include "devices/effects/SoftwareLighting.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <set>

using namespace ravo::effects;
using namespace ravo::effects::tables;

namespace {

// Bar colour and background colour differ in every channel, so a light's colour alone tells which
// of the two it shows.
const Rgb kFg{0, 200, 40};
const Rgb kBk{5, 6, 7};
constexpr uint8_t kFull = 255;           // brightness level 4
// ShowsBar expects 254 and ShowsBackground expects 255, so the two checks tell bar from background
// by brightness as well as by colour.
constexpr uint8_t kBarBrightness = 254;  // full brightness scaled by 255

using Levels = std::array<int32_t, kMusicLevels>;
// One level value repeated across all kMusicLevels bands.
Levels All(int32_t v) {
    Levels l;
    l.fill(v);
    return l;
}

// An engine seeded with 777, in mode 29 at brightness level 4. The visualisation and both colours
// are set after StartMode(29).
EffectEngine MusicEngine(uint8_t audioMode) {
    EffectEngine e(777);
    e.Settings().mode = 29;
    e.Settings().brightness = 4;
    e.Settings().direction = 1;
    e.StartMode(29);
    e.Music().audioMode = audioMode;
    e.Music().foreground = kFg;
    e.Music().background = kBk;
    return e;
}

// The true flag marks the engine as running mode 29, so the feed can also drive beat detection;
// the ripple test shows that a false flag only stores the levels. One music step then draws them.
void FeedAndStep(EffectEngine& e, const Levels& levels) {
    e.FeedAudioLevels(levels.data(), levels.size(), true);
    e.StepMusic();
}

// A bar light has level 255, the foreground colour and bar brightness. The background check below
// ignores the level.
bool ShowsBar(const EffectEngine& e, size_t k) {
    const LightEntry& l = e.Lights()[k];
    return e.State().level[k] == 255 && Rgb{l.c0, l.c1, l.c2} == kFg &&
           l.brightness == kBarBrightness;
}
bool ShowsBackground(const EffectEngine& e, size_t k) {
    const LightEntry& l = e.Lights()[k];
    return Rgb{l.c0, l.c1, l.c2} == kBk && l.brightness == kFull;
}

// The columns (of row r) whose light is lit to 255 by the last step.
std::set<int> LitColumns(const EffectEngine& e, int r) {
    std::set<int> lit;
    for (int x = 0; x < static_cast<int>(kColumns); ++x) {
        // Matrix cells holding kLightCount or more have no light and are skipped.
        const uint8_t k = kMatrix[x][r];
        if (k < kLightCount && e.State().level[k] == 255)
            lit.insert(x);
    }
    return lit;
}
std::set<int> Range(int first, int last) {
    std::set<int> s;
    for (int x = first; x <= last; ++x)
        s.insert(x);
    return s;
}
// Drops expected columns that have no light in row r, so the expected set can equal LitColumns,
// which never reports such a column.
std::set<int> WithLights(int r, std::set<int> columns) {
    std::set<int> s;
    for (int x : columns)
        if (kMatrix[x][r] < kLightCount)
            s.insert(x);
    return s;
}

// The three points fit a line from 600 at silence to 0 at full scale 2000, so 2500 gives 600 -
// 2500*600/2000 = -150. The clamped form returns 500 above full scale, and INT32_MAX must come out
// negative rather than wrap to a positive height.
TEST(MusicHeights, ScaleAndClamp) {
    EXPECT_EQ(EffectEngine::MusicHeight(0), 600);
    EXPECT_EQ(EffectEngine::MusicHeight(2000), 0);
    EXPECT_EQ(EffectEngine::MusicHeight(2500), -150);
    EXPECT_EQ(EffectEngine::ClampedMusicHeight(2500), 500);
    // Far above full scale: no overflow, still "louder than full scale".
    EXPECT_EQ(EffectEngine::ClampedMusicHeight(INT32_MAX), 500);
    EXPECT_LT(EffectEngine::MusicHeight(INT32_MAX), 0);
}

// One full-scale step draws a bar on every lit row of each matrix column except row 0, which keeps
// the background.
TEST(MusicColumns, FullScaleLightsRowsOneToFiveAndSilenceFadesToTheBackground) {
    EffectEngine e = MusicEngine(0);
    FeedAndStep(e, All(2000));
    for (size_t x = 0; x < kColumns; ++x) {
        for (unsigned r = 0; r < kRows; ++r) {
            const uint8_t k = kMatrix[x][r];
            if (k >= kLightCount)
                continue;
            SCOPED_TRACE(testing::Message() << "column " << x << " row " << r);
            if (r == 0)
                EXPECT_TRUE(ShowsBackground(e, k));
            else
                EXPECT_TRUE(ShowsBar(e, k));
        }
    }
    // No new levels: the same step draws silence, and the bars fade from the top (a light
    // keeps its level while the one above is still bright) down to the background.
    e.StepMusic();
    EXPECT_FALSE(ShowsBar(e, kMatrix[5][1]));
    EXPECT_FALSE(ShowsBackground(e, kMatrix[5][1]));
    EXPECT_TRUE(ShowsBar(e, kMatrix[5][2]));
    // Forty silent feeds are enough for every matrix light to settle on the background. Lights
    // outside the matrix are not checked.
    for (int i = 0; i < 40; ++i)
        FeedAndStep(e, All(0));
    for (size_t k = 0; k < kLightCount; ++k) {
        bool inMatrix = false;
        for (size_t x = 0; x < kColumns; ++x)
            for (unsigned r = 0; r < kRows; ++r)
                inMatrix = inMatrix || kMatrix[x][r] == k;
        if (inMatrix) {
            EXPECT_TRUE(ShowsBackground(e, k)) << k;
        }
    }
}

// Each case gives the visualisation number, the levels fed, the row inspected and the columns
// expected lit there, before WithLights filters them.
TEST(MusicVisualisations, BarsOfEachVisualisation) {
    struct Case {
        const char* name;
        uint8_t audioMode;
        Levels levels;
        int row;
        std::set<int> lit;
    };
    // Split (1) lights columns 2 to 19 of row 2 at full scale but only column 9 above it. Rows (5)
    // and alternate (6) light whole rows at full scale, and in silence alternate lights only
    // column 0 of odd row 1.
    const Case cases[] = {
        {"split at full scale", 1, All(2000), 2, Range(2, 19)},
        {"split far above full scale", 1, All(2500), 2, {9}},
        // Row 3 shows the band of levels 5..7: three levels of 2000 make a band of 2000.
        {"rows: a band at full scale", 5, All(2000), 3, Range(0, 20)},
        {"rows in silence", 5, All(0), 3, {}},
        {"alternate in silence, odd row", 6, All(0), 1, {0}},
        {"alternate in silence, even row", 6, All(0), 2, {}},
        // Row 2 shows the band of levels 4..6.
        {"alternate: a band at full scale", 6, All(2000), 2, Range(0, 22)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EffectEngine e = MusicEngine(c.audioMode);
        FeedAndStep(e, c.levels);
        EXPECT_EQ(LitColumns(e, c.row), WithLights(c.row, c.lit));
    }
}

// In silence the rings visualisation (3) leaves phase at 20 and no light at full level. At full
// scale the phase stays 0 and every ring light reaches 255.
TEST(MusicVisualisations, RingsTurnFasterInSilenceAndLightAllRingsAtFullScale) {
    EffectEngine quiet = MusicEngine(3);
    FeedAndStep(quiet, All(0));
    EXPECT_EQ(quiet.State().phase, 20);
    for (size_t k = 0; k < kLightCount; ++k)
        EXPECT_NE(quiet.State().level[k], 255) << k;

    EffectEngine loud = MusicEngine(3);
    FeedAndStep(loud, All(2000));
    EXPECT_EQ(loud.State().phase, 0);
    // Ring entries for which FindKey returns kNoLight are not checked.
    for (const LightRow& ring : kRings)
        for (uint8_t k : ring.lights)
            if (EffectEngine::FindKey(k) != kNoLight) {
                EXPECT_EQ(loud.State().level[k], 255) << int(k);
            }
}

// Visualisation 7 draws nothing: after feeding silence and stepping, the buffer still matches the
// earlier bars byte for byte.
TEST(MusicVisualisations, UnknownVisualisationLeavesTheKeys) {
    EffectEngine e = MusicEngine(0);
    FeedAndStep(e, All(2000));
    const LightBuffer before = e.Lights();
    e.Music().audioMode = 7;
    FeedAndStep(e, All(0));
    EXPECT_EQ(std::memcmp(before.data(), e.Lights().data(), sizeof(LightBuffer)), 0);
}

TEST(MusicRipple, ThirdFullScaleFeedStartsARippleAtLight51) {
    // The beat accumulator is static and shared by all engines, so it is reset before any feed.
    EffectEngine::ResetBeatAccumulator();
    EffectEngine e = MusicEngine(2);
    const Levels full = All(2000);
    const auto planesEmpty = [&] {
        for (const auto& plane : e.State().planes)
            for (uint8_t b : plane)
                if (b != 0)
                    return false;
        return true;
    };
    // Silence adds nothing.
    e.FeedAudioLevels(All(0).data(), kMusicLevels, true);
    EXPECT_EQ(EffectEngine::BeatAccumulator(), 0);
    // Two full-scale feeds bring it to 50 without starting a ripple. The third resets it to 0 and
    // seeds the planes.
    e.FeedAudioLevels(full.data(), kMusicLevels, true);
    e.FeedAudioLevels(full.data(), kMusicLevels, true);
    EXPECT_EQ(EffectEngine::BeatAccumulator(), 50);
    EXPECT_TRUE(planesEmpty());
    e.FeedAudioLevels(full.data(), kMusicLevels, true);
    EXPECT_EQ(EffectEngine::BeatAccumulator(), 0);
    // Light 51 is row 2 of column 10.
    for (const auto& plane : e.State().planes)
        EXPECT_EQ(plane[10], 1u << 2);
    // The detection took the levels.
    EXPECT_EQ(e.State().musicLevels, All(0));
    // The step draws the ripple: light 51 takes the foreground green and a level of at least 10.
    e.StepMusic();
    EXPECT_EQ(e.Lights()[51].c1, kFg.g);
    EXPECT_GE(e.State().level[51], 10);

    // Outside mode 29 the feeds only store.
    EffectEngine::ResetBeatAccumulator();
    // Feeds with a false flag leave the accumulator at 0 and store the full levels untouched.
    EffectEngine other = MusicEngine(2);
    for (int i = 0; i < 3; ++i)
        other.FeedAudioLevels(full.data(), kMusicLevels, false);
    EXPECT_EQ(EffectEngine::BeatAccumulator(), 0);
    EXPECT_EQ(other.State().musicLevels, full);
}

TEST(MusicFeeds, CountIsHonouredAndLevelsAreClamped) {
    EffectEngine e = MusicEngine(0);
    e.FeedAudioLevels(All(1500).data(), kMusicLevels, false);
    const int32_t three[3] = {7, 8, 9};
    // A block of three overwrites the first three levels and zeroes the rest, so the earlier 1500s
    // do not survive.
    e.FeedAudioLevels(three, 3, false);
    Levels expected = All(0);
    expected[0] = 7;
    expected[1] = 8;
    expected[2] = 9;
    EXPECT_EQ(e.State().musicLevels, expected);
    // A longer block: only the first 25 are read.
    std::array<int32_t, 500> block{};
    block.fill(3);
    e.FeedAudioLevels(block.data(), block.size(), false);
    EXPECT_EQ(e.State().musicLevels, All(3));
    // A null block with a count clears every level.
    e.FeedAudioLevels(nullptr, 25, false);
    EXPECT_EQ(e.State().musicLevels, All(0));

    // Negative levels clamp to 0 and INT32_MAX clamps to kMaxMusicLevel.
    Levels wild = All(-1000000);
    wild[1] = INT32_MAX;
    e.FeedAudioLevels(wild.data(), kMusicLevels, false);
    EXPECT_EQ(e.State().musicLevels[0], 0);
    EXPECT_EQ(e.State().musicLevels[1], kMaxMusicLevel);

    const int32_t red[2] = {255, 128};
    // Two colour values fill the first two of the six slots, and the rest are zeroed.
    e.FeedExternalColour(red, 2);
    EXPECT_EQ(e.State().externalColour, (std::array<int32_t, 6>{255, 128, 0, 0, 0, 0}));
}

TEST(MusicFeeds, NegativeLevelsDrawSilenceInEveryVisualisation) {
    for (uint8_t mode = 0; mode <= 6; ++mode) {
        SCOPED_TRACE(int(mode));
        // Both engines share the static accumulator. Since both feeds clamp to 0, they add nothing
        // to it, and after four steps each visualisation must leave identical lights and phase.
        EffectEngine::ResetBeatAccumulator();
        EffectEngine silent = MusicEngine(mode);
        EffectEngine negative = MusicEngine(mode);
        for (int i = 0; i < 4; ++i) {
            FeedAndStep(silent, All(0));
            FeedAndStep(negative, All(-5000000));
        }
        EXPECT_EQ(
            std::memcmp(silent.Lights().data(), negative.Lights().data(), sizeof(LightBuffer)), 0);
        EXPECT_EQ(silent.State().phase, negative.State().phase);
    }
}

TEST(MusicFeeds, FarAboveFullScaleFillsEveryColumn) {
    EffectEngine e = MusicEngine(0);
    // INT32_MAX clamps instead of overflowing, so every matrix light, row 0 included, shows a bar.
    FeedAndStep(e, All(INT32_MAX));
    for (size_t x = 0; x < kColumns; ++x)
        for (unsigned r = 0; r < kRows; ++r)
            if (kMatrix[x][r] < kLightCount) {
                EXPECT_TRUE(ShowsBar(e, kMatrix[x][r])) << x << "," << r;
            }
}

// Mode 30 through SoftwareLighting. Before any external colour arrives, the lights take the
// settings' green, set through Mutate after StartMode. Once red is fed, every light turns red at
// full brightness.
TEST(ExternalColour, Mode30FedRedMakesEveryLightRed) {
    SoftwareLighting lighting;
    LightSettings s;
    s.mode = 30;
    s.brightness = 4;
    lighting.SetSettings(s);
    lighting.SetLightCopy(LightCopyOf(30, 2));
    lighting.StartMode(30);
    LightBuffer frame;
    // Nothing received yet: the lighting colour, not a dark board.
    lighting.Mutate([](EffectEngine& e) { e.Settings().green = 90; });
    lighting.RunTick(1, 1, 0);
    lighting.CopyFrame(frame);
    EXPECT_EQ(frame[7], (LightEntry{0, 90, 0, kFull}));
    const int32_t red[6] = {255, 0, 0, 0, 0, 0};
    lighting.FeedExternalColour(red, 6);
    lighting.RunTick(1, 1, 1);
    lighting.CopyFrame(frame);
    for (size_t k = 0; k < kLightCount; ++k)
        EXPECT_EQ(frame[k], (LightEntry{255, 0, 0, kFull})) << k;
}

TEST(ExternalColour, LevelsFedThroughTheLightingReachMode29) {
    // A full-scale feed adds to the shared accumulator, so it is reset first. After one tick the
    // light at column 4, row 5 must show a bar.
    EffectEngine::ResetBeatAccumulator();
    SoftwareLighting lighting;
    LightSettings s;
    s.mode = 29;
    s.brightness = 4;
    lighting.SetSettings(s);
    lighting.SetLightCopy(LightCopyOf(29, 2));
    lighting.StartMode(29);
    MusicLook look;
    look.foreground = kFg;
    look.background = kBk;
    lighting.SetMusicLook(look);
    const Levels full = All(2000);
    lighting.FeedAudioLevels(full.data(), full.size());
    lighting.RunTick(1, 1, 0);
    LightBuffer frame;
    lighting.CopyFrame(frame);
    const uint8_t k = kMatrix[4][5];
    EXPECT_EQ(frame[k], (LightEntry{kFg.r, kFg.g, kFg.b, kBarBrightness}));
}

}  // namespace
