/*
 * Computes the keyboard's lighting frames. Each Step call advances one mode's state in m_state and
 * writes colour and brightness for each light into m_lights, reading colour, brightness, speed and
 * direction from m_settings. StartMode clears most shared state through ResetEffect and then seeds
 * the modes that need a starting pattern. Later steps build on what is left, and modes share the
 * same phase, level, hue and plane arrays, so several steps guard against values another mode left
 * behind. The static table functions PacingOf, Interval and IsStillMode tell the caller how often
 * Step must run.
 */
#include "devices/effects/EffectEngine.h"

#include "devices/effects/EffectTables.h"

#include <algorithm>
#include <array>

namespace ravo::effects {

using namespace tables;

namespace {

// Hue counters and wheel phases of the wrapping steps count 0..191 and return to 0 at this value.
constexpr uint8_t kHueRange = 192;

// Levels read from files or devices may be out of range; the tables only have five rows.
size_t Level(uint8_t level) {
    // For example, a stored level of 7 reads row 4, the same row as level 4.
    return std::min<size_t>(level, 4);
}

// Light loops use size_t indices: GCC 12 at -O2 miscompiled a uint8_t-indexed 170-light loop
// into nothing.
bool IsLight(size_t k) {
    // Indices that fail this are skipped, so table entries past the light count never index
    // m_lights or the per-light state arrays.
    return k < kLightCount;
}

// Sub(30, 40) gives 0 rather than the 246 that plain uint8_t subtraction would give.
uint8_t Sub(uint8_t value, uint8_t amount) {
    // A level never wraps round to bright.
    return value > amount ? static_cast<uint8_t>(value - amount) : 0;
}

}  // namespace

// Xorshift maps 0 to 0 forever, so a zero seed is replaced by 1 to keep Random from returning 0 on
// every call.
EffectEngine::EffectEngine(uint32_t seed) : m_random(seed == 0 ? 1 : seed) {}

// ---- mode table -------------------------------------------------------------------------

ModePacing EffectEngine::PacingOf(int mode) {
    // These modes have no case in Step; the caller's sequence player draws them instead.
    if (mode == 0 || mode == 19 || mode > 30 || mode < 0) {
        return ModePacing::Player;
    }
    if (mode == 29) {
        return ModePacing::Music;
    }
    return ModePacing::Interval;
}

// Modes 16, 18 and 29 ignore speed. For other modes speed picks a row; for example, speed 2 gives
// 3 ticks by default, 2 for mode 12 and 0 (every tick) for mode 30.
uint8_t EffectEngine::Interval(int mode, int speed) {
    static constexpr uint8_t kDefault[5] = {5, 4, 3, 2, 1};
    static constexpr uint8_t kMode12[5] = {3, 2, 2, 1, 1};
    static constexpr uint8_t kMode30[5] = {1, 0, 0, 0, 0};
    // Out-of-range speeds are clamped, so -3 reads row 0 and 9 reads row 4.
    const size_t s = speed < 0 ? 0 : std::min(speed, 4);
    switch (mode) {
        case 12:
            return kMode12[s];
        case 16:
            return 4;
        case 18:
            return 1;
        case 29:
            return 2;
        case 30:
            return kMode30[s];
        default:
            return kDefault[s];
    }
}

// Modes 7 and 25 count as still because StepRiseFall only repaints stored levels and changes no
// state.
bool EffectEngine::IsStillMode(int mode) {
    switch (mode) {
        case 6:
        case 7:
        case 17:
        case 20:
        case 25:
        case 28:
            return true;
        default:
            return false;
    }
}

// Only the flash modes 23 and 27 use nowMs; every other step advances once per call, however much
// time has passed.
void EffectEngine::Step(int mode, uint32_t nowMs) {
    switch (mode) {
        case 1:
            StepColumnWave();
            break;
        case 2:
            StepColumnPulse();
            break;
        case 3:
            StepKeyWave();
            break;
        case 4:
            StepSpectrum();
            break;
        case 5:
            StepBreathe();
            break;
        case 6:
            StepStatic();
            break;
        case 7:
        case 25:
            StepRiseFall();
            break;
        case 8:
            StepRipplePlanes();
            break;
        case 9:
            StepSweep();
            break;
        case 10:
            StepRandomSparks();
            break;
        case 11:
            StepHueSpread();
            break;
        case 12:
            StepRowWave();
            break;
        case 13:
            StepCentreWave();
            break;
        case 14:
            StepScripted();
            break;
        case 15:
            StepTwinkle();
            break;
        case 16:
            StepSideWaves();
            break;
        case 17:
            StepPresetColour();
            break;
        case 18:
            StepRingWave();
            break;
        case 20:
            StepCustomLights();
            break;
        case 21:
            StepSnake();
            break;
        case 22:
            StepRandomPulses();
            break;
        case 23:
            StepFlash(nowMs);
            break;
        case 24:
            StepRipple();
            break;
        case 26:
            StepBreatheFourColours();
            break;
        case 27:
            StepFlashFourColours(nowMs);
            break;
        case 28:
            StepOff();
            break;
        case 29:
            StepMusic();
            break;
        case 30:
            StepExternalColour();
            break;
        default:
            break;  // the light sequence player draws these
    }
}

void EffectEngine::StartMode(int mode) {
    // ResetEffect runs first, so the start routines write onto zeroed phase, hues, levels and
    // planes. colourIndex, pulse, columnFlags, blink state and m_lights are not reset.
    ResetEffect();
    switch (mode) {
        case 13:
            StartCentreWave();
            break;
        case 15:
            StartTwinkle();
            break;
        case 16:
            StartSideWaves();
            break;
        case 22:
            StartRandomPulses();
            break;
        default:
            // Every mode without its own start gets the hue spread, including modes that never
            // read hue.
            StartHueSpread();
            break;
    }
}

// ---- helpers ----------------------------------------------------------------------------

uint32_t EffectEngine::Random(uint32_t n) {
    // xorshift32: cheap, allocation-free and private to this engine.
    uint32_t x = m_random;
    // Xorshift needs a nonzero state, which the constructor guarantees.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    m_random = x;
    // The state advances even when n is 0. The modulo adds a slight bias when n does not divide
    // 2^32.
    return n == 0 ? 0 : x % n;
}

uint8_t EffectEngine::FullBrightness() const {
    return kBrightness[Level(m_settings.brightness)];
}

uint8_t EffectEngine::Scaled(uint8_t x) const {
    // For example, a full level of 200 and x = 128 give 100. x = 255 gives 199, just under full.
    return static_cast<uint8_t>((FullBrightness() * x) >> 8);
}

Rgb EffectEngine::SettingsColour() const {
    return Rgb{m_settings.red, m_settings.green, m_settings.blue};
}

Rgb EffectEngine::EffectColour(size_t light) const {
    // In multi-colour mode each light takes its own stored hue; otherwise every light shares the
    // settings colour.
    return m_settings.multiColor ? kWheel[m_state.hue[light]] : SettingsColour();
}

void EffectEngine::Paint(size_t light, Rgb colour, uint8_t brightness) {
    // Out-of-range lights are silently ignored, so the callers may pass kNoLight or raw table
    // entries.
    if (IsLight(light)) {
        m_lights[light] = LightEntry{colour.r, colour.g, colour.b, brightness};
    }
}

void EffectEngine::PaintAll(Rgb colour, uint8_t brightness) {
    // This writes the whole buffer, so it needs no per-light check.
    m_lights.fill(LightEntry{colour.r, colour.g, colour.b, brightness});
}

void EffectEngine::PaintColumn(size_t column, Rgb colour, uint8_t brightness) {
    for (size_t r = 0; r < kRows; ++r) {
        // column is not checked and must be below kColumns. Only the light numbers read from
        // kMatrix go through Paint's range check.
        Paint(kMatrix[column][r], colour, brightness);
    }
}

void EffectEngine::SetPlaneBit(size_t column, unsigned row) {
    // The same bit goes into all four planes, so ShiftPlanes then spreads it in four directions.
    // For example, row 6 sets 0x40.
    for (auto& plane : m_state.planes) {
        plane[column] = static_cast<uint8_t>(plane[column] | (1u << row));
    }
}

void EffectEngine::LightUp(size_t light) {
    if (!IsLight(light)) {
        return;
    }
    // 255 is the top of the decay schedule. The hue is re-rolled only in multi-colour mode, so
    // single-colour lights keep their hue.
    m_state.level[light] = 255;
    if (m_settings.multiColor) {
        m_state.hue[light] = static_cast<uint8_t>(Random(kHueRange));
    }
}

// ---- shared routines --------------------------------------------------------------------

uint8_t EffectEngine::NextPhase(bool forward, uint8_t period, uint8_t phase, uint8_t step) {
    // Going forward, phase 127 with period 128 and step 1 wraps to 0. Going back, phase 0
    // underflows to 255, which is at least the period, so the result is period - step = 127.
    if (forward) {
        const auto next = static_cast<uint8_t>(phase + step);
        return next >= period ? 0 : next;
    }
    const auto next = static_cast<uint8_t>(phase - step);
    return next >= period ? static_cast<uint8_t>(period - step) : next;
}

// The lookup table is built at compile time from kKeyOrder. A light is returned unchanged only
// when it is in range and listed there; otherwise the result is kNoLight.
uint8_t EffectEngine::FindKey(uint8_t light) {
    // Membership in the key order list, looked up instead of searched: the ring steps ask
    // for every light they paint.
    static constexpr std::array<bool, kLightCount> kInKeyOrder = [] {
        std::array<bool, kLightCount> in{};
        for (uint8_t k : kKeyOrder) {
            if (k < kLightCount) {
                in[k] = true;
            }
        }
        return in;
    }();
    return IsLight(light) && kInKeyOrder[light] ? light : kNoLight;
}

// Variant 0 and variant 29 have their own schedules, and every other variant, including the 8 to
// 21 the steps pass, takes the last branch. In the last branch, 255 decays 215, 175, 135, 95, 65,
// 35, 25, 17, 9, then falls by 1 to 0.
void EffectEngine::DecayLevel(size_t light, int variant) {
    if (!IsLight(light)) {
        return;
    }
    uint8_t& l = m_state.level[light];
    if (variant == 0) {
        if (l >= 128) {
            l = Sub(l, 40);
        } else if (l & 0x40) {
            l = Sub(l, 30);
        } else if (l & 0x20) {
            l = Sub(l, 15);
        } else if (l > 16) {
            l = Sub(l, 8);
        } else if (l != 0) {
            l = Sub(l, 1);
        }
    } else if (variant == 29) {
        // Bit 0x10 also triggers the large step. For example, 20 (0x14) drops straight to 0.
        if (l & 0x90) {
            l = Sub(l, 45);
        } else if (l & 0x70) {
            l = Sub(l, 35);
        } else if (l != 0) {
            l = Sub(l, 1);
        }
    } else {
        if (l & 0x80) {
            l = Sub(l, 40);
        } else if (l & 0x40) {
            l = Sub(l, 30);
        } else if (l & 0x20) {
            l = Sub(l, 10);
        } else if (l > 16) {
            l = Sub(l, 8);
        } else if (l != 0) {
            l = Sub(l, 1);
        }
    }
}

void EffectEngine::TriggerKey(uint8_t light, int arg) {
    // Only arg 1 acts. The first matrix position holding the light gets its plane bit, and a light
    // absent from the matrix changes nothing.
    if (arg != 1 || !IsLight(light)) {
        return;
    }
    for (size_t c = 0; c < kColumns; ++c) {
        for (unsigned r = 0; r < kRows; ++r) {
            if (kMatrix[c][r] == light) {
                SetPlaneBit(c, r);
                return;
            }
        }
    }
}

void EffectEngine::ApplyPlanes() {
    const auto& p = m_state.planes;
    for (size_t c = 0; c < kColumns; ++c) {
        // Any plane's bit lights its position, and LightUp resets that light's level to 255, so a
        // moving front repeatedly re-lights what it passes.
        const unsigned bits = p[0][c] | p[1][c] | p[2][c] | p[3][c];
        for (unsigned r = 0; r < kRows; ++r) {
            if (bits & (1u << r)) {
                LightUp(kMatrix[c][r]);
            }
        }
    }
}

void EffectEngine::ShiftPlanes() {
    auto& p1 = m_state.planes[0];
    auto& p2 = m_state.planes[1];
    auto& p3 = m_state.planes[2];
    auto& p4 = m_state.planes[3];
    // Each plane fans its bits toward a different diagonal. From a single bit at column 9, row 6,
    // plane 0 yields (9,5) and (8,6), plane 1 yields (9,5) and (10,6), plane 2 yields (9,7) and
    // (10,6), and plane 3 yields (9,7) and (8,6). Bits shifted past bit 7 are lost in the uint8_t
    // cast.
    p1[0] = static_cast<uint8_t>(p1[0] >> 1);
    p4[0] = static_cast<uint8_t>(p4[0] << 1);
    for (size_t c = 1; c < kColumns; ++c) {
        p1[c - 1] = static_cast<uint8_t>(p1[c - 1] | p1[c]);
        p1[c] = static_cast<uint8_t>(p1[c] >> 1);
        p4[c - 1] = static_cast<uint8_t>(p4[c - 1] | p4[c]);
        p4[c] = static_cast<uint8_t>(p4[c] << 1);
    }
    // Here column 22 is taken as the last column, the one planes 1 and 2 start from.
    p2[22] = static_cast<uint8_t>(p2[22] >> 1);
    p3[22] = static_cast<uint8_t>(p3[22] << 1);
    for (size_t c = kColumns - 1; c-- > 0;) {
        p2[c + 1] = static_cast<uint8_t>(p2[c + 1] | p2[c]);
        p2[c] = static_cast<uint8_t>(p2[c] >> 1);
        p3[c + 1] = static_cast<uint8_t>(p3[c + 1] | p3[c]);
        p3[c] = static_cast<uint8_t>(p3[c] << 1);
    }
}

// Planes 0 and 2 are emptied. Plane 3 slides one column toward column 0 and plane 1 one column
// toward the high end, with rows unchanged and the edge columns refilled with 0.
void EffectEngine::SweepPlanes() {
    auto& p2 = m_state.planes[1];
    auto& p4 = m_state.planes[3];
    m_state.planes[0].fill(0);
    m_state.planes[2].fill(0);
    for (size_t c = 1; c < kColumns; ++c) {
        p4[c - 1] = p4[c];
    }
    p4[22] = 0;
    for (size_t c = kColumns - 1; c-- > 0;) {
        p2[c + 1] = p2[c];
    }
    p2[0] = 0;
}

void EffectEngine::ResetEffect() {
    // Lights are not cleared, so the last frame stays until the next step paints over it.
    m_state.phase = 0;
    m_state.planeCounter = 0;
    m_state.hue.fill(0);
    m_state.level.fill(0);
    for (auto& plane : m_state.planes) {
        plane.fill(0);
    }
    ResetMusic();
}

void EffectEngine::ResetMusic() {
    m_state.musicLevels.fill(0);
    // Music column flags restart at 1 rather than 0.
    m_state.musicColumnFlags.fill(1);
}

void EffectEngine::IgniteColumns() {
    // The column number is used directly as the light index, so only lights 0..8 are set, each one
    // whose flag is nonzero.
    for (uint8_t c = 0; c <= 8; ++c) {
        if (m_state.columnFlags[c] != 0) {
            m_state.level[c] = 255;
        }
    }
}

void EffectEngine::RotateColumns(bool up) {
    auto& f = m_state.columnFlags;
    if (up) {
        // The up direction moves the last flag to the front, so [a,b,c] becomes [c,a,b]; the down
        // direction gives [b,c,a].
        std::rotate(f.rbegin(), f.rbegin() + 1, f.rend());
    } else {
        std::rotate(f.begin(), f.begin() + 1, f.end());
    }
}

void EffectEngine::ClearLevels() {
    m_state.level.fill(0);
    m_state.columnFlags.fill(0);
}

// ---- starts -----------------------------------------------------------------------------

void EffectEngine::StartHueSpread() {
    // The hues run 33, 66, 99, 132, 165, then 198 % 192 = 6, 39 and so on. This covers the whole
    // hue array, not only lights in kKeyOrder.
    uint8_t s = 0;
    for (auto& h : m_state.hue) {
        s = static_cast<uint8_t>((s + 33) % kHueRange);
        h = s;
    }
}

void EffectEngine::StartTwinkle() {
    for (size_t c = 0; c < kColumns; ++c) {
        for (size_t j = 0; j < 7; ++j) {
            const uint8_t k = kPulseStart[c][j];
            if (IsLight(k)) {
                // The start level is a phase into kPulse, which StepTwinkle advances. The hue 7*c
                // spaces the columns 7 apart on the wheel.
                m_state.level[k] = kTwinklePhase[6 * c + j];
                m_state.hue[k] = static_cast<uint8_t>(7 * c);
            }
        }
    }
}

void EffectEngine::StartRandomPulses() {
    for (size_t c = 0; c < kColumns; ++c) {
        auto a = static_cast<uint8_t>(192 - 8 * c);
        for (size_t j = 0; j < 7; ++j) {
            // This subtracts 35 and adds 158 on underflow. Column 0 runs 192, then 157, 122, 87,
            // 52, 17, 175, 140. Every value stays at or below 192, and StepRandomPulses wraps 192
            // to 0.
            a = a >= 35 ? static_cast<uint8_t>(a - 35) : static_cast<uint8_t>(a + 158);
            const uint8_t k = kPulseStart[c][j];
            if (IsLight(k)) {
                m_state.pulse[k] = a;
                m_state.hue[k] = static_cast<uint8_t>(7 * c);
            }
        }
    }
}

void EffectEngine::StartCentreWave() {
    // A single bit at column 9, row 6, which StepCentreWave keeps re-seeding.
    SetPlaneBit(9, 6);
}

void EffectEngine::StartSideWaves() {
    // A single bit at column 1, row 0, which StepSideWaves keeps re-seeding.
    SetPlaneBit(1, 0);
}

// ---- base steps -------------------------------------------------------------------------

void EffectEngine::StepBreatheBase() {
    // Phase runs 0..127 in either direction. Each time it lands on 0 the colour index moves 16
    // along the wheel, cycling 0, 16, ..., 192, 0.
    m_state.phase = NextPhase(m_settings.direction != 0, 128, m_state.phase, 1);
    if (m_state.phase == 0) {
        m_state.colourIndex = static_cast<uint8_t>(m_state.colourIndex + 16);
        if (m_state.colourIndex > 192) {
            m_state.colourIndex = 0;
        }
    }
    const Rgb colour = m_settings.multiColor ? kWheel[m_state.colourIndex] : SettingsColour();
    PaintAll(colour, Scaled(kBreath128[m_state.phase]));
}

void EffectEngine::StepStaticBase() {
    PaintAll(SettingsColour(), FullBrightness());
}

void EffectEngine::StepBreatheFourColours() {
    // Same breathing, but each cycle moves to the next of the four fixed colours, 0..3.
    m_state.phase = NextPhase(m_settings.direction != 0, 128, m_state.phase, 1);
    if (m_state.phase == 0) {
        m_state.colourIndex = static_cast<uint8_t>(m_state.colourIndex + 1);
        if (m_state.colourIndex > 3) {
            m_state.colourIndex = 0;
        }
    }
    // Another mode may have left a wheel index here.
    const uint8_t q = m_state.colourIndex > 3 ? 0 : m_state.colourIndex;
    PaintAll(kFourColours[q], Scaled(kBreath128[m_state.phase]));
}

void EffectEngine::StepSpectrum() {
    // Every light shows one wheel colour at full brightness, and the phase walks the 192 hues.
    m_state.phase = NextPhase(m_settings.direction != 0, kHueRange, m_state.phase, 1);
    PaintAll(kWheel[m_state.phase], FullBrightness());
}

bool EffectEngine::TimeToFlash(uint32_t nowMs) {
    // The period is the speed row's table value times 200 ms; a value of 3 gives 600 ms. Unsigned
    // subtraction keeps the comparison right when the millisecond counter wraps.
    const uint32_t period = kSlowInterval[Level(m_settings.speed)] * 200u;
    if (nowMs - m_state.blinkTime < period) {
        return false;
    }
    // Each elapsed period toggles between on and off, so a full on-off cycle takes two periods.
    m_state.blinkState = m_state.blinkState ? 0 : 1;
    m_state.blinkTime = nowMs;
    return true;
}

void EffectEngine::StepFlash(uint32_t nowMs) {
    if (TimeToFlash(nowMs)) {
        // The hue advances on every toggle, both on and off, so consecutive on-flashes differ by
        // 32 wheel steps.
        m_state.phase = static_cast<uint8_t>(m_state.phase + 16);
        if (m_state.phase >= kHueRange) {
            m_state.phase = 0;
        }
    }
    // An off half-period clears the buffer rather than dimming it.
    if (!m_state.blinkState) {
        StepOff();
        return;
    }
    const Rgb colour = m_settings.multiColor ? kWheel[m_state.phase] : SettingsColour();
    PaintAll(colour, FullBrightness());
}

void EffectEngine::StepFlashFourColours(uint32_t nowMs) {
    if (TimeToFlash(nowMs)) {
        m_state.phase = static_cast<uint8_t>(m_state.phase + 1);
        if (m_state.phase > 3) {
            m_state.phase = 0;
        }
    }
    if (!m_state.blinkState) {
        StepOff();
        return;
    }
    const uint8_t q = m_state.phase > 3 ? 0 : m_state.phase;
    PaintAll(kFourColours[q], FullBrightness());
}

void EffectEngine::StepOff() {
    // Every light gets a default LightEntry, which is also the off half of both flash modes.
    m_lights.fill(LightEntry{});
}

// ---- keyboard steps ---------------------------------------------------------------------

void EffectEngine::StepBreathe() {
    // This steps forward only and ignores direction. All columns share one brightness, and in
    // multi-colour mode column c keeps the fixed hue 7*c.
    m_state.phase = m_state.phase >= 127 ? 0 : static_cast<uint8_t>(m_state.phase + 1);
    const uint8_t brightness = Scaled(kBreath128[m_state.phase]);
    for (size_t c = 0; c < kColumns; ++c) {
        const Rgb colour = m_settings.multiColor ? kWheel[7 * c] : SettingsColour();
        PaintColumn(c, colour, brightness);
    }
}

void EffectEngine::StepStatic() {
    if (!m_settings.multiColor) {
        PaintAll(SettingsColour(), FullBrightness());
        return;
    }
    // Ring i gets hue 138 - 12*i, so ring 0 gets 138 and ring 1 gets 126. Lights not in kKeyOrder,
    // or in no ring, keep whatever they last showed.
    for (size_t i = 0; i < std::size(kRings); ++i) {
        const Rgb colour = kWheel[138 - 12 * i];
        for (uint8_t k : kRings[i].lights) {
            if (FindKey(k) != kNoLight) {
                Paint(k, colour, FullBrightness());
            }
        }
    }
}

void EffectEngine::StepColumnWave() {
    const bool forward = m_settings.direction != 0;
    if (m_settings.multiColor) {
        m_state.phase = NextPhase(forward, kHueRange, m_state.phase, 1);
        // Column c shows hue (phase + 1 + 7c) % 192; at phase 10, column 0 gets 11 and column 1
        // gets 18.
        unsigned b = (m_state.phase + 1u) % kHueRange;
        for (size_t c = 0; c < kColumns; ++c) {
            PaintColumn(c, kWheel[b], FullBrightness());
            b = (b + 7) % kHueRange;
        }
        return;
    }
    m_state.phase = NextPhase(forward, 96, m_state.phase, 1);
    // In single-colour mode the same 7-step offset per column walks the 96-entry breathing table
    // instead of the wheel.
    unsigned x = (m_state.phase + 1u) % 96;
    for (size_t c = 0; c < kColumns; ++c) {
        PaintColumn(c, SettingsColour(), Scaled(kBreath96[x]));
        x = (x + 7) % 96;
    }
}

void EffectEngine::StepColumnPulse() {
    const bool forward = m_settings.direction != 0;
    if (m_settings.multiColor) {
        m_state.phase = NextPhase(forward, kHueRange, m_state.phase, 1);
        // Neighbouring columns are only 2 hues apart, so the colour change across the board is
        // gentler than StepColumnWave's.
        unsigned a = m_state.phase % kHueRange;
        for (size_t c = 0; c < kColumns; ++c) {
            PaintColumn(c, kWheel[a], FullBrightness());
            a = (a + 2) % kHueRange;
        }
        return;
    }
    m_state.phase = NextPhase(forward, 96, m_state.phase, 1);
    unsigned x = m_state.phase % 96;
    for (size_t c = 0; c < kColumns; ++c) {
        // Each column is one entry further along kPulse, so the brightness peak travels one column
        // per step.
        PaintColumn(c, SettingsColour(), Scaled(kPulse[x]));
        x = (x + 1) % 96;
    }
}

void EffectEngine::StepKeyWave() {
    const bool forward = m_settings.direction != 0;
    if (m_settings.multiColor) {
        m_state.phase = NextPhase(forward, kHueRange, m_state.phase, 1);
        unsigned a = m_state.phase % kHueRange;
        // Each key in kKeyOrder is 5 hues past the previous one. Skipped entries do not advance
        // the offset, so the gradient follows only real lights.
        for (uint8_t k : kKeyOrder) {
            if (IsLight(k)) {
                Paint(k, kWheel[a], FullBrightness());
                a = (a + 5) % kHueRange;
            }
        }
        return;
    }
    m_state.phase = NextPhase(forward, 96, m_state.phase, 1);
    unsigned x = m_state.phase % 96;
    for (uint8_t k : kKeyOrder) {
        if (IsLight(k)) {
            Paint(k, SettingsColour(), Scaled(kBreath96[x]));
            x = (x + 5) % 96;
        }
    }
}

void EffectEngine::StepRowWave() {
    m_state.phase = NextPhase(m_settings.direction != 0, kHueRange, m_state.phase, 1);
    unsigned b = (m_state.phase + 1u) % kHueRange;
    for (size_t r = 0; r < kRows; ++r) {
        for (size_t c = 0; c < kColumns; ++c) {
            Paint(kMatrix[c][r], kWheel[b], FullBrightness());
        }
        // Each row is 24 hues past the one above it; every column in a row shares that hue.
        b = (b + 24) % kHueRange;
    }
}

void EffectEngine::StepRingWave() {
    m_state.phase = NextPhase(m_settings.direction != 0, kHueRange, m_state.phase, 1);
    unsigned a = m_state.phase % kHueRange;
    for (const LightRow& ring : kRings) {
        // The offset is added before painting, so ring 0 already shows phase + 7.
        a = (a + 7) % kHueRange;
        for (uint8_t k : ring.lights) {
            if (FindKey(k) != kNoLight) {
                Paint(k, kWheel[a], FullBrightness());
            }
        }
    }
}

void EffectEngine::StepHueSpread() {
    // Every light's hue advances by 1 and wraps at 192. The spacing StartHueSpread set up is kept
    // as the colours rotate.
    for (size_t i = 0; i < kLightCount; ++i) {
        uint8_t& h = m_state.hue[i];
        h = static_cast<uint8_t>(static_cast<uint8_t>(h + 1) % kHueRange);
        Paint(i, kWheel[h], FullBrightness());
    }
}

void EffectEngine::StepPresetColour() {
    uint8_t index = 174;
    // Values 1 to 3 pick their own wheel index and anything else picks 174. The index is also
    // stored in phase.
    switch (m_settings.zzccLedMode) {
        case 1:
            index = 25;
            break;
        case 2:
            index = 70;
            break;
        case 3:
            index = 95;
            break;
        default:
            break;
    }
    m_state.phase = index;
    PaintAll(kWheel[index], FullBrightness());
}

void EffectEngine::StepRandomSparks() {
    // Six picks per step; the same key can come up twice. Random(111) indexes kRandomKeys, whose
    // entries index kKeyOrder.
    for (int n = 0; n < 6; ++n) {
        const uint8_t k = kKeyOrder[kRandomKeys[Random(111)]];
        if (IsLight(k)) {
            m_state.hue[k] = static_cast<uint8_t>(Random(kHueRange));
            m_state.level[k] = 255;
        }
    }
    // All lights decay every step, so a spark fades over about fifteen steps along the last-branch
    // schedule.
    for (size_t i = 0; i < kLightCount; ++i) {
        DecayLevel(i, 10);
        Paint(i, EffectColour(i), Scaled(m_state.level[i]));
    }
}

void EffectEngine::StepTwinkle() {
    for (uint8_t k : kKeyOrder) {
        if (!IsLight(k)) {
            continue;
        }
        uint8_t& l = m_state.level[k];
        // The level serves as a phase into kPulse. Stepping by 2 and wrapping at 192 gives each
        // key a 96-step cycle, with a fresh random hue at each restart.
        l = static_cast<uint8_t>(l + 2);
        if (l >= kHueRange) {
            l = 0;
            m_state.hue[k] = static_cast<uint8_t>(Random(kHueRange));
        }
        Paint(k, EffectColour(k), Scaled(kPulse[l]));
    }
}

void EffectEngine::StepRandomPulses() {
    for (uint8_t k : kKeyOrder) {
        if (!IsLight(k)) {
            continue;
        }
        // This works like StepTwinkle but keeps its own counter in pulse and steps by 1, so each
        // key cycles every 192 steps.
        uint8_t& s = m_state.pulse[k];
        s = static_cast<uint8_t>(s + 1);
        if (s >= kHueRange) {
            s = 0;
            m_state.hue[k] = static_cast<uint8_t>(Random(kHueRange));
        }
        Paint(k, EffectColour(k), Scaled(kPulse[s]));
    }
}

void EffectEngine::StepSnake() {
    uint8_t& phase = m_state.phase;
    // Phases past the snake table give kNoLight, which IsLight then rejects.
    const auto snakeLight = [](uint8_t p) { return p < kSnake.size() ? kSnake[p] : kNoLight; };
    // Going forward, phases 0..169 each light one snake position at 254, and one extra step at 170
    // resets to 0. Going backward, the walk runs 170 down to 1 and then jumps back to 170.
    if (m_settings.direction != 0) {
        if (phase > 169) {
            phase = 0;
        } else {
            const uint8_t k = snakeLight(phase);
            if (IsLight(k)) {
                m_state.level[k] = 254;
            }
            ++phase;
        }
    } else if (phase != 0) {
        const uint8_t k = snakeLight(phase);
        if (IsLight(k)) {
            m_state.level[k] = 254;
        }
        --phase;
    } else {
        phase = 170;
    }
    for (uint8_t k : kKeyOrder) {
        if (IsLight(k)) {
            // The trail behind the head fades with the last-branch decay schedule.
            DecayLevel(k, 21);
            Paint(k, EffectColour(k), Scaled(m_state.level[k]));
        }
    }
}

void EffectEngine::StepRipple() {
    // Each of the 52 frames re-lights its listed lights at level 255 with hue 0.
    m_state.phase = NextPhase(m_settings.direction != 0, 52, m_state.phase, 1);
    for (uint8_t k : kRippleFrames[m_state.phase].lights) {
        if (IsLight(k)) {
            m_state.level[k] = 255;
            m_state.hue[k] = 0;
        }
    }
    for (size_t i = 0; i < kLightCount; ++i) {
        uint8_t& l = m_state.level[i];
        uint8_t& h = m_state.hue[i];
        if (l != 0) {
            l = Sub(l, 5);
        }
        if (h != 255) {
            // The hue climbs 3 per step from 0 and stops at 255, which is 85 * 3.
            h = static_cast<uint8_t>(h + 3);
        }
        if (m_settings.multiColor) {
            Paint(i, kWheel[h], FullBrightness());
        } else {
            // In single-colour mode the level falls 5 per step, so a lit light goes from 255 to
            // dark in 51 steps.
            Paint(i, SettingsColour(), Scaled(l));
        }
    }
}

void EffectEngine::StepRipplePlanes() {
    // The order matters: the current front is lit before it spreads, so the seed position itself
    // lights on the first step.
    ApplyPlanes();
    ShiftPlanes();
    for (size_t i = 0; i < kLightCount; ++i) {
        DecayLevel(i, 8);
        // Step 7 with wrap to 0 means, for example, hue 190 becomes 0, not 5.
        m_state.hue[i] = NextPhase(true, kHueRange, m_state.hue[i], 7);
        Paint(i, EffectColour(i), Scaled(m_state.level[i]));
    }
}

void EffectEngine::StepSweep() {
    ApplyPlanes();
    SweepPlanes();
    for (size_t i = 0; i < kLightCount; ++i) {
        DecayLevel(i, 9);
        Paint(i, EffectColour(i), Scaled(m_state.level[i]));
    }
}

void EffectEngine::StepCentreWave() {
    const auto& p = m_state.planes;
    // When column 9 holds only the row 0 bit or only the row 6 bit, that bit is set again in every
    // plane, so the wave keeps restarting from the edge it reached.
    const unsigned v = p[0][9] | p[1][9] | p[2][9] | p[3][9];
    if (v == 1) {
        SetPlaneBit(9, 0);
    } else if (v == 64) {
        SetPlaneBit(9, 6);
    }
    // Starting from a reset counter of 0, the planes move on the 3rd, 5th, 7th, ... call, so the
    // front moves every other step while decay runs on every step.
    if (m_state.planeCounter > 1) {
        m_state.planeCounter = 0;
        ApplyPlanes();
        ShiftPlanes();
    }
    ++m_state.planeCounter;
    for (size_t i = 0; i < kLightCount; ++i) {
        DecayLevel(i, 13);
        Paint(i, EffectColour(i), Scaled(m_state.level[i]));
    }
}

void EffectEngine::StepSideWaves() {
    const auto& p = m_state.planes;
    // Each side column is re-seeded whenever its only bit is the seed row, so waves keep coming
    // from both edges.
    if ((p[0][1] | p[1][1] | p[2][1] | p[3][1]) == 1) {
        SetPlaneBit(1, 0);
    }
    if ((p[0][22] | p[1][22] | p[2][22] | p[3][22]) == 64) {
        SetPlaneBit(22, 6);
    }
    ApplyPlanes();
    ShiftPlanes();
    // Only keys in kKeyOrder are decayed and painted; other lights keep their last frame.
    for (uint8_t k : kKeyOrder) {
        if (IsLight(k)) {
            DecayLevel(k, 16);
            Paint(k, EffectColour(k), Scaled(m_state.level[k]));
        }
    }
}

void EffectEngine::StepRiseFall() {
    // Nothing changes here, so the frame shows whatever levels and hues other routines left.
    for (size_t i = 0; i < kLightCount; ++i) {
        Paint(i, EffectColour(i), Scaled(m_state.level[i]));
    }
}

void EffectEngine::StepScripted() {
    uint8_t& stage = m_state.planeCounter;
    uint8_t& step = m_state.phase;
    // The stage lives in planeCounter and the step within it in phase, both cleared by
    // ResetEffect. Stage 0 lights one script row per step. Stage 1 runs 31 pair steps and then
    // waits for light 72 to go dark. Stage 2 starts a plane wave at light 51. Stage 3 spreads it
    // until light 124 lights. Stage 4 waits for light 124 to go dark, then restarts.
    switch (stage) {
        case 0:
            if (step < std::size(kScriptRows)) {
                for (uint8_t k : kScriptRows[step].lights) {
                    LightUp(k);
                }
            }
            ++step;
            if (step >= std::size(kScriptRows)) {
                step = 0;
                stage = 1;
            }
            break;
        case 1:
            if (step <= 30) {
                // Steps 0..30 use the pairs 0..15 and then 0..14 again.
                for (uint8_t k : kScriptPairs[step % 16]) {
                    LightUp(k);
                }
                ++step;
            } else if (m_state.level[72] == 0) {
                stage = 2;
                step = 0;
            }
            break;
        case 2:
            TriggerKey(51, 1);
            stage = 3;
            break;
        case 3:
            ApplyPlanes();
            ShiftPlanes();
            if (m_state.level[124] != 0) {
                stage = 4;
            }
            break;
        case 4:
            if (m_state.level[124] == 0) {
                stage = 0;
                step = 0;
            }
            break;
        default:
            // Another mode left its counter here: start the script over.
            stage = 0;
            step = 0;
            break;
    }
    for (size_t i = 0; i < kLightCount; ++i) {
        DecayLevel(i, 14);
        Paint(i, EffectColour(i), Scaled(m_state.level[i]));
    }
}

void EffectEngine::StepCustomLights() {
    const uint8_t full = FullBrightness();
    // Colours already in the buffer are kept; only the brightness follows the current level.
    for (auto& light : m_lights) {
        light.brightness = full;
    }
}

void EffectEngine::StepExternalColour() {
    // Until a colour has been fed, the settings colour is shown.
    if (!m_state.externalColourFed) {
        PaintAll(SettingsColour(), FullBrightness());
        return;
    }
    const auto& e = m_state.externalColour;
    // Only the low 8 bits of each value are kept, so 0x1FF and -1 both give 255.
    PaintAll(Rgb{static_cast<uint8_t>(e[0] & 0xFF), static_cast<uint8_t>(e[1] & 0xFF),
                 static_cast<uint8_t>(e[2] & 0xFF)},
             FullBrightness());
}

}  // namespace ravo::effects
