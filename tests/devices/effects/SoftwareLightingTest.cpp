/*
 * Checks how SoftwareLighting wraps an effect engine. A stepping RunTick publishes a frame whose
 * generation number CopyFrame returns, while a tick with nothing due keeps that number. Pacing is
 * read from the light copy and the overrides, and player modes run a timed sequence whose cursor a
 * replacement resets. Each setter and Mutate notifies the observer once, while RunTick does not.
 */
#include "devices/effects/EffectTables.h"
#include "devices/effects/SoftwareLighting.h"

#include <gtest/gtest.h>

using namespace ravo::effects;
using namespace ravo::effects::tables;

namespace {

// Counts notifications so a test can compare them with the number of changes made.
class CountingObserver : public LightingObserver {
public:
    void OnLightingChanged() override { ++changes; }
    int changes = 0;
};

// Settings in the given mode, with red 5 at brightness 4.
LightSettings Settings(uint8_t mode) {
    LightSettings s;
    s.mode = mode;
    s.brightness = 4;
    s.direction = 1;
    s.red = 5;
    return s;
}

TEST(SoftwareLighting, PublishesFinishedFramesOnly) {
    SoftwareLighting lighting;
    lighting.SetSettings(Settings(4));
    lighting.SetLightCopy(ravo::effects::LightCopyOf(4, 0));
    LightOverride fixed;
    fixed.mode = 1;
    fixed.brightness = 4;
    fixed.red = 77;
    std::vector<LightOverride> list(4);
    // Only the fourth override is set, so light 3 shows the fixed red 77 while light 0 keeps mode
    // 4's kWheel[1].
    list[3] = fixed;
    lighting.ReplaceOverrides(list);

    LightBuffer frame;
    // CopyFrame returns the frame's generation, and one stepping tick adds exactly one to it.
    const uint64_t before = lighting.CopyFrame(frame);
    lighting.RunTick(1, 1, 0);
    const uint64_t after = lighting.CopyFrame(frame);
    EXPECT_EQ(after, before + 1);
    EXPECT_EQ(frame[0], (LightEntry{kWheel[1].r, kWheel[1].g, kWheel[1].b, 255}));
    EXPECT_EQ(frame[3], (LightEntry{77, 0, 0, 255}));

    // No step due and nothing animated: the same frame, the same generation.
    lighting.RunTick(0, 1, 0);
    EXPECT_EQ(lighting.CopyFrame(frame), after);
}

TEST(SoftwareLighting, PacingFollowsTheLightCopy) {
    SoftwareLighting lighting;
    lighting.SetLightCopy(ravo::effects::LightCopyOf(4, 0));
    EXPECT_EQ(lighting.CurrentPacing().kind, ModePacing::Interval);
    EXPECT_EQ(lighting.CurrentPacing().interval, 5);
    EXPECT_FALSE(lighting.CurrentPacing().still);
    // Light copy (6, 4) runs at interval 1 and counts as still, until a breathing override
    // animates a light.
    lighting.SetLightCopy(ravo::effects::LightCopyOf(6, 4));
    EXPECT_EQ(lighting.CurrentPacing().interval, 1);
    EXPECT_TRUE(lighting.CurrentPacing().still);
    LightOverride breathing;
    breathing.present = 1;  // mode 0 = breathe
    lighting.ReplaceOverrides({breathing});
    EXPECT_FALSE(lighting.CurrentPacing().still);
    lighting.SetLightCopy(ravo::effects::LightCopyOf(0, 4));
    EXPECT_EQ(lighting.CurrentPacing().kind, ModePacing::Player);
    // Mode 29 is paced by music at interval 2.
    lighting.SetLightCopy(ravo::effects::LightCopyOf(29, 0));
    EXPECT_EQ(lighting.CurrentPacing().kind, ModePacing::Music);
    EXPECT_EQ(lighting.CurrentPacing().interval, 2);
}

TEST(SoftwareLighting, PlayerModesPlayTheSequence) {
    // The player's shared state is reset so that no step or time carries over into this test.
    LightSequencePlayer::ResetShared();
    SoftwareLighting lighting;
    lighting.SetSettings(Settings(19));
    lighting.SetLightCopy(ravo::effects::LightCopyOf(19, 0));
    SequenceStep s;
    s.mode = 1;
    s.brightness = 2;
    s.green = 99;
    s.timeMs = 1000;
    lighting.ReplaceSequence({s, s});
    // At 500 ms the first 1000 ms step is playing: green 99 at brightness 2, which shows as 128.
    lighting.RunTick(1, 3, 500);
    LightBuffer frame;
    lighting.CopyFrame(frame);
    EXPECT_EQ(frame[100], (LightEntry{0, 99, 0, 128}));
    // At 1501 ms the first step has ended and the cursor is on the second. Replacing the sequence
    // puts it back to 0.
    lighting.RunTick(0, 1, 1501);
    EXPECT_EQ(lighting.SequenceCursor(), 1);
    lighting.ReplaceSequence({s});
    EXPECT_EQ(lighting.SequenceCursor(), 0);
}

TEST(SoftwareLighting, TellsTheObserverAboutChanges) {
    SoftwareLighting lighting;
    CountingObserver observer;
    lighting.SetObserver(&observer);
    lighting.SetSettings(Settings(4));
    lighting.SetLightCopy(ravo::effects::LightCopyOf(4, 1));
    lighting.StartMode(4);
    lighting.ReplaceOverrides({});
    lighting.ReplaceSequence({});
    lighting.Mutate([](EffectEngine& e) { e.TriggerKey(49, 1); });
    // Each of the six calls made after SetObserver counts once.
    EXPECT_EQ(observer.changes, 6);
    lighting.RunTick(1, 1, 0);  // the light thread's own work is no change to report
    EXPECT_EQ(observer.changes, 6);
    // The observer is declared after lighting and so is destroyed first; detaching it here leaves
    // lighting with no pointer to it.
    lighting.SetObserver(nullptr);
}

}  // namespace
