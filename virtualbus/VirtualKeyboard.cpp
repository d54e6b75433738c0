/*
 * Answers the vendor command reports written to a virtual keyboard's command collection and queues
 * its replies, announcements and typed keys as input reports. A command report uses byte 0 for the
 * ID, bytes 1 and 2 for a 16-bit checksum, byte 3 for the command code, byte 4 for the payload
 * length, bytes 5 and 6 for a little-endian offset, byte 7 for the status, and bytes 8 onward for
 * the payload. OnOutputReport logs each request, applies any armed fault and builds the answers
 * under m_mutex, and hands the command to Execute while the mutex is still held. Input is queued
 * on the device only after the mutex is released. Reads and writes go to the VirtualKeyboardMemory
 * shared with the other link, which saves changes to flash when the keyboard applies them.
 */
#include "virtualbus/VirtualKeyboard.h"

#include "virtualbus/KeyboardInterfaces.h"

#include <algorithm>
#include <cstring>

namespace ravo::virt {

namespace {

// Every command report and answer is handled as 64 bytes.
constexpr size_t kReportLength = 64;
// The header takes 8 bytes, so a cable payload can be at most 64 - 8 = 56 bytes.
constexpr size_t kPayload = 8;
constexpr size_t kMaxPayload = kReportLength - kPayload;
// The receiver's radio hop carries at most this many payload bytes per chunk.
constexpr size_t kMaxReceiverPayload = 24;

// Collection numbers given to CollectionIndex to pick the command, event and key interfaces of the
// device.
constexpr uint8_t kCommandCollection = 4;
constexpr uint8_t kEventCollection = 3;
constexpr uint8_t kKeyCollection = 1;
// Key collection report: ID, modifier bits (0xE0..0xE7), bits of usages 0x00..0x77.
constexpr size_t kKeyReportBytes = 17;
// Bytes 2..16 of the key report are 15 bytes, or 120 bits, which cover usages 0x00..0x77.
constexpr uint8_t kLastBitmapUsage = 0x77;

}  // namespace

// With no memory given, the link gets fresh default memory of its own, so it is a keyboard by
// itself rather than one of two links to the same keyboard.
VirtualKeyboard::VirtualKeyboard(Link link, std::shared_ptr<VirtualKeyboardMemory> memory)
    : m_link(link),
      m_memory(memory ? std::move(memory) : std::make_shared<VirtualKeyboardMemory>()) {}

void VirtualKeyboard::OnAttached(const std::weak_ptr<VirtualDevice>& device) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_device = device;
}

void VirtualKeyboard::SetOnline(bool online) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_online = online;
}

void VirtualKeyboard::DropAnswers(int count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dropAnswers = count;
}

void VirtualKeyboard::StaleAnswersBeforeNext(int count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A negative count counts as zero here. DropAnswers is different: there a negative count is
    // kept and drops every request.
    m_staleAnswers = std::max(0, count);
}

void VirtualKeyboard::FailChunk(uint8_t command, int chunkIndex, uint8_t status) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // There is one chunk-fault slot, so this replaces any armed FailChunk or VanishAtChunk. A
    // negative index becomes 0, which is the next request with that code.
    m_chunkFault = ChunkFault{true, command, std::max(0, chunkIndex), status, false, {}};
}

void VirtualKeyboard::VanishAtChunk(uint8_t command, int chunkIndex,
                                    std::function<void()> onVanish) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_chunkFault = ChunkFault{true, command, std::max(0, chunkIndex), 0, true, std::move(onVanish)};
}

// Also brings back a vanished keyboard. It does not change the online flag, the request log or the
// resume count.
void VirtualKeyboard::ClearFaults() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dropAnswers = 0;
    m_staleAnswers = 0;
    m_chunkFault = ChunkFault{};
    m_vanished = false;
}

std::vector<VirtualKeyboard::Request> VirtualKeyboard::Requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

size_t VirtualKeyboard::RequestCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests.size();
}

void VirtualKeyboard::ClearRequests() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

void VirtualKeyboard::LogLocked(const Request& request) {
    // At 8192 entries the oldest 4096 are erased, so the log then holds between 4097 and 8192
    // requests.
    if (m_requests.size() >= kMaxLoggedRequests)
        m_requests.erase(m_requests.begin(),
                         m_requests.begin() + static_cast<std::ptrdiff_t>(kMaxLoggedRequests / 2));
    m_requests.push_back(request);
}

int VirtualKeyboard::ResumeCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_resumeCount;
}

// The sum is taken over the finished report, so this must run after the code, status and data
// bytes are final.
void VirtualKeyboard::Seal(Answer& answer) {
    const uint16_t sum = CommandReportSum(answer.bytes.data());
    answer.bytes[1] = static_cast<uint8_t>(sum & 0xFF);
    answer.bytes[2] = static_cast<uint8_t>(sum >> 8);
}

bool VirtualKeyboard::OnOutputReport(VirtualDevice& device, size_t index,
                                     std::span<const uint8_t> report) {
    // Non-command reports and writes to any interface other than the command collection are
    // accepted without an answer and are not logged.
    if (report.empty() || report[0] != kKeyboardCommandReportId ||
        index != CollectionIndex(device, kCommandCollection, index))
        return true;  // not a command report: nothing to answer

    // The request is padded with zeros to 64 bytes, so a short report reads as zeros past its end.
    uint8_t request[kReportLength] = {};
    std::memcpy(request, report.data(), std::min(report.size(), kReportLength));
    const uint8_t code = request[3];

    // Up to two stale answers and the real one, queued after the lock is released.
    Answer answers[3];
    size_t answerCount = 0;
    std::function<void()> onVanish;
    bool fail = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Request logged;
        std::memcpy(logged.report.data(), request, kReportLength);
        // This records the length as written, even when the report was longer than the 64 bytes
        // kept.
        logged.length = report.size();

        bool chunkHit = false;
        // Each matching request counts remaining down until the hit. For FailChunk(0x06, 2, s),
        // the first two 0x06 requests take remaining from 2 to 1 to 0, and the third is hit. The
        // fault then disarms.
        if (m_chunkFault.armed && m_chunkFault.command == code) {
            if (m_chunkFault.remaining == 0) {
                chunkHit = true;
                m_chunkFault.armed = false;
            } else {
                --m_chunkFault.remaining;
            }
        }
        if (chunkHit && m_chunkFault.vanish) {
            m_vanished = true;
            onVanish = std::move(m_chunkFault.onVanish);
        }
        // Once vanished, every command report is logged unanswered and the write fails until
        // ClearFaults.
        if (m_vanished) {
            LogLocked(logged);
            fail = true;
        } else if (m_dropAnswers != 0) {
            if (m_dropAnswers > 0)
                --m_dropAnswers;
            LogLocked(logged);
        } else {
            // At most two stale answers are sent, and any count left over is discarded. A stale
            // answer carries the previous code, or, when that equals this one, the code with bit 7
            // flipped (0x06 after 0x06 gives 0x86), so it never matches the current request.
            for (; m_staleAnswers > 0 && answerCount < 2; --m_staleAnswers) {
                Answer& stale = answers[answerCount++];
                stale.bytes[0] = kKeyboardCommandReportId;
                stale.bytes[3] =
                    (m_lastCommand != code) ? m_lastCommand : static_cast<uint8_t>(code ^ 0x80);
                Seal(stale);
            }
            m_staleAnswers = 0;

            Answer& answer = answers[answerCount++];
            answer.bytes[0] = kKeyboardCommandReportId;
            std::memcpy(answer.bytes.data() + 3, request + 3, 4);  // echo code, length, offset
            // The request is checked against bytes 1 and 2 as sent, before any command is carried
            // out.
            const bool checksumOk = request[1] == (CommandReportSum(request) & 0xFF) &&
                                    request[2] == (CommandReportSum(request) >> 8);
            // An offline receiver takes precedence over the checksum and chunk checks. It answers
            // 0xAA with status OK and runs no command, though a chunk hit is still used up.
            if (m_link == Link::Receiver && !m_online) {
                answer.bytes[3] = kOfflineCode;
                answer.bytes[7] = kStatusOk;
            } else if (!checksumOk) {
                answer.bytes[7] = kStatusRejected;
            } else if (chunkHit) {
                answer.bytes[7] = m_chunkFault.status;
            } else {
                Execute(request, answer);
            }
            Seal(answer);
            logged.answered = true;
            logged.status = answer.bytes[7];
            LogLocked(logged);
        }
        // Updated for every command report, including dropped and failed ones, so stale answers
        // copy the most recent code seen.
        m_lastCommand = code;
    }

    // Runs before the write returns false, outside the mutex, because it may unplug the device
    // from the bus.
    if (onVanish)
        onVanish();
    if (fail)
        return false;
    // Stale answers are queued first, then the real one, on the interface that was written.
    for (size_t i = 0; i < answerCount; ++i)
        device.QueueInput(index, answers[i].bytes);
    return true;
}

void VirtualKeyboard::Execute(const uint8_t* request, Answer& answer) {
    const uint8_t code = request[3];
    const size_t length = request[4];
    // Little-endian, so offset bytes 0x10, 0x02 give 0x0210.
    const size_t offset = size_t{request[5]} | size_t{request[6]} << 8;
    uint8_t* data = answer.bytes.data() + kPayload;
    const uint8_t* payload = request + kPayload;
    uint8_t status = kStatusOk;
    // A receiver link takes at most 24 payload bytes per request and a cable link 56. A larger
    // length is rejected even when it fits the memory.
    const size_t maxPayload = m_link == Link::Receiver ? kMaxReceiverPayload : kMaxPayload;

    auto read = [&](const uint8_t* memory, size_t size) {
        // A rejected read leaves the data bytes at zero.
        if (length > maxPayload || !RangeInside(offset, length, size)) {
            status = kStatusRejected;
            return;
        }
        std::memcpy(data, memory + offset, length);
    };
    // Stores the payload; `lasting` changes are the keyboard's flash and are saved.
    auto write = [&](uint8_t* memory, size_t size, bool& changed, bool lasting) {
        if (length > maxPayload || !RangeInside(offset, length, size)) {
            status = kStatusRejected;
            return;
        }
        std::memcpy(memory + offset, payload, length);
        if (lasting)
            changed = true;
    };

    bool endOfSettings = false;
    bool written = false;
    // Execute is called from OnOutputReport with m_mutex held, which covers m_inSettings and
    // m_resumeCount changed here.
    m_memory->Access([&](VirtualKeyboardState& s, bool& changed) {
        switch (code) {
            case 0x01:  // begin settings
                m_inSettings = true;
                break;
            case 0x02:  // end settings: what was written takes effect
                m_inSettings = false;
                endOfSettings = true;
                break;
            case 0x03:
                read(s.info.data(), s.info.size());
                break;
            case 0x05:
                read(s.lightMemory.data(), s.lightMemory.size());
                break;
            case 0x06:
                write(s.lightMemory.data(), s.lightMemory.size(), changed, true);
                break;
            case 0x07:
                read(s.keyTable.data(), s.keyTable.size());
                break;
            case 0x09:
                write(s.keyTable.data(), s.keyTable.size(), changed, true);
                break;
            case 0x0B:
                write(s.colourPages.data(), s.colourPages.size(), changed, true);
                break;
            case 0x12:
                // The live frame is written with lasting false, so it never sets changed and never
                // triggers a save.
                write(s.liveFrame.data(), s.liveFrame.size(), changed, false);
                break;
            case 0x15:
                // Macro writes are bounded by whichever is smaller, MacroCapacity or the array
                // size.
                write(s.macroMemory.data(), std::min(s.MacroCapacity(), s.macroMemory.size()),
                      changed, true);
                break;
            case 0x1A:
                read(s.power.data(), s.power.size());
                // Reached through its receiver the keyboard is not on its cable.
                if (status == kStatusOk && m_link == Link::Receiver && offset <= 1 &&
                    offset + length > 1 && s.power[1] == 0)
                    data[1 - offset] = 2;
                break;
            case 0x1B:
                read(s.ledMap.data(), s.ledMap.size());
                break;
            case 0x1C:  // the program takes lighting back
                ++m_resumeCount;
                break;
            case 0xAA:
                data[0] = 0xFF;  // on line
                break;
            default:  // 0x17 and unknown codes are not this keyboard's
                status = kStatusRejected;
                break;
        }
        written = changed;
    });
    // Like flash, changes last once the keyboard applies them: at the end of a settings
    // sequence, or at once when they arrive outside one. A flash write that fails is the
    // keyboard's failure status, so the program learns its settings were not kept.
    if ((endOfSettings || (written && !m_inSettings)) && !m_memory->Flush())
        status = kStatusFailed;
    answer.bytes[7] = status;
}

bool VirtualKeyboard::Announce(uint16_t code) {
    std::shared_ptr<VirtualDevice> device;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The vanished flag and the device are read under the mutex, and the report is queued
        // after the mutex is released.
        if (m_vanished)
            return false;
        device = m_device.lock();
    }
    if (!device)
        return false;
    // The code goes out little-endian after the ID, so profile 2 (0x1002) is sent as ID, 0x02,
    // 0x10.
    const uint8_t report[3] = {kKeyboardEventReportId, static_cast<uint8_t>(code & 0xFF),
                               static_cast<uint8_t>(code >> 8)};
    device->QueueInput(CollectionIndex(*device, kEventCollection, kKeyboardEventInterface), report);
    return true;
}

bool VirtualKeyboard::TypeKey(uint8_t usage) {
    std::array<uint8_t, kKeyReportBytes> pressed{};
    pressed[0] = kKeyboardNkroReportId;
    // A modifier sets one bit of byte 1, so 0xE1 gives 0x02. Usage 0x04 sets bit 4 of byte 2
    // (0x10), and 0x77 sets bit 7 of byte 16. Usages 0x78..0xDF and above 0xE7 are refused.
    if (usage >= 0xE0 && usage <= 0xE7)
        pressed[1] = static_cast<uint8_t>(1u << (usage - 0xE0));
    else if (usage <= kLastBitmapUsage)
        pressed[2 + usage / 8] = static_cast<uint8_t>(1u << (usage % 8));
    else
        return false;
    std::shared_ptr<VirtualDevice> device;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_vanished)
            return false;
        device = m_device.lock();
    }
    if (!device)
        return false;
    // Passing InterfaceCount as the fallback makes an out-of-range index mean no key collection
    // was found.
    const size_t index = CollectionIndex(*device, kKeyCollection, device->InterfaceCount());
    if (index >= device->InterfaceCount())
        return false;
    std::array<uint8_t, kKeyReportBytes> released{};
    released[0] = kKeyboardNkroReportId;
    // The press and the all-zero release are queued back to back, so a reader sees one full
    // keystroke.
    device->QueueInput(index, pressed);
    device->QueueInput(index, released);
    return true;
}

bool VirtualKeyboard::SwitchProfile(uint8_t profile) {
    if (profile >= VirtualKeyboardState::kRecordCount)
        return false;
    // The active record is kept in lightMemory[0].
    const bool kept =
        m_memory->Edit([profile](VirtualKeyboardState& s) { s.lightMemory[0] = profile; });
    // Announce is called even when the save failed, so the program is told either way, and the
    // result reports both.
    return Announce(static_cast<uint16_t>(kCodeProfile | profile)) && kept;
}

bool VirtualKeyboard::ChangeOnKeyboard(const std::function<void(VirtualKeyboardState&)>& change) {
    const bool kept = m_memory->Edit(change);
    // The change is applied first and 0x401 is announced after it, whether or not it was saved.
    return Announce(kCodeResync) && kept;
}

}  // namespace ravo::virt
