// ctest-labels: threads
// The lighting panel driven by name as a user drives it, checked on the virtual keyboard (its
// light record, live frames and colour pages) and in the profile file.
#include "app/actions/SyncLighting.h"
#include "app/shell/DpiLayout.h"
#include "devices/common/model/LightRecord.h"
#include "panels/DeviceKeyButtonUI.h"
#include "panels/LightControlUI.h"
#include "profile/DataFolders.h"
#include "profile/JsonFiles.h"
#include "tests/app/shell/KeyboardPageFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace ravo {
namespace {

namespace lr = light_record;

// The command byte at report[3] of each logged firmware request. Counting it tells whether the
// light record was written.
constexpr uint8_t kWriteMemory = 0x06;
constexpr uint8_t kWriteColourPage = 0x0B;
// The live frame is filled with this byte, so any byte that differs afterwards was written by the
// light thread.
constexpr uint8_t kUntouched = 0xEE;

// Each helper reads the virtual keyboard's memory snapshot, the firmware request log or the
// profile file, so the tests can check what actually reached the keyboard and the disk rather than
// the panel's own state.
class LightingPanelTest : public test::KeyboardPageFixture {
protected:
    CLightControlUI* Panel() const {
        return dynamic_cast<CLightControlUI*>(Control("LightControlItem"));
    }
    // Copies only the first r.size() bytes of the light memory. The memory must therefore be at
    // least one record long.
    LightRecord Record() const {
        const auto s = memory->Snapshot();
        LightRecord r{};
        std::copy_n(s.lightMemory.begin(), r.size(), r.begin());
        return r;
    }
    Json::Value ProfileDevice() const {
        // The profile is reread from disk on every call, so a value found here has really been
        // saved.
        const Json::Value doc = LoadJsonFile(QString(Keyboard()->GetProfilePath().GetData()));
        return doc["Device"][0];
    }
    // at() throws for a key that has no LED, which would fail the test instead of reading a wrong
    // index.
    int LedOf(int key) const { return Keyboard()->LedMap().at(key); }
    void MarkLiveFrame() {
        memory->Edit([](virt::VirtualKeyboardState& s) { s.liveFrame.fill(kUntouched); });
    }
    // A frame whose written bytes all happen to equal kUntouched would read as not written.
    bool LiveFrameWritten() const {
        const auto frame = memory->Snapshot().liveFrame;
        return std::any_of(frame.begin(), frame.end(), [](uint8_t b) { return b != kUntouched; });
    }
    int CountRequests(uint8_t command) const {
        const auto log = firmware->Requests();
        return static_cast<int>(std::count_if(
            log.begin(), log.end(), [&](const auto& r) { return r.report[3] == command; }));
    }
    void SetSlider(const char* name, int value) {
        auto* slider = ControlAs<QSlider>(name);
        ASSERT_NE(slider, nullptr) << name;
        slider->setValue(value);
    }
    // isVisibleTo(Panel()) asks whether the control would be visible while the panel is shown,
    // whether or not the window itself is on screen.
    bool Shown(const char* name) const {
        return Control(name) && Control(name)->isVisibleTo(Panel());
    }
    // In Qt, isEnabled is also false when any parent is disabled, so a disabled layout makes every
    // control inside it count as disabled.
    bool Enabled(const char* name) const { return Control(name) && Control(name)->isEnabled(); }
};

TEST_F(LightingPanelTest, EveryModeGoesToTheKeyboardAsItsRecordOrItsLiveFrames) {
    ASSERT_NE(Panel(), nullptr);
    ASSERT_EQ(Panel()->ModeCount(), 31);
    std::vector<qint64> latencies;
    for (int mode = 0; mode < Panel()->ModeCount(); ++mode) {
        SCOPED_TRACE(mode);
        // Modes 0 and 19 are not offered. Choosing them must send no memory write, leave the
        // record unchanged and keep the combo on the mode already in the record.
        const bool offered = mode != 0 && mode != 19;  // the two light-file modes are not listed
        EXPECT_EQ(Panel()->IsModeOffered(mode), offered);
        const LightRecord before = Record();
        firmware->ClearRequests();
        QElapsedTimer clock;
        clock.start();
        ChooseItem("light_combo_modeSelect", mode);
        const qint64 tookNs = clock.nsecsElapsed();
        if (!offered) {
            EXPECT_EQ(CountRequests(kWriteMemory), 0);
            EXPECT_EQ(Record(), before);
            EXPECT_EQ(Panel()->SelectedMode(), before[lr::kMode]);
            continue;
        }
        // The record is on the keyboard when the choice returns.
        if (CountRequests(kWriteMemory) > 0)
            latencies.push_back(tookNs);
        const LightRecord r = Record();
        EXPECT_EQ(r[lr::kMode], mode);  // the shipped list codes each mode by its number
        EXPECT_EQ(ProfileDevice()["LightInfo"]["SelectItem"].asInt(), mode);
        EXPECT_EQ(Keyboard()->LightCopy().mode, mode);

        // Waiting first lets a frame sent for the previous mode land before the mark, so it cannot
        // be taken for a frame of the new mode.
        QTest::qWait(40);  // a frame already on its way lands before the mark
        MarkLiveFrame();
        // A device-driven mode must leave the frame untouched for 150 ms. Any other mode must
        // write a frame within 2000 ms.
        if (CNorvexKeyboardDevice::ModeIsDeviceDriven(mode)) {
            QTest::qWait(150);
            EXPECT_FALSE(LiveFrameWritten()) << "the keyboard draws this mode itself";
        } else {
            EXPECT_TRUE(WaitFor([&] { return LiveFrameWritten(); }, 2000));
        }
    }
    // The median is the entry at size/2: with 29 timed modes that is latencies[14] after sorting.
    std::sort(latencies.begin(), latencies.end());
    std::printf(
        "mode chosen to record on the keyboard: median %.2f ms, slowest %.2f ms (%zu modes)\n",
        latencies[latencies.size() / 2] / 1e6, latencies.back() / 1e6, latencies.size());
}

TEST_F(LightingPanelTest, ArrowKeysPassOverModesNotOffered) {
    ChooseItem("light_combo_modeSelect", 18);
    auto* combo = ControlAs<QComboBox>("light_combo_modeSelect");
    // Down from 18 skips 19, which is not offered, and lands on 20. The new mode is written to the
    // record straight away.
    QTest::keyClick(combo, Qt::Key_Down);  // 19 is not offered
    EXPECT_EQ(combo->currentIndex(), 20);
    EXPECT_EQ(Record()[lr::kMode], 20);
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(Record()[lr::kMode], 18);
}

TEST_F(LightingPanelTest, BrightnessSpeedAndDirectionReachTheRecordAndTheFrames) {
    ChooseItem("light_combo_modeSelect", 6);  // one colour on every key
    ClickControl("color_option_0");           // red
    // The sliders below are checked against red, so the swatch must reach the record as 255/0
    // before the loop starts.
    ASSERT_TRUE(WaitFor([&] { return Record()[lr::kRed] == 255 && Record()[lr::kGreen] == 0; }));
    // The live frame holds three bytes per LED with red first, so this key's red is at 3 * led.
    const size_t led = static_cast<size_t>(LedOf(0));
    // Brightness level 1 scales red 255 to 255*64>>8 = 63, level 3 to 191 and level 4 to 254. The
    // speed slider is stored inverted: slider 0 records 4 and slider 3 records 1.
    const struct {
        const char* control;
        int value;
        size_t byte;
        int recorded;
        int frameRed;  // -1: not checked on the frame
    } cases[] = {
        {"deng_light_slider", 1, lr::kBrightness, 1, 255 * 64 >> 8},
        {"deng_light_slider", 3, lr::kBrightness, 3, 255 * 192 >> 8},
        {"deng_light_slider", 4, lr::kBrightness, 4, 255 * 255 >> 8},
        {"deng_speed_slider", 0, lr::kSpeed, 4, -1},
        {"deng_speed_slider", 3, lr::kSpeed, 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + std::to_string(c.value));
        SetSlider(c.control, c.value);
        EXPECT_EQ(Record()[c.byte], c.recorded);
        if (c.frameRed >= 0) {
            EXPECT_TRUE(WaitFor([&] {
                return memory->Snapshot().liveFrame[3 * led] == c.frameRed;
            })) << int{memory->Snapshot().liveFrame[3 * led]};
        } else {
            // The light thread keeps the slider value itself, not the inverted byte the record
            // holds.
            EXPECT_EQ(Keyboard()->LightCopy().speed, c.value);  // the light thread's pace
        }
    }
    ChooseItem("light_combo_modeSelect", 1);  // a wave: both directions offered
    // The right-direction option stores 0 and the left one stores 1, in the record, in the
    // profile's "Fx" and in the device settings alike.
    for (const auto& [option, byte] : {std::pair{"deng_FXR_check", 0}, {"deng_FXL_check", 1}}) {
        SCOPED_TRACE(option);
        ClickControl(option);
        EXPECT_EQ(Record()[lr::kDirection], byte);
        EXPECT_EQ(ProfileDevice()["LightInfo"]["Fx"].asInt(), byte);
        EXPECT_EQ(Keyboard()->GetLightSettings().direction, byte);
    }
}

TEST_F(LightingPanelTest, TypedColoursAreKeptToTheColourRangeAndShownAsStored) {
    ChooseItem("light_combo_modeSelect", 5);
    ClickControl("deng_7color_check");
    // The first click turns multicolour off if it was on. Clicking again in that case makes sure
    // every case below starts with multicolour on.
    if (!Panel()->Multicolour())
        ClickControl("deng_7color_check");
    ASSERT_EQ(Record()[lr::kMultiColour], 1);
    const struct {
        const char* field;
        QString typed;
        size_t byte;
        int stored;
        QString shown;
    } cases[] = {
        {"deng_edit_G", "300", lr::kGreen, 255, "255"}, {"deng_edit_R", "-40", lr::kRed, 0, "0"},
        {"deng_edit_B", "", lr::kBlue, 0, "0"},         {"deng_edit_B", "77", lr::kBlue, 77, "77"},
        {"deng_edit_R", "12ab", lr::kRed, 12, "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field + (" " + c.typed.toStdString()));
        TypeAndLeave(c.field, c.typed);
        ASSERT_TRUE(WaitFor([&] { return ControlAs<QLineEdit>(c.field)->text() == c.shown; }))
            << ControlAs<QLineEdit>(c.field)->text().toStdString();
        EXPECT_EQ(Record()[c.byte], c.stored);
        // Editing any single colour turns multicolour off in the record and on the panel.
        EXPECT_EQ(Record()[lr::kMultiColour], 0);
        EXPECT_FALSE(Panel()->Multicolour());
    }
    const Json::Value light = ProfileDevice()["LightInfo"];
    EXPECT_EQ(light["Red"].asInt(), 12);
    EXPECT_EQ(light["Green"].asInt(), 255);
    EXPECT_EQ(light["Blue"].asInt(), 77);
    EXPECT_EQ(light["MultiColor"].asInt(), 0);
    // The palette colour packs alpha 0xFF, then red 12 (0x0C), green 255 (0xFF) and blue 77
    // (0x4D).
    EXPECT_EQ(Panel()->PaletteColour(), 0xFF0CFF4Du);
}

TEST_F(LightingPanelTest, EachModeShowsOnlyTheControlsItUses) {
    const struct {
        int mode;
        bool speedShown, groupsShown, subModesShown, musicShown;
        // The first four flags say which layouts are shown. The last five say which controls are
        // enabled.
        bool multiColour, colour, direction, brightness, speed;
    } cases[] = {
        {20, false, true, false, false, false, true, false, true, false},
        {1, true, false, false, false, true, true, true, true, true},
        {17, false, false, true, false, false, false, false, true, true},
        {29, false, false, false, true, true, true, true, true, false},
        {28, true, false, false, false, false, false, false, false, false},
        {18, true, false, false, false, false, false, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ChooseItem("light_combo_modeSelect", c.mode);
        EXPECT_EQ(Shown("deng_speed_layout"), c.speedShown);
        EXPECT_EQ(Shown("lightcustom_layout"), c.groupsShown);
        EXPECT_EQ(Shown("light_combo_ZZCCmodeSelectLayout"), c.subModesShown);
        EXPECT_EQ(Shown("light_combo_AudiomodeSelectLayout"), c.musicShown);
        EXPECT_EQ(Enabled("deng_7color_check"), c.multiColour);
        EXPECT_EQ(Enabled("deng_color_layout"), c.colour);
        EXPECT_EQ(Enabled("deng_fx_layout"), c.direction);
        EXPECT_EQ(Enabled("deng_light_layout"), c.brightness);
        EXPECT_EQ(Enabled("deng_speed_layout"), c.speed);
        // Music modes switch the colour tabs to tab 1, and every other mode switches them to tab
        // 0.
        EXPECT_EQ(ui::GetCurTab(Control("light_color_tablayout")), c.musicShown ? 1 : 0);
    }
}

// The test uses custom group 2. Its colour page starts at 2 * kColourPageLength in colourPages,
// with three bytes (R, G, B) per LED.
TEST_F(LightingPanelTest, KeysPaintedInACustomGroupGoToItsColourPageAndThePicture) {
    ChooseItem("light_combo_modeSelect", 20);
    ChooseItem("light_combo_custommodeSelect", 2);
    ASSERT_TRUE(WaitFor([&] { return Record()[lr::kCustomGroup] == 2; }));
    ClickControl("color_option_0");   // red
    const int keys[] = {43, 44, 45};  // Q, W, E
    firmware->ClearRequests();
    Keyboard()->KeyButton(keys[0])->click();
    // Each click writes the whole page, in as many reports as it takes.
    const int pageReports = CountRequests(kWriteColourPage);
    ASSERT_GT(pageReports, 0);
    for (int key : {keys[1], keys[2]})
        Keyboard()->KeyButton(key)->click();
    EXPECT_EQ(CountRequests(kWriteColourPage), 3 * pageReports);
    const auto s = memory->Snapshot();
    const size_t page = 2 * virt::VirtualKeyboardState::kColourPageLength;
    for (int key : keys) {
        SCOPED_TRACE(key);
        const size_t at = page + 3 * static_cast<size_t>(LedOf(key));
        EXPECT_EQ(s.colourPages[at], 255);
        EXPECT_EQ(s.colourPages[at + 1], 0);
        EXPECT_EQ(s.colourPages[at + 2], 0);
        // The picture packs red into the lowest byte.
        EXPECT_TRUE(WaitFor([&] { return Keyboard()->KeyButton(key)->LightColour() == 0x0000FFu; }))
            << std::hex << Keyboard()->KeyButton(key)->LightColour();
        // The profile stores the colours per group, indexed by key number.
        const Json::Value stored = ProfileDevice()["CustomLightMode"]["LightColorInfo"][2][key];
        EXPECT_EQ(stored["Red"].asInt(), 255);
        EXPECT_EQ(stored["Green"].asInt(), 0);
    }
    EXPECT_EQ(ProfileDevice()["CustomLightMode"]["CustomLightModeGroupIndex"].asInt(), 2);
    // A key not painted keeps its colour on the page.
    const size_t other = page + 3 * static_cast<size_t>(LedOf(46));
    // Key 46 must not have been turned red (255, 0).
    EXPECT_NE(s.colourPages[other] == 255 && s.colourPages[other + 1] == 0, true);

    // A drag over the picture paints every key it marked, with one page write.
    ClickControl("color_option_3");  // green
    firmware->ClearRequests();
    // Marking the keys selected stands in for a drag. click_select_end then paints all of them in
    // one page write and clears their selection.
    for (int key : {64, 65})
        Keyboard()->KeyButton(key)->SetSelected(true);
    ui::SendNotify(Control("keyboard_device_key_light"), "click_select_end");
    ASSERT_TRUE(WaitFor([&] { return CountRequests(kWriteColourPage) > 0; }));
    EXPECT_EQ(CountRequests(kWriteColourPage), pageReports);
    for (int key : {64, 65}) {
        const size_t at = page + 3 * static_cast<size_t>(LedOf(key));
        EXPECT_EQ(memory->Snapshot().colourPages[at + 1], 255) << key;
        EXPECT_FALSE(Keyboard()->KeyButton(key)->IsSelected()) << key;
    }
}

TEST_F(LightingPanelTest, AKeyClickOutsideCustomColoursPaintsNothing) {
    ChooseItem("light_combo_modeSelect", 6);
    firmware->ClearRequests();
    // In mode 6 (one colour on every key) a key click must send no colour page.
    Keyboard()->KeyButton(43)->click();
    QTest::qWait(50);
    EXPECT_EQ(CountRequests(kWriteColourPage), 0);
    // Switches to the key page, where a key click edits the key's assignment.
    ClickControl("key_Op_tab");
    ChooseItem("light_combo_modeSelect", 20);
    firmware->ClearRequests();
    Keyboard()->KeyButton(43)->click();  // on the key page a click edits the key instead
    QTest::qWait(50);
    EXPECT_EQ(CountRequests(kWriteColourPage), 0);
}

TEST_F(LightingPanelTest, MusicSettingsAreSavedWithoutARecord) {
    ChooseItem("light_combo_modeSelect", 29);
    firmware->ClearRequests();
    auto audioMode = [&] { return ProfileDevice()["AudioLightInfo"]["AudioMode"].asInt(); };
    // Rings draw no colour: the colour controls are off in that music mode.
    ChooseItem("light_combo_audiomodeSelect", 3);
    ASSERT_TRUE(WaitFor([&] { return audioMode() == 3; }));
    EXPECT_FALSE(Enabled("audiocolorpallet_layout"));
    ChooseItem("light_combo_audiomodeSelect", 4);
    ASSERT_TRUE(WaitFor([&] { return audioMode() == 4; }));
    EXPECT_TRUE(Enabled("audiocolorpallet_layout"));
    // The foreground edited: a swatch sets it and ends its colour cycle.
    ClickControl("audio_FgColor_check");
    ClickControl("audiocolor_option_4");  // cyan
    const Json::Value audio = ProfileDevice()["AudioLightInfo"];
    // Choosing a swatch for the foreground sets ColorTypeFlags to 1, stores cyan as 0/255/255 and
    // clears 7ColorFlags.
    EXPECT_EQ(audio["ColorTypeFlags"].asInt(), 1);
    EXPECT_EQ(audio["FgColorR"].asInt(), 0);
    EXPECT_EQ(audio["FgColorG"].asInt(), 255);
    EXPECT_EQ(audio["FgColorB"].asInt(), 255);
    EXPECT_EQ(audio["7ColorFlags"].asInt(), 0);
    // Music settings go only to the profile, so no light record is written.
    EXPECT_EQ(CountRequests(kWriteMemory), 0);
}

TEST_F(LightingPanelTest, TheSameModeButtonNeedsTwoDevices) {
    ChooseItem("light_combo_modeSelect", 5);
    // The button needs both permission and a mode that has a common effect. Mode 5 has one but
    // permission is off; mode 1 has no common effect.
    EXPECT_FALSE(Shown("deng_same_mode"));
    Panel()->SetSameModeAllowed(true);
    EXPECT_TRUE(Shown("deng_same_mode"));
    ChooseItem("light_combo_modeSelect", 1);  // not an effect every device has
    EXPECT_FALSE(Shown("deng_same_mode"));
    ChooseItem("light_combo_modeSelect", 23);
    EXPECT_TRUE(Shown("deng_same_mode"));
    // Pressed: the effect every device kind has is stored for the synchronised lighting, and
    // the keyboard keeps its own mode for it (flash).
    SetSlider("deng_light_slider", 3);
    ClickControl("deng_same_mode");
    const SyncLightingSettings sync = SyncLightingStore::Instance().Get();
    // Mode 23 is stored for the synchronised lighting as common effect 2, together with the
    // slider's brightness 3. The keyboard's own record keeps mode 23.
    EXPECT_EQ(sync.effect, 2);
    EXPECT_EQ(sync.brightness, 3);
    EXPECT_EQ(Record()[lr::kMode], 23);
    // The window tells every panel again when the devices change: one device, so hidden.
    window->Lighting().RefreshSameModeAllowed();
    ChooseItem("light_combo_modeSelect", 5);
    EXPECT_FALSE(Shown("deng_same_mode"));
}

TEST_F(LightingPanelTest, AfterARestartThePanelShowsWhatWasChosen) {
    ChooseItem("light_combo_modeSelect", 23);
    SetSlider("deng_light_slider", 2);
    SetSlider("deng_speed_slider", 1);
    TypeAndLeave("deng_edit_B", "200");
    ASSERT_TRUE(WaitFor([&] { return Record()[lr::kBlue] == 200; }));
    const LightSettings chosen = Keyboard()->GetLightSettings();

    // The device is unplugged and the window destroyed before a new one is built, so the new panel
    // can only get its values from what was stored.
    bus->Unplug(plugged);
    plugged.reset();
    window.reset();
    window = std::make_unique<CMainWnd>();
    window->HandleCustomMessage(kWmPowerBroadcast, kPowerResumeAutomatic, 0);
    QString error;
    ASSERT_TRUE(
        window->Create(nullptr, kProductTitle, 0, 0, CMainWnd::kWidth, CMainWnd::kHeight, &error));
    WaitShown();
    PlugKeyboard();
    ASSERT_TRUE(WaitFor([&] { return Panel() != nullptr && Panel()->SelectedMode() == 23; }));
    EXPECT_EQ(Panel()->Brightness(), 2);
    EXPECT_EQ(Panel()->Speed(), 1);
    EXPECT_EQ(Panel()->ColourText(2), "200");
    EXPECT_FALSE(Panel()->Multicolour());
    // The whole LightSettings must match, not only the four values the panel shows.
    EXPECT_EQ(Keyboard()->GetLightSettings(), chosen);
}

// With RAVO_LIGHTING_SCREENSHOTS naming a folder, the window is saved there in a still mode and
// in mode 20 with painted keys (run under Xvfb with QT_QPA_PLATFORM=xcb to see the real look).
TEST_F(LightingPanelTest, ScreenshotsOfThePanel) {
    const QString folder = qEnvironmentVariable("RAVO_LIGHTING_SCREENSHOTS");
    // The test skips unless the environment variable names a folder.
    if (folder.isEmpty())
        GTEST_SKIP() << "RAVO_LIGHTING_SCREENSHOTS not set";
    window->resize(kMainWindowWidth, kMainWindowHeight);
    ChooseItem("light_combo_modeSelect", 6);
    ClickControl("color_option_1");
    SetSlider("deng_light_slider", 4);
    QTest::qWait(300);
    ASSERT_TRUE(window->grab().save(folder + "/lighting-still.png"));

    ChooseItem("light_combo_modeSelect", 20);
    ChooseItem("light_combo_custommodeSelect", 1);
    ClickControl("custom_off_color_btn");
    const struct {
        const char* swatch;
        std::vector<int> keys;
    } paint[] = {
        {"color_option_0", {44, 64, 65, 66}},                // W A S D
        {"color_option_4", {96, 113, 114, 115}},             // arrows
        {"color_option_2", {1, 2, 3, 4, 5, 6, 7, 8}},        // F1..F8
        {"color_option_6", {0, 108, 42, 63, 84, 105, 106}},  // Esc, space, left edge
        {"color_option_3", {22, 23, 24, 25, 26}},            // 1..5
    };
    // Each group is painted with its own swatch through one selection and one click_select_end, as
    // a drag would do.
    for (const auto& p : paint) {
        ClickControl(p.swatch);
        for (int key : p.keys)
            Keyboard()->KeyButton(key)->SetSelected(true);
        ui::SendNotify(Control("keyboard_device_key_light"), "click_select_end");
    }
    QTest::qWait(300);
    ASSERT_TRUE(window->grab().save(folder + "/lighting-custom.png"));
}

// Without the mode list the panel has no modes and nothing can be encoded: a change is refused
// with a notice instead of sending mode code 0.
class LightingWithoutModeListTest : public LightingPanelTest {
protected:
    // Only keyboard.Json is copied into a temporary folder, which then becomes the program data
    // folder, so the mode list is missing. This must happen before the base SetUp builds the
    // window.
    void SetUp() override {
        ASSERT_TRUE(data.isValid());
        const QString shipped = ProgramDataFolder();
        ASSERT_TRUE(QFile::copy(shipped + "keyboard.Json", data.filePath("keyboard.Json")));
        SetProgramDataFolder(data.path());
        LightingPanelTest::SetUp();
    }
    void TearDown() override {
        LightingPanelTest::TearDown();
        // The data folder is reset only after the base TearDown has closed the window.
        SetProgramDataFolder({});
    }
    QTemporaryDir data;
};

TEST_F(LightingWithoutModeListTest, AChangeIsRefusedAndTheUserTold) {
    EXPECT_EQ(Panel()->ModeCount(), 0);
    const LightRecord before = Record();
    firmware->ClearRequests();
    // The slider is moved to a level different from the current one (2 if it is 1, else 1), so
    // that a change really happens.
    SetSlider("deng_light_slider", Panel()->Brightness() == 1 ? 2 : 1);
    EXPECT_EQ(CountRequests(kWriteMemory), 0);
    EXPECT_EQ(Record(), before);
    // The refusal shows as a non-empty notice in the window.
    EXPECT_TRUE(WaitFor([&] { return !window->NoticeText().isEmpty(); }));
}

TEST(SyncLightingTest, DevicesBehindTheirReceiverUseTheirKindsModes) {
    const struct {
        int type;
        int mode;
        int effect;
    } cases[] = {
        {1, 5, 0}, {9, 5, 0}, {9, 28, 4}, {2, 9, 4},  {6, 3, 1},
        {3, 8, 4}, {7, 1, 3}, {1, 1, -1}, {9, 2, -1}, {4, 5, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.mode));
        EXPECT_EQ(CommonEffectOfMode(c.type, c.mode), c.effect);
        // For modes that map, ModeOfCommonEffect must give back the same mode, so effect 4 for
        // kind 9 returns 28.
        if (c.effect >= 0) {
            EXPECT_EQ(ModeOfCommonEffect(c.type, c.effect), c.mode);
        }
    }
}

}  // namespace
}  // namespace ravo
