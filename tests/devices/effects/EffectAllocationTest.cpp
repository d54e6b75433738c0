// Steps, ticks and frame copies run every few milliseconds for as long as the program runs:
// they must never allocate.
#include "devices/effects/SoftwareLighting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Switched on only around the measured loops, so that setup and gtest allocations are not counted.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// Replaces global operator new for this test binary. It counts each call while counting is on and
// allocates with malloc, asking for 1 byte when the size is 0.
void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
// Both deletes release with free, because the memory came from malloc.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

using namespace ravo::effects;

namespace {

// Overrides on all 170 lights and a three-step sequence are installed before counting begins.
// Modes 0..31 then run 300 ticks each through every call on the frame path.
TEST(EffectAllocation, NoModeAllocatesOnTheFramePath) {
    SoftwareLighting lighting;
    LightSettings s;
    s.brightness = 3;
    s.multiColor = 1;
    lighting.SetSettings(s);
    std::vector<LightOverride> overrides(170);
    for (size_t i = 0; i < overrides.size(); ++i) {
        overrides[i].mode = static_cast<uint8_t>(i % 5);
        overrides[i].present = 1;
    }
    lighting.ReplaceOverrides(overrides);
    SequenceStep step;
    step.mode = 4;
    step.timeMs = 3;
    lighting.ReplaceSequence({step, step, step});

    LightBuffer frame;
    for (int mode = 0; mode <= 31; ++mode) {
        // The light copy and the mode start happen while counting is off, so what they allocate is
        // not measured.
        lighting.SetLightCopy(ravo::effects::LightCopyOf(static_cast<uint8_t>(mode), 4));
        lighting.StartMode(mode);
        counting = true;
        for (uint32_t t = 0; t < 300; ++t) {
            lighting.RunTick(1, 2, t * 7);
            lighting.CopyFrame(frame);
            lighting.ReadFrame([&](const LightBuffer& published) { frame[0] = published[1]; });
            lighting.SetPublishedLight(t % 170, frame[0]);
        }
        counting = false;
        // The count is checked and reset for each mode, so that a failure names the mode that
        // allocated.
        EXPECT_EQ(allocations.load(), 0) << "mode " << mode;
        allocations = 0;
    }
}

// Music mode 29 is fed audio levels and an external colour on every tick, for each audio mode
// 0..7. Seven-colour is on for even modes.
TEST(EffectAllocation, MusicFeedsAndVisualisationsDoNotAllocate) {
    SoftwareLighting lighting;
    LightSettings s;
    s.mode = 29;
    s.brightness = 3;
    lighting.SetSettings(s);
    lighting.SetLightCopy(ravo::effects::LightCopyOf(29, 2));
    lighting.StartMode(29);
    int32_t levels[kMusicLevels];
    const int32_t colour[kExternalValues] = {1, 2, 3, 4, 5, 6};
    for (uint8_t audioMode = 0; audioMode <= 7; ++audioMode) {
        MusicLook look;
        look.audioMode = audioMode;
        look.sevenColour = audioMode % 2 == 0;
        lighting.SetMusicLook(look);
        counting = true;
        for (uint32_t t = 0; t < 200; ++t) {
            for (size_t i = 0; i < kMusicLevels; ++i) {
                // Levels change with each tick and each band and stay within 0..2599, so the
                // visualisations get changing input.
                levels[i] = static_cast<int32_t>((t * 131 + i * 17) % 2600);
            }
            lighting.FeedAudioLevels(levels, kMusicLevels);
            lighting.FeedExternalColour(colour, kExternalValues);
            lighting.RunTick(1, 1, t * 5);
        }
        counting = false;
        EXPECT_EQ(allocations.load(), 0) << "audio mode " << int(audioMode);
        allocations = 0;
    }
}

}  // namespace
