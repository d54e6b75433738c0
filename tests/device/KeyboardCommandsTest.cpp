// ctest-labels: asan
// The keyboard command set and its sequences against the virtual keyboard: chunking by link,
// result codes, and keyboards that report values the program must not trust.
#include "device/protocol/KeyboardCommands.h"
#include "device/protocol/KeyboardSequences.h"

#include "tests/device/VirtualKeyboardLink.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace ravo {
namespace {

using test::VirtualKeyboardLink;
using Link = virt::VirtualKeyboard::Link;
using virt::VirtualKeyboardState;

// Command code, length and offset of one request the virtual firmware received, so tests can
// compare request sequences.
struct Sent {
    uint8_t code;
    uint8_t length;
    uint16_t offset;
    friend bool operator==(const Sent&, const Sent&) = default;
};

// Lets gtest print mismatched requests, with the code in hex.
std::ostream& operator<<(std::ostream& os, const Sent& s) {
    return os << "{0x" << std::hex << int(s.code) << std::dec << ", " << int(s.length) << ", "
              << s.offset << "}";
}

// Reads byte 3 as the code, byte 4 as the length and bytes 5..6 as a little-endian offset of each
// recorded request.
std::vector<Sent> SentBy(const virt::VirtualKeyboard& firmware) {
    std::vector<Sent> sent;
    for (const auto& r : firmware.Requests())
        sent.push_back(
            {r.report[3], r.report[4], static_cast<uint16_t>(r.report[5] | r.report[6] << 8)});
    return sent;
}

TEST(KeyboardCommandsTest, DeviceInfoTakesOneExchangeByCableAndTwoThroughTheReceiver) {
    struct Case {
        Link link;
        std::vector<Sent> sent;
    };
    // The 34 info bytes go as one request by cable but as 24 + 10 at offset 24 through the
    // receiver.
    for (const Case& c : {Case{Link::Cable, {{0x03, 34, 0}}},
                          Case{Link::Receiver, {{0x03, 24, 0}, {0x03, 10, 24}}}}) {
        VirtualKeyboardLink kb(c.link);
        std::array<uint8_t, 34> info{};
        EXPECT_EQ(ReadDeviceInfo(kb.link, info), 1);
        EXPECT_EQ(SentBy(*kb.firmware), c.sent);
        // Byte 5 is the key count (126 by default) that later sequences use to size the key table.
        EXPECT_EQ(info[5], 126);
        EXPECT_EQ(info[6], 32);
        EXPECT_EQ(info, kb.State().info);
    }
}

TEST(KeyboardCommandsTest, ChunksOfAReadLandAtTheirOffsets) {
    VirtualKeyboardState state = VirtualKeyboardState::Defaults();
    for (size_t i = 0; i < state.lightMemory.size(); ++i)
        state.lightMemory[i] = static_cast<uint8_t>(i * 7);
    VirtualKeyboardLink kb(Link::Receiver, state);
    std::array<uint8_t, 26> record{};
    // Light memory holds i * 7 at offset i, so each byte shows where it came from. Through the
    // receiver, 26 bytes at offset 50 take a 24-byte chunk at 50 and then 2 bytes at 74.
    EXPECT_EQ(ReadMemory(kb.link, record, 50), 1);
    EXPECT_EQ(SentBy(*kb.firmware), (std::vector<Sent>{{0x05, 24, 50}, {0x05, 2, 74}}));
    for (size_t i = 0; i < record.size(); ++i)
        EXPECT_EQ(record[i], static_cast<uint8_t>((50 + i) * 7)) << i;
}

TEST(KeyboardCommandsTest, StatusBytesBecomeResultCodes) {
    struct Case {
        uint8_t status;
        int32_t result;
    };
    // 0xFF maps to -102 and 0xFE to -103. The other status bytes tried, 0x00 and 0x05, both count
    // as success.
    for (const Case& c : {Case{0xFF, -102}, Case{0xFE, -103}, Case{0x00, 1}, Case{0x05, 1}}) {
        VirtualKeyboardLink kb;
        kb.firmware->FailChunk(0x01, 0, c.status);
        EXPECT_EQ(BeginSettings(kb.link), c.result) << int(c.status);
    }
}

TEST(KeyboardCommandsTest, AnswerToAnotherCommandIsNotTakenForThisOne) {
    VirtualKeyboardLink kb;
    EXPECT_EQ(BeginSettings(kb.link), 1);
    // Queues answers meant for other commands ahead of the next one; the read must return 0 rather
    // than copy them.
    kb.firmware->StaleAnswersBeforeNext(2);
    std::array<uint8_t, 34> info{};
    info.fill(0xEE);
    EXPECT_EQ(ReadDeviceInfo(kb.link, info), 0);
    EXPECT_EQ(info[5], 0xEE);  // nothing of the stale answer was copied
}

TEST(KeyboardCommandsTest, KeyTablePageOtherThanZeroIsRefusedBeforeSending) {
    VirtualKeyboardLink kb;
    std::array<uint8_t, 512> table{};
    // Only page 0 is accepted. Page 1 is refused with -201 before any request goes out.
    EXPECT_EQ(WriteKeyTablePage(kb.link, table, 1), -201);
    EXPECT_EQ(kb.firmware->RequestCount(), 0u);
}

TEST(KeyboardCommandsTest, QueryOnlineByCableSendsNothing) {
    VirtualKeyboardLink kb;
    EXPECT_TRUE(QueryOnline(kb.link));
    EXPECT_EQ(kb.firmware->RequestCount(), 0u);
}

TEST(KeyboardCommandsTest, QueryOnlineThroughTheReceiverAsksTheKeyboard) {
    VirtualKeyboardLink kb(Link::Receiver);
    EXPECT_TRUE(QueryOnline(kb.link));
    // Through the receiver the online check sends a request. Once the keyboard is offline, reads
    // return -101.
    EXPECT_TRUE(keyboard::IsReceiverOnline(kb.link));
    kb.firmware->SetOnline(false);
    EXPECT_FALSE(QueryOnline(kb.link));
    EXPECT_FALSE(keyboard::IsReceiverOnline(kb.link));
    std::array<uint8_t, 6> status{};
    EXPECT_EQ(keyboard::ReadPowerStatus(kb.link, status), -101);
    std::array<uint8_t, 1> active{};
    EXPECT_EQ(ReadMemory(kb.link, active, 0), -101);
}

TEST(KeyboardCommandsTest, ReadEverythingReadsTheTablesOfTheKeyCount) {
    VirtualKeyboardLink kb(Link::Receiver);
    std::array<uint8_t, 34> info{};
    std::array<uint8_t, 512> table{};
    std::array<uint8_t, 512> index{};
    table.fill(0xEE);
    EXPECT_EQ(keyboard::ReadEverything(kb.link, info, table, index), 1);
    // Block size comes from the key count, 126 * 3 = 378 bytes.
    EXPECT_EQ(kb.link.BlockSize(), 126 * 3);
    const auto s = kb.State();
    EXPECT_TRUE(std::equal(table.begin(), table.begin() + 378, s.keyTable.begin()));
    // The table was filled with 0xEE beforehand, so the zeros prove the bytes past the block were
    // cleared.
    EXPECT_TRUE(std::all_of(table.begin() + 378, table.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::equal(index.begin(), index.begin() + 126, s.ledMap.begin()));
    const auto sent = SentBy(*kb.firmware);
    // The sequence opens with code 0x01 and closes with 0x02, which are the begin and end of
    // settings.
    EXPECT_EQ(sent.front().code, 0x01);
    EXPECT_EQ(sent.back().code, 0x02);
}

TEST(KeyboardCommandsTest, KeyCountOf171StopsAfterTheInformationWithoutEnd) {
    for (uint8_t keyCount : {uint8_t{171}, uint8_t{255}}) {
        VirtualKeyboardState state = VirtualKeyboardState::Defaults();
        state.info[5] = keyCount;
        VirtualKeyboardLink kb(Link::Cable, state);
        std::array<uint8_t, 34> info{};
        std::array<uint8_t, 512> table{};
        std::array<uint8_t, 512> index{};
        EXPECT_EQ(keyboard::ReadEverything(kb.link, info, table, index), keyboard::kBadDeviceData);
        // 171 * 3 = 513 exceeds the 512-byte table, so the sequence stops after begin and info
        // with no end. The block size stays at 512.
        EXPECT_EQ(SentBy(*kb.firmware), (std::vector<Sent>{{0x01, 0, 0}, {0x03, 34, 0}}));
        EXPECT_EQ(kb.link.BlockSize(), 512);

        kb.firmware->ClearRequests();
        EXPECT_EQ(keyboard::WriteKeyTable(kb.link, table), keyboard::kBadDeviceData);
        // WriteKeyTable reads only the info before refusing.
        EXPECT_EQ(SentBy(*kb.firmware), (std::vector<Sent>{{0x03, 34, 0}}));
    }
    // 170 keys still fit: 510 bytes.
    VirtualKeyboardState state = VirtualKeyboardState::Defaults();
    state.info[5] = 170;
    VirtualKeyboardLink kb(Link::Cable, state);
    std::array<uint8_t, 34> info{};
    std::array<uint8_t, 512> table{};
    std::array<uint8_t, 512> index{};
    EXPECT_EQ(keyboard::ReadEverything(kb.link, info, table, index), 1);
    // 170 * 3 = 510 fits the table.
    EXPECT_EQ(kb.link.BlockSize(), 510);
}

TEST(KeyboardCommandsTest, WriteKeyTableWritesKeyCountTimesThreeBytesOfPageZero) {
    VirtualKeyboardLink kb;
    std::array<uint8_t, 512> image{};
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i);
    // Each image byte equals its offset, so only the first 378 bytes reaching the keyboard can be
    // checked against the defaults.
    EXPECT_EQ(keyboard::WriteKeyTable(kb.link, image), 1);
    const auto s = kb.State();
    EXPECT_TRUE(std::equal(s.keyTable.begin(), s.keyTable.begin() + 378, image.begin()));
    EXPECT_TRUE(std::equal(s.keyTable.begin() + 378, s.keyTable.end(),
                           VirtualKeyboardState::Defaults().keyTable.begin() + 378));
    const auto sent = SentBy(*kb.firmware);
    // Information, begin, 7 chunks (6 x 56 + 42), end.
    ASSERT_EQ(sent.size(), 10u);
    // The last chunk starts at 6 * 56 = 336 and carries 378 - 336 = 42 bytes.
    EXPECT_EQ(sent[8], (Sent{0x09, 42, 336}));
}

TEST(KeyboardCommandsTest, MacroImageOfExactlyTheMemoryIsSentAndOneByteMoreIsNot) {
    VirtualKeyboardState state = VirtualKeyboardState::Defaults();
    // info[6] sizes macro memory; 1 gives 128 bytes.
    state.info[6] = 1;  // 128 bytes
    {
        VirtualKeyboardLink kb(Link::Cable, state);
        std::vector<uint8_t> image(128, 0x5A);
        // An image exactly the size of memory is written and returns 0.
        EXPECT_EQ(keyboard::WriteMacros(kb.link, image), 0);
        const auto s = kb.State();
        EXPECT_TRUE(std::all_of(s.macroMemory.begin(), s.macroMemory.begin() + 128,
                                [](uint8_t b) { return b == 0x5A; }));
    }
    {
        VirtualKeyboardLink kb(Link::Cable, state);
        std::vector<uint8_t> image(129, 0x5A);
        // One byte over sends only the info read and returns (129 - 128) / 4 + 1 = 1.
        EXPECT_EQ(keyboard::WriteMacros(kb.link, image), 1);
        EXPECT_EQ(SentBy(*kb.firmware), (std::vector<Sent>{{0x03, 34, 0}}));
        // 148 bytes against 128: (148 - 128) / 4 + 1.
        image.resize(148);
        EXPECT_EQ(keyboard::WriteMacros(kb.link, image), 6);
    }
}

TEST(KeyboardCommandsTest, FailureOnTheSecondMacroChunkEndsAfterTheFirstWasWritten) {
    VirtualKeyboardLink kb;
    // Fails the second 0x15 chunk (index 1) with 0xFE, which maps to -103.
    kb.firmware->FailChunk(0x15, 1, 0xFE);
    std::vector<uint8_t> image(200, 0x77);
    EXPECT_EQ(WriteMacroImage(kb.link, image), -103);
    std::vector<Sent> sent = SentBy(*kb.firmware);
    EXPECT_EQ(sent, (std::vector<Sent>{{0x15, 56, 0}, {0x15, 56, 56}}));
    const auto s = kb.State();
    // The first 56-byte chunk is written, and the byte after it keeps its default 0.
    EXPECT_EQ(s.macroMemory[55], 0x77);
    EXPECT_EQ(s.macroMemory[56], 0x00);

    kb.firmware->ClearRequests();
    kb.firmware->FailChunk(0x15, 1, 0xFE);
    EXPECT_EQ(keyboard::WriteMacros(kb.link, image), -103);
    sent = SentBy(*kb.firmware);
    // The sequence wrapper still sends the end code after the failure.
    EXPECT_EQ(sent.back().code, 0x02);  // the begun sequence is still closed
}

TEST(KeyboardCommandsTest, LightRecordSequencesUseTheActiveRecord) {
    VirtualKeyboardState state = VirtualKeyboardState::Defaults();
    // Byte 0 of light memory holds the active record number.
    state.lightMemory[0] = 2;
    state.Record(2)[1] = 0x09;
    VirtualKeyboardLink kb(Link::Cable, state);
    std::array<uint8_t, 26> record{};
    uint8_t number = 99;
    EXPECT_EQ(keyboard::ReadLightRecord(kb.link, record, &number), 1);
    EXPECT_EQ(number, 2);
    EXPECT_EQ(record[1], 0x09);
    // A 1-byte read at offset 0 fetches the number, then record 2 is read from offset 50.
    EXPECT_EQ(SentBy(*kb.firmware), (std::vector<Sent>{{0x05, 1, 0}, {0x05, 26, 50}}));

    kb.firmware->ClearRequests();
    record[0] = 0;
    record[1] = 0x04;
    record[2] = 3;
    EXPECT_EQ(keyboard::WriteLightRecord(kb.link, record, 0), 1);
    // Writing record 0 is begin, one 26-byte 0x06 write at offset 0, and end.
    EXPECT_EQ(SentBy(*kb.firmware), (std::vector<Sent>{{0x01, 0, 0}, {0x06, 26, 0}, {0x02, 0, 0}}));
    const auto s = kb.State();
    EXPECT_EQ(s.ActiveRecord(), 0);  // record 0's first byte is the active number
    EXPECT_EQ(s.lightMemory[1], 0x04);
    EXPECT_EQ(s.lightMemory[2], 3);
    // Record 16 is refused with 0.
    EXPECT_EQ(keyboard::WriteLightRecord(kb.link, record, 16), 0);
}

TEST(KeyboardCommandsTest, RecordNumberPastTheLastRecordIsNotFollowed) {
    // Active numbers of 16 and above are not followed. The read falls back to record 0 at offset
    // 0.
    for (uint8_t active : {uint8_t{16}, uint8_t{200}, uint8_t{255}}) {
        VirtualKeyboardState state = VirtualKeyboardState::Defaults();
        state.lightMemory[0] = active;
        VirtualKeyboardLink kb(Link::Cable, state);
        std::array<uint8_t, 26> record{};
        uint8_t number = 99;
        EXPECT_EQ(keyboard::ReadLightRecord(kb.link, record, &number), 1);
        EXPECT_EQ(number, 0);
        EXPECT_EQ(SentBy(*kb.firmware).back(), (Sent{0x05, 26, 0}));
    }
}

TEST(KeyboardCommandsTest, StatusReadIsBoundedByTheAnswer) {
    VirtualKeyboardLink kb;
    std::array<uint8_t, 6> status{};
    EXPECT_EQ(keyboard::ReadPowerStatus(kb.link, status), 1);
    EXPECT_EQ(status[0], 80);
    EXPECT_EQ(status[3], 0);

    // A length past what one answer carries reads no further than the answer.
    std::vector<uint8_t> big(200, 0xEE);
    // Status 0x00 counts as success, as in StatusBytesBecomeResultCodes.
    kb.firmware->FailChunk(0x1A, 0, 0x00);  // answered without carrying it out
    EXPECT_EQ(ReadStatus(kb.link, big, 200, 0), 1);
    // At most one 56-byte answer is copied and the rest of the buffer is zeroed, overwriting the
    // 0xEE fill.
    EXPECT_TRUE(std::all_of(big.begin() + 56, big.end(), [](uint8_t b) { return b == 0; }));
    std::array<uint8_t, 4> small{};
    // A 4-byte buffer cannot hold the 6 bytes asked for, so the read is refused.
    EXPECT_EQ(ReadStatus(kb.link, small, 6, 0), 0);  // refused: the buffer is too small
}

TEST(KeyboardCommandsTest, ReceiverPowerStatusSaysReceiver) {
    VirtualKeyboardLink kb(Link::Receiver);
    std::array<uint8_t, 6> status{};
    EXPECT_EQ(keyboard::ReadPowerStatus(kb.link, status), 1);
    EXPECT_EQ(status[1], 2);  // on battery
    EXPECT_EQ(status[3], 1);
}

TEST(KeyboardCommandsTest, LiveFrameGoesByCableOnlyAndGivesWayToCommands) {
    std::array<uint8_t, 384> frame{};
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint8_t>(i);
    {
        VirtualKeyboardLink kb;
        EXPECT_EQ(keyboard::SendLiveFrame(kb.link, frame), 1);
        // 384 bytes go by cable as six 56-byte chunks plus 48.
        EXPECT_EQ(kb.firmware->RequestCount(), 7u);  // 6 x 56 + 48
        EXPECT_EQ(kb.State().liveFrame, frame);
    }
    {
        VirtualKeyboardLink kb(Link::Receiver);
        EXPECT_EQ(StreamLighting(kb.link, frame), 1);
        // Through the receiver the call reports 1 but sends nothing.
        EXPECT_EQ(kb.firmware->RequestCount(), 0u);
    }
}

TEST(KeyboardCommandsTest, ColourPageLandsAtItsGroup) {
    VirtualKeyboardLink kb;
    std::vector<uint8_t> page(126 * 3, 0x42);
    EXPECT_EQ(keyboard::WriteCustomColours(kb.link, page, 2), 1);
    const auto s = kb.State();
    // Group 2 lands at offset 1024, 512 bytes per group. The 378 page bytes fill 1024..1401 and
    // byte 1402 stays 0.
    EXPECT_EQ(s.colourPages[1024], 0x42);
    EXPECT_EQ(s.colourPages[1024 + 377], 0x42);
    EXPECT_EQ(s.colourPages[1024 + 378], 0);
    EXPECT_EQ(SentBy(*kb.firmware).front(), (Sent{0x0B, 56, 1024}));
    // A group whose page lies past the 16-bit offsets is not sent.
    kb.firmware->ClearRequests();
    // Group 200 would start at 200 * 512 = 102400, past a 16-bit offset, so it returns 0 with
    // nothing sent.
    EXPECT_EQ(keyboard::WriteCustomColours(kb.link, page, 200), 0);
    EXPECT_EQ(kb.firmware->RequestCount(), 0u);
}

TEST(KeyboardCommandsTest, SmallCommands) {
    VirtualKeyboardLink kb;
    EXPECT_EQ(keyboard::TakeLightingBack(kb.link), 1);
    // Taking lighting back sends one resume to the firmware.
    EXPECT_EQ(kb.firmware->ResumeCount(), 1);
    EXPECT_EQ(EndSettings(kb.link, 1), 1);
    // The keyboard does not take the mouse's 56-byte block.
    std::vector<uint8_t> block(60, 1);
    EXPECT_EQ(WriteBlock56(kb.link, block), -102);
}

TEST(KeyboardCommandsTest, KeyboardThatVanishesMidCommandFailsIt) {
    VirtualKeyboardLink kb;
    // Unplugs the device when the third 0x15 chunk (index 2) arrives.
    kb.firmware->VanishAtChunk(0x15, 2, [&] { kb.bus->Unplug(kb.device); });
    std::vector<uint8_t> image(300, 1);
    EXPECT_EQ(WriteMacroImage(kb.link, image), -1);
    EXPECT_EQ(kb.firmware->RequestCount(), 3u);
    // Once the device is gone, later commands keep failing.
    EXPECT_LT(BeginSettings(kb.link), 1);
}

TEST(KeyboardCommandsTest, BufferTooSmallIsRefusedBeforeSending) {
    VirtualKeyboardLink kb;
    std::array<uint8_t, 10> small{};
    EXPECT_EQ(ReadDeviceInfo(kb.link, small), 0);
    EXPECT_EQ(ReadKeyTable(kb.link, small), 0);
    // A read at offset 0xFFFF is refused before sending, as are the 10-byte buffers too small for
    // the 34-byte info and the key table.
    EXPECT_EQ(ReadMemory(kb.link, std::span<uint8_t>(small), 0xFFFF), 0);
    EXPECT_EQ(kb.firmware->RequestCount(), 0u);
}

}  // namespace
}  // namespace ravo
