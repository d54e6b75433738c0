// ctest-labels: threads
// The headset on the virtual bus with the in-memory audio library: its light frames, status,
// equaliser presets and user presets, microphone level, and what happens when the library
// refuses.
#include "devices/headset/page/Voice6533ControlUI.h"
#include "tests/devices/headset/page/HeadsetPageFixture.h"

#include <QLabel>

#include <atomic>
#include <thread>

namespace ravo {
namespace {

using HeadsetPageTest = test::HeadsetPageFixture;

// The entries from index from to the end, that is, the writes made after a count was taken.
QStringList Since(const QStringList& all, qsizetype from) {
    return all.mid(from);
}

TEST_F(HeadsetPageTest, FramesAreTwelveReportsInRegisterOrderWithinTheHeadsetsLimits) {
    // Sets the effect, fixed brightness and speed 4, multi-colour only for mode 0, and a colour,
    // applies it, then clears the reports so only frames after the change are counted.
    const auto show = [&](uint8_t mode, uint8_t red, uint8_t green, uint8_t blue) {
        LightSettings s = Headset()->GetLightSettings();
        s.mode = mode;
        s.brightness = 4;
        s.speed = 4;
        s.multiColor = mode == 0 ? 1 : 0;
        s.red = red;
        s.green = green;
        s.blue = blue;
        Headset()->SetLightSettings(s);
        Headset()->ApplyProfile();
        firmware->ClearLightReports();
    };
    show(0, 0, 0, 0);  // the wave: every frame is new
    // 36 reports are three full frames of twelve.
    ASSERT_TRUE(WaitFor([&] { return firmware->LightReports().size() >= 36; }));
    const auto reports = firmware->LightReports();
    // Every frame's twelve reports must carry these byte pairs at offsets 1 and 2, in this order,
    // so report i is checked against entry i % 12.
    const uint8_t order[12][2] = {{0x22, 0xAA}, {0x22, 0xAD}, {0x44, 0xAA}, {0x44, 0xAD},
                                  {0x22, 0xAB}, {0x22, 0xAE}, {0x44, 0xAB}, {0x44, 0xAE},
                                  {0x22, 0xAC}, {0x22, 0xAF}, {0x44, 0xAC}, {0x44, 0xAF}};
    ASSERT_EQ(reports.size() % 12, 0u) << "whole frames only";
    for (size_t i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reports[i][1], order[i % 12][0]);
        EXPECT_EQ(reports[i][2], order[i % 12][1]);
        // From byte 4 on, no value in any report may exceed the 247 limit.
        for (size_t b = 4; b < reports[i].size(); ++b)
            EXPECT_LE(reports[i][b], 247);
    }
    // Full white at full brightness is more than the headset takes: it gets its limit.
    show(3, 255, 255, 255);
    // Waits until light 12's third value shows the limit, then expects light 0 clamped to 247 in
    // all three and no report refused.
    ASSERT_TRUE(WaitFor([&] { return firmware->Lights()[12][2] == 247; }));
    EXPECT_EQ(firmware->Lights()[0], (std::array<uint8_t, 3>{247, 247, 247}));
    EXPECT_EQ(firmware->RefusedLightReports(), 0u);
    // A still effect is sent once, not again every tick.
    const size_t sent = firmware->LightReports().size();
    QTest::qWait(100);
    EXPECT_EQ(firmware->LightReports().size(), sent);

    // One poll reads the status exactly once, and the first status byte matches the virtual
    // headset's.
    Headset()->PollStatus();
    EXPECT_EQ(Headset()->Status()[0], virt::VirtualHeadset::kStatus[0]);
    EXPECT_EQ(firmware->StatusReads(), 1u);
}

TEST_F(HeadsetPageTest, FramesWaitForTheLinksIoLock) {
    // Another thread (the status poll, a record command) holds the handle: no report may go
    // out until it lets go.
    Headset()->SetLightSettings([&] {
        LightSettings s = Headset()->GetLightSettings();
        s.mode = 0;  // the wave: every frame differs
        return s;
    }());
    Headset()->ApplyProfile();
    ASSERT_TRUE(WaitFor([&] { return firmware->LightReports().size() >= 12; }));
    std::atomic<bool> held{false};
    std::atomic<size_t> arrivedWhileHeld{0};
    // Holds the link's I/O lock for 150 ms and counts the reports that arrive meanwhile; held is
    // set only once the lock is taken.
    std::thread holder([&] {
        std::scoped_lock lock(Headset()->Link().IoLock());
        const size_t before = firmware->LightReports().size();
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        arrivedWhileHeld = firmware->LightReports().size() - before;
    });
    // Spins until the holder has the lock, so the wait below runs while it is held.
    while (!held)
        std::this_thread::yield();
    // The frame timer runs on this thread: let it try while the lock is held.
    QTest::qWait(60);
    holder.join();
    EXPECT_EQ(arrivedWhileHeld.load(), 0u);
    // Once the lock is released, frames resume: at least another twelve reports arrive.
    EXPECT_TRUE(WaitFor([&] { return firmware->LightReports().size() >= 24; }));
}

TEST_F(HeadsetPageTest, PresetWritesTheEqualiserAndStoresItsType) {
    ClickControl("6533_eq_option_2");
    ASSERT_EQ(Section()["SystemSetStages"]["EqType"].asInt(), 2);
    // Counts the writes before the click, so only the writes the preset caused are compared.
    const qsizetype from = audio.Writes().size();
    ClickControl("6533_eq_option_5");
    QStringList expected{"0 Enable_EQ_GFX 1"};
    for (int i = 1; i <= 10; ++i)
        expected << QStringLiteral("0 EQ_Slider%1 0").arg(i);
    // A preset sends the equaliser switch first, then all ten sliders in band order; preset 5's
    // bands are all 0.
    EXPECT_EQ(Since(audio.Writes(), from), expected);
    EXPECT_EQ(Section()["SystemSetStages"]["EqType"].asInt(), 5);
    EXPECT_EQ(ControlAs<QSlider>("6533_eq_hz_slider_5")->value(), 0);

    ClickControl("6533_eq_option_2");
    // Going back to preset 2 rewrites its band 5 as -11 and moves the page's slider to match.
    EXPECT_TRUE(audio.Writes().contains("0 EQ_Slider5 -11"));
    EXPECT_EQ(ControlAs<QSlider>("6533_eq_hz_slider_5")->value(), -11);
    // The user-preset controls stay disabled while a fixed preset is selected.
    EXPECT_FALSE(Control("custom_eq_option_layout")->isEnabled());
}

TEST_F(HeadsetPageTest, MovingABandSwitchesToTheUserType) {
    ClickControl("6533_eq_option_3");
    // Moving a band off a fixed preset turns the type into 13, moves the selection there, enables
    // the user-preset controls, and writes the band.
    Slide("6533_eq_hz_slider_3", 7);
    EXPECT_EQ(Headset()->AudioSettings().eqType, 13);
    EXPECT_TRUE(ui::IsSelected(Control("6533_eq_option_13")));
    EXPECT_FALSE(ui::IsSelected(Control("6533_eq_option_3")));
    EXPECT_TRUE(Control("custom_eq_option_layout")->isEnabled());
    EXPECT_EQ(audio.Writes().last(), "0 EQ_Slider3 7");
}

TEST_F(HeadsetPageTest, UserPresetsKeepTheirOwnBandsWhenAnotherIsDeleted) {
    // Slider i+1 gets first+i: A is saved with 1 to 10 and B with -10 to -1.
    const auto setBands = [&](int first) {
        for (int i = 0; i < 10; ++i)
            Slide(QStringLiteral("6533_eq_hz_slider_%1").arg(i + 1).toLatin1().constData(),
                  first + i);
    };
    setBands(1);
    Type("custom_eq_name_edit", "A");
    ClickControl("hs_EQ_btn_save");
    setBands(-10);
    Type("custom_eq_name_edit", "B");
    ClickControl("hs_EQ_btn_save");
    ASSERT_EQ(Headset()->UserEqNames(), (std::vector<QString>{"A", "B"}));
    // A name in use, in another case, is refused and said so.
    Type("custom_eq_name_edit", "a");
    ClickControl("hs_EQ_btn_save");
    EXPECT_EQ(prompts, std::vector<QString>{
                           CResourceManager::Instance().GetText("message_text_5").GetData()});
    EXPECT_EQ(Headset()->UserEqNames().size(), 2u);

    ChooseItem("custom_eq_name_combo", 0);
    // Choosing A loads its bands, so slider 10 shows 1 + 9 = 10.
    EXPECT_EQ(ControlAs<QSlider>("6533_eq_hz_slider_10")->value(), 10) << "A's bands shown";
    ClickControl("hs_EQ_btn_delete");

    EXPECT_EQ(Headset()->UserEqNames(), std::vector<QString>{"B"});
    // Only B remains in the saved file, and its bands are still its own -10 to -1, not A's.
    const Json::Value section = Section();
    ASSERT_EQ(section["CustomEQNameInfo"].size(), 1u);
    EXPECT_EQ(section["CustomEQNameInfo"][0]["Name"].asString(), "B");
    ASSERT_EQ(section["CustomEQHzValueInfo"].size(), 1u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(section["CustomEQHzValueInfo"][0][i]["value"].asInt(), -10 + i) << i;
    EXPECT_EQ(ControlAs<QSlider>("6533_eq_hz_slider_1")->value(), -10) << "B's bands shown";
    // B's bands are sent to the library after the delete, ending with band 10 at -10 + 9 = -1.
    EXPECT_EQ(audio.Writes().last(), "0 EQ_Slider10 -1");

    // Deleting the last one goes back to preset 1.
    ClickControl("hs_EQ_btn_delete");
    EXPECT_TRUE(Headset()->UserEqNames().empty());
    EXPECT_EQ(Section()["SystemSetStages"]["EqType"].asInt(), 1);
    EXPECT_TRUE(ui::IsSelected(Control("6533_eq_option_1")));
}

TEST_F(HeadsetPageTest, MicrophoneLevelIsWrittenAsAFractionAndReadBack) {
    Slide("6533_MicIn_slider", 37);
    // Percent 37 is written to the capture flow as the fraction 0.37 and stored as 37.
    EXPECT_EQ(audio.Writes().last(), "1 VolumeScalarControl 0.37");
    EXPECT_EQ(Section()["SystemSetStages"]["MicInValue"].asInt(), 37);
    Slide("6533_MicIn_slider", 29);
    // 29 went out as 0.29f, which truncation would read back as 28; ReadAudioState must give 29
    // again.
    Headset()->ReadAudioState();
    EXPECT_EQ(Headset()->AudioSettings().micInValue, 29) << "read back without drifting";

    // The microphone switch writes the opposite of its current state: mute 1 when it was on, and
    // the stored MicInSelect flips.
    const bool on = ui::IsSelected(Control("6533_MicIn_option"));
    ClickControl("6533_MicIn_option");
    EXPECT_EQ(audio.Writes().last(), on ? "1 MuteControl 1" : "1 MuteControl 0");
    EXPECT_EQ(Section()["SystemSetStages"]["MicInSelect"].asInt(), on ? 0 : 1);
}

TEST_F(HeadsetPageTest, WhenTheLibraryRefusesNothingIsStored) {
    // A known state is set and saved first, then four changes are tried while the library fails.
    Slide("6533_MicIn_slider", 40);
    ClickControl("6533_eq_option_4");
    const QByteArray before = ProfileBytes();
    ASSERT_FALSE(before.isEmpty());
    audio.SetFailing(true);
    Slide("6533_MicIn_slider", 60);
    ClickControl("6533_eq_option_7");
    ClickControl("6533_MicIn_option");
    Slide("6533_MicMoniter_slider", 12);
    EXPECT_EQ(ProfileBytes(), before);
    EXPECT_EQ(Headset()->AudioSettings().micInValue, 40);
    EXPECT_EQ(Headset()->AudioSettings().eqType, 4);
    // The page shows what is stored, not what was refused, and the user is told.
    EXPECT_EQ(ControlAs<QSlider>("6533_MicIn_slider")->value(), 40);
    EXPECT_TRUE(ui::IsSelected(Control("6533_eq_option_4")));
    // The main window shows a notice about the refusal.
    EXPECT_FALSE(window->NoticeText().isEmpty());
}

// Audio works, but the voice changer and surround are not offered: their controls are disabled,
// and the voice changer's reason is shown while the voice controls stay enabled without one.
TEST_F(HeadsetPageTest, VoiceChangerAndSurroundAreShownUnavailable) {
    EXPECT_TRUE(Headset()->AudioAvailable());
    EXPECT_FALSE(Headset()->VoiceChangerAvailable());
    EXPECT_FALSE(Control("magic_controls_layout")->isEnabled());
    auto* reason = ControlAs<QLabel>("magic_unavailable_text");
    ASSERT_NE(reason, nullptr);
    EXPECT_TRUE(reason->isVisibleTo(Control("MagicControlItem")));
    EXPECT_FALSE(reason->text().isEmpty());
    EXPECT_FALSE(Control("virtual_surround_option")->isEnabled());
    EXPECT_TRUE(Control("voice_controls_layout")->isEnabled());
    EXPECT_FALSE(Control("voice_unavailable_text")->isVisibleTo(Control("Voice6533ControlItem")));
}

}  // namespace
}  // namespace ravo
