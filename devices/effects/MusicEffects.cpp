// Mode 29's visualisations of the 25 music levels and mode 30's external colour. Every step
// works on a stack copy of the levels, visits each light at most once and allocates nothing.
#include "devices/effects/EffectEngine.h"
#include "devices/effects/EffectTables.h"

#include <algorithm>
#include <atomic>

namespace ravo::effects {

using namespace tables;

namespace {

// Hue cursors of the column, row, split, ring and alternate steps wrap modulo this, so those steps
// read kWheel only at 0..191.
constexpr unsigned kHueRange = 192;
constexpr int kLastColumn = static_cast<int>(kColumns) - 1;
constexpr int kLastRow = static_cast<int>(kRows) - 1;

// One beat score shared by every engine in the process, not one per device. FeedAudioLevels adds
// to it and sets it back to 0 once it passes 70; ResetBeatAccumulator also clears it.
std::atomic<int32_t> g_beatAccumulator{0};

bool IsLight(size_t k) {
    return k < kLightCount;
}

// Coordinates off the matrix give kNoLight, so a neighbour lookup past an edge reads as no light.
// Callers still check IsLight on every result, because a matrix cell may itself hold kNoLight.
size_t MatrixLight(int column, int row) {
    if (column < 0 || column > kLastColumn || row < 0 || row > kLastRow) {
        return kNoLight;
    }
    return kMatrix[column][row];
}

// Clamps in 64 bits before narrowing, so -5 becomes 0 and 100000 becomes 65535 instead of
// wrapping.
int32_t ClampLevel(int64_t level) {
    return static_cast<int32_t>(std::clamp<int64_t>(level, 0, kMaxMusicLevel));
}

// Sum of the levels first..last, divided by 3.
int32_t Band(const std::array<int32_t, kMusicLevels>& levels, size_t first, size_t last) {
    // Summed in 64 bits. The divisor is 3 whatever the band's width, so levels 600 and 600 give
    // 400.
    int64_t sum = 0;
    for (size_t i = first; i <= last; ++i) {
        sum += levels[i];
    }
    return ClampLevel(sum / 3);
}

// Integer mean over all 25 levels. Each clamped height is 0..600, so the mean is too, and 600
// means silence.
int64_t MeanClampedHeight(const std::array<int32_t, kMusicLevels>& levels) {
    int64_t sum = 0;
    for (int32_t v : levels) {
        sum += EffectEngine::ClampedMusicHeight(v);
    }
    return sum / static_cast<int64_t>(kMusicLevels);
}

}  // namespace

// Linear: level 0 gives 600, 1000 gives 300 and the full-scale 2000 gives 0. Louder levels go
// negative, down to -19060 at 65535.
int64_t EffectEngine::MusicHeight(int32_t level) {
    return 600 - static_cast<int64_t>(level) * 600 / 2000;
}

// Negative heights become 500, not 0. Level 3000 gives -300 and reads as 500, close to the 600 of
// silence.
int64_t EffectEngine::ClampedMusicHeight(int32_t level) {
    const int64_t t = MusicHeight(level);
    return t < 0 ? 500 : t;
}

int32_t EffectEngine::BeatAccumulator() {
    return g_beatAccumulator.load(std::memory_order_relaxed);
}

void EffectEngine::ResetBeatAccumulator() {
    g_beatAccumulator.store(0, std::memory_order_relaxed);
}

// Always stores exactly 25 clamped levels, filling with zeros past count or when the pointer is
// null. Beat detection runs only when asked for and when the look is visualisation 2; it then
// takes, and so clears, the levels just stored.
void EffectEngine::FeedAudioLevels(const int32_t* levels, size_t count, bool detectBeats) {
    const size_t n = levels == nullptr ? 0 : std::min(count, kMusicLevels);
    for (size_t i = 0; i < kMusicLevels; ++i) {
        m_state.musicLevels[i] = i < n ? ClampLevel(levels[i]) : 0;
    }
    if (!detectBeats || m_music.audioMode != 2) {
        return;
    }
    const auto taken = TakeMusicLevels();
    const int64_t a = MeanClampedHeight(taken);
    const int32_t sum =
        g_beatAccumulator.load(std::memory_order_relaxed) + static_cast<int32_t>(25 - a * 25 / 600);
    if (sum > 70) {
        g_beatAccumulator.store(0, std::memory_order_relaxed);
        TriggerKey(51, 1);
    } else {
        g_beatAccumulator.store(sum, std::memory_order_relaxed);
    }
}

// Values are stored unclamped. externalColourFed is set even for a null or empty block, and such a
// block stores six zeros.
void EffectEngine::FeedExternalColour(const int32_t* values, size_t count) {
    const size_t n = values == nullptr ? 0 : std::min(count, kExternalValues);
    for (size_t i = 0; i < kExternalValues; ++i) {
        m_state.externalColour[i] = i < n ? values[i] : 0;
    }
    m_state.externalColourFed = true;
}

// Copies before clearing, so each fed block drives at most one step. A step with no new feed sees
// 25 zeros, which draw as silence (height 600).
std::array<int32_t, kMusicLevels> EffectEngine::TakeMusicLevels() {
    const auto levels = m_state.musicLevels;
    m_state.musicLevels.fill(0);
    return levels;
}

// The steps pass cursors already below 192, so the modulo never changes them.
Rgb EffectEngine::BarColour(unsigned cursor) const {
    return m_music.sevenColour ? kWheel[cursor % 256] : m_music.foreground;
}

// level is a reference. A light inside the bar is set to 255 and painted at full scale. Outside
// the bar, a light keeps the colour at its current level while that level is 10 or more, and below
// 10 it turns to the background at full brightness.
void EffectEngine::DrawBar(size_t light, bool inside, Rgb colour) {
    uint8_t& level = m_state.level[light];
    if (inside) {
        level = 255;
        Paint(light, colour, Scaled(255));
    } else if (level >= 10) {
        Paint(light, colour, Scaled(level));
    } else {
        Paint(light, m_music.background, FullBrightness());
    }
}

// The light keeps its level while its in-range neighbour is lit at threshold or more; otherwise it
// decays through DecayLevel(light, 29). Steps call this before DrawBar, so a light inside the bar
// is set back to 255 anyway.
void EffectEngine::NeighbourDecay(size_t light, bool neighbourInRange, int column, int row,
                                  uint8_t threshold) {
    const size_t neighbour = MatrixLight(column, row);
    if (neighbourInRange && IsLight(neighbour) && m_state.level[neighbour] >= threshold) {
        return;
    }
    DecayLevel(light, 29);
}

void EffectEngine::StepMusic() {
    switch (m_music.audioMode) {
        case 0:
            StepMusicColumns();
            break;
        case 1:
            StepMusicSplit();
            break;
        case 2:
            StepMusicRipple();
            break;
        case 3:
            StepMusicRings();
            break;
        case 4:
            StepMusicPeaks();
            break;
        case 5:
            StepMusicRows();
            break;
        case 6:
            StepMusicAlternate();
            break;
        default:
            break;  // an unknown visualisation leaves the keys as they were
    }
}

// Column x uses levels[x], so levels 23 and 24 go unused, and the column lights rows h..5 from the
// bottom. Silence gives h = 700*6/600 = 7 and lights nothing; level 1000 gives 400*6/600 = 4,
// which lights rows 4 and 5; level 2000 gives 1, which lights rows 1..5. Rows run from the top
// down, and each checks the row above, already handled this step, so a falling bar drains from its
// top.
void EffectEngine::StepMusicColumns() {
    const auto levels = TakeMusicLevels();
    m_state.phase = NextPhase(m_settings.direction != 0, kHueRange, m_state.phase, 1);
    unsigned c = m_state.phase;
    for (int x = 0; x <= kLastColumn; ++x) {
        const int64_t h = ((MusicHeight(levels[static_cast<size_t>(x)]) + 100) * 6) / 600;
        c = (c + 10) % kHueRange;
        for (int r = 0; r <= kLastRow; ++r) {
            const size_t k = MatrixLight(x, r);
            if (!IsLight(k)) {
                continue;
            }
            NeighbourDecay(k, r > 0, x, r - 1, 10);
            DrawBar(k, r >= h, BarColour(c));
        }
    }
}

void EffectEngine::StepMusicRows() {
    const auto levels = TakeMusicLevels();
    // Row r reads bands[5 - r], so the bottom row takes levels 0 and 1, and level 24 goes unused.
    const int32_t bands[6] = {Band(levels, 0, 1),  Band(levels, 2, 4),   Band(levels, 5, 7),
                              Band(levels, 8, 11), Band(levels, 12, 16), Band(levels, 17, 23)};
    m_state.phase = NextPhase(m_settings.direction != 0, kHueRange, m_state.phase, 1);
    for (int r = 0; r <= kLastRow; ++r) {
        // Columns 0..w light. Silence gives w = 23 - 26 = -3 and lights none, height 0 gives 23 -
        // 3 = 20, and a band above full scale reads as height 500, which gives w = 0.
        const int64_t w = 23 - ((ClampedMusicHeight(bands[kLastRow - r]) + 100) * 23) / 600;
        unsigned c = m_state.phase;
        for (int x = 0; x <= kLastColumn; ++x) {
            c = (c + 3) % kHueRange;
            const size_t k = MatrixLight(x, r);
            if (!IsLight(k)) {
                continue;
            }
            // A light holds while its right neighbour stays lit, so a bar shrinks from its right
            // end. Columns 21 and 22 always decay.
            NeighbourDecay(k, x < 21, x + 1, r, 10);
            DrawBar(k, x <= w, BarColour(c));
        }
    }
}

void EffectEngine::StepMusicSplit() {
    const auto levels = TakeMusicLevels();
    const bool forward = m_settings.direction != 0;
    m_state.phase = NextPhase(forward, kHueRange, m_state.phase, 1);
    m_state.colourIndex = NextPhase(forward, kMusicLevels, m_state.colourIndex, 1);
    unsigned s = m_state.colourIndex;
    for (int r = 0; r <= kLastRow; ++r) {
        s = (s + 3) % kMusicLevels;
        const int64_t wL = ((ClampedMusicHeight(levels[s]) + 100) * 12) / 600;
        const int64_t wR =
            ((ClampedMusicHeight(levels[static_cast<size_t>(2 * r + 1)]) + 100) * 12) / 600;
        unsigned c = m_state.phase;
        for (int x = 0; x <= kLastColumn; ++x) {
            c = (c + 7) % kHueRange;
            const size_t k = MatrixLight(x, r);
            if (!IsLight(k)) {
                continue;
            }
            bool inside = false;
            if (x <= 8) {
                NeighbourDecay(k, x > 0, x - 1, r, 10);
                inside = x >= wL;
            } else {
                NeighbourDecay(k, x < 21, x + 1, r, 10);
                inside = x - 9 <= 12 - wR;
            }
            DrawBar(k, inside, BarColour(c));
        }
    }
}

// Rings with an index below 20 - m are lit at full level, in wheel colours 9 apart. The other
// rings decay and keep their last colour, taking only a new brightness. Silence gives m = 20 and
// lights no ring; full scale gives m = 0 and lights rings 0..19. The phase moves through NextPhase
// by m per step.
void EffectEngine::StepMusicRings() {
    const auto levels = TakeMusicLevels();
    // Levels are never negative, so the mean height is 0..600 and m is 0..20.
    const int64_t m = MeanClampedHeight(levels) * 20 / 600;
    m_state.phase =
        NextPhase(m_settings.direction != 0, kHueRange, m_state.phase, static_cast<uint8_t>(m));
    unsigned c = m_state.phase;
    for (int64_t i = 0; i < static_cast<int64_t>(std::size(kRings)); ++i) {
        c = (c + 9) % kHueRange;
        for (uint8_t light : kRings[i].lights) {
            const size_t k = FindKey(light);
            if (!IsLight(k)) {
                continue;
            }
            if (i < 20 - m) {
                m_state.level[k] = 255;
                Paint(k, kWheel[c], Scaled(m_state.level[k]));
            } else {
                DecayLevel(k, 0);
                m_lights[k].brightness = Scaled(m_state.level[k]);
            }
        }
    }
}

// Column x reads level (colourIndex + 1 + x) mod 25, and this step never moves colourIndex. Each
// firing raises one light, the first row at or below h. The column then stays flagged until its
// bottom light has faded below 10, so a new peak shows only after the column has drained. Colour
// and brightness are chosen before the raise, so a light raised this step is still painted with
// its previous look.
void EffectEngine::StepMusicPeaks() {
    const auto levels = TakeMusicLevels();
    for (int x = 0; x <= kLastColumn; ++x) {
        const int32_t v =
            levels[(m_state.colourIndex + 1u + static_cast<unsigned>(x)) % kMusicLevels];
        const int64_t h = ((MusicHeight(v) + 100) * 6) / 600;
        int32_t& flag = m_state.musicColumnFlags[static_cast<size_t>(x)];
        for (int r = 0; r <= kLastRow; ++r) {
            const size_t k = MatrixLight(x, r);
            if (!IsLight(k)) {
                continue;
            }
            const size_t bottom = MatrixLight(x, kLastRow);
            const uint8_t bottomLevel = IsLight(bottom) ? m_state.level[bottom] : 0;
            if (flag != 0 && bottomLevel < 10) {
                flag = 0;
            }
            NeighbourDecay(k, r > 0, x, r - 1, 5);
            uint8_t& level = m_state.level[k];
            Rgb colour = m_music.background;
            uint8_t brightness = FullBrightness();
            if (level >= 10) {
                // The seven-colour look uses each light's stored hue, which this step does not
                // advance.
                colour = m_music.sevenColour ? kWheel[m_state.hue[k]] : m_music.foreground;
                brightness = Scaled(level);
            }
            if (r >= h && flag == 0) {
                level = 255;
                flag = 1;
            }
            Paint(k, colour, brightness);
        }
    }
}

// Rows take bands of levels 0..20 from the top down, so row 0 gets levels 0 and 1. Sides
// alternate: even rows light columns w..22 and odd rows light columns 0..23 - w, with w = height *
// 23 / 600. Height 300 gives w = 11, so columns 11..22 and 0..12 light; silence gives w = 23.
void EffectEngine::StepMusicAlternate() {
    const auto levels = TakeMusicLevels();
    const int32_t bands[6] = {Band(levels, 0, 1),  Band(levels, 2, 3),   Band(levels, 4, 6),
                              Band(levels, 7, 10), Band(levels, 11, 15), Band(levels, 16, 20)};
    m_state.phase = NextPhase(m_settings.direction != 0, kHueRange, m_state.phase, 1);
    for (int r = 0; r <= kLastRow; ++r) {
        const int64_t w = (ClampedMusicHeight(bands[r]) * 23) / 600;
        unsigned c = m_state.phase;
        const bool odd = (r % 2) != 0;
        for (int x = 0; x <= kLastColumn; ++x) {
            const size_t k = MatrixLight(x, r);
            if (!IsLight(k)) {
                continue;
            }
            bool inside = false;
            if (odd) {
                NeighbourDecay(k, x < 21, x + 1, r, 10);
                inside = x <= 23 - w;
            } else {
                NeighbourDecay(k, x > 1, x - 1, r, 10);
                inside = x >= w;
            }
            Rgb colour = m_music.foreground;
            // In the seven-colour look the cursor moves by 2 only on lights that are in the bar or
            // still fading, which packs the wheel colours along the visible part. Otherwise every
            // light takes the foreground colour.
            if (m_music.sevenColour && (inside || m_state.level[k] >= 10)) {
                c = (c + 2) % kHueRange;
                colour = kWheel[c];
            }
            DrawBar(k, inside, colour);
        }
    }
}

// Reads no music levels; with beat detection on, FeedAudioLevels consumes them and fires
// TriggerKey instead. Each light's hue moves forward by 9 through NextPhase whatever the direction
// setting is, and every light decays with the engine's current mode.
void EffectEngine::StepMusicRipple() {
    ApplyPlanes();
    ShiftPlanes();
    for (size_t i = 0; i < kLightCount; ++i) {
        DecayLevel(i, m_settings.mode);
        m_state.hue[i] = NextPhase(true, kHueRange, m_state.hue[i], 9);
        const uint8_t level = m_state.level[i];
        if (level >= 10) {
            Paint(i, m_music.sevenColour ? kWheel[m_state.hue[i]] : m_music.foreground,
                  Scaled(level));
        } else {
            Paint(i, m_music.background, FullBrightness());
        }
    }
}

}  // namespace ravo::effects
