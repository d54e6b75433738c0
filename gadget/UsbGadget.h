#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ravo::gadget {

// One HID function of a gadget: one USB interface.
struct UsbHidFunctionSpec {
    std::vector<uint8_t> reportDescriptor;
    uint8_t subclass = 0;
    uint8_t protocol = 0;
    uint16_t reportLength = 64;  // longest report on the wire, either way
};

struct UsbGadgetSpec {
    std::string name;  // folder under the kernel's usb_gadget configfs folder
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t bcdDevice = 0;
    std::string product;
    std::vector<UsbHidFunctionSpec> functions;  // USB interfaces 0, 1, ... in that order
};

// A USB device made through the kernel's configfs gadget interface and bound to one UDC of
// dummy_hcd, so the same kernel's USB host side sees it plugged: usbhid binds its interfaces
// and makes hidraw nodes. Not thread-safe.
class UsbGadget {
public:
    // Makes the gadget, not yet bound. Null with a reason when configfs refuses.
    static std::unique_ptr<UsbGadget> Create(const UsbGadgetSpec& spec, std::string udc,
                                             std::string* error);
    ~UsbGadget();  // unbinds and removes the gadget
    UsbGadget(const UsbGadget&) = delete;
    UsbGadget& operator=(const UsbGadget&) = delete;

    // Plugs the device and waits, at most `limit`, until the host has made a hidraw node for
    // every interface.
    bool Bind(std::chrono::milliseconds limit, std::string* error);
    // Pulls the cable and waits, at most `limit`, until the host's hidraw nodes are gone.
    bool Unbind(std::chrono::milliseconds limit, std::string* error);
    bool IsBound() const { return m_bound; }

    // The /dev/hidgN node serving interface `interfaceNumber`; exists only while bound.
    std::string FunctionNode(size_t interfaceNumber, std::string* error) const;
    // The host's hidraw nodes ("hidraw3") of this device, in interface order.
    std::vector<std::string> HostNodes() const;
    const std::string& Udc() const { return m_udc; }

private:
    UsbGadget(std::string root, std::string udc, size_t functionCount);
    // Waits until the host has `wanted` nodes of this device, woken by kernel uevents.
    bool WaitForHostNodes(size_t wanted, std::chrono::milliseconds limit);
    void Remove();

    const std::string m_root;
    const std::string m_udc;
    const size_t m_functionCount;
    std::vector<std::string> m_made;  // configfs entries made, in order; removed in reverse
    int m_uevents = -1;               // kernel uevent socket
    bool m_bound = false;
};

}  // namespace ravo::gadget
