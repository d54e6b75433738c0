// ctest-labels: asan
// The named virtual keyboards: one keyboard behind both names, kept in its state file.
#include "device/hid/HidBus.h"
#include "device/protocol/CommandLink.h"
#include "device/protocol/KeyboardCommands.h"
#include "device/protocol/KeyboardSequences.h"
#include "virtualbus/KeyboardInterfaces.h"
#include "virtualbus/VirtualDeviceRegistry.h"
#include "virtualbus/VirtualKeyboardFirmware.h"

#include "tests/support/TempXdgDirs.h"

#include <QFile>

#include <gtest/gtest.h>

#include <array>

namespace ravo::virt {
namespace {

// Opens a command link on the command interface of a plugged device.
bool OpenLink(CommandLink& link, const VirtualDevice& device, bool receiver) {
    // The link's I/O lock is held across opening the handle and setting the mode and the open
    // flag.
    std::lock_guard<std::recursive_mutex> io(link.IoLock());
    // A CommandLink has separate cable and receiver handles; the one opened decides the mode set
    // below.
    HidDevice& hid = receiver ? link.ReceiverLink() : link.CableLink();
    if (!hid.Open(device.Path(kKeyboardCommandInterface), true, true, true, false))
        return false;
    link.SetLinkMode(receiver ? CommandLink::kModeReceiver : CommandLink::kModeCable);
    link.SetOpen(true);
    return true;
}

// Both names are plugged on one bus, and a byte written through the cable link is read back
// through the receiver link. After that, the state file under the temporary state home must hold
// the same byte.
TEST(VirtualKeyboardFirmwareTest, BothNamesAreOneKeyboardKeptInItsStateFile) {
    test::TempXdgDirs xdg;  // before the first use of the built-in memory
    auto bus = VirtualHidBus::Create();
    HidBus::Instance().SetBackends({bus});
    std::string error;
    auto cable = PlugNamedVirtualDevice(*bus, "keyboard", &error);
    auto receiver = PlugNamedVirtualDevice(*bus, "keyboard-receiver", &error);
    ASSERT_TRUE(cable && receiver) << error;
    // A name with no built-in firmware gives null.
    EXPECT_EQ(BuiltInVirtualFirmware("trackball"), nullptr);

    {
        CommandLink byCable;
        CommandLink byReceiver;
        ASSERT_TRUE(OpenLink(byCable, *cable, false));
        ASSERT_TRUE(OpenLink(byReceiver, *receiver, true));

        // ReadLightRecord fills the 26-byte record and its number, and returns 1 on success.
        std::array<uint8_t, 26> record{};
        uint8_t number = 0;
        ASSERT_EQ(keyboard::ReadLightRecord(byCable, record, &number), 1);
        // Byte 1 is set to 0x0C and the record is written back as record 0.
        record[1] = 0x0C;
        ASSERT_EQ(keyboard::WriteLightRecord(byCable, record, 0), 1);
        std::array<uint8_t, 26> seen{};
        ASSERT_EQ(keyboard::ReadLightRecord(byReceiver, seen, &number), 1);
        EXPECT_EQ(seen[1], 0x0C);
    }
    // Both links are closed by the end of the scope above; the backends are dropped before the
    // file is checked.
    HidBus::Instance().SetBackends({});

    const QString path = xdg.stateHome() + "/RAVO TKL RGB/virtual-keyboard.json";
    ASSERT_TRUE(QFile::exists(path));
    // The state is read back through a fresh memory loaded from the file, not through the keyboard
    // that wrote it.
    EXPECT_EQ(VirtualKeyboardMemory::FromStateFile(path)->Snapshot().lightMemory[1], 0x0C);
}

}  // namespace
}  // namespace ravo::virt
