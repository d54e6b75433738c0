/*
 * Provides the virtual headset: a mouse-pad firmware extended with light reports and a status-read
 * command. HeadsetInterfaces describes its single HID collection. OnOutputReport handles reports
 * with the light report ID itself and hands every other report to the pad. Accepted light reports
 * are kept in a bounded history and update the per-light colour table. Both the history and the
 * colours are guarded by m_lightMutex. Status reads are counted under a separate mutex, so tests
 * can poll either counter without contending on the other.
 */
#include "virtualbus/VirtualHeadset.h"

#include "virtualbus/VirtualStateFile.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstring>

namespace ravo::virt {

namespace {

Q_LOGGING_CATEGORY(lcVirtualHeadset, "ravo.virtual.headset", QtWarningMsg)

constexpr qint64 kMaxStateFileBytes = 1 << 16;
// 1200 is 100 frames of 12 reports. Trimming removes one whole frame at a time, so the kept
// history stays aligned on frame boundaries.
constexpr size_t kKeptReports = 1200;
constexpr uint8_t kReadStatus = 0x1A;

// Consumer control with the command reports (ID 4, 63 bytes each way) and the light reports
// (ID 0xFF, 16 bytes out).
const std::vector<uint8_t> kDescriptor = {
    0x05, 0x0C,        // usage page (consumer)
    0x09, 0x01,        // usage (consumer control)
    0xA1, 0x01,        // collection (application)
    0x85, 0x04,        //   report ID 4
    0x15, 0x00,        //   logical minimum 0
    0x26, 0xFF, 0x00,  //   logical maximum 255
    0x75, 0x08,        //   report size 8
    0x95, 0x3F,        //   report count 63
    0x09, 0x01,        //   usage
    0x81, 0x02,        //   input (data, variable, absolute)
    0x09, 0x01,        //   usage
    0x91, 0x02,        //   output (data, variable, absolute)
    0x85, 0xFF,        //   report ID 0xFF
    0x95, 0x10,        //   report count 16
    0x09, 0x01,        //   usage
    0x91, 0x02,        //   output
    0xC0,              // end collection
};

// Register → component and first light.
bool Place(uint8_t reg, size_t& component, size_t& first) {
    // Only the six registers 0xAA..0xAF are valid. The component cycles every three registers:
    // 0xAA, 0xAB and 0xAC give components 0, 1 and 2 for lights 0..6, and 0xAD, 0xAE and 0xAF give
    // components 0, 1 and 2 for lights 7..12.
    if (reg < 0xAA || reg > 0xAF)
        return false;
    component = (reg - 0xAA) % 3;
    first = reg >= 0xAD ? 7 : 0;
    return true;
}

}  // namespace

std::vector<VirtualInterfaceSpec> HeadsetInterfaces() {
    VirtualInterfaceSpec spec;
    spec.vendorId = kHeadsetVendorId;
    spec.productId = kHeadsetProductId;
    spec.version = kHeadsetFirmwareVersion;
    spec.interfaceNumber = 3;
    // Collection 0 makes the bus build a path without a "&col" part, and makes ReportsOf read the
    // first collection of the descriptor.
    spec.collectionNumber = 0;
    spec.reportDescriptor = kDescriptor;
    return {spec};
}

VirtualMousePadState VirtualHeadset::Defaults() {
    VirtualMousePadState s = VirtualMousePadState::Defaults();
    s.info[0] = 0x07;  // device type
    // The version is stored low byte first: 0x0100 puts 0x00 in info[1] and 0x01 in info[2].
    s.info[1] = static_cast<uint8_t>(kHeadsetFirmwareVersion & 0xFF);
    s.info[2] = static_cast<uint8_t>(kHeadsetFirmwareVersion >> 8);
    s.info[5] = static_cast<uint8_t>(kLightCount);
    return s;
}

VirtualHeadset::VirtualHeadset(VirtualMousePadState state, QString stateFile)
    : VirtualMousePad(std::move(state), std::move(stateFile)) {}

std::shared_ptr<VirtualHeadset> VirtualHeadset::FromStateFile(const QString& path) {
    VirtualMousePadState state = Defaults();
    // Any read or parse failure falls back to a fresh Defaults(), discarding whatever the parser
    // may already have filled in.
    if (!ReadVirtualStateFile(path, kMaxStateFileBytes, "headset", lcVirtualHeadset(),
                              [&](const QByteArray& bytes) { return state.Parse(bytes); }))
        state = Defaults();
    return std::make_shared<VirtualHeadset>(state, path);
}

QString VirtualHeadset::DefaultStateFilePath() {
    return VirtualStateFilePath("RAVO_TKL_VIRTUAL_HEADSET_STATE",
                                QStringLiteral("virtual-headset.json"));
}

bool VirtualHeadset::OnOutputReport(VirtualDevice& device, size_t index,
                                    std::span<const uint8_t> report) {
    // Only reports starting with 0xFF are light reports. Empty and all other reports go to the
    // pad's command handling.
    if (report.empty() || report[0] != kLightReportId)
        return VirtualMousePad::OnOutputReport(device, index, report);
    std::scoped_lock lock(m_lightMutex);
    size_t component = 0;
    size_t first = 0;
    // A report is well-formed when it is exactly 17 bytes, byte 1 is one of the two accepted
    // values, and byte 2 is a register that Place maps.
    const bool shaped = report.size() == kLightReportLength &&
                        (report[1] == 0x22 || report[1] == 0x44) &&
                        Place(report[2], component, first);
    // Every byte from index 4 to the end must be at most 247, including any bytes beyond the
    // lights this register covers.
    const bool inRange = std::all_of(report.begin() + 4, report.end(),
                                     [](uint8_t v) { return v <= kComponentLimit; });
    if (!shaped || !inRange) {
        ++m_refused;
        return false;
    }
    LightReport kept{};
    std::copy(report.begin(), report.end(), kept.begin());
    // At 1200 kept reports, the next accepted report first drops the oldest 12, leaving 1188, and
    // then appends, giving 1189.
    if (m_reports.size() >= kKeptReports)
        m_reports.erase(m_reports.begin(), m_reports.begin() + kReportsPerFrame);
    m_reports.push_back(kept);
    // Register 0xAD with first 7 sets 13 - 7 = 6 lights from report[4..9]. Registers with first 0
    // set 7 lights from report[4..10].
    const size_t count = first == 0 ? 7 : kLightCount - 7;
    for (size_t i = 0; i < count; ++i)
        m_lights[first + i][component] = report[4 + i];
    return true;
}

bool VirtualHeadset::ExecuteOtherLocked(uint8_t code, const uint8_t* request, uint8_t* data,
                                        uint8_t& status) {
    if (code != kReadStatus)
        return false;
    // Byte 4 of the request is the length, and bytes 5 and 6 are the offset, low byte first. With
    // the 6-byte kStatus, offset 2 and length 4 pass, but offset 2 and length 5 are rejected. The
    // subtraction in the check is made only after offset <= size holds, so it cannot wrap.
    const size_t length = request[4];
    const size_t offset = size_t{request[5]} | size_t{request[6]} << 8;
    if (offset > kStatus.size() || length > kStatus.size() - offset) {
        status = kStatusRejected;
        return true;
    }
    // Offset 6 with length 0 succeeds and copies nothing.
    std::memcpy(data, kStatus.data() + offset, length);
    {
        std::scoped_lock lock(m_statusMutex);
        ++m_statusReads;
    }
    status = kStatusOk;
    return true;
}

std::vector<VirtualHeadset::LightReport> VirtualHeadset::LightReports() const {
    std::scoped_lock lock(m_lightMutex);
    return m_reports;
}

size_t VirtualHeadset::RefusedLightReports() const {
    std::scoped_lock lock(m_lightMutex);
    return m_refused;
}

std::array<std::array<uint8_t, 3>, VirtualHeadset::kLightCount> VirtualHeadset::Lights() const {
    std::scoped_lock lock(m_lightMutex);
    return m_lights;
}

size_t VirtualHeadset::StatusReads() const {
    std::scoped_lock lock(m_statusMutex);
    return m_statusReads;
}

void VirtualHeadset::ClearLightReports() {
    std::scoped_lock lock(m_lightMutex);
    m_reports.clear();
    // Only the history and the refusal count are reset. Lights() keeps the last colours, and
    // StatusReads keeps counting.
    m_refused = 0;
}

}  // namespace ravo::virt
