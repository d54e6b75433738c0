// ctest-labels: asan
// The command-line tool's --device choice against a virtual mouse (and keyboard) in this
// process.
#include "cli/KeyboardCliCommands.h"
#include "cli/KeyboardConnection.h"
#include "tests/cli/CliOutput.h"

#include "device/hid/HidBus.h"
#include "virtualbus/KeyboardInterfaces.h"
#include "virtualbus/VirtualKeyboard.h"
#include "virtualbus/VirtualMouse.h"

#include <gtest/gtest.h>

#include <sstream>

namespace ravo::cli {
namespace {

using virt::VirtualMouse;
using Args = std::vector<std::string>;

class MouseCliTest : public ::testing::TestWithParam<VirtualMouse::Link> {
protected:
    // Points the shared HidBus at this fixture's own virtual bus only, then plugs one virtual
    // mouse with the interface set that matches the link under test.
    void SetUp() override {
        HidBus::Instance().SetBackends({bus});
        mouse = std::make_shared<VirtualMouse>(GetParam());
        bus->Plug(GetParam() == VirtualMouse::Link::Cable ? virt::MouseCableInterfaces()
                                                          : virt::MouseReceiverInterfaces(),
                  mouse);
    }
    // Clearing the backends keeps the singleton HidBus from holding this test's bus into the next
    // test.
    void TearDown() override { HidBus::Instance().SetBackends({}); }

    // A template, so that any command function, such as RunInfo or RunLight, can be captured with
    // the same helper.
    template <typename Command>
    Output Run(Command command, const Args& args) {
        return Capture(command, args);
    }

    std::shared_ptr<virt::VirtualHidBus> bus = virt::VirtualHidBus::Create();
    std::shared_ptr<VirtualMouse> mouse;
};

TEST_P(MouseCliTest, InfoOfTheMouseByEachLink) {
    const Output o = Run(RunInfo, {"--device", "mouse"});
    ASSERT_EQ(o.code, kExitOk) << o.err;
    const bool receiver = GetParam() == VirtualMouse::Link::Receiver;
    // The info output names the link the mouse was plugged through, so each parameter expects its
    // own word.
    EXPECT_NE(o.out.find(receiver ? "link: receiver" : "link: cable"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("mouse: "), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("sensor: 3325"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("DPI: base 100, step 100, 73 positions, up to 9900"), std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("key count: 16"), std::string::npos) << o.out;
}

TEST_P(MouseCliTest, TheKeyboardStaysTheDefaultAndUnknownDevicesAreRefused) {
    // Without --device the tool looks only for a keyboard, so the plugged mouse alone gives "no
    // keyboard found" and a device error.
    const Output none = Run(RunInfo, {});
    EXPECT_EQ(none.code, kExitDeviceError);
    EXPECT_NE(none.err.find("no keyboard found"), std::string::npos) << none.err;
    auto keyboard = std::make_shared<virt::VirtualKeyboard>(virt::VirtualKeyboard::Link::Cable);
    bus->Plug(virt::KeyboardCableInterfaces(), keyboard);
    const Output o = Run(RunInfo, {});
    ASSERT_EQ(o.code, kExitOk) << o.err;
    EXPECT_NE(o.out.find("keyboard: "), std::string::npos) << o.out;
    // Keyboard info has no sensor line, which shows that the mouse was not picked up by mistake.
    EXPECT_EQ(o.out.find("sensor"), std::string::npos);
    // An unknown device name and a --device with no value are usage errors; a known kind with
    // nothing plugged is a device error instead.
    EXPECT_EQ(Run(RunInfo, {"--device", "toaster"}).code, kExitUsage);
    EXPECT_EQ(Run(RunInfo, {"--device"}).code, kExitUsage);
    EXPECT_EQ(Run(RunInfo, {"--device", "pad"}).code, kExitDeviceError) << "no pad plugged";
    // The light command does not take the mouse and is refused as a usage error.
    EXPECT_EQ(Run(RunLight, {"--device", "mouse", "get"}).code, kExitUsage);
}

TEST_P(MouseCliTest, OffLineMouseIsReported) {
    // Only the receiver link can lose its connection, so the cable run is skipped with a reason.
    if (GetParam() == VirtualMouse::Link::Cable)
        GTEST_SKIP() << "a cable is always on line";
    mouse->SetOnline(false);
    const Output o = Run(RunInfo, {"--device", "mouse"});
    EXPECT_EQ(o.code, kExitDeviceError);
    EXPECT_NE(o.err.find("not connected to its receiver"), std::string::npos) << o.err;
}

// The name generator gives readable suffixes, so each test runs twice, for example as
// Links/MouseCliTest.InfoOfTheMouseByEachLink/Cable and .../Receiver.
INSTANTIATE_TEST_SUITE_P(Links, MouseCliTest,
                         ::testing::Values(VirtualMouse::Link::Cable, VirtualMouse::Link::Receiver),
                         [](const auto& param) {
                             return param.param == VirtualMouse::Link::Cable ? "Cable" : "Receiver";
                         });

}  // namespace
}  // namespace ravo::cli
