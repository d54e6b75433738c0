// The headset's audio library as the program loads it: the in-memory build's devices and
// property calls, a library that does not load, and the value conventions.
#include "devices/headset/page/HeadsetAudio.h"

#include "tests/support/MemoryAudioLibrary.h"

#include <gtest/gtest.h>

namespace ravo {
namespace {

using Flow = HeadsetAudio::Flow;

class HeadsetAudioTest : public ::testing::Test {
protected:
    // Ready fails when the in-memory build is missing; Reset clears recorded writes and failing is
    // turned off, so each test starts with a working library.
    void SetUp() override {
        ASSERT_TRUE(hooks.Ready()) << test::MemoryAudioLibrary::Path().toStdString();
        hooks.Reset();
        hooks.SetFailing(false);
    }
    // Turned off again so a test that made the library fail does not leave it failing.
    void TearDown() override { hooks.SetFailing(false); }

    // True only when all four steps succeed in order, stopping at the first failure.
    bool LoadMemory() {
        bool featuresOk = false;
        return audio.Load(test::MemoryAudioLibrary::Path()) && audio.Initialise() &&
               audio.SelectDevices(&featuresOk) && featuresOk;
    }

    test::MemoryAudioLibrary hooks;
    HeadsetAudio audio;
};

// A failed Load leaves error text, and every later call returns false or no value.
TEST_F(HeadsetAudioTest, MissingLibraryMakesEveryCallFail) {
    EXPECT_FALSE(audio.Load("/nonexistent/SDK/osConfLib.so"));
    EXPECT_FALSE(audio.Loaded());
    EXPECT_FALSE(audio.Error().isEmpty());
    EXPECT_FALSE(audio.Initialise());
    EXPECT_FALSE(audio.SelectDevices(nullptr));
    EXPECT_FALSE(audio.WriteInt(Flow::kRender, "Enable_EQ_GFX", 1));
    EXPECT_FALSE(audio.ReadText(Flow::kCapture, "MuteControl").has_value());
}

TEST_F(HeadsetAudioTest, ChoosesHeadphonesAndMicrophoneAndWritesTyped) {
    ASSERT_TRUE(LoadMemory());
    EXPECT_EQ(audio.DeviceOf(Flow::kRender).record.type, OSCONF_TYPE_HEADPHONES);
    EXPECT_EQ(audio.DeviceOf(Flow::kCapture).record.type, OSCONF_TYPE_MICROPHONE);
    // The voice changer is not offered.
    EXPECT_EQ(audio.DeviceOf(Flow::kCapture).features[1] & OSCONF_FEATURE_VOICE_CHANGER, 0u);

    const int32_t extra = -1;
    EXPECT_TRUE(audio.WriteFloat(Flow::kCapture, "VolumeScalarControl", 0.37f, &extra, 1));
    EXPECT_TRUE(audio.WriteInt(Flow::kRender, "EQ_Slider3", -11));
    // Writes are logged as "flow name value", in call order, with 1 for capture and 0 for render.
    EXPECT_EQ(hooks.Writes(), (QStringList{"1 VolumeScalarControl 0.37", "0 EQ_Slider3 -11"}));
    ASSERT_TRUE(audio.ReadNumber(Flow::kCapture, "VolumeScalarControl").has_value());
    EXPECT_EQ(
        HeadsetAudio::ScalarToPercent(*audio.ReadNumber(Flow::kCapture, "VolumeScalarControl")),
        37);
    EXPECT_FALSE(audio.ReadText(Flow::kCapture, "MuteControl").has_value()) << "never written";
    // What Linux has no backend for fails.
    EXPECT_FALSE(audio.WriteInt(Flow::kCapture, "Enable_MAGICVOICE", 1));
    // With failing on, a write the library accepted before now returns false.
    hooks.SetFailing(true);
    EXPECT_FALSE(audio.WriteInt(Flow::kRender, "EQ_Slider3", 2));
}

TEST(HeadsetAudioValues, ScalarsBecomePercentsRounded) {
    struct Case {
        double scalar;
        int percent;
    };
    // 0.29 as a float is 0.28999999: truncation would read back 28 and drift by one per save.
    const Case cases[] = {{static_cast<double>(0.29f), 29},
                          {static_cast<double>(0.37f), 37},
                          {0.0, 0},
                          {1.0, 100},
                          {0.994, 99},
                          {0.996, 100},
                          {-0.5, 0},
                          {1.7, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(HeadsetAudio::ScalarToPercent(c.scalar), c.percent) << c.scalar;
}

}  // namespace
}  // namespace ravo
