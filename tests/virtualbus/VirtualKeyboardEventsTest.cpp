// ctest-labels: asan
// What the virtual keyboard announces reaches a reader of its consumer collection as the
// event code the listeners decode.
#include "device/hid/HidBus.h"
#include "device/hid/HidDevice.h"
#include "virtualbus/KeyboardInterfaces.h"
#include "virtualbus/VirtualKeyboard.h"

#include <gtest/gtest.h>

namespace ravo::virt {
namespace {

class VirtualKeyboardEventsTest : public ::testing::TestWithParam<VirtualKeyboard::Link> {
protected:
    void SetUp() override {
        // The test's own bus is set as the only backend of the global HID bus before the keyboard
        // is plugged, so the path opened below is found on it; TearDown sets an empty list again,
        // so later tests start with no backends.
        HidBus::Instance().SetBackends({bus});
        firmware = std::make_shared<VirtualKeyboard>(GetParam());
        // The interface list must match the link the firmware was built with, so a receiver
        // keyboard is plugged with the receiver's interfaces.
        device =
            bus->Plug(GetParam() == VirtualKeyboard::Link::Cable ? KeyboardCableInterfaces()
                                                                 : KeyboardReceiverInterfaces(),
                      firmware);
        // The reader opens the event interface, not the command interface; a failed open ends the
        // test here, before any read.
        ASSERT_TRUE(events.Open(device->Path(kKeyboardEventInterface), true, false, true, false));
    }
    void TearDown() override {
        // The reader is closed while its bus is still the registered backend.
        events.Close();
        HidBus::Instance().SetBackends({});
    }

    // The next event code, or -1 when none arrives within a second.
    int NextCode() {
        // Reads go into the device's own input buffer, with its own length and a 1000 ms wait, so
        // a timeout or a failed read gives -1.
        uint8_t* buffer = events.ReportBuffer(HidReportType::Input);
        uint32_t bytes = 0;
        if (!events.ReadReport(buffer, events.ReportBufferLength(HidReportType::Input), &bytes,
                               1000))
            return -1;
        // ExtractUsages decodes the raw report into the input fields, and the first usage of the
        // first field is taken as the event code.
        if (!events.ExtractUsages(buffer, bytes, HidReportType::Input,
                                  events.Fields(HidReportType::Input),
                                  events.FieldCount(HidReportType::Input)))
            return -1;
        return events.Fields(HidReportType::Input)[0].usages[0];
    }

    // Each parameter run builds its own bus, so codes from one link's run cannot reach the other.
    std::shared_ptr<VirtualHidBus> bus = VirtualHidBus::Create();
    std::shared_ptr<VirtualKeyboard> firmware;
    std::shared_ptr<VirtualDevice> device;
    HidDevice events;
};

// All four changes are made before anything is read, so they must be queued, not lost, and must
// come out in order: the switch to profile 2 as 0x1002, the given 0x1123, kCodeProfilesChanged as
// 0x402, and the record change as 0x401.
TEST_P(VirtualKeyboardEventsTest, AnnouncedCodesArriveInOrder) {
    ASSERT_TRUE(firmware->SwitchProfile(2));
    ASSERT_TRUE(firmware->Announce(0x1123));
    ASSERT_TRUE(firmware->Announce(VirtualKeyboard::kCodeProfilesChanged));
    ASSERT_TRUE(firmware->ChangeOnKeyboard([](VirtualKeyboardState& s) { s.Record(2)[2] = 1; }));
    EXPECT_EQ(NextCode(), 0x1002);
    EXPECT_EQ(NextCode(), 0x1123);
    EXPECT_EQ(NextCode(), 0x402);
    EXPECT_EQ(NextCode(), 0x401);
    // Beyond the announcements, the switch and the change must also be stored in the keyboard's
    // memory.
    EXPECT_EQ(firmware->Memory().Snapshot().ActiveRecord(), 2);
    EXPECT_EQ(firmware->Memory().Snapshot().Record(2)[2], 1);
}

TEST_P(VirtualKeyboardEventsTest, UnpluggedKeyboardAnnouncesNothing) {
    // Announce's result is not checked; the test checks only that nothing reaches the still-open
    // reader within NextCode's one-second wait.
    bus->Unplug(device);
    firmware->Announce(0x401);
    EXPECT_EQ(NextCode(), -1);
}

INSTANTIATE_TEST_SUITE_P(Links, VirtualKeyboardEventsTest,
                         ::testing::Values(VirtualKeyboard::Link::Cable,
                                           VirtualKeyboard::Link::Receiver));

}  // namespace
}  // namespace ravo::virt
