#pragma once

// The mouse's lighting preview: its 15 lights in 7 groups that its own effects light together
// (a wave across the groups, a chase of lit levels along them and reactions to clicks), beside
// the base effects shared with the keyboard, picked by the mouse's mode number. Not thread-safe
// by itself: the mouse's device object serialises its use.

#include "devices/effects/EffectEngine.h"

#include <array>
#include <cstdint>
#include <span>

namespace ravo::effects {

class MouseEffects {
public:
    static constexpr size_t kMouseLights = 15;
    static constexpr size_t kGroups = 7;
    enum Mode : uint8_t {
        kGroupWave = 0,
        kSpectrum = 1,
        kBreathe = 2,
        kStatic = 3,
        kFlash = 4,
        kGroupChase = 5,
        kGroupReactive = 6,
        kBreatheFourColours = 7,
        kFlashFourColours = 8,
        kOff = 9,
    };
    // Reaction state of a light in kGroupReactive.
    enum Reaction : uint8_t { kIdle = 0, kRising = 1, kFalling = 2 };

    EffectEngine& Engine() { return m_engine; }
    const EffectEngine& Engine() const { return m_engine; }
    std::span<const LightEntry, kMouseLights> Lights() const {
        return std::span<const LightEntry, kMouseLights>(m_engine.Lights().data(), kMouseLights);
    }
    const std::array<uint8_t, kMouseLights>& Reactions() const { return m_reactions; }

    // Lights of group g (the last group has three).
    static std::span<const uint8_t> Group(size_t g);
    // Modes the light sequence plays instead of a step (10 or more).
    static bool PlaysSequence(int mode) { return mode >= 10; }
    // Counted ticks between two steps at the speed level.
    static uint8_t Interval(int speed);

    // The mode changed: levels cleared, the chase starts at its first group.
    void StartMode(int mode);
    void Step(int mode, uint32_t nowMs);

    void StepGroupWave();
    void StepGroupChase();
    void StepGroupReactive();
    // A click in the reactive mode: every light flashes to full level with a random hue.
    void TriggerAllReactions(int mode);

private:
    EffectEngine m_engine;
    std::array<uint8_t, kMouseLights> m_reactions{};
};

}  // namespace ravo::effects
