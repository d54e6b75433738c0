// ctest-labels: threads
// The mouse pad on the virtual bus, alone and beside the keyboard: its page and item, its
// frames, its lighting record, its resync after the pad changed itself, and one effect painted
// on every device by the synchronised lighting.
#include "app/actions/SyncLighting.h"
#include "devices/pad/page/NorvexMousePadDevice.h"
#include "panels/DeviceKeyButtonUI.h"
#include "profile/JsonFiles.h"
#include "tests/app/shell/KeyboardPageFixture.h"
#include "virtualbus/VirtualMousePad.h"

#include <QElapsedTimer>
#include <QSlider>

#include <algorithm>
#include <set>

namespace ravo {
namespace {

// Byte 3 of a report carries this value on a record write; RecordWrites filters the log on it.
constexpr uint8_t kWriteMemory = 0x06;

class MousePadPageTest : public test::KeyboardPageFixture {
protected:
    // The keyboard is plugged by the fixture; the pad joins it here.
    void SetUp() override {
        // The first wait needs both the page and the visible item. The second needs the link open
        // and the light thread stepped at least once, so each test starts on a device that is
        // running.
        test::KeyboardPageFixture::SetUp();
        if (HasFatalFailure())
            return;
        pad = std::make_shared<virt::VirtualMousePad>();
        padPlugged = bus->Plug(virt::MousePadInterfaces(), pad);
        ASSERT_TRUE(WaitFor([&] { return Pad() != nullptr && PadItem()->ItemVisible(); }));
        ASSERT_TRUE(WaitFor([&] { return Pad()->Link().IsOpen() && Pad()->Steps() > 0; }));
    }
    // Unplugs only when SetUp got as far as plugging, and does so before the keyboard fixture
    // tears down the bus.
    void TearDown() override {
        if (padPlugged)
            bus->Unplug(padPlugged);
        padPlugged.reset();
        test::KeyboardPageFixture::TearDown();
    }

    CDeviceOptionUI* PadItem() const { return ItemOfType(3); }
    // Null while the item is missing or its device object is not a pad.
    CNorvexMousePadDevice* Pad() const {
        CDeviceOptionUI* item = PadItem();
        return item ? dynamic_cast<CNorvexMousePadDevice*>(item->DeviceObject()) : nullptr;
    }
    QWidget* PadControl(const char* name) const {
        return Pad() ? ui::FindControl(Pad(), name) : nullptr;
    }
    // Visibility relative to the keyboard page rather than the screen, so a control counts as
    // shown when it would be seen with that page up.
    bool Shown(const char* name) const {
        QWidget* control = Control(name);
        return control != nullptr && control->isVisibleTo(Keyboard());
    }
    // Returns a filtered copy of the request log, so each call sees the log as it is at that
    // moment.
    std::vector<virt::VirtualMousePad::Request> RecordWrites() const {
        std::vector<virt::VirtualMousePad::Request> writes;
        for (const auto& r : pad->Requests())
            if (r.report[3] == kWriteMemory)
                writes.push_back(r);
        return writes;
    }

    std::shared_ptr<virt::VirtualMousePad> pad;
    std::shared_ptr<virt::VirtualDevice> padPlugged;
};

TEST_F(MousePadPageTest, PlugShowsItsPageAndItemAndStreamsFifteenLights) {
    CNorvexMousePadDevice* device = Pad();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetClass(), CDuiString("NorvexMousePadDevice"));
    for (int i = 0; i < CNorvexMousePadDevice::kPadLights; ++i)
        EXPECT_NE(device->LightButton(i), nullptr) << "light " << i;
    EXPECT_NE(PadControl("LightControlItem"), nullptr);
    EXPECT_NE(PadControl("DeviceProfileItem"), nullptr);
    EXPECT_EQ(PadControl("KeySetControlItem"), nullptr) << "the pad has no keys";
    // Waits for three frames, so the length check covers more than the first frame.
    ASSERT_TRUE(WaitFor([&] { return pad->FrameCount() >= 3; }));
    const auto lengths = pad->FrameLengths();
    EXPECT_TRUE(std::all_of(lengths.begin(), lengths.end(), [](size_t n) { return n == 45; }));
    // The profile came from the shipped pad defaults and was read into the record.
    EXPECT_EQ(device->Record()[CNorvexMousePadDevice::kModeByte], device->GetLightSettings().mode);
}

TEST_F(MousePadPageTest, SelectingAnItemShowsItsPage) {
    SelectItem(PadItem());
    EXPECT_EQ(CurrentPage(), Pad());
    EXPECT_EQ(window->CurrentDevice()->Page(), Pad());
    SelectItem(ItemOfType(1));
    EXPECT_EQ(CurrentPage(), Keyboard());
    SelectItem(PadItem());
    EXPECT_EQ(CurrentPage(), Pad());
}

TEST_F(MousePadPageTest, ModeChangeWritesTheRecordAndSavesTheProfile) {
    SelectItem(PadItem());
    auto* speed = qobject_cast<QSlider*>(PadControl("deng_speed_slider"));
    ASSERT_NE(speed, nullptr);
    // The speed is moved before the log is cleared, so its own write is not counted and the mode
    // write below carries speed 1.
    speed->setValue(1);
    pad->ClearRequests();
    auto* modes = qobject_cast<QComboBox*>(PadControl("light_combo_modeSelect"));
    ASSERT_NE(modes, nullptr);
    modes->setCurrentIndex(4);  // flash
    ASSERT_TRUE(WaitFor([&] { return !RecordWrites().empty(); }));
    const auto write = RecordWrites().back();
    // Byte 4 is the record length, bytes 5 and 6 are the record index with its low byte first, and
    // the record starts at byte 8.
    EXPECT_EQ(write.report[4], 21) << "record length";
    EXPECT_EQ(write.report[5] | write.report[6] << 8, 0) << "profile 0's record";
    EXPECT_EQ(write.status, virt::VirtualMousePad::kStatusOk);
    EXPECT_EQ(write.report[8 + 1], Pad()->ModeValues().at(4));
    // The pad stores 4 minus the speed, so speed 1 is sent as 3.
    EXPECT_EQ(write.report[8 + 3], 4 - 1) << "the pad stores 4 - speed";
    // The pad's own bytes past the settings go back as they were read.
    const auto factory = virt::VirtualMousePadState::Defaults();
    // Record byte 15 is not a setting, so it must go back exactly as the factory record held it.
    EXPECT_EQ(write.report[8 + 15], factory.Record(0)[15]);
    const Json::Value doc = LoadJsonFile(QString(Pad()->GetProfilePath().GetData()));
    EXPECT_EQ(doc["Device"][0]["LightInfo"]["SelectItem"].asInt(), 4);
    EXPECT_EQ(doc["Device"][0]["LightInfo"]["Speed"].asInt(), 1);
    EXPECT_TRUE(Pad()->GetProfilePath().GetData().contains("MousePad/"));
}

TEST_F(MousePadPageTest, ChangeOnThePadIsReadBackAfterHalfASecond) {
    // A mode the pad does not show now (the profile may be an earlier test's).
    const uint8_t mode = Pad()->Record()[CNorvexMousePadDevice::kModeByte] == 6 ? 7 : 6;
    const uint8_t value = static_cast<uint8_t>(Pad()->ModeValues().at(mode));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(pad->ChangeOnPad([&](virt::VirtualMousePadState& s) {
        s.Record(0)[1] = value;
        s.Record(0)[3] = 4;  // speed 0
    }));
    ASSERT_TRUE(WaitFor([&] { return Pad()->Record()[CNorvexMousePadDevice::kModeByte] == mode; }));
    // The read-back must not come before about half a second, nor later than three seconds.
    EXPECT_GE(clock.elapsed(), 400);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(Pad()->Record()[CNorvexMousePadDevice::kSpeedByte], 0);
}

TEST_F(MousePadPageTest, FailedRecordReadKeepsTheLastRecord) {
    const auto before = Pad()->Record();
    // The failure is injected before the change, so the resync's record read meets the failed
    // status.
    pad->FailCommand(0x05, 1, virt::VirtualMousePad::kStatusFailed);
    ASSERT_TRUE(pad->ChangeOnPad([](virt::VirtualMousePadState& s) { s.Record(0)[1] = 8; }));
    ASSERT_TRUE(WaitFor([&] {
        const auto log = pad->Requests();
        return std::any_of(log.begin(), log.end(), [](const auto& r) {
            return r.report[3] == 0x05 && r.status == virt::VirtualMousePad::kStatusFailed;
        });
    }));
    // Gives the page time to handle the failed reply before the record is compared.
    QTest::qWait(100);
    EXPECT_EQ(Pad()->Record(), before);
    // A later write carries the bytes read before, not zeros.
    pad->ClearRequests();
    Pad()->WriteLightRecord(0, 0, 0, 0, 0);
    ASSERT_FALSE(RecordWrites().empty());
    EXPECT_EQ(RecordWrites().back().report[8 + 15], before[15]);
    // Makes sure byte 15 is non-zero, so the check above can tell the kept byte from a zero one.
    EXPECT_NE(before[15], 0);
}

// An entry of the profile's light list repaints its light after every step.
TEST_F(MousePadPageTest, PerLightOverrideRepaintsItsLight) {
    const QString path = Pad()->GetProfilePath().GetData();
    Json::Value doc = LoadJsonFile(path);
    Json::Value& device = doc["Device"][0];
    device["LightInfo"]["SelectItem"] = 3;  // static
    device["LightInfo"]["MultiColor"] = 0;
    device["LightInfo"]["Red"] = 0;
    device["LightInfo"]["Green"] = 0;
    device["LightInfo"]["Blue"] = 255;
    device["LightInfo"]["Light"] = 4;
    Json::Value entry;
    entry["LEDREGMode"] = 1;  // static
    entry["LEDBrightness"] = 4;
    entry["red"] = 0x12;
    entry["green"] = 0x34;
    entry["blue"] = 0x56;
    device["LightList"] = Json::Value(Json::arrayValue);
    device["LightList"].append(Json::Value());
    device["LightList"].append(Json::Value());
    device["LightList"].append(entry);
    ASSERT_TRUE(WriteJsonFile(doc, path));
    Pad()->ReloadProfile();
    EXPECT_TRUE(WaitFor([&] {
        return Pad()->GetLight(2) == LightEntry{0x12, 0x34, 0x56, 255} &&
               Pad()->GetLight(3) == LightEntry{0, 0, 255, 255};
    })) << int{Pad()->GetLight(2).c0}
        << " " << int{Pad()->GetLight(3).c2};
}

// Modes past the pad's own list play the profile's light sequence; the pad is sent entry 0.
TEST_F(MousePadPageTest, SequenceModesAreSentAsTheFirstModeValue) {
    // Mode 12 is past the pad's list and is sent as ModeValues[0]; mode 5 is sent as
    // ModeValues[5]. In both cases the record keeps the mode that was asked for.
    for (uint8_t mode : {uint8_t{12}, uint8_t{5}}) {
        SCOPED_TRACE(int{mode});
        LightSettings settings = Pad()->GetLightSettings();
        settings.mode = mode;
        Pad()->SetLightSettings(settings);
        Pad()->ApplyProfile();
        pad->ClearRequests();
        EXPECT_EQ(Pad()->WriteLightRecord(0, 0, 0, 0, 0), 1);
        ASSERT_FALSE(RecordWrites().empty());
        const int expected = mode > 8 ? Pad()->ModeValues().at(0) : Pad()->ModeValues().at(mode);
        EXPECT_EQ(RecordWrites().back().report[8 + 1], expected);
        EXPECT_EQ(Pad()->Record()[CNorvexMousePadDevice::kModeByte], mode);
        // The light thread keeps going in the sequence modes.
        const uint64_t steps = Pad()->Steps();
        // The step count must keep rising after the write, so the light thread is still running.
        EXPECT_TRUE(WaitFor([&] { return Pad()->Steps() > steps + 3; }));
    }
}

// Keyboard and pad show the same colour at every step; changing the pad releases only it.
TEST_F(MousePadPageTest, SameModeOnAllDevicesPaintsThemAlike) {
    SelectItem(ItemOfType(1));
    ChooseItem("light_combo_modeSelect", 5);  // the keyboard's breathe
    auto* speed = ControlAs<QSlider>("deng_speed_slider");
    ASSERT_NE(speed, nullptr);
    speed->setValue(4);
    ASSERT_TRUE(Shown("deng_same_mode"));
    pad->ClearRequests();
    ClickControl("deng_same_mode");
    // After the click the store holds effect 0, and the pad is sent its own breathe value,
    // ModeValues[2].
    EXPECT_EQ(SyncLightingStore::Instance().Get().effect, 0);
    ASSERT_FALSE(RecordWrites().empty());
    EXPECT_EQ(RecordWrites().back().report[8 + 1], Pad()->ModeValues().at(2)) << "pad breathe";
    EXPECT_TRUE(Pad()->Link().LightingSync());
    EXPECT_TRUE(Keyboard()->Link().LightingSync());

    // Sampled side by side: what the keyboard shows, the pad shows too.
    std::set<uint32_t> keyboardSeen;
    std::set<uint32_t> padSeen;
    // Packs one light into a single number with c0 in the low byte and brightness in the high
    // byte, so two different lights never share a key.
    const auto pack = [](LightEntry e) {
        return uint32_t{e.c0} | uint32_t{e.c1} << 8 | uint32_t{e.c2} << 16 |
               uint32_t{e.brightness} << 24;
    };
    for (int i = 0; i < 300; ++i) {
        padSeen.insert(pack(Pad()->GetLight(0)));
        padSeen.insert(pack(Pad()->GetLight(14)));
        keyboardSeen.insert(pack(Keyboard()->GetLight(0)));
        QTest::qWait(3);
    }
    EXPECT_GE(keyboardSeen.size(), 5u) << "the breathe moves";
    size_t shared = 0;
    for (uint32_t k : keyboardSeen)
        shared += padSeen.count(k);
    // At least 90% of the keyboard's distinct colours must also appear on the pad; for 20 keyboard
    // colours, 18 must be shared. This allows for samples taken between two steps.
    EXPECT_GE(shared * 10, keyboardSeen.size() * 9);

    // The pad's own lighting changed: only the pad leaves the common effect.
    SelectItem(PadItem());
    auto* modes = qobject_cast<QComboBox*>(PadControl("light_combo_modeSelect"));
    ASSERT_NE(modes, nullptr);
    // Changing only the pad's mode takes the pad alone out of the synchronised lighting.
    modes->setCurrentIndex(3);
    EXPECT_FALSE(Pad()->Link().LightingSync());
    EXPECT_TRUE(Keyboard()->Link().LightingSync());
}

TEST_F(MousePadPageTest, SameModeOffDarkensBothDevices) {
    SelectItem(ItemOfType(1));
    ChooseItem("light_combo_modeSelect", 28);
    ASSERT_TRUE(Shown("deng_same_mode"));
    ClickControl("deng_same_mode");
    // Choosing the keyboard's item 28 with the same-mode button leaves the pad's record at mode 8.
    EXPECT_EQ(Pad()->Record()[CNorvexMousePadDevice::kModeByte], 8);
    const auto dark = [](CNorvexUSBDevice* d, int lights) {
        for (int i = 0; i < lights; ++i)
            if (d->GetLight(i) != LightEntry{})
                return false;
        return true;
    };
    // Dark means every light equals a default LightEntry: 15 lights on the pad and 170 on the
    // keyboard.
    EXPECT_TRUE(WaitFor([&] { return dark(Pad(), 15) && dark(Keyboard(), 170); }));
}

}  // namespace
}  // namespace ravo
