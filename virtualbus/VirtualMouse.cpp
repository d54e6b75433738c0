/*
 * Emulates a mouse's command firmware on one link, cable or receiver, over a virtual HID bus,
 * backed by a memory object that can be shared between links and saved to a state file. Output
 * reports on the command collection enter OnOutputReport, which logs them, applies any armed test
 * faults, checks the checksum and passes valid commands to Execute. Execute reads or writes the
 * state inside the memory's Access and flushes it when a settings session ends or when a write
 * lands outside one. The answer is built and checksummed under m_mutex but queued on the device
 * only after the lock is released. Announce and SwitchProfile push event codes on the event
 * collection through the device recorded by OnAttached.
 */
#include "virtualbus/VirtualMouse.h"

#include "virtualbus/KeyboardInterfaces.h"

#include "virtualbus/VirtualStateFile.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstring>

namespace ravo::virt {

namespace {

Q_LOGGING_CATEGORY(lcVirtualMouse, "ravo.virtual.mouse", QtWarningMsg)

constexpr size_t kReportLength = 64;
constexpr size_t kPayload = 8;
constexpr uint8_t kCommandReportId = 4;
constexpr uint8_t kEventReportId = 3;
constexpr uint8_t kCommandCollection = 4;
constexpr uint8_t kEventCollection = 3;
constexpr int kFormat = 1;
constexpr qint64 kMaxStateFileBytes = 1 << 20;

// The buttons' factory codes in the order the mouse lists them.
constexpr uint8_t kFactoryTable[][3] = {
    {0x10, 0x01, 0x00}, {0x10, 0x02, 0x00}, {0x10, 0x04, 0x00}, {0x10, 0x08, 0x00},
    {0x10, 0x10, 0x00}, {0x13, 0x03, 0x00}, {0x13, 0x01, 0x00}, {0x13, 0x02, 0x00},
    {0x14, 0x78, 0x02}, {0x16, 0x90, 0x01}, {0xA0, 0x1B, 0x00},
};

// Factory stages: positions 7, 15, 23, 31, 63 in red, green, blue, yellow, magenta.
constexpr uint8_t kFactoryStages[5][4] = {
    {7, 255, 0, 0}, {15, 0, 255, 0}, {23, 0, 0, 255}, {31, 255, 255, 0}, {63, 255, 0, 255},
};

}  // namespace

// Both links use the same vendor ID and firmware version and differ only in product ID.
std::vector<VirtualInterfaceSpec> MouseCableInterfaces() {
    return CommandAndEventInterfaces(kMouseVendorId, kMouseCableProductId, kMouseFirmwareVersion);
}

std::vector<VirtualInterfaceSpec> MouseReceiverInterfaces() {
    return CommandAndEventInterfaces(kMouseVendorId, kMouseReceiverProductId,
                                     kMouseFirmwareVersion);
}

// Each 16-bit value is stored low byte first: sensor at bytes 9 and 10, step at 11, positions at
// 12 and 13, base at 14 and 15. Example: sensor 0x3325 becomes 0x25 then 0x33.
void VirtualMouseState::SetSensor(uint16_t sensor, uint8_t step, uint16_t positions,
                                  uint16_t base) {
    info[9] = static_cast<uint8_t>(sensor & 0xFF);
    info[10] = static_cast<uint8_t>(sensor >> 8);
    info[11] = step;
    info[12] = static_cast<uint8_t>(positions & 0xFF);
    info[13] = static_cast<uint8_t>(positions >> 8);
    info[14] = static_cast<uint8_t>(base & 0xFF);
    info[15] = static_cast<uint8_t>(base >> 8);
}

VirtualMouseState VirtualMouseState::Defaults() {
    VirtualMouseState s;
    s.info[0] = 0x02;
    // Firmware version 0x0105 is stored as 0x05, 0x01.
    s.info[1] = static_cast<uint8_t>(kMouseFirmwareVersion & 0xFF);
    s.info[2] = static_cast<uint8_t>(kMouseFirmwareVersion >> 8);
    s.info[5] = kDefaultKeyCount;
    s.info[6] = kDefaultMacroUnits;
    s.SetSensor(0x3325, 100, 73, 100);
    // The 11 factory buttons fill the first 33 bytes of the key table, so entries 11 to 15 of the
    // default 16 keep their initial bytes.
    for (size_t i = 0; i < std::size(kFactoryTable); ++i)
        std::memcpy(s.keyTable.data() + i * 3, kFactoryTable[i], 3);
    for (size_t p = 0; p < kProfileCount; ++p) {
        uint8_t* r = s.Record(p);
        r[0] = 0;  // the active profile (only record 0's byte counts)
        r[1] = 0;  // mode value
        r[2] = 4;  // brightness
        r[3] = 2;  // 4 - speed
        r[5] = 1;  // multicolour
        r[6] = 0xFF;
        r[11] = 3;  // 1000 Hz
        r[12] = 1;  // active stage
        for (size_t i = 0; i < 5; ++i) {
            // Five stages of 9 bytes each start at byte 14 and so occupy bytes 14 to 58. A stage's
            // position value goes into both byte 2 and byte 4, followed by its red, green and blue
            // bytes at 6 to 8.
            uint8_t* stage = r + 14 + i * 9;
            stage[0] = 1;
            stage[2] = kFactoryStages[i][0];
            stage[4] = kFactoryStages[i][0];
            stage[6] = kFactoryStages[i][1];
            stage[7] = kFactoryStages[i][2];
            stage[8] = kFactoryStages[i][3];
        }
        // Bytes 66 to 70 of each record get filler derived from their own index rather than zeros.
        for (size_t i = 66; i < kRecordLength; ++i)
            r[i] = static_cast<uint8_t>(0xC0 + i);  // the mouse's own bytes
    }
    return s;
}

int VirtualMouseState::PositionOfCode(uint8_t type, uint8_t p1, uint8_t p2) const {
    // Stops at the key count in info[5] or at the table's last whole entry, whichever comes first.
    // The first matching entry is returned, and a key count of zero yields -1.
    for (size_t e = 0; e < KeyCount() && e * 3 + 2 < keyTable.size(); ++e) {
        if (keyTable[e * 3] == type && keyTable[e * 3 + 1] == p1 && keyTable[e * 3 + 2] == p2)
            return static_cast<int>(e);
    }
    return -1;
}

QByteArray VirtualMouseState::Serialize() const {
    return StateDocument({{QStringLiteral("info"), HexString(info)},
                          {QStringLiteral("keyTable"), HexString(keyTable)},
                          {QStringLiteral("records"), HexString(records)},
                          {QStringLiteral("macroMemory"), HexString(macroMemory)},
                          {QStringLiteral("shootMemory"), HexString(shootMemory)}},
                         kFormat);
}

bool VirtualMouseState::Parse(const QByteArray& bytes) {
    const std::optional<QJsonObject> o = ParseStateDocument(bytes, kFormat);
    if (!o)
        return false;
    // The copy of the roughly 37 KB state lives on the heap. Decoding into it leaves this state
    // untouched when any field fails.
    auto parsed = std::make_unique<VirtualMouseState>(*this);
    if (!BytesFromHex(*o, "info", parsed->info) ||
        !BytesFromHex(*o, "keyTable", parsed->keyTable) ||
        !BytesFromHex(*o, "records", parsed->records) ||
        !BytesFromHex(*o, "macroMemory", parsed->macroMemory) ||
        !BytesFromHex(*o, "shootMemory", parsed->shootMemory))
        return false;
    *this = *parsed;
    return true;
}

// --- Memory -----------------------------------------------------------------------------------

VirtualMouseMemory::VirtualMouseMemory(VirtualMouseState state, QString stateFile)
    : VirtualFlash(std::move(state), std::move(stateFile), lcVirtualMouse()) {}

// Starts from the factory state and returns to it whenever reading or parsing the file fails, so
// the memory holds either a completely parsed state or the defaults. The path is handed on as the
// memory's state file.
std::shared_ptr<VirtualMouseMemory> VirtualMouseMemory::FromStateFile(const QString& path) {
    auto state = std::make_unique<VirtualMouseState>(VirtualMouseState::Defaults());
    if (!ReadVirtualStateFile(path, kMaxStateFileBytes, "mouse", lcVirtualMouse(),
                              [&](const QByteArray& bytes) { return state->Parse(bytes); }))
        *state = VirtualMouseState::Defaults();
    return std::make_shared<VirtualMouseMemory>(*state, path);
}

QString VirtualMouseMemory::DefaultStateFilePath() {
    return VirtualStateFilePath("RAVO_TKL_VIRTUAL_MOUSE_STATE",
                                QStringLiteral("virtual-mouse.json"));
}

// --- Firmware ---------------------------------------------------------------------------------

VirtualMouse::VirtualMouse(Link link, std::shared_ptr<VirtualMouseMemory> memory)
    : m_link(link), m_memory(memory ? std::move(memory) : std::make_shared<VirtualMouseMemory>()) {}

void VirtualMouse::OnAttached(const std::weak_ptr<VirtualDevice>& device) {
    std::lock_guard lock(m_mutex);
    m_device = device;
}

void VirtualMouse::SetOnline(bool online) {
    std::lock_guard lock(m_mutex);
    m_online = online;
}

void VirtualMouse::DropAnswers(int count) {
    std::lock_guard lock(m_mutex);
    m_dropAnswers = count;
}

void VirtualMouse::FailCommand(uint8_t command, int chunkIndex, uint8_t status) {
    std::lock_guard lock(m_mutex);
    // A negative chunkIndex is treated as 0, so the very next request with that code fails.
    m_fault = CommandFault{true, command, std::max(0, chunkIndex), status};
}

void VirtualMouse::ClearFaults() {
    std::lock_guard lock(m_mutex);
    m_dropAnswers = 0;
    m_fault = CommandFault{};
    // Clearing faults also brings a receiver link back on line.
    m_online = true;
}

std::vector<VirtualMouse::Request> VirtualMouse::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void VirtualMouse::ClearRequests() {
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

bool VirtualMouse::OnOutputReport(VirtualDevice& device, size_t index,
                                  std::span<const uint8_t> report) {
    // Reports that are empty, carry another report ID or arrive outside the command collection are
    // ignored, but are still reported as handled.
    if (report.empty() || report[0] != kCommandReportId ||
        index != CollectionIndex(device, kCommandCollection, index))
        return true;
    uint8_t request[kReportLength] = {};
    // Short reports are zero-padded to 64 bytes and longer ones are cut, so the code below can
    // always index up to byte 63.
    std::memcpy(request, report.data(), std::min(report.size(), kReportLength));
    std::array<uint8_t, kReportLength> answer{};
    {
        std::lock_guard lock(m_mutex);
        Request logged;
        std::memcpy(logged.report.data(), request, kReportLength);
        // When the log reaches 8192 entries, its oldest 4096 are removed before the new one is
        // added.
        if (m_requests.size() >= kMaxLoggedRequests)
            m_requests.erase(m_requests.begin(), m_requests.begin() + static_cast<std::ptrdiff_t>(
                                                                          kMaxLoggedRequests / 2));
        const uint8_t code = request[3];
        bool faultHit = false;
        // remaining counts down the matching requests that pass; the one that finds it at zero
        // takes the fault and disarms it. Example: FailCommand(0x06, 2, s) lets two 0x06 requests
        // through and fails the third. Dropped requests count too, because this check runs before
        // the drop check.
        if (m_fault.armed && m_fault.command == code) {
            if (m_fault.remaining == 0) {
                faultHit = true;
                m_fault.armed = false;
            } else {
                --m_fault.remaining;
            }
        }
        // A positive count drops that many requests; a negative count is never decremented and so
        // drops all of them. A dropped request is logged as unanswered, and nothing is queued for
        // it.
        if (m_dropAnswers != 0) {
            if (m_dropAnswers > 0)
                --m_dropAnswers;
            m_requests.push_back(logged);
            return true;
        }
        answer[0] = kCommandReportId;
        std::memcpy(answer.data() + 3, request + 3, 4);  // echo code, length, offset
        // The request's checksum must equal CommandReportSum over the request, low byte in byte 1
        // and high byte in byte 2.
        const bool checksumOk = request[1] == (CommandReportSum(request) & 0xFF) &&
                                request[2] == (CommandReportSum(request) >> 8);
        // While off line, the receiver answers every request, even one with a bad checksum, with
        // the off-line code and an OK status, and carries nothing out.
        if (m_link == Link::Receiver && !m_online) {
            answer[3] = kOfflineCode;
            answer[7] = kStatusOk;
        } else if (!checksumOk) {
            answer[7] = kStatusRejected;
        } else if (faultHit) {
            answer[7] = m_fault.status;
        } else {
            answer[7] = Execute(request, answer.data() + kPayload);
        }
        // The checksum is computed after the status and data are in place, so it covers them.
        const uint16_t sum = CommandReportSum(answer.data());
        answer[1] = static_cast<uint8_t>(sum & 0xFF);
        answer[2] = static_cast<uint8_t>(sum >> 8);
        logged.answered = true;
        logged.status = answer[7];
        logged.answerCode = answer[3];
        m_requests.push_back(logged);
    }
    // The answer is queued after the lock has been released.
    device.QueueInput(index, answer);
    return true;
}

uint8_t VirtualMouse::Execute(const uint8_t* request, uint8_t* data) {
    const uint8_t code = request[3];
    const size_t length = request[4];
    // The offset is little-endian in bytes 5 and 6: 0x10, 0x01 gives 0x0110, that is 272.
    const size_t offset = size_t{request[5]} | size_t{request[6]} << 8;
    const uint8_t* payload = request + kPayload;
    // The receiver link caps a transfer at 24 bytes and the cable at 56; a longer length is
    // rejected even when the range fits.
    const size_t maxPayload = m_link == Link::Receiver ? kMaxReceiverPayload : kMaxCablePayload;
    uint8_t status = kStatusOk;
    auto read = [&](const uint8_t* memory, size_t size) {
        if (length > maxPayload || !RangeInside(offset, length, size)) {
            status = kStatusRejected;
            return;
        }
        std::memcpy(data, memory + offset, length);
    };
    auto write = [&](uint8_t* memory, size_t size, bool& changed) {
        if (length > maxPayload || !RangeInside(offset, length, size)) {
            status = kStatusRejected;
            return;
        }
        std::memcpy(memory + offset, payload, length);
        changed = true;
    };
    bool endOfSettings = false;
    bool written = false;
    m_memory->Access([&](VirtualMouseState& s, bool& changed) {
        switch (code) {
            case 0x01:
                m_inSettings = true;
                break;
            case 0x02:
                m_inSettings = false;
                endOfSettings = true;
                break;
            case 0x03:
                read(s.info.data(), s.info.size());
                break;
            case 0x05:
                read(s.records.data(), s.records.size());
                break;
            case 0x06:
                write(s.records.data(), s.records.size(), changed);
                break;
            case 0x07:
                read(s.keyTable.data(), s.keyTable.size());
                break;
            case 0x09:
                // Key-table writes stop at KeyCount entries of three bytes, capped at the 512-byte
                // table. With the default 16 keys, only bytes 0 to 47 can be written.
                write(s.keyTable.data(), std::min<size_t>(size_t{s.KeyCount()} * 3, 512), changed);
                break;
            case 0x15:
                // Macro writes are limited to MacroCapacity at 128 bytes per unit, so the default
                // 16 units allow 2048 bytes.
                write(s.macroMemory.data(), std::min(s.MacroCapacity(), s.macroMemory.size()),
                      changed);
                break;
            case 0x17:
                write(s.shootMemory.data(), s.shootMemory.size(), changed);
                break;
            case 0xAA:
                data[0] = 0xFF;  // on line
                break;
            default:  // live frames and the keyboard's other memories are not the mouse's
                status = kStatusRejected;
                break;
        }
        // Copied out here because changed belongs to the Access call and cannot be read after it
        // returns.
        written = changed;
    });
    // The state is flushed when 0x02 ends a settings session, or after a write made outside a
    // session; writes inside a session wait for its end. A failed flush replaces any status with
    // kStatusFailed.
    if ((endOfSettings || (written && !m_inSettings)) && !m_memory->Flush())
        status = kStatusFailed;
    return status;
}

bool VirtualMouse::Announce(uint16_t code) {
    std::shared_ptr<VirtualDevice> device;
    {
        std::lock_guard lock(m_mutex);
        // Only the device pointer is taken under the lock; the report is queued without it.
        device = m_device.lock();
    }
    if (!device)
        return false;
    // The event report is the report ID followed by the code, low byte first.
    const uint8_t report[3] = {kEventReportId, static_cast<uint8_t>(code & 0xFF),
                               static_cast<uint8_t>(code >> 8)};
    device->QueueInput(CollectionIndex(*device, kEventCollection, 1), report);
    return true;
}

bool VirtualMouse::SwitchProfile(uint8_t profile) {
    // Only profiles 0 to 3 exist.
    if (profile >= VirtualMouseState::kProfileCount)
        return false;
    m_memory->Access([profile](VirtualMouseState& s, bool& changed) {
        // Byte 0 of the record memory is the active profile.
        s.records[0] = profile;
        changed = true;
    });
    const bool kept = m_memory->Flush();
    // The flush is made even when no device is attached. The result is true only when the
    // announcement was queued and the flush succeeded. Example: profile 2 announces 0x1002.
    return Announce(static_cast<uint16_t>(0x1000 | profile)) && kept;
}

}  // namespace ravo::virt
