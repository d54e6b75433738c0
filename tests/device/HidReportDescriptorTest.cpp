// ctest-labels: asan
#include "device/hid/HidReportDescriptor.h"
#include "virtualbus/KeyboardInterfaces.h"

#include <gtest/gtest.h>

namespace ravo {
namespace {

// EXPECT rather than ASSERT lets the helper return a value; on a failed parse the error text is
// printed and the later size assertions stop the test.
HidReportDescriptor ParseKeyboard() {
    HidReportDescriptor descriptor;
    std::string error;
    EXPECT_TRUE(descriptor.Parse(virt::KeyboardInterface1Descriptor(), &error)) << error;
    return descriptor;
}

TEST(HidReportDescriptorTest, KeyboardInterfaceHasFourCollectionsWithTheirUsagesAndLengths) {
    const HidReportDescriptor descriptor = ParseKeyboard();
    // Asserted before the loop indexes four collections.
    ASSERT_EQ(descriptor.Collections().size(), 4u);
    EXPECT_TRUE(descriptor.UsesReportIds());

    struct Expected {
        uint16_t usagePage, usage;
        uint8_t reportId;
        uint16_t inputLength, outputLength;
    };
    // Byte lengths include the report ID byte: the keyboard report is 17 bytes with byte 0 holding
    // ID 1. Feature length is zero for every collection.
    const Expected expected[] = {
        {0x0001, 0x06, 1, 17, 0},
        {0x0001, 0x80, 2, 2, 0},
        {0x000C, 0x01, 3, 3, 0},
        {0xFF1C, 0x92, 4, 64, 64},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const HidTopLevelCollection& c = descriptor.Collections()[i];
        EXPECT_EQ(c.usagePage, expected[i].usagePage);
        EXPECT_EQ(c.usage, expected[i].usage);
        EXPECT_EQ(c.reportIds, std::vector<uint8_t>{expected[i].reportId});
        EXPECT_EQ(c.Reports(HidReportType::Input).byteLength, expected[i].inputLength);
        EXPECT_EQ(c.Reports(HidReportType::Output).byteLength, expected[i].outputLength);
        EXPECT_EQ(c.Reports(HidReportType::Feature).byteLength, 0);
        // The lookup gives the index of the collection that owns the ID; the unknown ID 9 gives
        // -1.
        EXPECT_EQ(descriptor.CollectionOfReportId(expected[i].reportId), static_cast<int>(i));
    }
    EXPECT_EQ(descriptor.CollectionOfReportId(9), -1);
}

// The consumer collection's input is a single array field with one 16-bit slot covering usages
// 0..0x7FFF. A usage-list capacity of 1 therefore suffices.
TEST(HidReportDescriptorTest, ConsumerCollectionIsOneArrayButtonCap) {
    const HidReportDescriptor descriptor = ParseKeyboard();
    const auto& input = descriptor.Collections()[2].Reports(HidReportType::Input);
    ASSERT_EQ(input.buttonCaps.size(), 1u);
    EXPECT_TRUE(input.valueCaps.empty());
    const HidButtonCaps& cap = input.buttonCaps[0];
    EXPECT_TRUE(cap.isArray);
    EXPECT_EQ(cap.usagePage, 0x0C);
    EXPECT_EQ(cap.usageMin, 0);
    EXPECT_EQ(cap.usageMax, 0x7FFF);
    EXPECT_EQ(cap.reportSize, 16);
    EXPECT_EQ(HidMaxUsageListLength(descriptor.Collections()[2], HidReportType::Input, 0x0C), 1u);
}

TEST(HidReportDescriptorTest, ConsumerReportYieldsItsEventCode) {
    const HidReportDescriptor descriptor = ParseKeyboard();
    const HidTopLevelCollection& consumer = descriptor.Collections()[2];
    struct Case {
        std::vector<uint8_t> report;
        uint32_t status;
        std::vector<uint16_t> usages;
    };
    // Each row is report bytes, expected status and usages. {3, 0x02, 0x04} reads ID 3 and then
    // the little-endian slot 0x0402. 0xFFFF lies outside the logical range and zero means nothing
    // pressed, so both yield no usage. A 2-byte report falls short of the 3-byte length, and ID 4
    // belongs to another collection.
    const Case cases[] = {
        {{3, 0x02, 0x04}, kHidStatusSuccess, {0x402}},
        {{3, 0x02, 0x11}, kHidStatusSuccess, {0x1102}},
        {{3, 0x00, 0x00}, kHidStatusSuccess, {}},        // nothing pressed
        {{3, 0xFF, 0xFF}, kHidStatusSuccess, {}},        // outside the logical range
        {{3, 0x02}, kHidStatusInvalidReportLength, {}},  // short read
        {{4, 0x02, 0x04}, kHidStatusIncompatibleReportId, {}},
    };
    for (const Case& c : cases) {
        uint16_t usages[4] = {};
        // count is in and out: the capacity going in, the number written coming out.
        uint32_t count = 4;
        EXPECT_EQ(HidGetUsages(consumer, HidReportType::Input, 0x0C, c.report, usages, &count),
                  c.status);
        // For the failing rows the empty expectation means count comes back as 0.
        EXPECT_EQ(std::vector<uint16_t>(usages, usages + count), c.usages);
    }
}

TEST(HidReportDescriptorTest, BitmapButtonsAndValues) {
    const HidReportDescriptor descriptor = ParseKeyboard();
    const HidTopLevelCollection& keys = descriptor.Collections()[0];
    // Byte 1 is the modifier bitmap, where bit 1 stands for 0xE1. The key bitmap starts at byte 2,
    // with usage u at byte 2 + u / 8, bit u % 8. A (0x04) lands in byte 2, bit 4, and Z (0x1D) in
    // byte 5, bit 5.
    std::vector<uint8_t> report(17, 0);
    report[0] = 1;
    report[1] = 0x02;                          // left shift (0xE1)
    report[2 + 0x04 / 8] |= 1u << (0x04 % 8);  // A
    report[2 + 0x1D / 8] |= 1u << (0x1D % 8);  // Z
    uint16_t usages[8] = {};
    uint32_t count = 2;  // too small for three keys
    EXPECT_EQ(HidGetUsages(keys, HidReportType::Input, 0x07, report, usages, &count),
              kHidStatusBufferTooSmall);
    // count stays at the given capacity and does not report the 3 that were needed.
    EXPECT_EQ(count, 2u);
    count = 8;
    ASSERT_EQ(HidGetUsages(keys, HidReportType::Input, 0x07, report, usages, &count),
              kHidStatusSuccess);
    // Modifiers come before keys, and keys come in ascending usage order.
    EXPECT_EQ(std::vector<uint16_t>(usages, usages + count),
              (std::vector<uint16_t>{0xE1, 0x04, 0x1D}));

    const HidTopLevelCollection& vendor = descriptor.Collections()[3];
    std::vector<uint8_t> answer(64, 0);
    answer[0] = 4;
    answer[1] = 0x7F;
    uint32_t raw = 0;
    // Arguments are usage page, then usage. The vendor report carries ID 4 and the value of usage
    // 1 in byte 1.
    EXPECT_EQ(HidGetUsageValue(vendor, HidReportType::Input, 0xFF1C, 1, answer, &raw),
              kHidStatusSuccess);
    EXPECT_EQ(raw, 0x7Fu);
    int32_t scaled = 0;
    EXPECT_EQ(HidGetScaledUsageValue(vendor, HidReportType::Input, 0xFF1C, 1, answer, &scaled),
              kHidStatusSuccess);
    EXPECT_EQ(scaled, 0x7F);
    // Usage 7 is not in the vendor collection.
    EXPECT_EQ(HidGetUsageValue(vendor, HidReportType::Input, 0xFF1C, 7, answer, &raw),
              kHidStatusUsageNotFound);
}

TEST(HidReportDescriptorTest, DescriptorWithoutReportIdsCountsTheZeroIdByte) {
    HidReportDescriptor descriptor;
    ASSERT_TRUE(descriptor.Parse(virt::KeyboardInterface0Descriptor()));
    EXPECT_FALSE(descriptor.UsesReportIds());
    ASSERT_EQ(descriptor.Collections().size(), 1u);
    const HidTopLevelCollection& c = descriptor.Collections()[0];
    EXPECT_TRUE(c.reportIds.empty());
    // With no report IDs the lengths still count a leading zero byte: 9 = 1 + 8 for input and 2 =
    // 1 + 1 for output.
    EXPECT_EQ(c.Reports(HidReportType::Input).byteLength, 9);
    EXPECT_EQ(c.Reports(HidReportType::Output).byteLength, 2);
    // Boot report: modifiers, reserved byte, six key slots; report ID byte 0 in front.
    const std::vector<uint8_t> report = {0, 0x00, 0, 0x04, 0x05, 0, 0, 0, 0};
    uint16_t usages[6] = {};
    uint32_t count = 6;
    ASSERT_EQ(HidGetUsages(c, HidReportType::Input, 0x07, report, usages, &count),
              kHidStatusSuccess);
    EXPECT_EQ(std::vector<uint16_t>(usages, usages + count), (std::vector<uint16_t>{4, 5}));
}

TEST(HidReportDescriptorTest, SignedValuesAndPhysicalScaling) {
    const std::vector<uint8_t> bytes = {
        0x05, 0x01, 0x09, 0x02, 0xA1, 0x01,  // Generic Desktop / Mouse / Application
        0x09, 0x01, 0xA1, 0x00,              //   Pointer / Physical
        0x09, 0x30, 0x09, 0x31,              //     X, Y
        0x15, 0x81, 0x25, 0x7F,              //     Logical -127..127
        0x35, 0x00, 0x46, 0xFE, 0x00,        //     Physical 0..254
        0x75, 0x08, 0x95, 0x02, 0x81, 0x06,  //     2 x 8 bits, Input (Data, Var, Rel)
        0xC0, 0xC0,
    };
    HidReportDescriptor descriptor;
    ASSERT_TRUE(descriptor.Parse(bytes));
    const HidTopLevelCollection& c = descriptor.Collections()[0];
    // Two nodes: the application collection and the nested physical collection.
    EXPECT_EQ(c.linkCollectionNodes, 2);
    const std::vector<uint8_t> report = {0, 0xFF, 0x7F};  // X = -1, Y = 127
    uint32_t raw = 0;
    ASSERT_EQ(HidGetUsageValue(c, HidReportType::Input, 1, 0x30, report, &raw), kHidStatusSuccess);
    // The raw value comes back as unsigned bits, so X = -1 reads as 0xFF.
    EXPECT_EQ(raw, 0xFFu);
    int32_t scaled = 0;
    ASSERT_EQ(HidGetScaledUsageValue(c, HidReportType::Input, 1, 0x30, report, &scaled),
              kHidStatusSuccess);
    // Logical -127..127 maps onto physical 0..254, so X = -1 scales to (-1 + 127) * 254 / 254 =
    // 126.
    EXPECT_EQ(scaled, 126);
    ASSERT_EQ(HidGetScaledUsageValue(c, HidReportType::Input, 1, 0x31, report, &scaled),
              kHidStatusSuccess);
    // Y = 127 reaches the physical maximum 254.
    EXPECT_EQ(scaled, 254);
}

TEST(HidReportDescriptorTest, FieldsWiderThan32BitsAreDescribedButNotDecoded) {
    const std::vector<uint8_t> bytes = {
        0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,  // Vendor 0xFF00 / 1 / Application
        0x15, 0x00, 0x26, 0xFF, 0x00,              //   Logical 0..255
        0x09, 0x10, 0x75, 0x40, 0x95, 0x01,        //   Usage 0x10: one 64-bit field
        0x81, 0x02,                                //   Input (Data, Variable)
        0x19, 0x01, 0x29, 0x05, 0x75, 0x28,        //   Usages 1..5 in a 40-bit array slot
        0x81, 0x00,                                //   Input (Data, Array)
        0x09, 0x20, 0x75, 0x08, 0x81, 0x02,        //   Usage 0x20: 8 bits after both
        0xC0,
    };
    HidReportDescriptor descriptor;
    std::string error;
    ASSERT_TRUE(descriptor.Parse(bytes, &error)) << error;
    const HidTopLevelCollection& c = descriptor.Collections()[0];
    // The wide fields still take their space: 1 ID byte, 8 for the 64-bit field, 5 for the 40-bit
    // slot and 1 for usage 0x20, giving 15 bytes.
    EXPECT_EQ(c.Reports(HidReportType::Input).byteLength, 1 + 8 + 5 + 1);
    // Filling with 0xFF makes the wide fields nonzero. Byte 14 holds the only decodable field.
    std::vector<uint8_t> report(15, 0xFF);
    report[0] = 0;
    report[14] = 0x5A;
    uint32_t raw = 0;
    EXPECT_EQ(HidGetUsageValue(c, HidReportType::Input, 0xFF00, 0x10, report, &raw),
              kHidStatusNotImplemented);
    uint16_t usages[4] = {};
    uint32_t count = 4;
    EXPECT_EQ(HidGetUsages(c, HidReportType::Input, 0xFF00, report, usages, &count),
              kHidStatusNotImplemented);
    // count comes back as 0 when the array slot is too wide to decode.
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(HidGetUsageValue(c, HidReportType::Input, 0xFF00, 0x20, report, &raw),
              kHidStatusSuccess);
    // Fields after the wide ones are still found at their correct offset.
    EXPECT_EQ(raw, 0x5Au);
}

TEST(HidReportDescriptorTest, MalformedDescriptorsAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"truncated item", {0x05, 0x01, 0x09}},
        {"truncated four-byte item", {0x07, 0x01, 0x02}},
        {"end without collection", {0xC0}},
        {"collection left open", {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01}},
        {"no collection", {0x05, 0x01, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02}},
        {"report ID 0", {0x09, 0x01, 0xA1, 0x01, 0x85, 0x00, 0xC0}},
        {"pop without push", {0xB4}},
        {"field wider than a report",
         {0x09, 0x01, 0xA1, 0x01, 0x09, 0x01, 0x76, 0xFF, 0xFF, 0x95, 0x01, 0x81, 0x02, 0xC0}},
        {"size times count past 32 bits",
         {0x09, 0x01, 0xA1, 0x01, 0x09, 0x01, 0x77, 0x01, 0x00, 0x10, 0x00, 0x96, 0x00, 0x10, 0x81,
          0x02, 0xC0}},
        {"report count beyond 4096",
         {0x09, 0x01, 0xA1, 0x01, 0x09, 0x01, 0x75, 0x01, 0x96, 0x01, 0x10, 0x81, 0x02, 0xC0}},
        {"report beyond 4096 bytes",
         {0x09, 0x01, 0xA1, 0x01, 0x09, 0x01, 0x75, 0x20, 0x96, 0x00, 0x10, 0x81, 0x02, 0x81, 0x02,
          0xC0}},
        {"usage range backwards", {0x19, 0x05, 0x29, 0x01}},
        {"truncated long item", {0xFE, 0x05, 0x00, 0x01}},
    };
    // Every refusal must come with an error text and must leave no partial collections behind.
    for (const Case& c : cases) {
        HidReportDescriptor descriptor;
        std::string error;
        EXPECT_FALSE(descriptor.Parse(c.bytes, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(descriptor.Collections().empty()) << c.what;
    }
    // Forty nested collections exceed the nesting allowed. The same object is then reused for a
    // run of 5000 End Collection items, which must also fail.
    HidReportDescriptor deep;
    std::vector<uint8_t> nested;
    for (int i = 0; i < 40; ++i)
        nested.insert(nested.end(), {0xA1, 0x00});
    EXPECT_FALSE(deep.Parse(nested));
    EXPECT_FALSE(deep.Parse(std::vector<uint8_t>(5000, 0xC0)));
}

TEST(HidReportDescriptorTest, EveryTruncationOfTheKeyboardDescriptorIsHandled) {
    const auto full = virt::KeyboardInterface1Descriptor();
    // The loop takes each strict prefix, so the full descriptor is never parsed and four
    // collections never appear.
    for (size_t n = 0; n < full.size(); ++n) {
        HidReportDescriptor descriptor;
        const bool ok = descriptor.Parse(std::span<const uint8_t>(full.data(), n));
        // A cut between top-level collections leaves a shorter valid descriptor.
        EXPECT_EQ(ok, !descriptor.Collections().empty());
        EXPECT_LT(descriptor.Collections().size(), 4u);
    }
}

}  // namespace
}  // namespace ravo
