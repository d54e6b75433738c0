/*
 * Turns a named virtual device into a USB HID gadget and carries reports between its firmware
 * model and the host. Create builds the interface specs and firmware, derives one HID function per
 * USB interface, makes the gadget and attaches the firmware. Plug binds it and opens one
 * non-blocking node per interface into m_nodes, and Unplug closes them and unbinds. The runner
 * polls those nodes: OnReadable sends host output reports to the firmware spec they belong to, and
 * SendInput and QueueInput write input reports back, blocked by the shared m_silent flag.
 */
#include "gadget/GadgetDevice.h"

#include "device/hid/HidReportDescriptor.h"
#include "virtualbus/VirtualDeviceRegistry.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ravo::gadget {

namespace {

using Clock = std::chrono::steady_clock;

// Read buffer size for one output report taken from a node.
constexpr size_t kMaxReportBytes = 4096;

// The USB interfaces of a device, from its collections' specs.
bool MakeUsbSpec(const std::string& name, const std::vector<virt::VirtualInterfaceSpec>& specs,
                 UsbGadgetSpec* usb, std::string* error) {
    // The function count is one past the highest interface number, so specs on interfaces 0, 0 and
    // 1 make two functions; several specs may share one interface.
    usb->name = "ravo-" + name;
    usb->product = name;
    size_t interfaceCount = 0;
    for (const auto& spec : specs)
        interfaceCount = std::max<size_t>(interfaceCount, size_t{spec.interfaceNumber} + 1);
    usb->functions.assign(interfaceCount, {});
    for (size_t number = 0; number < interfaceCount; ++number) {
        const auto spec = std::find_if(specs.begin(), specs.end(),
                                       [&](const auto& s) { return s.interfaceNumber == number; });
        // The gadget numbers its interfaces from 0 without gaps.
        if (spec == specs.end()) {
            *error = name + " has no interface " + std::to_string(number);
            return false;
        }
        // Each interface overwrites these IDs, so the spec found for the last interface decides
        // the device's IDs.
        usb->vendorId = spec->vendorId;
        usb->productId = spec->productId;
        usb->bcdDevice = spec->version;
        HidReportDescriptor descriptor;
        if (!descriptor.Parse(spec->reportDescriptor, error))
            return false;
        // Report lengths count an ID byte also where reports carry none.
        const size_t idByte = descriptor.UsesReportIds() ? 0 : 1;
        // Starts at 1, so the length given to the gadget is never zero.
        size_t longest = 1;
        for (const auto& collection : descriptor.Collections())
            for (HidReportType type : {HidReportType::Input, HidReportType::Output})
                longest = std::max<size_t>(longest, collection.Reports(type).byteLength - idByte);
        UsbHidFunctionSpec& function = usb->functions[number];
        function.reportDescriptor = spec->reportDescriptor;
        function.reportLength = static_cast<uint16_t>(longest);
        const auto& collections = descriptor.Collections();
        // Generic Desktop page 0x01 with usage 0x06 is a keyboard; boot reports carry no ID, so
        // only a single keyboard collection without report IDs is marked as a boot keyboard.
        if (!descriptor.UsesReportIds() && collections.size() == 1 &&
            collections[0].usagePage == 0x01 && collections[0].usage == 0x06) {
            function.subclass = 1;  // boot interface
            function.protocol = 1;  // keyboard
        }
    }
    return true;
}

}  // namespace

GadgetDevice::GadgetDevice(std::string name, std::vector<virt::VirtualInterfaceSpec> specs,
                           std::shared_ptr<virt::VirtualFirmware> firmware)
    : m_name(std::move(name)), m_specs(std::move(specs)), m_firmware(std::move(firmware)) {}

std::shared_ptr<GadgetDevice> GadgetDevice::Create(const std::string& name, const std::string& udc,
                                                   std::string* error) {
    std::vector<virt::VirtualInterfaceSpec> specs;
    std::shared_ptr<virt::VirtualFirmware> firmware;
    if (!virt::MakeNamedVirtualDevice(name, &specs, &firmware, error))
        return nullptr;
    UsbGadgetSpec usbSpec;
    if (!MakeUsbSpec(name, specs, &usbSpec, error))
        return nullptr;
    // Built with new because the constructor is private and make_shared cannot reach it.
    std::shared_ptr<GadgetDevice> device(
        new GadgetDevice(name, std::move(specs), std::move(firmware)));
    device->m_usb = UsbGadget::Create(usbSpec, udc, error);
    if (!device->m_usb)
        return nullptr;
    // One slot per USB function, all -1 until Plug opens the nodes.
    device->m_nodes.assign(usbSpec.functions.size(), -1);
    // The firmware gets the shared pointer only once the gadget exists, so anything it does
    // through the device finds m_usb set.
    if (device->m_firmware)
        device->m_firmware->OnAttached(device);
    return device;
}

GadgetDevice::~GadgetDevice() {
    CloseNodes();
}

void GadgetDevice::CloseNodes() {
    for (int& fd : m_nodes) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

bool GadgetDevice::Plug(std::string* error) {
    if (Plugged())
        return true;
    if (!m_usb->Bind(kHostLimit, error))
        return false;
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        const std::string node = m_usb->FunctionNode(i, error);
        if (node.empty())
            return false;
        // O_NONBLOCK lets OnReadable return on EAGAIN and lets SendInput wait for room with its
        // own deadline.
        m_nodes[i] = open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (m_nodes[i] < 0) {
            if (error)
                *error = "cannot open " + node + ": " + std::strerror(errno);
            // Nodes opened before the failing one are closed, but the gadget stays bound.
            CloseNodes();
            return false;
        }
    }
    return true;
}

bool GadgetDevice::Unplug(std::string* error) {
    // Nodes are closed before the unbind, so nothing holds them once the host side goes away.
    CloseNodes();
    return m_usb->Unbind(kHostLimit, error);
}

void GadgetDevice::AppendPollFds(std::vector<pollfd>& fds) const {
    for (int fd : m_nodes)
        if (fd >= 0)
            fds.push_back({fd, POLLIN, 0});
}

// Several specs can share one USB interface and be told apart by report ID. Specs without a
// collection number, an empty report or an unparsable descriptor take the first match on the
// interface. Otherwise the collection found for report[0] is 0-based and collectionNumber is
// 1-based, so collection 2 picks the spec numbered 3. If nothing matches, the first spec on the
// interface is used, or m_specs.size() when the interface has none.
size_t GadgetDevice::SpecOfOutput(size_t interfaceNumber, std::span<const uint8_t> report) const {
    size_t first = m_specs.size();
    for (size_t i = 0; i < m_specs.size(); ++i) {
        if (m_specs[i].interfaceNumber != interfaceNumber)
            continue;
        if (first == m_specs.size())
            first = i;
        HidReportDescriptor descriptor;
        if (m_specs[i].collectionNumber == 0 || report.empty() ||
            !descriptor.Parse(m_specs[i].reportDescriptor))
            return i;
        if (descriptor.CollectionOfReportId(report[0]) + 1 == m_specs[i].collectionNumber)
            return i;
    }
    return first;
}

void GadgetDevice::OnReadable(int fd) {
    const auto node = std::find(m_nodes.begin(), m_nodes.end(), fd);
    if (node == m_nodes.end())
        return;
    // Slots of m_nodes follow USB interface numbers, so a node's position is its interface number.
    const size_t interfaceNumber = static_cast<size_t>(node - m_nodes.begin());
    uint8_t report[kMaxReportBytes];
    const ssize_t n = read(fd, report, sizeof report);
    if (n <= 0)
        return;  // EAGAIN, or the host went away: the next poll tells
    // Counted before the silence check, so reports dropped while silent still appear in
    // OutputReportCount.
    ++m_outputReports;
    if (m_silent || !m_firmware)
        return;
    const std::span<const uint8_t> bytes(report, static_cast<size_t>(n));
    const size_t index = SpecOfOutput(interfaceNumber, bytes);
    if (index < m_specs.size())
        m_firmware->OnOutputReport(*this, index, bytes);
}

void GadgetDevice::OnNodeError(int fd) {
    // The runner offers every node fd to every device, so fds of other devices are ignored here.
    if (std::find(m_nodes.begin(), m_nodes.end(), fd) == m_nodes.end())
        return;
    std::fprintf(stderr, "ravo-gadget: %s: a device node failed; unplugging\n", m_name.c_str());
    RequestUnplug();
}

bool GadgetDevice::SendInput(size_t interfaceNumber, std::span<const uint8_t> report,
                             std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (interfaceNumber >= m_nodes.size() || report.empty())
        return fail("no such interface, or an empty report");
    const int fd = m_nodes[interfaceNumber];
    if (fd < 0)
        return fail(m_name + " is unplugged");
    if (m_silent)
        return fail(m_name + " is silent");
    // One deadline covers all retries, so a report waits at most kInputLimit in total for the
    // host.
    const auto deadline = Clock::now() + kInputLimit;
    for (;;) {
        // f_hid takes one report at a time: it refuses the next until the host fetched it.
        if (write(fd, report.data(), report.size()) >= 0)
            return true;
        if (errno != EAGAIN && errno != EINTR)
            return fail(std::string("cannot send the report: ") + std::strerror(errno));
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return fail("the host did not fetch input reports (is the node open?)");
        pollfd wait{fd, POLLOUT, 0};
        // The result is not checked: the loop writes again, and only the deadline ends the
        // waiting.
        poll(&wait, 1, static_cast<int>(left.count()));
    }
}

std::string GadgetDevice::Path(size_t index) const {
    // Example: interface spec 1 of device "keyboard" is "usb-gadget:keyboard:1".
    return "usb-gadget:" + m_name + ":" + std::to_string(index);
}

// Takes a spec index, not a USB interface, and maps it through the spec; failures are only logged,
// with the report's first byte.
void GadgetDevice::QueueInput(size_t index, std::span<const uint8_t> report) {
    if (index >= m_specs.size())
        return;
    std::string error;
    if (!SendInput(m_specs[index].interfaceNumber, report, &error))
        std::fprintf(stderr, "ravo-gadget: %s: report %u dropped: %s\n", m_name.c_str(),
                     report.empty() ? 0u : unsigned{report[0]}, error.c_str());
}

// The index is ignored: silence covers the whole device, since all its interfaces share m_silent.
void GadgetDevice::SetFault(size_t, virt::InterfaceFault fault) {
    // Only silence can be made at the USB level; access faults are the host's business.
    m_silent = fault == virt::InterfaceFault::Silent;
}

virt::InterfaceFault GadgetDevice::Fault(size_t) const {
    return m_silent ? virt::InterfaceFault::Silent : virt::InterfaceFault::None;
}

bool GadgetDevice::IsPlugged(size_t) const {
    return Plugged();
}

size_t GadgetDevice::OpenCount(size_t) const {
    return 0;  // the host's opens are not visible from the device side
}

}  // namespace ravo::gadget
