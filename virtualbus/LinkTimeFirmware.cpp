/*
 * Wraps a firmware so that each output report takes one fixed slot of link time. Slots are handed
 * out back to back, in call order, under a mutex. Each writer sleeps until its slot ends, and only
 * then does the inner firmware see the report. Attachment passes straight through to the inner
 * firmware.
 */
#include "virtualbus/LinkTimeFirmware.h"

#include <QString>

#include <mutex>
#include <thread>

namespace ravo::virt {

namespace {

using Clock = std::chrono::steady_clock;

class LinkTimeFirmware final : public VirtualFirmware {
public:
    LinkTimeFirmware(std::shared_ptr<VirtualFirmware> inner, std::chrono::microseconds reportTime)
        : m_inner(std::move(inner)), m_reportTime(reportTime) {}

    bool OnOutputReport(VirtualDevice& device, size_t index,
                        std::span<const uint8_t> report) override {
        Clock::time_point slot;
        {
            std::lock_guard lock(m_mutex);
            // With 1000 µs per report, a report at t=0 gets slot 0 and returns at 1 ms. A second
            // report arriving at 0.2 ms gets slot 1 ms and returns at 2 ms. Once the link has gone
            // idle, the next slot starts at now.
            slot = std::max(Clock::now(), m_nextFree);
            m_nextFree = slot + m_reportTime;
        }
        // The write blocks until its report is on the wire, as a real one does.
        std::this_thread::sleep_until(slot + m_reportTime);
        return m_inner ? m_inner->OnOutputReport(device, index, report) : true;
    }

    void OnAttached(const std::weak_ptr<VirtualDevice>& device) override {
        if (m_inner)
            m_inner->OnAttached(device);
    }

private:
    const std::shared_ptr<VirtualFirmware> m_inner;
    const std::chrono::microseconds m_reportTime;
    std::mutex m_mutex;
    Clock::time_point m_nextFree{};  // guarded by m_mutex
};

}  // namespace

std::shared_ptr<VirtualFirmware> WithLinkTime(std::shared_ptr<VirtualFirmware> firmware,
                                              std::chrono::microseconds reportTime) {
    // A zero or negative time returns the firmware unwrapped, so the zero from
    // LinkTimeFromEnvironment costs nothing.
    if (reportTime <= std::chrono::microseconds::zero())
        return firmware;
    return std::make_shared<LinkTimeFirmware>(std::move(firmware), reportTime);
}

std::chrono::microseconds LinkTimeFromEnvironment(std::string_view deviceName) {
    if (qEnvironmentVariable("RAVO_TKL_VIRTUAL_LINK_TIME") != QLatin1String("1"))
        return std::chrono::microseconds::zero();
    return deviceName.find("receiver") != std::string_view::npos ? kReceiverReportTime
                                                                 : kCableReportTime;
}

}  // namespace ravo::virt
