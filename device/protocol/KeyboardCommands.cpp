/*
 * Builds the keyboard's vendor commands on top of CommandLink's exchange. Each request is a
 * 64-byte report holding the report ID, the code at byte 3, a length at byte 4, a little-endian
 * 16-bit offset at bytes 5 and 6, and a payload from byte 8; the checksum is set last. An answer
 * is accepted only when it echoes the code, and its status sits in byte 7. Bulk transfers are
 * split into chunks, each one exchange under the command or stream lock, which is taken before
 * Exchange takes the I/O lock, as the link's lock order requires.
 */
#include "device/protocol/KeyboardCommands.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace ravo {

namespace {

// A range may end exactly at this limit, so the last byte it can reach is at offset 0xFFFF.
constexpr uint32_t kOffsetLimit = 0x10000;  // device offsets are 16-bit

enum class LockKind { Command, Stream, None };

// None yields no outer lock, so such chunks are serialised only by the I/O lock inside Exchange.
std::recursive_mutex* LockOf(CommandLink& link, LockKind kind) {
    switch (kind) {
        case LockKind::Command:
            return &link.CommandLock();
        case LockKind::Stream:
            return &link.StreamLock();
        case LockKind::None:
            break;
    }
    return nullptr;
}

// The checksum covers bytes 3 to 63, so callers must copy any payload before calling SetChecksum.
void BuildRequest(uint8_t* request, uint8_t code, uint8_t length, uint16_t offset) {
    std::memset(request, 0, CommandLink::kReportLength);
    request[0] = CommandLink::kReportId;
    request[3] = code;
    request[4] = length;
    request[5] = static_cast<uint8_t>(offset & 0xFF);
    request[6] = static_cast<uint8_t>(offset >> 8);
}

// An answer read by the exchange is this command's only when it echoes the code; after two
// stale answers the buffer holds another command's data, which must not pass for ours.
int32_t Judge(int32_t exchanged, const uint8_t* answer, uint8_t code) {
    // Results such as -1, 0 and -101 pass through unchanged.
    if (exchanged != kCommandOk)
        return exchanged;
    // A mismatched code is reported as no answer rather than letting the data through.
    if (answer[3] != code)
        return kCommandNoAnswer;
    if (answer[7] == kStatusRejected)
        return kCommandRejected;
    if (answer[7] == kStatusFailed)
        return kCommandFailed;
    return kCommandOk;
}

// The answer buffer must hold 64 bytes, since the full report is asked for.
int32_t Simple(CommandLink& link, uint8_t code, uint8_t* answer) {
    uint8_t request[CommandLink::kReportLength];
    BuildRequest(request, code, 0, 0);
    CommandLink::SetChecksum(request);
    std::lock_guard<std::recursive_mutex> lock(link.CommandLock());
    const int32_t r =
        link.Exchange(request, sizeof(request), answer, CommandLink::kReportLength, nullptr);
    return Judge(r, answer, code);
}

// Checking base first keeps the subtraction from wrapping, and subtracting avoids overflowing base
// + total. Example: with base 0xFFF0, a total of 16 fits and 17 does not.
bool RangeFits(uint32_t base, size_t total) {
    return base <= kOffsetLimit && total <= kOffsetLimit - base;
}

// Reads total bytes at base into buffer, chunk by chunk.
int32_t ChunkedRead(CommandLink& link, uint8_t code, std::span<uint8_t> buffer, size_t total,
                    uint32_t base, LockKind lockKind) {
    // Bytes of the buffer past total are left untouched.
    if (total > buffer.size() || !RangeFits(base, total))
        return kCommandNoAnswer;
    // An answer carries at most 56 payload bytes. A chunk of 0 would never advance the loop, hence
    // the guard below.
    const size_t chunk = std::min<size_t>(link.ChunkSize(), CommandLink::kMaxPayload);
    if (chunk == 0)
        return kCommandNoAnswer;
    std::recursive_mutex* mutex = LockOf(link, lockKind);
    // Example: 100 bytes by cable (chunk 56) take offsets 0 and 56, the second chunk 44 bytes
    // long; by receiver (chunk 24) they take five exchanges, the last of 4 bytes.
    for (size_t offset = 0; offset < total; offset += chunk) {
        const size_t length = std::min(chunk, total - offset);
        uint8_t request[CommandLink::kReportLength];
        uint8_t answer[CommandLink::kReportLength];
        // The length fits a byte because chunks are at most 56, and RangeFits keeps base + offset
        // below 0x10000.
        BuildRequest(request, code, static_cast<uint8_t>(length),
                     static_cast<uint16_t>(base + offset));
        CommandLink::SetChecksum(request);
        int32_t r;
        {
            // The lock is held for one chunk only, so other threads' commands can run between
            // chunks; a default unique_lock holds nothing when there is no mutex.
            std::unique_lock<std::recursive_mutex> lock;
            if (mutex != nullptr)
                lock = std::unique_lock<std::recursive_mutex>(*mutex);
            r = Judge(link.Exchange(request, sizeof(request), answer, sizeof(answer), nullptr),
                      answer, code);
        }
        // The first failing chunk ends the read; chunks read before it stay in the buffer.
        if (r != kCommandOk)
            return r;
        std::memcpy(buffer.data() + offset, answer + CommandLink::kPayloadOffset, length);
    }
    return kCommandOk;
}

enum class Transport { Full, Stream };

// The caller's chunk size is capped to the 56-byte payload as in ChunkedRead.
int32_t ChunkedWrite(CommandLink& link, uint8_t code, std::span<const uint8_t> data, uint32_t base,
                     size_t chunkSize, LockKind lockKind, Transport transport = Transport::Full) {
    if (!RangeFits(base, data.size()))
        return kCommandNoAnswer;
    const size_t chunk = std::min(chunkSize, CommandLink::kMaxPayload);
    if (chunk == 0)
        return kCommandNoAnswer;
    std::recursive_mutex* mutex = LockOf(link, lockKind);
    const size_t total = data.size();
    for (size_t offset = 0; offset < total; offset += chunk) {
        const size_t length = std::min(chunk, total - offset);
        // Streamed chunks are dropped, not retried, while an ordinary exchange is busy, and all of
        // them are skipped in receiver mode, where the result is still 1. Both checks run before
        // the lock, so they are hints only.
        if (transport == Transport::Stream) {
            if (link.IsBusy()) {
                qCDebug(lcCommandReports, "放弃灯光数据");
                continue;
            }
            if (link.IsReceiverMode())
                continue;
        }
        uint8_t request[CommandLink::kReportLength];
        uint8_t answer[CommandLink::kReportLength];
        BuildRequest(request, code, static_cast<uint8_t>(length),
                     static_cast<uint16_t>(base + offset));
        std::memcpy(request + CommandLink::kPayloadOffset, data.data() + offset, length);
        CommandLink::SetChecksum(request);
        int32_t r;
        {
            std::unique_lock<std::recursive_mutex> lock;
            if (mutex != nullptr)
                lock = std::unique_lock<std::recursive_mutex>(*mutex);
            if (transport == Transport::Stream) {
                // ExchangeOnce always uses the cable link.
                r = link.ExchangeOnce(request, sizeof(request), answer, sizeof(answer), nullptr);
                // The stream reads whatever answer comes first and is judged by status only.
                if (r == kCommandOk)
                    r = Judge(r, answer, answer[3]);
            } else {
                r = Judge(link.Exchange(request, sizeof(request), answer, sizeof(answer), nullptr),
                          answer, code);
            }
        }
        // Chunks written before a failure remain written on the device.
        if (r != kCommandOk)
            return r;
    }
    return kCommandOk;
}

}  // namespace

int32_t BeginSettings(CommandLink& link) {
    uint8_t answer[CommandLink::kReportLength];
    return Simple(link, cmd::kBeginSettings, answer);
}

// Waits 10 ms before sending; the second argument is ignored.
int32_t EndSettings(CommandLink& link, int /*unused*/) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    uint8_t answer[CommandLink::kReportLength];
    return Simple(link, cmd::kEndSettings, answer);
}

// Reads kDeviceInfoLength bytes from offset 0; a smaller span returns 0 without any exchange.
int32_t ReadDeviceInfo(CommandLink& link, std::span<uint8_t> info) {
    return ChunkedRead(link, cmd::kReadDeviceInfo, info, keyboard::kDeviceInfoLength, 0,
                       LockKind::Command);
}

int32_t ReadMemory(CommandLink& link, std::span<uint8_t> buffer, uint32_t baseOffset) {
    return ChunkedRead(link, cmd::kReadMemory, buffer, buffer.size(), baseOffset,
                       LockKind::Command);
}

int32_t WriteMemory(CommandLink& link, std::span<const uint8_t> data, uint32_t baseOffset) {
    return ChunkedWrite(link, cmd::kWriteMemory, data, baseOffset, link.ChunkSize(),
                        LockKind::Command);
}

// Reads BlockSize bytes, 512 unless SetBlockSize changed it; a smaller buffer returns 0.
int32_t ReadKeyTable(CommandLink& link, std::span<uint8_t> buffer) {
    return ChunkedRead(link, cmd::kReadKeyTable, buffer, link.BlockSize(), 0, LockKind::Command);
}

// Only page 0 is accepted, so the base is always 0; data longer than the block size has only its
// first BlockSize bytes written.
int32_t WriteKeyTablePage(CommandLink& link, std::span<const uint8_t> data, uint32_t page) {
    if (page != 0)
        return kCommandBadPage;
    const size_t total = link.BlockSize();
    if (data.size() < total)
        return kCommandNoAnswer;
    return ChunkedWrite(link, cmd::kWriteKeyTablePage, data.first(total), page * 512,
                        link.ChunkSize(), LockKind::Command);
}

int32_t WriteColourPage(CommandLink& link, std::span<const uint8_t> data, uint32_t unit,
                        uint32_t index) {
    // The 64-bit product cannot wrap before the check: unit 512 with index 3 gives base 1536, and
    // ChunkedWrite then checks base plus the data size.
    const uint64_t base = static_cast<uint64_t>(unit) * index;
    if (base > kOffsetLimit)
        return kCommandNoAnswer;
    return ChunkedWrite(link, cmd::kWriteColourPage, data, static_cast<uint32_t>(base),
                        link.ChunkSize(), LockKind::Stream);
}

// Always written from offset 0 under the stream lock; chunks may be dropped as ChunkedWrite
// describes.
int32_t StreamLighting(CommandLink& link, std::span<const uint8_t> data) {
    return ChunkedWrite(link, cmd::kStreamLighting, data, 0, link.ChunkSize(), LockKind::Stream,
                        Transport::Stream);
}

int32_t WriteMacroImage(CommandLink& link, std::span<const uint8_t> data) {
    return ChunkedWrite(link, cmd::kWriteMacroImage, data, 0, link.ChunkSize(), LockKind::Command);
}

int32_t WriteBlock56(CommandLink& link, std::span<const uint8_t> data) {
    // Under the command lock like every other ordinary command: without it its requests
    // could take the answers of another thread's command.
    // 56 bytes by cable; the receiver's radio hop carries no more than its own chunk size.
    return ChunkedWrite(link, cmd::kWriteBlock56, data, 0,
                        std::min<size_t>(CommandLink::kMaxPayload, link.ChunkSize()),
                        LockKind::Command);
}

// One exchange only. Example: a length of 60 copies 56 answer bytes and zeroes the remaining 4.
int32_t ReadStatus(CommandLink& link, std::span<uint8_t> buffer, uint8_t length, uint16_t offset) {
    if (buffer.size() < length)
        return kCommandNoAnswer;
    uint8_t request[CommandLink::kReportLength];
    uint8_t answer[CommandLink::kReportLength];
    BuildRequest(request, cmd::kReadStatus, length, offset);
    CommandLink::SetChecksum(request);
    int32_t r;
    {
        std::lock_guard<std::recursive_mutex> lock(link.CommandLock());
        r = Judge(link.Exchange(request, sizeof(request), answer, sizeof(answer), nullptr), answer,
                  cmd::kReadStatus);
    }
    if (r != kCommandOk)
        return r;
    // An answer carries at most 56 data bytes; anything asked for beyond them reads as 0.
    const size_t carried = std::min<size_t>(length, CommandLink::kMaxPayload);
    std::memcpy(buffer.data(), answer + CommandLink::kPayloadOffset, carried);
    std::memset(buffer.data() + carried, 0, length - carried);
    return kCommandOk;
}

// A third of the block size, so 512 reads 170 bytes.
int32_t ReadKeyIndex(CommandLink& link, std::span<uint8_t> buffer) {
    return ChunkedRead(link, cmd::kReadKeyIndex, buffer, link.BlockSize() / 3, 0,
                       LockKind::Command);
}

int32_t ResumeLighting(CommandLink& link) {
    uint8_t answer[CommandLink::kReportLength];
    return Simple(link, cmd::kResumeLighting, answer);
}

// By cable the device counts as online without any exchange. By receiver it needs the echoed code,
// 0xFF as the first payload byte and a status other than rejected or failed; an offline result of
// -101 yields false.
bool QueryOnline(CommandLink& link) {
    if (!link.IsReceiverMode())
        return true;
    uint8_t answer[CommandLink::kReportLength];
    uint8_t request[CommandLink::kReportLength];
    BuildRequest(request, cmd::kQueryOnline, 0, 0);
    CommandLink::SetChecksum(request);
    int32_t r;
    {
        std::lock_guard<std::recursive_mutex> lock(link.CommandLock());
        r = link.Exchange(request, sizeof(request), answer, sizeof(answer), nullptr);
    }
    return r == kCommandOk && answer[3] == cmd::kQueryOnline &&
           answer[CommandLink::kPayloadOffset] == 0xFF && answer[7] != kStatusRejected &&
           answer[7] != kStatusFailed;
}

}  // namespace ravo
