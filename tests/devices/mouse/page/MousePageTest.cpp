// ctest-labels: threads
// The mouse on the virtual bus, by cable and through its receiver: its page driven by control
// name as the user does it, and what the mouse then holds.
#include "app/devicelist/DeviceOptionUI.h"
#include "app/toolkit/ControlOps.h"
#include "devices/keyboard/model/KeyFunctionForm.h"
#include "devices/mouse/page/NorvexMouseDevice.h"
#include "panels/DeviceKeyButtonUI.h"
#include "panels/KeySetControlUI.h"
#include "profile/JsonFiles.h"
#include "tests/devices/mouse/page/MousePageFixture.h"
#include "virtualbus/KeyboardInterfaces.h"
#include "virtualbus/VirtualKeyboard.h"
#include "virtualbus/VirtualMouse.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QStackedWidget>

#include <algorithm>
#include <thread>

namespace ravo {
namespace {

using virt::VirtualMouse;
using virt::VirtualMouseState;

// The command code of a memory write, as the mouse sees it in report byte 3; Requests and
// FailCommand both key on it.
constexpr uint8_t kWriteMemory = 0x06;

// SetUp plugs the mouse over memory built from State(), and TearDown unplugs any keyboard before
// the base fixture unplugs the mouse.
class MousePageTest : public test::MousePageFixture {
protected:
    void SetUp() override {
        MousePageFixture::SetUp();
        if (HasFatalFailure())
            return;
        PlugMouse(std::make_shared<virt::VirtualMouseMemory>(State()));
    }
    void TearDown() override {
        if (keyboardPlugged)
            bus->Unplug(keyboardPlugged);
        keyboardPlugged.reset();
        MousePageFixture::TearDown();
    }

    // A sensor the page cannot have guessed: its limits come from the mouse.
    virtual VirtualMouseState State() const { return VirtualMouseState::Defaults(); }

    // Plugs a virtual keyboard by cable and waits until its list item, type 1, shows.
    void PlugKeyboard() {
        keyboardFirmware = std::make_shared<virt::VirtualKeyboard>(
            virt::VirtualKeyboard::Link::Cable, std::make_shared<virt::VirtualKeyboardMemory>());
        keyboardPlugged = bus->Plug(virt::KeyboardCableInterfaces(), keyboardFirmware);
        ASSERT_TRUE(WaitFor([&] { return ItemOfType(1) && ItemOfType(1)->ItemVisible(); }));
    }

    // Asserts the button is enabled first, since a disabled Qt button ignores click() and the test
    // would go on with no change made.
    void ClickControl(const QString& name) {
        auto* button = ControlAs<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        ASSERT_TRUE(button->isEnabled()) << name.toStdString();
        button->click();
    }
    const uint8_t* Record0(const VirtualMouseState& s) const { return s.Record(0); }

    std::shared_ptr<virt::VirtualKeyboard> keyboardFirmware;
    std::shared_ptr<virt::VirtualDevice> keyboardPlugged;
};

class MouseWithOtherSensorTest : public MousePageTest {
protected:
    // Overrides only the sensor; SetUp plugs the mouse with this state, so the page must read the
    // limits from the mouse.
    VirtualMouseState State() const override {
        VirtualMouseState s = VirtualMouseState::Defaults();
        s.SetSensor(0x3389, 50, 319, 50);
        return s;
    }
};

// With this sensor the edit maximum is 319 * 50 + 50 = 16000, and a typed 1600 lands at (1600 -
// 50) / 50 = 31.
TEST_P(MouseWithOtherSensorTest, SlidersAndFieldsTakeTheirLimitsFromTheMouse) {
    for (int i = 0; i < 5; ++i) {
        auto* slider = ControlAs<QSlider>(QString("DPI_slider_%1").arg(i));
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->minimum(), 0);
        EXPECT_EQ(slider->maximum(), 319);
        QWidget* edit = Control(QString("DPI_edit_%1").arg(i));
        ASSERT_NE(edit, nullptr);
        // 319 positions of 50 above the base of 50.
        EXPECT_EQ(edit->property("ravo_editmax").toInt(), 16000);
    }
    // Stage 2 of the shipped profile is position 15: 15 * 50 + 50.
    EXPECT_EQ(ControlAs<QLineEdit>("DPI_edit_1")->text(), QStringLiteral("800"));
    TypeAndLeave("DPI_edit_1", "1600");
    EXPECT_EQ(ControlAs<QSlider>("DPI_slider_1")->value(), 31);
    EXPECT_EQ(ControlAs<QLineEdit>("DPI_edit_1")->text(), QStringLiteral("1600"));
}

// With the default sensor 1600 is position 15, and 50 falls below the base of 100, so it shows as
// 100 at position 0.
TEST_P(MousePageTest, TypedDpiGivesItsPositionAndTheMouseStoresTheStage) {
    TypeAndLeave("DPI_edit_1", "1600");
    EXPECT_EQ(ControlAs<QSlider>("DPI_slider_1")->value(), 15);
    // The test waits for stage 1's DPI X low byte, 9 past byte 14, to read 15 before it reads the
    // rest of the stage, since the write may land later.
    ASSERT_TRUE(WaitFor([&] { return Record0(memory->Snapshot())[14 + 9 + 2] == 15; }));
    const VirtualMouseState s = memory->Snapshot();
    const uint8_t* stage = Record0(s) + 14 + 9;
    EXPECT_EQ(stage[0], 1) << "active";
    EXPECT_EQ(stage[2] | stage[3] << 8, 15) << "DPI X";
    EXPECT_EQ(stage[4] | stage[5] << 8, 15) << "DPI Y";
    EXPECT_EQ(stage[7], 255) << "its colour stays";
    // The profile file stores the slider position, 15, not the typed DPI.
    const Json::Value doc = LoadJsonFile(Mouse()->GetProfilePath().GetData());
    EXPECT_EQ(doc["Device"][0]["DPIStages"]["StageDPIs"][1]["StageDPIX"].asInt(), 15);

    // This sensor moves in 200 DPI steps past 4900: 5300 is position 50, and shows as typed.
    TypeAndLeave("DPI_edit_2", "5300");
    EXPECT_EQ(ControlAs<QSlider>("DPI_slider_2")->value(), 50);
    EXPECT_EQ(ControlAs<QLineEdit>("DPI_edit_2")->text(), QStringLiteral("5300"));
    TypeAndLeave("DPI_edit_2", "50");
    EXPECT_EQ(ControlAs<QSlider>("DPI_slider_2")->value(), 0) << "below the base is the base";
    EXPECT_EQ(ControlAs<QLineEdit>("DPI_edit_2")->text(), QStringLiteral("100"));
}

// Polling option n stores n in record byte 11 and in the profile's ReportStages StageActive.
TEST_P(MousePageTest, PollingRateOptionSetsRecordByteEleven) {
    ClickControl("polling_rate_option_1");
    ASSERT_TRUE(WaitFor([&] { return Record0(memory->Snapshot())[11] == 1; }));
    ClickControl("polling_rate_option_3");
    ASSERT_TRUE(WaitFor([&] { return Record0(memory->Snapshot())[11] == 3; }));
    const Json::Value doc = LoadJsonFile(Mouse()->GetProfilePath().GetData());
    EXPECT_EQ(doc["Device"][0]["ReportStages"]["StageActive"].asInt(), 3);
    // Only the settings bytes are written: the mouse's own bytes stay.
    const auto writes = Requests(kWriteMemory);
    // A write must have been sent, so the check on byte 70 follows real writes rather than none.
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(memory->Snapshot().Record(0)[70], static_cast<uint8_t>(0xC0 + 70));
}

// Picks mode 6 and waits for its value from ModeValues in record byte 1, with byte 59 also set to
// 1.
TEST_P(MousePageTest, LightingReachesTheRecordAndClicksReactInTheReactiveMode) {
    auto* modes = ControlAs<QComboBox>("light_combo_modeSelect");
    ASSERT_NE(modes, nullptr);
    ASSERT_GT(modes->count(), 6);
    modes->setCurrentIndex(6);
    ASSERT_FALSE(Mouse()->ModeValues().empty());
    const int value = Mouse()->ModeValues().at(6);
    ASSERT_TRUE(WaitFor([&] { return Record0(memory->Snapshot())[1] == value; }));
    EXPECT_EQ(Record0(memory->Snapshot())[59], 1) << "with the screen size";
    if (ByReceiver())
        return;  // the receiver's listener does not take clicks
    // By cable the test waits for listener 2 to open before announcing, then waits until every
    // reaction state is non-zero.
    ASSERT_TRUE(WaitFor([&] { return Mouse()->ListenerOpen(2); }));
    ASSERT_TRUE(firmware->Announce(VirtualMouse::kCodeReactAll));
    ASSERT_TRUE(WaitFor([&] {
        const auto states = Mouse()->Reactions();
        return std::all_of(states.begin(), states.end(), [](uint8_t r) { return r != 0; });
    }));
}

// The function tab, routed by name, opens page 2. Clicking forward, then choosing the media kind
// with entry 1 and saving, must write forward's three-byte slot at row 4 of the key table, while
// row 3, back, keeps its bytes.
TEST_P(MousePageTest, AButtonAssignmentLandsAtItsKeyMapSlot) {
    window->Router().Route("selectchanged", "key_Op_tab");
    ASSERT_EQ(Mouse()->GetFunctionPage(), 2);
    // The mouse lists back before forward: forward (button 3) is its entry 4.
    ASSERT_EQ(Mouse()->ButtonMap()[3], 4);
    CDeviceKeyButtonUI* forward = Mouse()->KeyButton(3);
    ASSERT_NE(forward, nullptr);
    forward->click();
    CKeySetControlUI* panel = Mouse()->KeyPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    auto* kinds = qobject_cast<QComboBox*>(ui::FindControl(panel, "keyset_function_combo"));
    ASSERT_NE(kinds, nullptr);
    kinds->setCurrentIndex(kinds->findData(QString::number(keykind::kMedia)));
    auto* media = qobject_cast<QComboBox*>(ui::FindControl(panel, "keyset_media_combo"));
    ASSERT_NE(media, nullptr);
    media->setCurrentIndex(1);  // play / pause
    auto* write = qobject_cast<QAbstractButton*>(ui::FindControl(panel, "key_butt_prosave"));
    ASSERT_NE(write, nullptr);
    ASSERT_TRUE(write->isEnabled());
    write->click();
    // Read with no wait, so the key write must have finished by the time click returns.
    const VirtualMouseState s = memory->Snapshot();
    EXPECT_EQ(s.keyTable[4 * 3], 0x30);
    EXPECT_EQ(s.keyTable[4 * 3 + 1], 0xCD);
    EXPECT_EQ(s.keyTable[3 * 3], 0x10) << "back keeps its code";
    EXPECT_EQ(s.keyTable[3 * 3 + 1], 0x08);
    EXPECT_TRUE(forward->IsRemapped());
}

// Through the receiver with the mouse off line, a DPI edit and a polling click must send only the
// on-line query 0xAA. At least one query must go out, and the first 71 record bytes stay as they
// were.
TEST_P(MousePageTest, AMouseOffLineGetsNoCommand) {
    if (!ByReceiver())
        GTEST_SKIP() << "a cable is always on line";
    firmware->SetOnline(false);
    firmware->ClearRequests();
    const auto before = memory->Snapshot();
    TypeAndLeave("DPI_edit_0", "3000");
    ClickControl("polling_rate_option_2");
    // Gives the page time to send whatever it would.
    QTest::qWait(100);
    for (const auto& r : firmware->Requests())
        EXPECT_EQ(r.report[3], 0xAA) << "only the on-line query goes out";
    EXPECT_FALSE(firmware->Requests().empty());
    EXPECT_EQ(std::memcmp(before.Record(0), memory->Snapshot().Record(0), 71), 0);
}

// The rejected write is reported as -102; the next call returns 1, so the failure was set for one
// write only.
TEST_P(MousePageTest, AFailedRecordWriteIsReportedNotSuccess) {
    firmware->FailCommand(kWriteMemory, 0, VirtualMouse::kStatusRejected);
    EXPECT_EQ(Mouse()->WriteSettings(), -102);
    EXPECT_EQ(Mouse()->WriteSettings(), 1);
}

TEST_P(MousePageTest, SyncCodesReachThePageOnTheUiThread) {
    // Profile 2 with stage 3 chosen on the mouse itself.
    ASSERT_TRUE(firmware->Announce(0x1132));
    // The code arrives asynchronously, so the test waits for the profile number before checking
    // the stage boxes and the profile data.
    ASSERT_TRUE(WaitFor([&] { return Mouse()->DeviceProfileNumber() == 2; }));
    EXPECT_TRUE(ui::IsSelected(Control("DPI_select_check_3")));
    EXPECT_FALSE(ui::IsSelected(Control("DPI_select_check_1")));
    EXPECT_EQ(Mouse()->ProfileData().GetActiveStage(), 3);
    // A stage past the five is no stage: the one the profile has stays.
    ASSERT_TRUE(firmware->Announce(0x1171));
    // The profile number still follows the code even though its stage is dropped.
    ASSERT_TRUE(WaitFor([&] { return Mouse()->DeviceProfileNumber() == 1; }));
    EXPECT_EQ(Mouse()->ProfileData().GetActiveStage(), 3);
}

// Called on a thread of its own, the code must not touch the page there: right after join nothing
// has changed, and stage 4 and profile 2 show only once the UI thread has run.
TEST_P(MousePageTest, ASyncCodeFromAnotherThreadChangesNothingThere) {
    ASSERT_FALSE(ui::IsSelected(Control("DPI_select_check_4")));
    std::thread listener([&] { Mouse()->HandleSyncCode(0x1142); });
    listener.join();
    EXPECT_FALSE(ui::IsSelected(Control("DPI_select_check_4"))) << "not on the listener's thread";
    EXPECT_NE(Mouse()->DeviceProfileNumber(), 2);
    ASSERT_TRUE(WaitFor([&] { return ui::IsSelected(Control("DPI_select_check_4")); }));
    EXPECT_EQ(Mouse()->DeviceProfileNumber(), 2);
}

// Byte 12 of the record is set to 7 behind the page's back; after a resync the page holds the
// byte, but its active stage and the profile file keep the old value.
TEST_P(MousePageTest, AnActiveStageByteOutsideTheFiveIsNotTaken) {
    memory->Access([](VirtualMouseState& s, bool& changed) {
        s.Record(0)[12] = 7;
        changed = true;
    });
    const int before = Mouse()->ProfileData().GetActiveStage();
    ASSERT_TRUE(firmware->Announce(VirtualMouse::kCodeResync));
    ASSERT_TRUE(WaitFor([&] { return Mouse()->RecordBlock()[12] == 7; }));
    EXPECT_EQ(Mouse()->ProfileData().GetActiveStage(), before);
    const Json::Value doc = LoadJsonFile(Mouse()->GetProfilePath().GetData());
    EXPECT_EQ(doc["Device"][0]["DPIStages"]["StageActive"].asInt(), before);
}

TEST_P(MousePageTest, ThePreviewShowsTheColourTheFrameCarries) {
    // Stops the light thread first, so its frames do not replace the lights set here.
    Mouse()->StopLightThread();
    for (int i = 0; i < CNorvexMouseDevice::kMouseLights; ++i)
        Mouse()->SetLight(i, LightEntry{static_cast<uint8_t>(10 + i), 20, 30, 255});
    Mouse()->OutputFrame();
    // Every light of the picture shows its own entry, red, green and blue in their places.
    for (int i = 0; i < CNorvexMouseDevice::kMouseLights; ++i) {
        auto* light = dynamic_cast<CDeviceKeyButtonUI*>(Control(QString("light_0_%1").arg(i)));
        ASSERT_NE(light, nullptr) << i;
        const QColor shown = CDeviceKeyButtonUI::UnpackLightColour(light->LightColour(), 255);
        EXPECT_EQ(shown, QColor(10 + i, 20, 30)) << "light " << i;
    }
}

// With both devices plugged, selecting each item shows its own page: the mouse page for the mouse,
// and the page named keyboard_device for the keyboard.
TEST_P(MousePageTest, KeyboardAndMouseTogetherShowBothItemsAndPages) {
    PlugKeyboard();
    // PlugKeyboard's ASSERTs only leave that helper, so the test stops here if one of them failed.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(MouseItem()->ItemVisible());
    SelectItem(MouseItem());
    EXPECT_EQ(CurrentPage(), Mouse());
    SelectItem(ItemOfType(1));
    EXPECT_NE(CurrentPage(), Mouse());
    EXPECT_EQ(CurrentPage()->objectName(), QStringLiteral("keyboard_device"));
    SelectItem(MouseItem());
    EXPECT_EQ(CurrentPage(), Mouse());
}

// Runs each case once by cable and once through the receiver, naming the runs Cable and Receiver.
INSTANTIATE_TEST_SUITE_P(Links, MousePageTest,
                         ::testing::Values(VirtualMouse::Link::Cable, VirtualMouse::Link::Receiver),
                         [](const auto& param) {
                             return param.param == VirtualMouse::Link::Cable ? "Cable" : "Receiver";
                         });
INSTANTIATE_TEST_SUITE_P(Links, MouseWithOtherSensorTest,
                         ::testing::Values(VirtualMouse::Link::Cable, VirtualMouse::Link::Receiver),
                         [](const auto& param) {
                             return param.param == VirtualMouse::Link::Cable ? "Cable" : "Receiver";
                         });

}  // namespace
}  // namespace ravo
