// ctest-labels: asan
// The command transport against the virtual keyboard: report framing, answer matching,
// off-line receivers, closed links and the report dump.
#include "device/protocol/CommandLink.h"

#include "tests/device/VirtualKeyboardLink.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

namespace ravo {
namespace {

using test::VirtualKeyboardLink;
using Link = virt::VirtualKeyboard::Link;

// Report id 4 in byte 0, command code in byte 3, length in byte 4, offset low byte first in bytes
// 5-6, then SetChecksum fills bytes 1-2 over the finished request.
std::array<uint8_t, 64> Request(uint8_t code, uint8_t length = 0, uint16_t offset = 0) {
    std::array<uint8_t, 64> r{};
    r[0] = 4;
    r[3] = code;
    r[4] = length;
    r[5] = static_cast<uint8_t>(offset & 0xFF);
    r[6] = static_cast<uint8_t>(offset >> 8);
    CommandLink::SetChecksum(r.data());
    return r;
}

// A new link is in cable mode yet reports 24-byte chunks; 56 appears only once SetLinkMode selects
// the cable.
TEST(CommandLinkTest, StartsClosedOnTheCableWithReceiverChunks) {
    CommandLink link;
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(link.IsReceiverMode());
    EXPECT_FALSE(link.IsBusy());
    EXPECT_FALSE(link.LightingSync());
    EXPECT_EQ(link.ChunkSize(), 24);
    EXPECT_EQ(link.BlockSize(), 512);
}

TEST(CommandLinkTest, ModeSelectsLinkAndChunkSize) {
    struct Case {
        int mode;
        bool receiver;
        uint8_t chunk;
    };
    // Only mode 2 selects the receiver with 24-byte chunks; 1, 0 and the out-of-range 7 all give
    // the cable and 56.
    for (const Case& c :
         {Case{1, false, 56}, Case{2, true, 24}, Case{0, false, 56}, Case{7, false, 56}}) {
        CommandLink link;
        link.SetLinkMode(c.mode);
        EXPECT_EQ(link.IsReceiverMode(), c.receiver) << c.mode;
        EXPECT_EQ(link.ChunkSize(), c.chunk) << c.mode;
    }
}

// 513 is refused in either spelling and leaves the size as it was; 510 and 512 are accepted.
TEST(CommandLinkTest, BlockSizeNeverExceeds512) {
    CommandLink link;
    EXPECT_FALSE(link.SetBlockSize(513));
    EXPECT_EQ(link.BlockSize(), 512);
    EXPECT_TRUE(link.SetBlockSize(510));
    EXPECT_EQ(link.BlockSize(), 510);
    EXPECT_TRUE(link.SetBlockSize(512));
    EXPECT_FALSE(link.SetBlockSize(171 * 3));
    EXPECT_EQ(link.BlockSize(), 512);
}

// For code 1 with zeros elsewhere the sum is 1, stored low byte first in bytes 1-2, while bytes 0
// and 3 stay as written.
TEST(CommandLinkTest, ChecksumOfBeginSettingsIs0001) {
    std::array<uint8_t, 64> r{};
    r[0] = 4;
    r[3] = 0x01;
    CommandLink::SetChecksum(r.data());
    EXPECT_EQ(r[0], 0x04);
    EXPECT_EQ(r[1], 0x01);
    EXPECT_EQ(r[2], 0x00);
    EXPECT_EQ(r[3], 0x01);
    // Bytes 0-2 are not summed; the high byte carries past 255.
    std::array<uint8_t, 64> full{};
    full.fill(0xFF);
    // Bytes 3 to 63 are 61 bytes, so an all-0xFF report sums to 15555.
    EXPECT_EQ(CommandLink::Checksum(full.data()), 61 * 255);
}

// The four given bytes already carry the right checksum 01 00 for code 1, so the zero padding must
// not change it for the keyboard to report status 0.
TEST(CommandLinkTest, ShortRequestGoesOutPaddedTo64Bytes) {
    VirtualKeyboardLink kb;
    ASSERT_TRUE(kb.opened);
    const uint8_t request[] = {4, 1, 0, 1};
    std::array<uint8_t, 64> answer{};
    uint32_t got = 0;
    EXPECT_EQ(kb.link.Exchange(request, sizeof(request), answer.data(), answer.size(), &got), 1);
    EXPECT_EQ(got, 64u);
    const auto requests = kb.firmware->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].length, 64u);
    EXPECT_EQ(requests[0].report[3], 0x01);
    for (size_t i = 4; i < 64; ++i)
        EXPECT_EQ(requests[0].report[i], 0) << i;
    EXPECT_EQ(requests[0].status, 0x00);  // the keyboard found the checksum right
    EXPECT_EQ(answer[3], 0x01);
}

// Both calls return 0 without a write reaching the keyboard.
TEST(CommandLinkTest, ClosedLinkSendsNothing) {
    VirtualKeyboardLink kb;
    kb.link.SetOpen(false);
    const auto request = Request(0x01);
    std::array<uint8_t, 64> answer{};
    EXPECT_EQ(kb.link.Exchange(request.data(), 64, answer.data(), 64, nullptr), 0);
    EXPECT_EQ(kb.link.ExchangeOnce(request.data(), 64, answer.data(), 64, nullptr), 0);
    EXPECT_EQ(kb.firmware->RequestCount(), 0u);
}

// One answer with a different code is read past, and the answer echoing code 5 and offset 25 is
// returned.
TEST(CommandLinkTest, StaleAnswerBeforeTheRightOneIsSkipped) {
    VirtualKeyboardLink kb;
    kb.firmware->StaleAnswersBeforeNext(1);
    const auto request = Request(0x05, 4, 25);
    std::array<uint8_t, 64> answer{};
    EXPECT_EQ(kb.link.Exchange(request.data(), 64, answer.data(), 64, nullptr), 1);
    EXPECT_EQ(answer[3], 0x05);
    EXPECT_EQ(answer[5], 25);
}

TEST(CommandLinkTest, TwoStaleAnswersLeaveTheSecondInTheBuffer) {
    VirtualKeyboardLink kb;
    const auto earlier = Request(0x01);
    // A null answer buffer is allowed; the exchange still succeeds.
    EXPECT_EQ(kb.link.Exchange(earlier.data(), 64, nullptr, 64, nullptr), 1);
    kb.firmware->StaleAnswersBeforeNext(2);
    const auto request = Request(0x03, 34);
    std::array<uint8_t, 64> answer{};
    EXPECT_EQ(kb.link.Exchange(request.data(), 64, answer.data(), 64, nullptr), 1);
    // The result is still 1 though the answer's code is not 3, so success alone does not show the
    // answer matches the request.
    EXPECT_NE(answer[3], 0x03);
    // The right answer came too late for its request; the next one is not misled by it.
    const auto next = Request(0x01);
    EXPECT_EQ(kb.link.Exchange(next.data(), 64, answer.data(), 64, nullptr), 1);
    EXPECT_EQ(answer[3], 0x01);
}

TEST(CommandLinkTest, AnswersGetThroughAQueueFilledByKeyReports) {
    // The keyboard's key reports share the command collection's node. The virtual keyboard
    // answers inside the write, so every answer arrives before the link starts reading.
    struct Case {
        const char* name;
        Link link;
        bool stream;
    };
    for (const Case& c :
         {Case{"cable", Link::Cable, false}, Case{"receiver", Link::Receiver, false},
          Case{"stream", Link::Cable, true}}) {
        SCOPED_TRACE(c.name);
        VirtualKeyboardLink kb(c.link);
        ASSERT_TRUE(kb.opened);
        // Each round queues 40 key reports, codes 0x04 to 0x2B, ahead of the answer; the link must
        // read through them to an answer with id and code matching the request, within 500 ms, for
        // three rounds running.
        for (int round = 0; round < 3; ++round) {
            for (uint8_t key = 0; key < 40; ++key)
                ASSERT_TRUE(kb.firmware->TypeKey(static_cast<uint8_t>(0x04 + key)));
            const auto request = c.stream ? Request(0x12, 3, 0) : Request(0x05, 4, 25);
            std::array<uint8_t, 64> answer{};
            const auto start = std::chrono::steady_clock::now();
            const int32_t result =
                c.stream ? kb.link.ExchangeOnce(request.data(), 64, answer.data(), 64, nullptr)
                         : kb.link.Exchange(request.data(), 64, answer.data(), 64, nullptr);
            const auto elapsed = std::chrono::steady_clock::now() - start;
            EXPECT_EQ(result, 1) << "round " << round;
            EXPECT_EQ(answer[0], CommandLink::kReportId) << "round " << round;
            EXPECT_EQ(answer[3], request[3]) << "round " << round;
            EXPECT_LT(elapsed, std::chrono::milliseconds(500)) << "round " << round;
        }
    }
}

// With the receiver off-line a read gives -101, while code 0xAA still gets its own answer.
TEST(CommandLinkTest, OffLineReceiverGivesMinus101ButNotToItsOwnQuery) {
    VirtualKeyboardLink kb(Link::Receiver);
    ASSERT_TRUE(kb.opened);
    kb.firmware->SetOnline(false);
    std::array<uint8_t, 64> answer{};
    const auto read = Request(0x05, 1, 0);
    EXPECT_EQ(kb.link.Exchange(read.data(), 64, answer.data(), 64, nullptr), -101);
    const auto query = Request(0xAA);
    EXPECT_EQ(kb.link.Exchange(query.data(), 64, answer.data(), 64, nullptr), 1);
    EXPECT_EQ(answer[3], 0xAA);
}

TEST(CommandLinkTest, NoAnswerGivesZeroAfterTwoReadsOfTheCableTimeout) {
    VirtualKeyboardLink kb;
    kb.firmware->DropAnswers(1);
    const auto request = Request(0x01);
    std::array<uint8_t, 64> answer{};
    uint32_t got = 99;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kb.link.Exchange(request.data(), 64, answer.data(), 64, &got), 0);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(got, 0u);
    EXPECT_GE(elapsed, std::chrono::milliseconds(1900));
    EXPECT_LT(elapsed, std::chrono::milliseconds(6000));
}

// The keyboard vanishes on the first chunk of a code-6 request; both calls return -1 and the link
// must not stay busy afterwards.
TEST(CommandLinkTest, WriteFailureGivesMinusOne) {
    VirtualKeyboardLink kb;
    kb.firmware->VanishAtChunk(0x06, 0, {});
    const auto request = Request(0x06, 1, 0);
    std::array<uint8_t, 64> answer{};
    EXPECT_EQ(kb.link.Exchange(request.data(), 64, answer.data(), 64, nullptr), -1);
    EXPECT_EQ(kb.link.ExchangeOnce(request.data(), 64, answer.data(), 64, nullptr), -1);
    EXPECT_FALSE(kb.link.IsBusy());
}

// Any result below 1 passes; the failure code is not fixed here.
TEST(CommandLinkTest, UnpluggedDeviceFailsTheExchange) {
    VirtualKeyboardLink kb;
    kb.bus->Unplug(kb.device);
    const auto request = Request(0x01);
    std::array<uint8_t, 64> answer{};
    EXPECT_LT(kb.link.Exchange(request.data(), 64, answer.data(), 64, nullptr), 1);
}

// ExchangeOnce returns the first answer it reads, here the stale one, instead of matching the
// request's code 0x12.
TEST(CommandLinkTest, ShortExchangeTakesOneAnswerWithoutMatching) {
    VirtualKeyboardLink kb;
    kb.firmware->StaleAnswersBeforeNext(1);
    const auto request = Request(0x12, 3, 0);
    std::array<uint8_t, 64> answer{};
    EXPECT_EQ(kb.link.ExchangeOnce(request.data(), 64, answer.data(), 64, nullptr), 1);
    EXPECT_NE(answer[3], 0x12);
}

// Collects what the report category prints.
struct DumpCapture {
    // Lines is set only while a test collects; the handler drops messages when it is null or the
    // category differs.
    static inline std::vector<std::string>* lines = nullptr;
    static void Handler(QtMsgType, const QMessageLogContext& context, const QString& text) {
        if (lines != nullptr && context.category != nullptr &&
            std::string(context.category) == "ravo.device.reports")
            lines->push_back(text.toStdString());
    }
};

// With no filter rule the report category's debug output is off, so the first exchange prints
// nothing.
TEST(CommandLinkTest, ReportDumpIsSilentUntilEnabled) {
    VirtualKeyboardLink kb;
    std::vector<std::string> lines;
    DumpCapture::lines = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(&DumpCapture::Handler);
    const auto request = Request(0x01);
    kb.link.Exchange(request.data(), 64, nullptr, 64, nullptr);
    EXPECT_TRUE(lines.empty());

    QLoggingCategory::setFilterRules(QStringLiteral("ravo.device.reports.debug=true"));
    kb.link.Exchange(request.data(), 64, nullptr, 64, nullptr);
    // Filter rules and the previous handler are restored before any ASSERT can return early, so a
    // failure leaves the process-wide logging as it was.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    DumpCapture::lines = nullptr;

    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "命令");
    EXPECT_EQ(lines[1],
              "04 01 00 01   00 00 00 00   00 00 00 00   00 00 00 00  00 00 00 00  00 00 00 00  "
              "00 00 00 00  00 00 00 00");
    EXPECT_EQ(lines[3], "返回");
}

}  // namespace
}  // namespace ravo
