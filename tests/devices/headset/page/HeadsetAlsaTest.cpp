// The system build of the headset's audio library against alsa-lib's real mixer code. This
// machine has no sound card (no /proc/asound, no snd-dummy), so the card is a control plugin
// of the test's own, named through a private ALSA configuration; the equaliser's filter-chain
// file goes to a private XDG_CONFIG_HOME.
#include "devices/headset/page/HeadsetAudio.h"
#include "profile/DataFolders.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace ravo {
namespace {

using Flow = HeadsetAudio::Flow;

// The control's values as a second mixer sees them.
struct MicState {
    // The -1 defaults remain when the mixer cannot be opened, attached or loaded, or has no "Mic"
    // element.
    long captureVolume = -1;
    int captureOn = -1;
    long playbackVolume = -1;
};

// Opens a mixer separate from the library's on the named control; alsa-lib's simple mixer groups
// the "Mic Capture …" and "Mic Playback …" controls into one element named "Mic", read here on its
// front-left channel.
MicState ReadMixer(const char* control) {
    MicState state;
    snd_mixer_t* mixer = nullptr;
    if (snd_mixer_open(&mixer, 0) < 0)
        return state;
    if (snd_mixer_attach(mixer, control) == 0 &&
        snd_mixer_selem_register(mixer, nullptr, nullptr) == 0 && snd_mixer_load(mixer) == 0) {
        snd_mixer_selem_id_t* id = nullptr;
        snd_mixer_selem_id_alloca(&id);
        snd_mixer_selem_id_set_name(id, "Mic");
        if (snd_mixer_elem_t* elem = snd_mixer_find_selem(mixer, id)) {
            snd_mixer_selem_get_capture_volume(elem, SND_MIXER_SCHN_FRONT_LEFT,
                                               &state.captureVolume);
            snd_mixer_selem_get_capture_switch(elem, SND_MIXER_SCHN_FRONT_LEFT, &state.captureOn);
            snd_mixer_selem_get_playback_volume(elem, SND_MIXER_SCHN_FRONT_LEFT,
                                                &state.playbackVolume);
        }
    }
    // Closed on every path once open succeeded, including when attach, register or load fails.
    snd_mixer_close(mixer);
    return state;
}

class HeadsetAlsaTest : public ::testing::Test {
protected:
    // Writes a configuration that binds control type ravotest to the plugin library and defines
    // ravo_headset as a card of that type; the environment is set before Load and Initialise run.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString conf = dir.filePath("asound.conf");
        QFile file(conf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("ctl_type.ravotest { lib \"%1\" }\n"
                                  "ctl.ravo_headset { type ravotest }\n")
                       .arg(QStringLiteral(RAVO_ALSA_TEST_PLUGIN))
                       .toUtf8());
        file.close();
        qputenv("ALSA_CONFIG_PATH", conf.toLocal8Bit());
        // Names the control the library should use, the same ravo_headset that ReadMixer opens.
        qputenv("RAVO_TKL_ALSA_CTL", "ravo_headset");
        qputenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
        bool featuresOk = false;
        // The system build is loaded from the program files folder; the library's error text is
        // printed if it does not load.
        ASSERT_TRUE(audio.Load(ProgramFilesFolder() + "SDK/osConfLib.so"))
            << audio.Error().toStdString();
        ASSERT_TRUE(audio.Initialise());
        ASSERT_TRUE(audio.SelectDevices(&featuresOk));
        EXPECT_TRUE(featuresOk);
    }

    QTemporaryDir dir;
    HeadsetAudio audio;
};

TEST_F(HeadsetAlsaTest, MicrophoneAndMonitorGoThroughTheMixer) {
    ASSERT_TRUE(audio.DeviceOf(Flow::kCapture).present);
    const int32_t extra = -1;
    ASSERT_TRUE(audio.WriteFloat(Flow::kCapture, "VolumeScalarControl", 0.37f, &extra, 1));
    // 0.37 × 31 = 11.47, stored as 11 on the 0..31 capture volume.
    EXPECT_EQ(ReadMixer("ravo_headset").captureVolume, 11) << "0.37 of 0..31";
    // The mixer's steps are coarse; the value reads back as written while it holds.
    const auto level = audio.ReadNumber(Flow::kCapture, "VolumeScalarControl");
    ASSERT_TRUE(level.has_value());
    // 11 of 31 would read back as 35%; getting 37 shows the level read back is the one written,
    // not one derived from the mixer step.
    EXPECT_EQ(HeadsetAudio::ScalarToPercent(*level), 37);

    ASSERT_TRUE(audio.WriteInt(Flow::kCapture, "MuteControl", 1));
    // Mute on turns the capture switch off, so the mixer sees 0.
    EXPECT_EQ(ReadMixer("ravo_headset").captureOn, 0);
    EXPECT_EQ(audio.ReadNumber(Flow::kCapture, "MuteControl"), 1.0);

    EXPECT_TRUE(audio.ReadText(Flow::kCapture, "GetAAMaxVol").has_value()) << "side tone present";
    ASSERT_TRUE(audio.WriteFloat(Flow::kCapture, "AAVolumeScalarControl", 1.0f, &extra, 1));
    // Full scale 1.0 lands on the playback (side tone) maximum of 15.
    EXPECT_EQ(ReadMixer("ravo_headset").playbackVolume, 15);
    ASSERT_TRUE(audio.WriteInt(Flow::kCapture, "AAMuteControl", 0));
    EXPECT_EQ(audio.ReadNumber(Flow::kCapture, "AAMuteControl"), 0.0);

    // Controls without a Linux backend report failure instead of pretending to succeed.
    EXPECT_FALSE(audio.WriteInt(Flow::kCapture, "Enable_MAGICVOICE", 1)) << "no Linux backend";
    EXPECT_FALSE(audio.WriteInt(Flow::kRender, "VirtualSurroundEffectControl", 1));
}

TEST_F(HeadsetAlsaTest, EqualiserIsAFilterChainOfTenPeakingBands) {
    // Lies under the private XDG_CONFIG_HOME that SetUp points at dir/config.
    const QString path =
        dir.filePath("config/pipewire/filter-chain.conf.d/ravo-tkl-headset-eq.conf");
    ASSERT_TRUE(audio.WriteInt(Flow::kRender, "Enable_EQ_GFX", 1));
    ASSERT_TRUE(audio.WriteInt(Flow::kRender, "EQ_Slider4", -3));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    // One bq_peaking node per band: ten in the file.
    EXPECT_EQ(text.count("label = bq_peaking"), 10);
    EXPECT_TRUE(
        text.contains("name = band4 label = bq_peaking control = { \"Freq\" = 250 \"Q\" = "
                      "1.414 \"Gain\" = -3 }"));
    EXPECT_EQ(audio.ReadNumber(Flow::kRender, "EQ_Slider4"), -3.0);
    // Turning the equaliser off must delete the filter-chain file.
    ASSERT_TRUE(audio.WriteInt(Flow::kRender, "Enable_EQ_GFX", 0));
    EXPECT_FALSE(QFile::exists(path)) << "off: the filter goes";
}

}  // namespace
}  // namespace ravo
