/*
 * Draws the mouse's 15 lights for one step of the selected mode into the effect engine's light
 * buffer. Step dispatches on the mode number: the group modes are drawn here from the engine's
 * state (phase, per-group levels, hues) and the settings, and the other modes go to the engine's
 * shared steps. StartMode must run on each mode change so levels, the chase's first column and the
 * reaction states begin from rest. TriggerAllReactions feeds clicks into the reactive mode, which
 * StepGroupReactive then fades.
 */
#include "devices/mouse/model/MouseEffects.h"

#include "devices/effects/EffectTables.h"

#include <algorithm>

namespace ravo::effects {

namespace {

using namespace tables;

// The wheel modes cycle through 192 phases and the single-colour wave through a 96-entry breath
// table; the reactive fade moves 15 levels per step.
constexpr uint8_t kWheelRange = 192;
constexpr uint8_t kBreathRange = 96;
constexpr uint8_t kReactionStep = 15;

// The group layout: group g holds the lights from kGroupStart[g] up to kGroupStart[g + 1]. Group 0
// is lights 0 and 13, group 1 is 1 and 12, and so on, and group 6 is 6, 14 and 7.
constexpr uint8_t kGroupLights[] = {0, 13, 1, 12, 2, 11, 3, 10, 4, 9, 5, 8, 6, 14, 7};
constexpr size_t kGroupStart[] = {0, 2, 4, 6, 8, 10, 12, 15};

// Caps a level at 4 before it indexes a per-level table, so a stored 7 reads as level 4.
uint8_t Level(uint8_t value) {
    return std::min<uint8_t>(value, 4);
}

// Scales a value by factor/255, rounding down: 200 at factor 128 gives 25600 / 255 = 100.
uint8_t Scale(uint8_t value, uint8_t factor) {
    return static_cast<uint8_t>(value * factor / 255);
}

}  // namespace

std::span<const uint8_t> MouseEffects::Group(size_t g) {
    // An out-of-range group yields an empty span, so the loops over it draw nothing.
    if (g >= kGroups)
        return {};
    return std::span<const uint8_t>(kGroupLights + kGroupStart[g],
                                    kGroupStart[g + 1] - kGroupStart[g]);
}

uint8_t MouseEffects::Interval(int speed) {
    // A speed outside 0..4 is clamped first, so 7 reads the slowest-numbered entry at index 4.
    return kSlowInterval[Level(static_cast<uint8_t>(std::clamp(speed, 0, 4)))];
}

void MouseEffects::StartMode(int mode) {
    (void)mode;
    m_engine.ResetEffect();
    m_engine.ClearLevels();
    m_engine.State().columnFlags[0] = 1;
    m_reactions.fill(kIdle);
}

void MouseEffects::Step(int mode, uint32_t nowMs) {
    // Unknown modes, including the sequence modes of 10 and above, leave the lights as they were.
    switch (mode) {
        case kGroupWave:
            StepGroupWave();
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
        case kGroupChase:
            StepGroupChase();
            break;
        case kGroupReactive:
            StepGroupReactive();
            break;
        case kBreatheFourColours:
            m_engine.StepBreatheFourColours();
            break;
        case kFlashFourColours:
            m_engine.StepFlashFourColours(nowMs);
            break;
        case kOff:
            m_engine.StepOff();
            break;
        default:
            break;
    }
}

void MouseEffects::StepGroupWave() {
    EffectState& s = m_engine.State();
    const LightSettings& settings = m_engine.Settings();
    const bool forward = settings.direction != 0;
    LightBuffer& lights = m_engine.Lights();
    if (settings.multiColor) {
        s.phase = EffectEngine::NextPhase(forward, kWheelRange, s.phase, 1);
        // The groups are spaced 7 wheel entries apart from phase + 1: at phase 190, group 0 takes
        // entry 191 and group 1 takes (191 + 7) % 192 = 6.
        size_t b = (s.phase + 1u) % kWheelRange;
        for (size_t g = 0; g < kGroups; ++g) {
            const Rgb c = kWheel[b];
            for (uint8_t light : Group(g))
                lights[light] = LightEntry{c.r, c.g, c.b, 255};
            b = (b + 7) % kWheelRange;
        }
        return;
    }
    s.phase = EffectEngine::NextPhase(forward, kBreathRange, s.phase, 1);
    // The single-colour wave does the same over the 96-entry breath table: each group's factor
    // scales the set colour, and the level's brightness goes into the fourth byte.
    size_t x = (s.phase + 1u) % kBreathRange;
    const uint8_t brightness = kBrightness[Level(settings.brightness)];
    for (size_t g = 0; g < kGroups; ++g) {
        const uint8_t f = kBreath96[x];
        for (uint8_t light : Group(g))
            lights[light] = LightEntry{Scale(settings.red, f), Scale(settings.green, f),
                                       Scale(settings.blue, f), brightness};
        x = (x + 7) % kBreathRange;
    }
}

void MouseEffects::StepGroupChase() {
    EffectState& s = m_engine.State();
    const LightSettings& settings = m_engine.Settings();
    const bool forward = settings.direction != 0;
    s.phase = EffectEngine::NextPhase(forward, kWheelRange, s.phase, 1);
    m_engine.IgniteColumns();
    m_engine.RotateColumns(forward);
    LightBuffer& lights = m_engine.Lights();
    const uint8_t brightness = kBrightness[Level(settings.brightness)];
    // Taken after the rotation: forward checks group 0 and backward checks group 6, the group the
    // chase has just entered.
    const bool keep = forward ? s.level[0] != 0 : s.level[kGroups - 1] != 0;
    for (size_t g = 0; g < kGroups; ++g) {
        m_engine.DecayLevel(g, settings.mode);
        Rgb colour{settings.red, settings.green, settings.blue};
        if (settings.multiColor) {
            // The phase moves 12 more for each group and is written back, so the next group and
            // the next step continue from it. Values of 192 and above wrap down by 192, so 200
            // reads entry 8.
            const auto e = static_cast<uint8_t>((s.phase + 12) % 256);
            s.phase = e;
            colour = kWheel[e >= kWheelRange ? e - kWheelRange : e];
            // While the leading group is lit, each group keeps the colour its first light already
            // shows instead of taking a new wheel colour.
            if (keep) {
                const LightEntry& first = lights[Group(g)[0]];
                colour = Rgb{first.c0, first.c1, first.c2};
            }
        }
        // The colour stays at full strength. The group's decayed level scales only the brightness
        // byte.
        const LightEntry entry{colour.r, colour.g, colour.b, Scale(brightness, s.level[g])};
        for (uint8_t light : Group(g))
            lights[light] = entry;
    }
}

void MouseEffects::StepGroupReactive() {
    EffectState& s = m_engine.State();
    const LightSettings& settings = m_engine.Settings();
    LightBuffer& lights = m_engine.Lights();
    for (size_t i = 0; i < kMouseLights; ++i) {
        uint8_t& l = s.level[i];
        // Each light fades on its own. A triggered light starts at 255, so its first step already
        // turns it to falling, and it reaches 0 after 17 steps of 15. Idle lights keep their
        // level.
        if (m_reactions[i] == kRising) {
            l = static_cast<uint8_t>(std::min(255, l + kReactionStep));
            if (l == 255)
                m_reactions[i] = kFalling;
        } else if (m_reactions[i] == kFalling) {
            l = static_cast<uint8_t>(std::max(0, l - kReactionStep));
        }
        Rgb colour{settings.red, settings.green, settings.blue};
        if (settings.multiColor)
            colour = kWheel[s.hue[i] % kWheelRange];
        lights[i] = LightEntry{Scale(colour.r, l), Scale(colour.g, l), Scale(colour.b, l), 255};
    }
}

void MouseEffects::TriggerAllReactions(int mode) {
    // Clicks in any other mode are ignored.
    if (mode != kGroupReactive)
        return;
    EffectState& s = m_engine.State();
    for (size_t i = 0; i < kMouseLights; ++i) {
        m_reactions[i] = kRising;
        s.level[i] = 255;
        // The hue is drawn with a bound of 192. The reactive step also reduces it modulo 192
        // before it reads the wheel.
        s.hue[i] = static_cast<uint8_t>(m_engine.Random(kWheelRange));
    }
}

}  // namespace ravo::effects
