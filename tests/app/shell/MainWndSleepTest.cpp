// ctest-labels: threads
// The main window through the machine's sleep: a stand-in logind on the test's private bus
// (standing in for the system bus) sends PrepareForSleep. On waking the keyboard shows the
// profile's lighting again whatever happened to it meanwhile, and a keyboard unplugged during the
// sleep leaves nothing on show.
#include "app/toolkit/ControlOps.h"
#include "devices/common/model/LightRecord.h"
#include "devices/keyboard/page/NorvexKeyboardDevice.h"
#include "tests/app/shell/MainWndFixture.h"
#include "virtualbus/KeyboardInterfaces.h"
#include "virtualbus/VirtualKeyboard.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>

namespace ravo {
namespace {

class MainWndSleepTest : public test::MainWndFixture {
protected:
    static void SetUpTestSuite() {
        MainWndFixture::SetUpTestSuite();
        // The test program's private bus (tests/support/run-isolated.sh) is the system bus here.
        address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        if (address.isEmpty())
            GTEST_SKIP() << "no private bus";
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
        QDBusConnection logind = QDBusConnection::connectToBus(address, "stand-in-logind");
        ASSERT_TRUE(logind.isConnected());
        ASSERT_TRUE(logind.registerService("org.freedesktop.login1"));
    }
    static void TearDownTestSuite() { QDBusConnection::disconnectFromBus("stand-in-logind"); }

    void SetUp() override {
        MainWndFixture::SetUp();
        if (HasFatalFailure())
            return;
        memory = std::make_shared<virt::VirtualKeyboardMemory>();
        firmware =
            std::make_shared<virt::VirtualKeyboard>(virt::VirtualKeyboard::Link::Cable, memory);
        WaitShown();
    }

    static void PrepareForSleep(bool start) {
        QDBusMessage signal = QDBusMessage::createSignal(
            "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep");
        signal << start;
        ASSERT_TRUE(QDBusConnection(QStringLiteral("stand-in-logind")).send(signal));
        ASSERT_TRUE(QTest::qWaitFor([&] { return CMainWnd::IsAwake() == !start; }, 3000));
    }

    CNorvexKeyboardDevice* PlugKeyboard() {
        cable = bus->Plug(virt::KeyboardCableInterfaces(), firmware);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->CurrentDevice() != nullptr; }, 5000));
        auto* keyboard =
            window->CurrentDevice() == nullptr
                ? nullptr
                : dynamic_cast<CNorvexKeyboardDevice*>(window->CurrentDevice()->Page());
        if (keyboard != nullptr) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !keyboard->GetAssignments().empty(); }, 5000));
        }
        return keyboard;
    }

    static inline QString address;
    std::shared_ptr<virt::VirtualKeyboardMemory> memory;
    std::shared_ptr<virt::VirtualKeyboard> firmware;
    std::shared_ptr<virt::VirtualDevice> cable;
};

TEST_F(MainWndSleepTest, WakingBringsBackTheProfilesLightingWithinTwoSeconds) {
    CNorvexKeyboardDevice* keyboard = PlugKeyboard();
    ASSERT_NE(keyboard, nullptr);
    // One colour on every key, as the lighting panel commits it (a live effect).
    MainDevice* device = window->CurrentDevice();
    LightSettings settings = device->GetLightSettings();
    settings.mode = 6;
    settings.brightness = 4;
    settings.multiColor = 0;
    settings.red = 0x11;
    settings.green = 0x22;
    settings.blue = 0x33;
    device->SetLightSettings(settings);
    device->PushLighting();
    const size_t led = static_cast<size_t>(keyboard->LedMap().at(0));
    const auto showsProfile = [&](const virt::VirtualKeyboardState& s) {
        const LightEntry shown = keyboard->GetLight(0);
        return s.liveFrame[3 * led] != 0 &&
               s.liveFrame[3 * led] == (0x11 * shown.brightness) >> 8 &&
               s.liveFrame[3 * led + 2] == (0x33 * shown.brightness) >> 8;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsProfile(memory->Snapshot()); }, 5000));

    PrepareForSleep(true);
    // Meanwhile another program (or the keyboard's own reset) changes its light record and frame.
    memory->Edit([](virt::VirtualKeyboardState& s) {
        uint8_t* record = s.Record(s.ActiveRecord());
        record[light_record::kMode] = 1;
        record[light_record::kRed] = 0x55;
        record[light_record::kGreen] = 0;
        record[light_record::kBlue] = 0;
        s.liveFrame.fill(0);
    });

    QElapsedTimer timer;
    timer.start();
    PrepareForSleep(false);
    const auto restored = [&] {
        const virt::VirtualKeyboardState s = memory->Snapshot();
        const uint8_t* record = s.lightMemory.data() + s.ActiveRecord() * s.kRecordStride;
        return showsProfile(s) && record[light_record::kRed] == 0x11 &&
               record[light_record::kGreen] == 0x22 && record[light_record::kBlue] == 0x33;
    };
    EXPECT_TRUE(QTest::qWaitFor(restored, 2000));
    EXPECT_LE(timer.elapsed(), 2000);
    EXPECT_EQ(keyboard->ProfileData().GetLightInfo().red, 0x11);  // the profile kept its colour
}

TEST_F(MainWndSleepTest, AKeyboardUnpluggedWhileAsleepIsGoneOnWaking) {
    CNorvexKeyboardDevice* keyboard = PlugKeyboard();
    ASSERT_NE(keyboard, nullptr);
    PrepareForSleep(true);
    bus->Unplug(cable);
    // The watcher notices within its pass while the window sleeps.
    QTest::qWait(500);
    PrepareForSleep(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->CurrentDevice() == nullptr; }, 2000));
    EXPECT_TRUE(ui::IsVisible(Find("No_device_Link")));
    EXPECT_FALSE(keyboard->Link().IsOpen());

    // Plugged in again while asleep: it is back on waking.
    PrepareForSleep(true);
    bus->Replug(cable);
    QTest::qWait(500);
    PrepareForSleep(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->CurrentDevice() != nullptr; }, 2000));
}

}  // namespace
}  // namespace ravo
