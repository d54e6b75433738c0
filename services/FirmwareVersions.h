#pragma once

// The firmware versions the update check asks about: per update row (the device families in
// catalogue order), the HID version number of the family's connected device, 0 when none.

#include "device/protocol/CommandLink.h"

#include <array>
#include <cstdint>

namespace ravo {

using FirmwareByRow = std::array<uint32_t, 3>;

// The update row of a device category (keyboard 0, mouse 1, mouse pad 2, ...), or -1.
int UpdateRowForCategory(int category);

// The version number of the link's device: its cable interface's, else its receiver's; 0
// while the link is closed.
uint32_t LinkFirmwareVersion(CommandLink& link);

// The same for the devices on the HID bus, without a device object (the command line): the
// command interface of each family, by cable rather than through its receiver.
FirmwareByRow FirmwareVersionsOnBus();

}  // namespace ravo
