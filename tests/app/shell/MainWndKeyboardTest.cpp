// ctest-labels: threads
// The main window with the virtual keyboard plugged and unplugged by cable and by receiver.
#include "app/devicelist/DeviceOptionUI.h"
#include "app/toolkit/ControlOps.h"
#include "devices/common/model/LightRecord.h"
#include "devices/keyboard/page/KeyboardLighting.h"
#include "devices/keyboard/page/NorvexKeyboardDevice.h"
#include "panels/DeviceKeyButtonUI.h"
#include "profile/JsonFiles.h"
#include "tests/app/shell/MainWndFixture.h"
#include "virtualbus/KeyboardInterfaces.h"
#include "virtualbus/VirtualKeyboard.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStackedWidget>

namespace ravo {
namespace {

using virt::VirtualKeyboard;

class MainWndKeyboardTest : public test::MainWndFixture {
protected:
    // The base SetUp is checked for a fatal failure first, because its ASSERT only returns from
    // that function.
    void SetUp() override {
        MainWndFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Both firmware objects share one memory, so the cable and the receiver present the same
        // keyboard state.
        memory = std::make_shared<virt::VirtualKeyboardMemory>();
        cableFirmware = std::make_shared<VirtualKeyboard>(VirtualKeyboard::Link::Cable, memory);
        receiverFirmware =
            std::make_shared<VirtualKeyboard>(VirtualKeyboard::Link::Receiver, memory);
        WaitShown();
        // The keyboard's item exists before any keyboard is plugged; its index is found once by
        // device type 1 and reused by Item().
        ASSERT_GE(window->Devices().ItemCount(), 1);
        keyboardItem = KeyboardItemIndex();
        ASSERT_GE(keyboardItem, 0);
    }

    int KeyboardItemIndex() const {
        for (int i = 0; i < window->Devices().ItemCount(); ++i) {
            if (window->Devices().ItemAt(i)->DeviceType() == 1)
                return i;
        }
        return -1;
    }
    SelectorItem* Item() const { return window->Devices().ItemAt(keyboardItem); }
    CNorvexKeyboardDevice* Keyboard() const {
        auto* item = dynamic_cast<CDeviceOptionUI*>(Item());
        return item ? dynamic_cast<CNorvexKeyboardDevice*>(item->DeviceObject()) : nullptr;
    }
    // The no-device panel counts as shown when its No_device_Link control is visible.
    bool NoDevicePanel() const { return ui::IsVisible(Find("No_device_Link")); }
    bool WaitFor(const std::function<bool()>& condition, int ms = 5000) {
        return QTest::qWaitFor(condition, ms);
    }

    // The attach timer has run OnAttached: the profile's key list is loaded.
    void WaitForFirstContact(CNorvexKeyboardDevice* keyboard) {
        // An empty assignment list means the first contact with the keyboard has not happened yet.
        ASSERT_TRUE(WaitFor([&] { return !keyboard->GetAssignments().empty(); }));
    }

    // Mode 6 (one colour on every key) at full brightness, as the lighting panel commits it.
    void UseStaticColour(uint8_t red, uint8_t green, uint8_t blue) {
        MainDevice* device = window->CurrentDevice();
        LightSettings settings = device->GetLightSettings();
        settings.mode = 6;
        settings.brightness = 4;
        settings.multiColor = 0;
        settings.red = red;
        settings.green = green;
        settings.blue = blue;
        // The settings are stored first and then pushed, in the order the lighting panel uses.
        device->SetLightSettings(settings);
        device->PushLighting();
    }

    std::shared_ptr<virt::VirtualDevice> PlugCable() {
        // Each plug creates a new virtual device that is driven by the same cable firmware object.
        return bus->Plug(virt::KeyboardCableInterfaces(), cableFirmware);
    }
    std::shared_ptr<virt::VirtualDevice> PlugReceiver() {
        return bus->Plug(virt::KeyboardReceiverInterfaces(), receiverFirmware);
    }

    std::shared_ptr<virt::VirtualKeyboardMemory> memory;
    std::shared_ptr<VirtualKeyboard> cableFirmware;
    std::shared_ptr<VirtualKeyboard> receiverFirmware;
    int keyboardItem = -1;
};

TEST_F(MainWndKeyboardTest, WiredKeyboardShowsItsPageWithTheLiveFrameAndLeaves) {
    // With nothing plugged, the no-device panel shows.
    EXPECT_TRUE(NoDevicePanel());
    auto cable = PlugCable();
    ASSERT_TRUE(WaitFor([&] { return Item()->ItemVisible(); }));
    EXPECT_TRUE(Item()->ButtonSelected());
    EXPECT_FALSE(NoDevicePanel());
    auto* pages = qobject_cast<QStackedWidget*>(Find("device_switch"));
    ASSERT_NE(pages, nullptr);
    // The keyboard's page in the stacked widget is the device object itself.
    EXPECT_EQ(pages->currentWidget(), Keyboard());
    EXPECT_EQ(window->CurrentDevice()->Page(), Keyboard());

    // The light thread paints the chosen colour; the frame timer sends it to the keyboard and
    // onto the key buttons.
    CNorvexKeyboardDevice* keyboard = Keyboard();
    ASSERT_NE(keyboard, nullptr);
    ASSERT_TRUE(WaitFor([&] { return keyboard->Link().IsOpen(); }));
    WaitForFirstContact(keyboard);
    UseStaticColour(0x11, 0x22, 0x33);
    CDeviceKeyButtonUI* esc = keyboard->KeyButton(0);
    ASSERT_NE(esc, nullptr);
    // The button colour keeps red in the low byte, blue in the next byte and green in the third:
    // 0x11 | 0x33<<8 | 0x22<<16 = 0x223311.
    const quint32 packed = 0x11u | 0x33u << 8 | 0x22u << 16;
    EXPECT_TRUE(WaitFor([&] { return esc->LightColour() == packed; }))
        << std::hex << esc->LightColour();
    const LightEntry shown = keyboard->GetLight(0);
    // LedMap turns key 0 into its LED index; the live frame holds three bytes per LED, so LED n
    // starts at byte 3n.
    const size_t led = static_cast<size_t>(keyboard->LedMap().at(0));
    EXPECT_TRUE(WaitFor([&] {
        const auto frame = memory->Snapshot().liveFrame;
        // Each channel is scaled by the key's brightness and shifted right by 8, so a brightness
        // of 128 turns 0x22 into 0x11. The red byte must also be nonzero, so a frame that is not
        // lit cannot pass.
        return frame[3 * led] == (0x11 * shown.brightness) >> 8 &&
               frame[3 * led + 1] == (0x22 * shown.brightness) >> 8 &&
               frame[3 * led + 2] == (0x33 * shown.brightness) >> 8 && frame[3 * led] != 0;
    }));

    bus->Unplug(cable);
    ASSERT_TRUE(WaitFor([&] { return !Item()->ItemVisible(); }));
    EXPECT_TRUE(NoDevicePanel());
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_FALSE(keyboard->Link().IsOpen());
    EXPECT_EQ(window->CurrentDevice(), nullptr);
}

TEST_F(MainWndKeyboardTest, KeyboardMovesBetweenCableAndReceiver) {
    auto cable = PlugCable();
    ASSERT_TRUE(WaitFor([&] { return Item()->ItemVisible(); }));
    CNorvexKeyboardDevice* keyboard = Keyboard();
    ASSERT_NE(keyboard, nullptr);

    auto receiver = PlugReceiver();  // changes nothing visible
    // This is a fixed wait, not a condition: the check is that nothing changes during 400 ms while
    // both links are plugged.
    QTest::qWait(400);
    EXPECT_TRUE(Item()->ItemVisible());
    EXPECT_FALSE(keyboard->Link().IsReceiverMode());

    bus->Unplug(cable);  // the keyboard goes on through the receiver
    // The same keyboard object goes on, with its link switched to receiver mode, and is not
    // removed and created again.
    ASSERT_TRUE(WaitFor([&] { return keyboard->Link().IsReceiverMode(); }));
    EXPECT_TRUE(keyboard->Link().IsOpen());
    EXPECT_TRUE(Item()->ItemVisible());
    EXPECT_FALSE(NoDevicePanel());

    cable = PlugCable();  // and back to the cable
    ASSERT_TRUE(WaitFor([&] { return !keyboard->Link().IsReceiverMode(); }));
    EXPECT_TRUE(keyboard->Link().IsOpen());
    EXPECT_TRUE(Item()->ItemVisible());
}

TEST_F(MainWndKeyboardTest, ReceiverHidesTheKeyboardWhileItIsOffLine) {
    auto receiver = PlugReceiver();
    ASSERT_TRUE(WaitFor([&] { return Item()->ItemVisible(); }));
    EXPECT_TRUE(Keyboard()->Link().IsReceiverMode());

    receiverFirmware->SetOnline(false);
    ASSERT_TRUE(WaitFor([&] { return !Item()->ItemVisible(); }, 8000));
    EXPECT_TRUE(NoDevicePanel());
    EXPECT_TRUE(Keyboard()->Link().IsOpen());  // still polled

    receiverFirmware->SetOnline(true);
    ASSERT_TRUE(WaitFor([&] { return Item()->ItemVisible(); }, 8000));
    // Coming back online selects the item again, as a first plug does.
    EXPECT_TRUE(Item()->ButtonSelected());
    EXPECT_FALSE(NoDevicePanel());
}

TEST_F(MainWndKeyboardTest, KeyboardAnnouncementsResyncTheDevice) {
    auto cable = PlugCable();
    ASSERT_TRUE(WaitFor([&] { return Item()->ItemVisible(); }));
    CNorvexKeyboardDevice* keyboard = Keyboard();
    ASSERT_NE(keyboard, nullptr);
    WaitForFirstContact(keyboard);
    const effects::SoftwareLighting& lighting = keyboard->Lighting().Effects();
    // No light sequence is loaded before the user light files are written below.
    ASSERT_EQ(lighting.SequenceLength(), 0u);

    // A user light file appears for every mode: a three-step sequence.
    const QFileInfo config(keyboard->ProfileData().GetLightListPath());
    Json::Value list;
    // All 32 modes of the first light list entry name the same Guid, so whichever mode is active
    // finds the sequence.
    for (Json::ArrayIndex mode = 0; mode < 32; ++mode) {
        list["LightInfo"][0][mode]["Guid"] = "sequence";
    }
    ASSERT_TRUE(WriteJsonFile(list, config.filePath()));
    Json::Value steps;
    for (Json::ArrayIndex n = 0; n < 3; ++n) {
        steps["LEDEffectList"][n]["LEDREGMode"] = 6;
        steps["LEDEffectList"][n]["Time"] = 500;
    }
    // The sequence file is placed beside the light list and named after the Guid plus .light.
    ASSERT_TRUE(WriteJsonFile(steps, config.absolutePath() + "/sequence.light"));

    // red(v) makes an edit that sets the red byte of the keyboard's active record to v.
    auto red = [](uint8_t value) {
        return [value](virt::VirtualKeyboardState& s) {
            s.Record(s.ActiveRecord())[light_record::kRed] = value;
        };
    };
    // 0x401: a setting changed on the keyboard; its lighting is read again, the lists not.
    ASSERT_TRUE(cableFirmware->ChangeOnKeyboard(red(0x5A)));
    ASSERT_TRUE(WaitFor([&] { return keyboard->LightRecordBlock()[light_record::kRed] == 0x5A; }));
    // The sequence is still empty, which shows the light lists were not read again for this
    // announcement.
    EXPECT_EQ(lighting.SequenceLength(), 0u);

    // 0x402: the keyboard's profiles changed; the profile and its lists are loaded again too.
    memory->Edit(red(0x6B));
    ASSERT_TRUE(cableFirmware->Announce(0x402));
    ASSERT_TRUE(WaitFor([&] { return keyboard->LightRecordBlock()[light_record::kRed] == 0x6B; }));
    // Reloading the lists picks up the three-step sequence written above.
    EXPECT_TRUE(WaitFor([&] { return lighting.SequenceLength() == 3u; }));
}

// The user's mode comes back after the reaction; the reaction itself reaches the effect engine
// and lifts a suspended light output.
TEST_F(MainWndKeyboardTest, GameEventLightingRestoresTheUsersModeAfterFiveSeconds) {
    auto cable = PlugCable();
    ASSERT_TRUE(WaitFor([&] { return window->CurrentDevice() != nullptr; }));
    CNorvexKeyboardDevice* keyboard = Keyboard();
    WaitForFirstContact(keyboard);
    UseStaticColour(0x10, 0x20, 0x30);  // mode 6, committed as the lighting panel does
    MainDevice* device = window->CurrentDevice();
    ASSERT_NE(device->GetLightSettings().oldLedMode, 6);
    // Lighting sync is switched on, so the test can see the game event switch it off.
    keyboard->Link().SetLightingSync(true);

    // The message id is looked up by name; 0 means the message was not registered.
    const unsigned gameStart = CRegisteredMessages::Instance().Find("Game_Start");
    ASSERT_NE(gameStart, 0u);
    QElapsedTimer timer;
    timer.start();
    // The last argument, 7, is the mode of the reaction: right after the call, the device
    // settings, the effect engine, the light copy and the profile all report mode 7.
    window->HandleCustomMessage(gameStart, 0, 7);
    EXPECT_EQ(device->GetLightSettings().mode, 7);
    EXPECT_FALSE(keyboard->Link().LightingSync());
    EXPECT_EQ(keyboard->Lighting().Effects().Settings().mode, 7);
    EXPECT_EQ(keyboard->LightCopy().mode, 7);
    EXPECT_EQ(keyboard->ProfileData().GetLightInfo().mode, 7);

    ASSERT_TRUE(WaitFor([&] { return device->GetLightSettings().mode == 6; }, 8000))
        << int(device->GetLightSettings().mode);
    // At least 4.9 s must pass before mode 6 returns, which leaves 100 ms of timer slack below
    // five seconds.
    EXPECT_GE(timer.elapsed(), 4900);
    EXPECT_EQ(keyboard->LightCopy().mode, 6);
    // The user's colour reaches the effect engine again, not only the user's mode.
    EXPECT_EQ(keyboard->Lighting().Effects().Settings().red, 0x10);
    EXPECT_EQ(keyboard->ProfileData().GetLightInfo().mode, 6);
}

}  // namespace
}  // namespace ravo
