#pragma once

#include "virtualbus/VirtualHidBus.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ravo::virt {

// Makes the firmware of a named virtual device ("keyboard", "keyboard-receiver").
using VirtualFirmwareFactory = std::function<std::shared_ptr<VirtualFirmware>()>;

// Registers (or replaces) the firmware of a named device. Register before plugging: a device
// plugged without a registered firmware gets its built-in one (VirtualKeyboardFirmware.h).
void RegisterVirtualFirmwareFactory(const std::string& name, VirtualFirmwareFactory factory);

// The device names RAVO_TKL_VIRTUAL and --virtual accept, in a fixed order.
std::vector<std::string> VirtualDeviceNames();

// Splits a comma-separated list ("keyboard-receiver,keyboard"; spaces and empty items are
// ignored). False with a message naming the first unknown name.
bool ParseVirtualDeviceList(std::string_view list, std::vector<std::string>* names,
                            std::string* error);

// The interfaces and the firmware (registered, else built in) of a named device, for buses
// outside this process such as the USB gadget runner. False (and a message) for an unknown name.
bool MakeNamedVirtualDevice(std::string_view name, std::vector<VirtualInterfaceSpec>* interfaces,
                            std::shared_ptr<VirtualFirmware>* firmware, std::string* error);

// Plugs one named device, with its registered firmware (behind the link time the environment
// asks for, LinkTimeFirmware.h). Null (and a message) for an unknown name.
std::shared_ptr<VirtualDevice> PlugNamedVirtualDevice(VirtualHidBus& bus, std::string_view name,
                                                      std::string* error);

}  // namespace ravo::virt
