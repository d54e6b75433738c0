/*
 * Maps each device kind's own lighting modes to the five common effects and back, and holds the
 * single shared set of settings behind a mutex. Kinds 6 and 9 reuse the mouse and keyboard tables.
 * The pad and headset tables hold equal values.
 */
#include "app/actions/SyncLighting.h"

#include <array>

namespace ravo {

namespace {

// Each kind's mode for the common effects 0..4.
using EffectModes = std::array<int, kCommonEffectCount>;
constexpr EffectModes kKeyboardModes = {5, 6, 23, 4, 28};
constexpr EffectModes kMouseModes = {2, 3, 4, 1, 9};
constexpr EffectModes kPadModes = {2, 3, 4, 1, 8};
constexpr EffectModes kHeadsetModes = {2, 3, 4, 1, 8};

// An unknown kind gives null, which both lookups turn into -1.
const EffectModes* ModesOfKind(int deviceType) {
    switch (deviceType) {
        case 1:
        case 9:
            return &kKeyboardModes;
        case 2:
        case 6:
            return &kMouseModes;
        case 3:
            return &kPadModes;
        case 7:
            return &kHeadsetModes;
        default:
            return nullptr;
    }
}

}  // namespace

int CommonEffectOfMode(int deviceType, int mode) {
    const EffectModes* modes = ModesOfKind(deviceType);
    if (modes == nullptr)
        return -1;
    // A linear search: a keyboard's mode 23 gives effect 2, and a mode found in no slot gives -1.
    for (int effect = 0; effect < kCommonEffectCount; ++effect) {
        if ((*modes)[static_cast<size_t>(effect)] == mode)
            return effect;
    }
    return -1;
}

int ModeOfCommonEffect(int deviceType, int effect) {
    const EffectModes* modes = ModesOfKind(deviceType);
    if (modes == nullptr || effect < 0 || effect >= kCommonEffectCount)
        return -1;
    return (*modes)[static_cast<size_t>(effect)];
}

SyncLightingStore& SyncLightingStore::Instance() {
    static SyncLightingStore store;
    return store;
}

void SyncLightingStore::Store(int effect, const LightSettings& from) {
    std::scoped_lock lock(m_mutex);
    // The effect is narrowed to uint8_t. The whole struct is replaced under the lock, so Get never
    // returns half of an update.
    m_settings = {static_cast<uint8_t>(effect),
                  from.brightness,
                  from.speed,
                  from.direction,
                  from.multiColor,
                  from.red,
                  from.green,
                  from.blue};
}

SyncLightingSettings SyncLightingStore::Get() const {
    std::scoped_lock lock(m_mutex);
    return m_settings;
}

}  // namespace ravo
