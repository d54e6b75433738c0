/*
 * Builds a command link to a virtual keyboard on its own virtual HID bus. The constructor creates
 * the bus and the keyboard firmware over memory seeded from the given state, then installs the bus
 * as the HidBus backend. It plugs the keyboard with cable or receiver interfaces, opens the
 * command interface on the matching link side, and passes the result to the link. The destructor
 * marks the link closed and empties the backend list again.
 */
#pragma once

// A command link opened on a virtual keyboard plugged into a private virtual bus, for the
// tests of the transport and the command set.
#include "device/hid/HidBus.h"
#include "device/protocol/CommandLink.h"
#include "virtualbus/KeyboardInterfaces.h"
#include "virtualbus/VirtualHidBus.h"
#include "virtualbus/VirtualKeyboard.h"

#include <memory>

namespace ravo::test {

struct VirtualKeyboardLink {
    using Link = virt::VirtualKeyboard::Link;

    explicit VirtualKeyboardLink(
        Link kind = Link::Cable,
        virt::VirtualKeyboardState state = virt::VirtualKeyboardState::Defaults())
        : bus(virt::VirtualHidBus::Create()),
          firmware(std::make_shared<virt::VirtualKeyboard>(
              kind, std::make_shared<virt::VirtualKeyboardMemory>(state))) {
        // Installs this fixture's bus on the shared HidBus before the keyboard is plugged and
        // opened; the destructor clears the list.
        HidBus::Instance().SetBackends({bus});
        device = bus->Plug(kind == Link::Cable ? virt::KeyboardCableInterfaces()
                                               : virt::KeyboardReceiverInterfaces(),
                           firmware);
        HidDevice& hid = kind == Link::Cable ? link.CableLink() : link.ReceiverLink();
        // The open result is stored so that tests can check it, and it is the value handed to
        // SetOpen below.
        opened = hid.Open(device->Path(virt::kKeyboardCommandInterface), true, true, true, false);
        link.SetLinkMode(kind == Link::Cable ? CommandLink::kModeCable
                                             : CommandLink::kModeReceiver);
        link.SetOpen(opened);
    }
    ~VirtualKeyboardLink() {
        // The link is marked closed before the backend list is emptied.
        link.SetOpen(false);
        HidBus::Instance().SetBackends({});
    }

    // A copy of the firmware memory, so that tests can compare it with what the commands wrote.
    virt::VirtualKeyboardState State() const { return firmware->Memory().Snapshot(); }

    std::shared_ptr<virt::VirtualHidBus> bus;
    std::shared_ptr<virt::VirtualKeyboard> firmware;
    std::shared_ptr<virt::VirtualDevice> device;
    CommandLink link;
    bool opened = false;
};

}  // namespace ravo::test
