/*
 * Steps the mouse pad's lighting effects into the engine's light buffer, one frame per call to
 * Step with the mode chosen. StartMode must be called when the mode changes, so the engine's
 * effect state and the chase counter start from zero. Wave and both chases are computed here from
 * the engine's settings and state; the other modes hand off to the engine's shared steps.
 */
#include "devices/pad/model/MousePadEffects.h"

#include "devices/effects/EffectTables.h"

#include <algorithm>

namespace ravo::effects {

namespace {

using namespace tables;

constexpr uint8_t kWheelRange = 192;
constexpr uint8_t kBreathRange = 96;
constexpr size_t kPairs = 7;

// Settings levels run 0 to 4; larger values are held at 4 so they index the five-entry tables.
uint8_t Level(uint8_t value) {
    return std::min<uint8_t>(value, 4);
}

// Scales value by factor out of 255, truncating: 200 with factor 128 gives 100.
uint8_t Scale(uint8_t value, uint8_t factor) {
    return static_cast<uint8_t>(value * factor / 255);
}

}  // namespace

uint8_t MousePadEffects::Interval(int speed) {
    // Out-of-range speeds are clamped first, so -3 reads as level 0 and 9 as level 4.
    return kSlowInterval[Level(static_cast<uint8_t>(std::clamp(speed, 0, 4)))];
}

void MousePadEffects::StartMode(int mode) {
    m_engine.ResetEffect();
    m_chaseCounter = 0;
    // Chases start dark with only the first column lit, so one column runs across the pad.
    if (mode == kLightChase || mode == kPairChase) {
        m_engine.ClearLevels();
        m_engine.State().columnFlags[0] = 1;
    }
}

void MousePadEffects::Step(int mode, uint32_t nowMs) {
    switch (mode) {
        case kWave:
            StepLightWave();
            break;
        case kSpectrum:
            m_engine.StepSpectrum();
            break;
        case kBreathe:
            m_engine.StepBreatheBase();
            break;
        case kStatic:
            m_engine.StepStaticBase();
            break;
        case kFlash:
            m_engine.StepFlash(nowMs);
            break;
        case kLightChase:
            StepLightChase();
            break;
        case kPairChase:
            StepPairChase();
            break;
        case kOff:
            m_engine.StepOff();
            break;
        // Unknown modes leave the buffer as it was.
        default:
            break;
    }
}

void MousePadEffects::StepLightWave() {
    EffectState& s = m_engine.State();
    const LightSettings& settings = m_engine.Settings();
    const bool forward = settings.direction != 0;
    const uint8_t brightness = kBrightness[Level(settings.brightness)];
    LightBuffer& lights = m_engine.Lights();
    // Multi-colour walks the 192-entry wheel one step per frame with lights wheelSpacing apart;
    // single colour scales the chosen RGB by the 96-entry breath curve.
    if (settings.multiColor) {
        s.phase = EffectEngine::NextPhase(forward, kWheelRange, s.phase, 1);
        size_t b = (s.phase + 1u) % kWheelRange;
        for (size_t i = 0; i < m_wave.lights; ++i) {
            const Rgb c = kWheel[b];
            lights[i] = LightEntry{c.r, c.g, c.b, brightness};
            b = (b + m_wave.wheelSpacing) % kWheelRange;
        }
        return;
    }
    s.phase = EffectEngine::NextPhase(forward, kBreathRange, s.phase, m_wave.breathStep);
    size_t x = (s.phase + size_t{m_wave.breathStart}) % kBreathRange;
    for (size_t i = 0; i < m_wave.lights; ++i) {
        const uint8_t f = kBreath96[x];
        lights[i] = LightEntry{Scale(settings.red, f), Scale(settings.green, f),
                               Scale(settings.blue, f), brightness};
        x = (x + m_wave.breathSpacing) % kBreathRange;
    }
}

void MousePadEffects::RotateFirstColumns(size_t n, bool up) {
    n = std::min(n, kColumns);
    // Rotating zero or one column would change nothing.
    if (n < 2)
        return;
    auto& f = m_engine.State().columnFlags;
    // Up moves the n-th flag to the front ([a,b,c] becomes [c,a,b]); down moves the front flag to
    // the end ([b,c,a]).
    if (up)
        std::rotate(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(n - 1),
                    f.begin() + static_cast<std::ptrdiff_t>(n));
    else
        std::rotate(f.begin(), f.begin() + 1, f.begin() + static_cast<std::ptrdiff_t>(n));
}

void MousePadEffects::StepPairChase() {
    StepChase(true);
}

void MousePadEffects::StepLightChase() {
    StepChase(false);
}

void MousePadEffects::StepChase(bool pairs) {
    EffectState& s = m_engine.State();
    const LightSettings& settings = m_engine.Settings();
    const bool forward = settings.direction != 0;
    s.phase = EffectEngine::NextPhase(forward, kWheelRange, s.phase, 1);
    // The counter fires first on the third step, then on every second step, because it goes back
    // to 1 right after firing.
    if (m_chaseCounter >= 2) {
        m_chaseCounter = 0;
        m_engine.IgniteColumns();
        if (pairs)
            RotateFirstColumns(kPairs + 1, !forward);
        else
            RotateFirstColumns(kColumns, forward);
    }
    ++m_chaseCounter;
    LightBuffer& lights = m_engine.Lights();
    const uint8_t brightness = kBrightness[Level(settings.brightness)];
    // With the chase at its far end the lights keep their colour instead of moving the wheel.
    const bool keep = forward ? s.level[0] != 0 : s.level[kPadLights - 1] != 0;
    const size_t count = pairs ? kPairs : kPadLights;
    for (size_t p = 0; p < count; ++p) {
        // Pair p is lights p + 1 and 14 - p; light 0 belongs to no pair.
        const size_t first = pairs ? p + 1 : p;
        m_engine.DecayLevel(p, settings.mode);
        Rgb colour{settings.red, settings.green, settings.blue};
        if (settings.multiColor) {
            if (keep) {
                colour = Rgb{lights[first].c0, lights[first].c1, lights[first].c2};
            } else {
                // Each light advances the stored phase by 12, so the next light and the next frame
                // start from there; 185 gives 197, which wraps to wheel entry 5.
                const auto e = static_cast<uint8_t>((s.phase + 12) % 256);
                s.phase = e;
                colour = kWheel[e >= kWheelRange ? e - kWheelRange : e];
            }
        }
        // Brightness fades with the light's level: a level of 128 halves it.
        const auto entry = LightEntry{colour.r, colour.g, colour.b, Scale(brightness, s.level[p])};
        lights[first] = entry;
        if (pairs)
            lights[kPadLights - 1 - p] = entry;
    }
}

}  // namespace ravo::effects
