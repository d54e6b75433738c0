/*
 * Builds whole keyboard operations out of the single protocol commands. The settings sequences
 * send Begin, run their reads or writes, and finish through Close, which always sends End and
 * keeps the first failure. The key-table sequences first read the 34-byte device information block
 * and size the link's block from its key count. The macro write checks the image against the macro
 * memory reported in that same block. The live frame, status and online helpers send no Begin or
 * End and wrap a single command.
 */
#include "device/protocol/KeyboardSequences.h"

#include "device/protocol/KeyboardCommands.h"

#include <algorithm>

namespace ravo::keyboard {

namespace {

// The first failure wins; the End that closes a begun sequence is still sent.
int32_t Close(CommandLink& link, int32_t result) {
    // End is sent whatever came before. For example, a result of -102 with End giving 1 returns
    // -102, and a result of 1 with End giving 0 returns 0.
    const int32_t end = EndSettings(link, 1);
    return result != kCommandOk ? result : end;
}

}  // namespace

int32_t ReadEverything(CommandLink& link, std::span<uint8_t, 34> info,
                       std::span<uint8_t, 512> keyTable, std::span<uint8_t, 512> keyIndex) {
    // A closed link returns here, before Begin, so no End is owed.
    if (!link.IsOpen())
        return kCommandNoAnswer;
    int32_t r = BeginSettings(link);
    if (r != kCommandOk)
        return r;
    r = ReadDeviceInfo(link, info);
    if (r != kCommandOk)
        return Close(link, r);
    // The key table and key index are read in blocks of key count × 3 bytes. For example, a key
    // count of 87 gives 261 bytes of each 512-byte table.
    if (!link.SetBlockSize(static_cast<uint32_t>(info[kDeviceInfoKeyCount]) * 3))
        return kBadDeviceData;
    std::fill(keyTable.begin(), keyTable.end(), 0);
    std::fill(keyIndex.begin(), keyIndex.end(), 0);
    r = ReadKeyTable(link, keyTable);
    // The key index is read only after the key table succeeded. Either way Close sends End and
    // reports the first failure.
    if (r == kCommandOk)
        r = ReadKeyIndex(link, keyIndex);
    return Close(link, r);
}

int32_t ReadLightRecord(CommandLink& link, std::span<uint8_t, 26> record, uint8_t* recordNumber) {
    if (!link.IsOpen())
        return kCommandNoAnswer;
    uint8_t active = 0;
    // Byte 0 of device memory holds the active record number. It is read on its own, one byte at
    // offset 0.
    int32_t r = ReadMemory(link, std::span<uint8_t>(&active, 1), 0);
    if (r != kCommandOk)
        return r;
    if (active >= kLightRecordCount)
        active = 0;
    // The record starts at active × 25. For example, record 3 is read as 26 bytes from offset 75.
    r = ReadMemory(link, record, active * kLightRecordStride);
    if (r == kCommandOk && recordNumber != nullptr)
        *recordNumber = active;
    return r;
}

int32_t WriteLightRecord(CommandLink& link, std::span<const uint8_t, 26> record,
                         uint8_t recordNumber) {
    if (!link.IsOpen() || recordNumber >= kLightRecordCount)
        return kCommandNoAnswer;
    int32_t r = BeginSettings(link);
    if (r != kCommandOk)
        return r;
    r = WriteMemory(link, record, recordNumber * kLightRecordStride);
    return Close(link, r);
}

int32_t WriteKeyTable(CommandLink& link, std::span<const uint8_t, 512> image) {
    if (!link.IsOpen())
        return kCommandNoAnswer;
    uint8_t info[kDeviceInfoLength] = {};
    // The information block is read outside Begin/End, only to learn the key count that sizes the
    // page written below.
    int32_t r = ReadDeviceInfo(link, info);
    if (r != kCommandOk)
        return r;
    // The page written is key count * 3 bytes of the 512-byte image, never more.
    if (!link.SetBlockSize(static_cast<uint32_t>(info[kDeviceInfoKeyCount]) * 3))
        return kBadDeviceData;
    r = BeginSettings(link);
    if (r != kCommandOk)
        return r;
    r = WriteKeyTablePage(link, image, 0);
    return Close(link, r);
}

int32_t WriteMacros(CommandLink& link, std::span<const uint8_t> image) {
    // Success is reported as 0 here, so a no-answer result from a command is turned into
    // kCommandWriteFailed and can never be taken for success.
    auto failure = [](int32_t r) { return r == kCommandNoAnswer ? kCommandWriteFailed : r; };
    if (!link.IsOpen())
        return kCommandWriteFailed;
    uint8_t info[kDeviceInfoLength] = {};
    int32_t r = ReadDeviceInfo(link, info);
    if (r != kCommandOk)
        return failure(r);
    // Macro memory is the reported unit count × 128 bytes. For example, 4 units give 512 bytes.
    const size_t capacity = info[kDeviceInfoMacroUnits] * kMacroUnitBytes;
    if (image.size() > capacity)
        return static_cast<int32_t>((image.size() - capacity) / 4 + 1);
    r = BeginSettings(link);
    if (r != kCommandOk)
        return failure(r);
    // The End sent by Close follows the image write even when that write failed.
    r = Close(link, WriteMacroImage(link, image));
    return r == kCommandOk ? 0 : failure(r);
}

int32_t WriteCustomColours(CommandLink& link, std::span<const uint8_t> page, uint32_t customGroup) {
    return WriteColourPage(link, page, customGroup, kColourPageStride);
}

int32_t SendLiveFrame(CommandLink& link, std::span<const uint8_t, 384> frame) {
    // Through the receiver the frame is reported as taken without calling StreamLighting.
    if (link.IsReceiverMode())
        return kCommandOk;
    return StreamLighting(link, frame);
}

int32_t ReadPowerStatus(CommandLink& link, std::span<uint8_t, 6> status) {
    if (!link.IsOpen())
        return kCommandNoAnswer;
    if (!QueryOnline(link))
        return kCommandOffline;
    // Asks for exactly the six status bytes at offset 0, in one request.
    const int32_t r = ReadStatus(link, status, static_cast<uint8_t>(status.size()), 0);
    if (r == kCommandOk)
        status[3] = link.IsReceiverMode() ? 1 : 0;
    return r;
}

bool IsReceiverOnline(CommandLink& link) {
    // The online query is sent only when the link is open and in receiver mode, because the &&
    // stops at the first false.
    return link.IsOpen() && link.IsReceiverMode() && QueryOnline(link);
}

int32_t TakeLightingBack(CommandLink& link) {
    return ResumeLighting(link);
}

}  // namespace ravo::keyboard
