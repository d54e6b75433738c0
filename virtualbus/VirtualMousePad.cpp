/*
 * Emulates a mouse pad's command firmware on a virtual HID bus, holding its state in memory under
 * m_mutex and writing it to a state file. OnOutputReport logs each command report, applies test
 * faults, checks the checksum and hands valid reports to ExecuteLocked. ExecuteLocked serves the
 * information and light memories, live frames and the on-line query, and passes every other code
 * to ExecuteOtherLocked. All saving goes through SaveLocked, which writes only when the state is
 * dirty and a file is set. It runs when a settings session ends, after light writes outside a
 * session, after ChangeOnPad and on destruction. Live-frame commands are recorded in
 * m_frameLengths instead of the request log.
 */
#include "virtualbus/VirtualMousePad.h"

#include "virtualbus/KeyboardInterfaces.h"

#include "virtualbus/VirtualStateFile.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstring>

namespace ravo::virt {

namespace {

Q_LOGGING_CATEGORY(lcVirtualPad, "ravo.virtual.mousepad", QtWarningMsg)

constexpr size_t kReportLength = 64;
constexpr size_t kPayload = 8;
constexpr uint8_t kCommandReportId = 4;
constexpr uint8_t kEventReportId = 3;
constexpr uint8_t kCommandCollection = 4;
constexpr uint8_t kEventCollection = 3;
constexpr int kFormat = 1;
constexpr qint64 kMaxStateFileBytes = 1 << 16;

}  // namespace

std::vector<VirtualInterfaceSpec> MousePadInterfaces() {
    return CommandAndEventInterfaces(kMousePadVendorId, kMousePadProductId,
                                     kMousePadFirmwareVersion);
}

VirtualMousePadState VirtualMousePadState::Defaults() {
    VirtualMousePadState s;
    s.info[0] = 0x03;  // device type
    s.info[1] = static_cast<uint8_t>(kMousePadFirmwareVersion & 0xFF);
    s.info[2] = static_cast<uint8_t>(kMousePadFirmwareVersion >> 8);
    // The information block carries the number of lights the pad has.
    s.info[5] = static_cast<uint8_t>(kLightCount);
    for (size_t p = 0; p < kRecordCount; ++p) {
        uint8_t* r = s.Record(p);
        r[0] = 0;     // active record (only byte 0 of record 0 counts)
        r[1] = 0;     // mode value
        r[2] = 4;     // brightness
        r[3] = 2;     // 4 - speed
        r[4] = 0;     // direction
        r[5] = 1;     // multicolour
        r[6] = 0xFF;  // red
        // Bytes from 9 to the end of each record get filler derived from their own index.
        for (size_t i = 9; i < kRecordLength; ++i)
            r[i] = static_cast<uint8_t>(0xA0 + i);  // the pad's own bytes, kept as they are
    }
    return s;
}

QByteArray VirtualMousePadState::Serialize() const {
    return StateDocument({{QStringLiteral("info"), HexString(info)},
                          {QStringLiteral("lightMemory"), HexString(lightMemory)}},
                         kFormat);
}

bool VirtualMousePadState::Parse(const QByteArray& bytes) {
    const std::optional<QJsonObject> o = ParseStateDocument(bytes, kFormat);
    if (!o)
        return false;
    // Fields are decoded into a copy, so a failure in either one leaves this state as it was.
    VirtualMousePadState parsed = *this;
    if (!BytesFromHex(*o, "info", parsed.info) ||
        !BytesFromHex(*o, "lightMemory", parsed.lightMemory))
        return false;
    *this = parsed;
    return true;
}

VirtualMousePad::VirtualMousePad(VirtualMousePadState state, QString stateFile)
    : m_stateFile(std::move(stateFile)), m_state(std::move(state)) {}

// Any unsaved change is written under the lock before the state goes away.
VirtualMousePad::~VirtualMousePad() {
    std::lock_guard lock(m_mutex);
    (void)SaveLocked();  // a failure is logged; there is no one left to tell
}

std::shared_ptr<VirtualMousePad> VirtualMousePad::FromStateFile(const QString& path) {
    // Falls back to the factory state whenever the file cannot be read or parsed. The path becomes
    // the pad's state file, which SaveLocked writes to.
    VirtualMousePadState state = VirtualMousePadState::Defaults();
    if (!ReadVirtualStateFile(path, kMaxStateFileBytes, "mouse pad", lcVirtualPad(),
                              [&](const QByteArray& bytes) { return state.Parse(bytes); }))
        state = VirtualMousePadState::Defaults();
    return std::make_shared<VirtualMousePad>(state, path);
}

QString VirtualMousePad::DefaultStateFilePath() {
    return VirtualStateFilePath("RAVO_TKL_VIRTUAL_PAD_STATE",
                                QStringLiteral("virtual-mousepad.json"));
}

void VirtualMousePad::OnAttached(const std::weak_ptr<VirtualDevice>& device) {
    std::lock_guard lock(m_mutex);
    m_device = device;
}

VirtualMousePadState VirtualMousePad::Snapshot() const {
    std::lock_guard lock(m_mutex);
    return m_state;
}

size_t VirtualMousePad::FrameCount() const {
    std::lock_guard lock(m_mutex);
    return m_frameLengths.size();
}

std::vector<size_t> VirtualMousePad::FrameLengths() const {
    std::lock_guard lock(m_mutex);
    return m_frameLengths;
}

void VirtualMousePad::DropAnswers(int count) {
    std::lock_guard lock(m_mutex);
    m_dropAnswers = count;
}

void VirtualMousePad::FailCommand(uint8_t command, int chunkIndex, uint8_t status) {
    std::lock_guard lock(m_mutex);
    m_fault = CommandFault{true, command, std::max(0, chunkIndex), status};
}

void VirtualMousePad::ClearFaults() {
    std::lock_guard lock(m_mutex);
    m_dropAnswers = 0;
    m_fault = CommandFault{};
}

std::vector<VirtualMousePad::Request> VirtualMousePad::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void VirtualMousePad::ClearRequests() {
    std::lock_guard lock(m_mutex);
    // Live-frame lengths are cleared along with the request log.
    m_requests.clear();
    m_frameLengths.clear();
}

bool VirtualMousePad::OnOutputReport(VirtualDevice& device, size_t index,
                                     std::span<const uint8_t> report) {
    // Reports that are empty, carry another report ID or arrive outside the command collection are
    // ignored, but are still reported as handled.
    if (report.empty() || report[0] != kCommandReportId ||
        index != CollectionIndex(device, kCommandCollection, index))
        return true;
    uint8_t request[kReportLength] = {};
    std::memcpy(request, report.data(), std::min(report.size(), kReportLength));
    std::array<uint8_t, kReportLength> answer{};
    {
        std::lock_guard lock(m_mutex);
        Request logged;
        std::memcpy(logged.report.data(), request, kReportLength);
        const uint8_t code = request[3];
        bool faultHit = false;
        // Same countdown as on the mouse: the matching request that finds remaining at zero takes
        // the fault and disarms it. Dropped requests are counted as well.
        if (m_fault.armed && m_fault.command == code) {
            if (m_fault.remaining == 0) {
                faultHit = true;
                m_fault.armed = false;
            } else {
                --m_fault.remaining;
            }
        }
        if (m_dropAnswers != 0) {
            if (m_dropAnswers > 0)
                --m_dropAnswers;
            // Dropped live frames leave no trace, while other dropped requests are logged as
            // unanswered.
            if (code != 0x12)
                m_requests.push_back(logged);
            return true;
        }
        answer[0] = kCommandReportId;
        std::memcpy(answer.data() + 3, request + 3, 4);  // echo code, length, offset
        const bool checksumOk = request[1] == (CommandReportSum(request) & 0xFF) &&
                                request[2] == (CommandReportSum(request) >> 8);
        if (!checksumOk)
            answer[7] = kStatusRejected;
        else if (faultHit)
            answer[7] = m_fault.status;
        else
            answer[7] = ExecuteLocked(request, answer.data() + kPayload);
        const uint16_t sum = CommandReportSum(answer.data());
        answer[1] = static_cast<uint8_t>(sum & 0xFF);
        answer[2] = static_cast<uint8_t>(sum >> 8);
        logged.answered = true;
        logged.status = answer[7];
        // A live frame is never logged as a request. Only an accepted one records its length, so
        // rejected or failed frames are absent from FrameLengths.
        if (code == 0x12) {
            if (answer[7] == kStatusOk)
                m_frameLengths.push_back(request[4]);
        } else {
            m_requests.push_back(logged);
        }
    }
    device.QueueInput(index, answer);
    return true;
}

uint8_t VirtualMousePad::ExecuteLocked(const uint8_t* request, uint8_t* data) {
    const uint8_t code = request[3];
    const size_t length = request[4];
    const size_t offset = size_t{request[5]} | size_t{request[6]} << 8;
    const uint8_t* payload = request + kPayload;
    // Reads reject lengths over kMaxPayload and ranges that fall outside the memory.
    auto read = [&](const uint8_t* memory, size_t size) -> uint8_t {
        if (length > kMaxPayload || !RangeInside(offset, length, size))
            return kStatusRejected;
        std::memcpy(data, memory + offset, length);
        return kStatusOk;
    };
    switch (code) {
        case 0x01:
            m_inSettings = true;
            return kStatusOk;
        case 0x02:
            m_inSettings = false;
            // Ending a session saves; when nothing changed, SaveLocked succeeds without writing.
            return SaveLocked() ? kStatusOk : kStatusFailed;
        case 0x03:
            return read(m_state.info.data(), m_state.info.size());
        case 0x05:
            return read(m_state.lightMemory.data(), m_state.lightMemory.size());
        case 0x06:
            if (length > kMaxPayload || !RangeInside(offset, length, m_state.lightMemory.size()))
                return kStatusRejected;
            std::memcpy(m_state.lightMemory.data() + offset, payload, length);
            // The state is marked dirty before saving, so a change whose save fails is still
            // written by a later save.
            m_dirty = true;
            // Outside a settings session each light write is saved at once; inside one, it waits
            // for 0x02.
            if (!m_inSettings && !SaveLocked())
                return kStatusFailed;
            return kStatusOk;
        case 0x12:
            // The pad has no more lights than its own.
            if (length == 0 || !RangeInside(offset, length, m_state.liveFrame.size()))
                return kStatusRejected;
            std::memcpy(m_state.liveFrame.data() + offset, payload, length);
            return kStatusOk;
        case 0xAA:
            data[0] = 0xFF;
            return kStatusOk;
        default: {  // key tables, macros and the rest are not the pad's
            uint8_t status = kStatusRejected;
            // When ExecuteOtherLocked declines the code, the answer is kStatusRejected; when it
            // takes the code, its status is returned.
            return ExecuteOtherLocked(code, request, data, status) ? status : kStatusRejected;
        }
    }
}

bool VirtualMousePad::SaveLocked() {
    // With no state file, or with nothing changed since the last write, saving succeeds without
    // touching the disk.
    if (m_stateFile.isEmpty() || !m_dirty)
        return true;
    if (!WriteVirtualStateFile(m_stateFile, m_state.Serialize(), lcVirtualPad()))
        return false;
    // Dirty is cleared only after a successful write, so a failed save is tried again by the next
    // one.
    m_dirty = false;
    return true;
}

bool VirtualMousePad::Announce(uint16_t code) {
    std::shared_ptr<VirtualDevice> device;
    {
        std::lock_guard lock(m_mutex);
        device = m_device.lock();
    }
    if (!device)
        return false;
    const uint8_t report[3] = {kEventReportId, static_cast<uint8_t>(code & 0xFF),
                               static_cast<uint8_t>(code >> 8)};
    device->QueueInput(CollectionIndex(*device, kEventCollection, 1), report);
    return true;
}

// Applies a change as if it were made on the pad itself, saves it at once and announces
// kCodeResync. The announcement is attempted even when the save fails, and the result is true only
// when both succeed.
bool VirtualMousePad::ChangeOnPad(const std::function<void(VirtualMousePadState&)>& change) {
    bool kept = false;
    {
        std::lock_guard lock(m_mutex);
        change(m_state);
        m_dirty = true;
        kept = SaveLocked();
    }
    return Announce(kCodeResync) && kept;
}

}  // namespace ravo::virt
