#pragma once

#include "gadget/UsbGadget.h"
#include "virtualbus/VirtualHidBus.h"

#include <poll.h>

#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ravo::gadget {

// A named virtual device ("keyboard", "keyboard-receiver") as a real USB device: its
// interfaces become the HID functions of a USB gadget, and its firmware model is served through
// their /dev/hidgN nodes. Output reports the host writes reach the firmware; what the firmware
// queues, and the reports asked for by hand, go to the host as input reports.
// Used from one thread only (the runner's).
class GadgetDevice final : public virt::VirtualDevice,
                           public std::enable_shared_from_this<GadgetDevice> {
public:
    static constexpr std::chrono::milliseconds kHostLimit{30000};
    // How long an input report waits for the host to fetch the one before it.
    static constexpr std::chrono::milliseconds kInputLimit{1000};

    // Makes the gadget on controller `udc` (not plugged yet). Null with a reason.
    static std::shared_ptr<GadgetDevice> Create(const std::string& name, const std::string& udc,
                                                std::string* error);
    ~GadgetDevice() override;

    const std::string& Name() const { return m_name; }
    const std::shared_ptr<virt::VirtualFirmware>& Firmware() const { return m_firmware; }
    const UsbGadget& Usb() const { return *m_usb; }

    // Plugging returns once the host has made every hidraw node of the device; unplugging
    // once they are gone again.
    bool Plug(std::string* error);
    bool Unplug(std::string* error);
    bool Plugged() const { return m_usb->IsBound(); }

    // Silent: output reports are taken and dropped, no input report is sent.
    void SetSilent(bool silent) { m_silent = silent; }
    // Asked by firmware that vanishes mid-transfer; the runner unplugs after the transfer.
    void RequestUnplug() { m_unplugRequested = true; }
    bool TakeUnplugRequest() { return std::exchange(m_unplugRequested, false); }

    // The nodes to wait on for output reports, and what to do when one is readable.
    void AppendPollFds(std::vector<pollfd>& fds) const;
    void OnReadable(int fd);
    // A node reports an error: asks to be unplugged (once).
    void OnNodeError(int fd);

    // Sends one input report on USB interface `interfaceNumber` as given (report ID first
    // where the interface's reports have IDs). False when the device is unplugged or silent,
    // or the host did not fetch the previous report within kInputLimit.
    bool SendInput(size_t interfaceNumber, std::span<const uint8_t> report, std::string* error);
    // Output reports taken from the host so far.
    size_t OutputReportCount() const { return m_outputReports; }

    // virt::VirtualDevice, for the firmware.
    size_t InterfaceCount() const override { return m_specs.size(); }
    std::string Path(size_t index) const override;
    const virt::VirtualInterfaceSpec& Spec(size_t index) const override { return m_specs[index]; }
    void QueueInput(size_t index, std::span<const uint8_t> report) override;
    void SetFault(size_t index, virt::InterfaceFault fault) override;
    virt::InterfaceFault Fault(size_t index) const override;
    bool IsPlugged(size_t index) const override;
    size_t OpenCount(size_t index) const override;

private:
    GadgetDevice(std::string name, std::vector<virt::VirtualInterfaceSpec> specs,
                 std::shared_ptr<virt::VirtualFirmware> firmware);
    void CloseNodes();
    // Index of the interface spec an output report of USB interface `interfaceNumber` is for.
    size_t SpecOfOutput(size_t interfaceNumber, std::span<const uint8_t> report) const;

    const std::string m_name;
    const std::vector<virt::VirtualInterfaceSpec> m_specs;
    const std::shared_ptr<virt::VirtualFirmware> m_firmware;
    std::unique_ptr<UsbGadget> m_usb;
    std::vector<int> m_nodes;  // open /dev/hidgN per USB interface while plugged, else -1
    bool m_silent = false;
    bool m_unplugRequested = false;
    size_t m_outputReports = 0;
};

}  // namespace ravo::gadget
