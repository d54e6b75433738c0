// The shooting image's write sequence where it must stop or report: nothing sent for an image
// that cannot be addressed or a link that is closed or off line, and a refused chunk reported
// with the settings sequence still ended.
#include "devices/mouse/model/ShootSequence.h"
#include "tests/device/VirtualKeyboardLink.h"

#include <gtest/gtest.h>

#include <vector>

namespace ravo {
namespace {

std::vector<uint8_t> Codes(const virt::VirtualKeyboard& firmware) {
    std::vector<uint8_t> codes;
    for (const auto& r : firmware.Requests())
        codes.push_back(r.report[3]);
    return codes;
}

TEST(ShootSequenceTest, NothingIsSentForImagesThatCannotBeAddressedOrClosedLinks) {
    test::VirtualKeyboardLink k;
    ASSERT_TRUE(k.opened);
    EXPECT_EQ(mouse::WriteShootImage(k.link, {}), kCommandNoAnswer);
    const std::vector<uint8_t> huge(0x10000, 1);
    EXPECT_EQ(mouse::WriteShootImage(k.link, huge), kCommandNoAnswer);
    k.link.SetOpen(false);
    const std::vector<uint8_t> image(40, 1);
    EXPECT_EQ(mouse::WriteShootImage(k.link, image), kCommandNoAnswer);
    EXPECT_TRUE(Codes(*k.firmware).empty());
}

TEST(ShootSequenceTest, OffLineThroughTheReceiverOnlyAsks) {
    test::VirtualKeyboardLink k(virt::VirtualKeyboard::Link::Receiver);
    ASSERT_TRUE(k.opened);
    k.firmware->SetOnline(false);
    const std::vector<uint8_t> image(40, 1);
    EXPECT_EQ(mouse::WriteShootImage(k.link, image), kCommandOffline);
    EXPECT_EQ(Codes(*k.firmware), (std::vector<uint8_t>{0xAA}));
}

TEST(ShootSequenceTest, ARefusedChunkIsReportedAndTheSequenceEnded) {
    // The keyboard has no shooting memory: it refuses command 0x17 with status 0xFF.
    test::VirtualKeyboardLink k;
    const std::vector<uint8_t> image(120, 1);
    EXPECT_EQ(mouse::WriteShootImage(k.link, image), kCommandRejected);
    EXPECT_EQ(Codes(*k.firmware), (std::vector<uint8_t>{0x03, 0x01, 0x17, 0x02}));
}

}  // namespace
}  // namespace ravo
