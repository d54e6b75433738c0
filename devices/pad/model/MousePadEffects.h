#pragma once

// The mouse pad's lighting: its 15 lights, the three effects of its own (a wave along the
// lights, a chase of light pairs and a chase of single lights) beside the base effects it shares
// with the keyboard, picked by the pad's mode number. Not thread-safe by itself: the pad's
// device object serialises its use.

#include "devices/effects/EffectEngine.h"

#include <cstdint>
#include <span>

namespace ravo::effects {

class MousePadEffects {
public:
    static constexpr size_t kPadLights = 15;
    // How the wave spreads over the lights: the headset runs the pad's wave with its own shape.
    struct WaveShape {
        size_t lights;
        uint8_t wheelSpacing;
        uint8_t breathStep;
        uint8_t breathStart;  // added to the phase for the first light's breath place
        uint8_t breathSpacing;
    };
    static constexpr WaveShape kPadWave{kPadLights, 7, 1, 1, 7};

    MousePadEffects() = default;
    explicit MousePadEffects(const WaveShape& wave) : m_wave(wave) {}
    // Mode numbers of the pad.
    enum Mode : uint8_t {
        kWave = 0,
        kSpectrum = 1,
        kBreathe = 2,
        kStatic = 3,
        kFlash = 4,
        kSequence = 5,
        kLightChase = 6,
        kPairChase = 7,
        kOff = 8,
    };

    EffectEngine& Engine() { return m_engine; }
    const EffectEngine& Engine() const { return m_engine; }
    std::span<const LightEntry, kPadLights> Lights() const {
        return std::span<const LightEntry, kPadLights>(m_engine.Lights().data(), kPadLights);
    }

    // Modes the light sequence plays instead of a step (5 and 9 or more).
    static bool PlaysSequence(int mode) { return mode == kSequence || mode >= 9; }
    // Counted ticks between two steps at the speed level (levels past 4 count as 4).
    static uint8_t Interval(int speed);

    // A mode (re)starts: the effect state is reset, and the chases get their first light, so
    // they do not stay dark.
    void StartMode(int mode);
    // Runs the mode's step; nothing for the sequence modes.
    void Step(int mode, uint32_t nowMs);

    void StepLightWave();
    void StepPairChase();
    void StepLightChase();
    // The first n (at most 23) column flags move one place up (the last wraps to the first) or
    // down (the first wraps to the last).
    void RotateFirstColumns(size_t n, bool up);
    uint8_t ChaseCounter() const { return m_chaseCounter; }

private:
    // The chases: rotation length and per-light loop differ.
    void StepChase(bool pairs);

    WaveShape m_wave = kPadWave;
    EffectEngine m_engine;
    uint8_t m_chaseCounter = 0;
};

}  // namespace ravo::effects
