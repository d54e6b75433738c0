// ctest-labels: asan
// The descriptor parser and HidDevice::Open against other kinds of devices than our keyboard:
// keyboards with many collections, mice, a pen tablet and a game pad.
#include "device/hid/HidBus.h"
#include "device/hid/HidDevice.h"
#include "device/hid/HidReportDescriptor.h"
#include "tests/device/HidDescriptorFixtures.h"
#include "virtualbus/VirtualHidBus.h"

#include <gtest/gtest.h>

#include <vector>

namespace ravo {
namespace {

// Expected shape of one top-level collection: its usage, the single report ID it uses, and its
// input, output and feature report byte lengths.
struct CollectionShape {
    uint16_t usagePage, usage;
    uint8_t reportId;  // 0: the descriptor uses none
    uint16_t input, output, feature;
};

// descriptor is a function, so each use gets a fresh byte vector; collections lists the expected
// shapes in descriptor order.
struct DeviceKind {
    const char* name;
    std::vector<uint8_t> (*descriptor)();
    std::vector<CollectionShape> collections;
};

const std::vector<DeviceKind>& Kinds() {
    // Built once, on the first call. Each row pairs a fixture descriptor with the collections it
    // must parse into.
    static const std::vector<DeviceKind> kinds = {
        {"boot keyboard", test::BootKeyboardDescriptor, {{0x01, 0x06, 0, 9, 2, 0}}},
        {"boot mouse", test::BootMouseDescriptor, {{0x01, 0x02, 0, 4, 0, 0}}},
        {"gaming mouse",
         test::GamingMouseDescriptor,
         {{0x01, 0x02, 1, 9, 0, 0}, {0x0C, 0x01, 2, 3, 0, 0}, {0xFF00, 0x01, 3, 0, 0, 8}}},
        {"keyboard with seven collections",
         test::MultiCollectionKeyboardDescriptor,
         {{0x01, 0x06, 1, 9, 2, 0},
          {0x0C, 0x01, 2, 3, 0, 0},
          {0x01, 0x80, 3, 2, 0, 0},
          {0x01, 0x02, 4, 5, 0, 0},
          {0xFF00, 0x01, 5, 0, 0, 64},
          {0x01, 0x06, 6, 16, 0, 0},
          {0xFF01, 0x01, 7, 32, 32, 0}}},
        {"pen tablet",
         test::PenTabletDescriptor,
         {{0x01, 0x02, 1, 6, 0, 0}, {0x0D, 0x02, 2, 18, 0, 0}, {0x0D, 0x0E, 3, 0, 0, 2}}},
        {"game pad", test::GamePadDescriptor, {{0x01, 0x05, 0, 8, 3, 0}}},
    };
    return kinds;
}

// Parses each fixture and compares every collection, in order, with its expected shape.
TEST(HidDeviceKindsTest, EveryCollectionIsFoundWithItsUsageAndReportLengths) {
    for (const DeviceKind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        HidReportDescriptor descriptor;
        std::string error;
        // Parse reports through error why it failed, and the assertion prints that reason.
        ASSERT_TRUE(descriptor.Parse(kind.descriptor(), &error)) << error;
        ASSERT_EQ(descriptor.Collections().size(), kind.collections.size());
        // In every row, either all collections have a report ID or none does, so the first
        // collection decides what UsesReportIds must return.
        EXPECT_EQ(descriptor.UsesReportIds(), kind.collections[0].reportId != 0);
        for (size_t i = 0; i < kind.collections.size(); ++i) {
            SCOPED_TRACE(i);
            const CollectionShape& want = kind.collections[i];
            const HidTopLevelCollection& c = descriptor.Collections()[i];
            EXPECT_EQ(c.usagePage, want.usagePage);
            EXPECT_EQ(c.usage, want.usage);
            EXPECT_EQ(c.Reports(HidReportType::Input).byteLength, want.input);
            EXPECT_EQ(c.Reports(HidReportType::Output).byteLength, want.output);
            EXPECT_EQ(c.Reports(HidReportType::Feature).byteLength, want.feature);
            // A collection with a report ID owns exactly that one ID, and the reverse lookup must
            // give back the collection's index.
            if (want.reportId != 0) {
                EXPECT_EQ(c.reportIds, std::vector<uint8_t>{want.reportId});
                EXPECT_EQ(descriptor.CollectionOfReportId(want.reportId), static_cast<int>(i));
            } else {
                EXPECT_TRUE(c.reportIds.empty());
            }
        }
    }
}

// Every collection of every kind opens through HidDevice as its own interface.
TEST(HidDeviceKindsTest, EveryCollectionOpens) {
    // One bus serves all the kinds; each kind is plugged in as its own device.
    auto bus = virt::VirtualHidBus::Create();
    HidBus::Instance().SetBackends({bus});
    for (const DeviceKind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        std::vector<virt::VirtualInterfaceSpec> specs;
        for (size_t i = 0; i < kind.collections.size(); ++i) {
            virt::VirtualInterfaceSpec spec;
            spec.vendorId = 0x1234;
            spec.productId = 0x0001;
            // A single-collection device gets collection number 0, and the others get numbers
            // starting at 1. Every interface carries the whole descriptor, and the checks expect
            // interface i to open as collection i.
            spec.collectionNumber = kind.collections.size() == 1 ? 0 : static_cast<uint8_t>(i + 1);
            spec.reportDescriptor = kind.descriptor();
            specs.push_back(spec);
        }
        auto device = bus->Plug(specs, nullptr);
        for (size_t i = 0; i < kind.collections.size(); ++i) {
            SCOPED_TRACE(i);
            HidDevice hid;
            ASSERT_TRUE(hid.Open(device->Path(i), true, false, true, false)) << hid.OpenError();
            EXPECT_EQ(hid.Caps().usagePage, kind.collections[i].usagePage);
            EXPECT_EQ(hid.Caps().inputReportByteLength, kind.collections[i].input);
            // The input buffer length must equal the input report length from the opened caps.
            EXPECT_EQ(hid.ReportBufferLength(HidReportType::Input), kind.collections[i].input);
        }
    }
    // Clearing the backends keeps this bus out of later tests.
    HidBus::Instance().SetBackends({});
}

TEST(HidDeviceKindsTest, MiceReportButtonsAndSignedMotion) {
    HidReportDescriptor boot;
    ASSERT_TRUE(boot.Parse(test::BootMouseDescriptor()));
    const HidTopLevelCollection& bootMouse = boot.Collections()[0];
    EXPECT_EQ(bootMouse.linkCollectionNodes, 2);
    // Four bytes, the boot mouse's input length, starting with 0 because the descriptor uses no
    // report IDs. 0x05 sets bits 0 and 2, giving buttons 1 and 3, and 0xF0 read as a signed byte
    // is the -16 expected for usage 0x31.
    const std::vector<uint8_t> bootReport = {0, 0x05, 0x10, 0xF0};
    uint16_t usages[16] = {};
    // count goes in as the array's capacity and comes back as the number of usages written, so it
    // is reset before each call.
    uint32_t count = 16;
    ASSERT_EQ(HidGetUsages(bootMouse, HidReportType::Input, 0x09, bootReport, usages, &count),
              kHidStatusSuccess);
    EXPECT_EQ(std::vector<uint16_t>(usages, usages + count), (std::vector<uint16_t>{1, 3}));
    int32_t scaled = 0;
    ASSERT_EQ(
        HidGetScaledUsageValue(bootMouse, HidReportType::Input, 0x01, 0x31, bootReport, &scaled),
        kHidStatusSuccess);
    EXPECT_EQ(scaled, -16);

    HidReportDescriptor gaming;
    ASSERT_TRUE(gaming.Parse(test::GamingMouseDescriptor()));
    const HidTopLevelCollection& mouse = gaming.Collections()[0];
    // Report ID 1 followed by eight bytes. 0x01 and 0x80 give buttons 1 and 16; 0x10,0x00 and
    // 0xF0,0xFF read little-endian as 16 and -16; then 0x01 and 0xFF give 1 and -1.
    const std::vector<uint8_t> report = {1, 0x01, 0x80, 0x10, 0x00, 0xF0, 0xFF, 0x01, 0xFF};
    count = 16;
    ASSERT_EQ(HidGetUsages(mouse, HidReportType::Input, 0x09, report, usages, &count),
              kHidStatusSuccess);
    EXPECT_EQ(std::vector<uint16_t>(usages, usages + count), (std::vector<uint16_t>{1, 16}));
    struct Value {
        uint16_t page, usage;
        int32_t scaled;
    };
    for (const Value& v : {Value{0x01, 0x30, 16}, Value{0x01, 0x31, -16}, Value{0x01, 0x38, 1},
                           Value{0x0C, 0x238, -1}}) {
        ASSERT_EQ(
            HidGetScaledUsageValue(mouse, HidReportType::Input, v.page, v.usage, report, &scaled),
            kHidStatusSuccess)
            << v.usage;
        EXPECT_EQ(scaled, v.scaled) << v.usage;
    }
    // A media key on the mouse's consumer collection.
    count = 16;
    // Report ID 2 routes the report to the second collection, and the byte 0xE9 comes back as that
    // usage.
    ASSERT_EQ(HidGetUsages(gaming.Collections()[1], HidReportType::Input, 0x0C,
                           std::vector<uint8_t>{2, 0xE9, 0x00}, usages, &count),
              kHidStatusSuccess);
    EXPECT_EQ(std::vector<uint16_t>(usages, usages + count), (std::vector<uint16_t>{0xE9}));
}

TEST(HidDeviceKindsTest, KeyboardCollectionsDecodeTheirOwnReports) {
    HidReportDescriptor descriptor;
    ASSERT_TRUE(descriptor.Parse(test::MultiCollectionKeyboardDescriptor()));
    const auto& c = descriptor.Collections();
    uint16_t usages[130] = {};
    uint32_t count = 130;
    // Six-key array: left shift and A, B.
    ASSERT_EQ(
        HidGetUsages(c[0], HidReportType::Input, 0x07,
                     std::vector<uint8_t>{1, 0x02, 0, 0x04, 0x05, 0, 0, 0, 0}, usages, &count),
        kHidStatusSuccess);
    // The first byte after the ID, 0x02, has bit 1 set and comes back as 0xE1; keys 4 and 5
    // follow, and the zero slots of the array are dropped.
    EXPECT_EQ(std::vector<uint16_t>(usages, usages + count), (std::vector<uint16_t>{0xE1, 4, 5}));
    // The rollover bitmap: keys 0x04 and 0x77.
    std::vector<uint8_t> bitmap(16, 0);
    // The first byte is report ID 6, the sixth collection's, leaving 15 bytes of one bit per key.
    bitmap[0] = 6;
    bitmap[1 + 0x04 / 8] |= 1u << (0x04 % 8);
    // 0x77 is 119, which lands in byte 1 + 14 = 15 at bit 7; 0x04 lands in byte 1 at bit 4.
    bitmap[1 + 0x77 / 8] |= 1u << (0x77 % 8);
    count = 130;
    ASSERT_EQ(HidGetUsages(c[5], HidReportType::Input, 0x07, bitmap, usages, &count),
              kHidStatusSuccess);
    EXPECT_EQ(std::vector<uint16_t>(usages, usages + count), (std::vector<uint16_t>{4, 0x77}));
    // System sleep; and a report of another collection is not this one's.
    count = 130;
    // Report ID 3 is the third collection's own; bit 1 of its value byte decodes to 0x82.
    ASSERT_EQ(HidGetUsages(c[2], HidReportType::Input, 0x01, std::vector<uint8_t>{3, 0x02}, usages,
                           &count),
              kHidStatusSuccess);
    EXPECT_EQ(std::vector<uint16_t>(usages, usages + count), (std::vector<uint16_t>{0x82}));
    count = 130;
    // Report ID 2 belongs to the second collection, so the third collection refuses the report
    // rather than reading its bytes.
    EXPECT_EQ(HidGetUsages(c[2], HidReportType::Input, 0x01, std::vector<uint8_t>{2, 0xE9, 0},
                           usages, &count),
              kHidStatusIncompatibleReportId);
    // LED output of the first collection.
    count = 130;
    // Output bits 0 and 1 of 0x03 come back as usages 1 and 2.
    ASSERT_EQ(HidGetUsages(c[0], HidReportType::Output, 0x08, std::vector<uint8_t>{1, 0x03}, usages,
                           &count),
              kHidStatusSuccess);
    EXPECT_EQ(std::vector<uint16_t>(usages, usages + count), (std::vector<uint16_t>{1, 2}));
}

TEST(HidDeviceKindsTest, TabletPenDecodesAllButItsSixtyFourBitSerial) {
    HidReportDescriptor descriptor;
    std::string error;
    ASSERT_TRUE(descriptor.Parse(test::PenTabletDescriptor(), &error)) << error;
    // The pen is the second collection, with report ID 2.
    const HidTopLevelCollection& pen = descriptor.Collections()[1];
    // Tip, barrel and in range; X 0x4000, Y 0x0800; pressure 4095; tilt -5 and 10; serial.
    const std::vector<uint8_t> report = {2,    0x13, 0x00, 0x40, 0x00, 0x08, 0xFF, 0x0F, 0xFB,
                                         0x0A, 1,    2,    3,    4,    5,    6,    7,    8};
    uint16_t usages[8] = {};
    uint32_t count = 8;
    // 0x13 sets bits 0, 1 and 4, which come back as 0x42, 0x44 and 0x32 in that order.
    ASSERT_EQ(HidGetUsages(pen, HidReportType::Input, 0x0D, report, usages, &count),
              kHidStatusSuccess);
    EXPECT_EQ(std::vector<uint16_t>(usages, usages + count),
              (std::vector<uint16_t>{0x42, 0x44, 0x32}));
    struct Value {
        uint16_t page, usage;
        uint32_t raw;
        int32_t scaled;
    };
    // Scaled X and Y follow raw × 21600 / 32767 with integer division: 0x4000 = 16384 gives 10800,
    // and 0x0800 = 2048 gives 1350. Pressure scales to itself, and the tilt byte 0xFB reads raw as
    // 251 but scaled as -5.
    for (const Value& v :
         {Value{0x01, 0x30, 0x4000, 0x4000 * 21600 / 32767},
          Value{0x01, 0x31, 0x0800, 0x0800 * 21600 / 32767}, Value{0x0D, 0x30, 4095, 4095},
          Value{0x0D, 0x3D, 0xFB, -5}, Value{0x0D, 0x3E, 10, 10}}) {
        uint32_t raw = 0;
        int32_t scaled = 0;
        ASSERT_EQ(HidGetUsageValue(pen, HidReportType::Input, v.page, v.usage, report, &raw),
                  kHidStatusSuccess)
            << v.usage;
        EXPECT_EQ(raw, v.raw) << v.usage;
        ASSERT_EQ(
            HidGetScaledUsageValue(pen, HidReportType::Input, v.page, v.usage, report, &scaled),
            kHidStatusSuccess)
            << v.usage;
        EXPECT_EQ(scaled, v.scaled) << v.usage;
    }
    uint32_t raw = 0;
    int32_t scaled = 0;
    // The eight-byte serial does not fit the 32-bit results, so both getters answer
    // kHidStatusNotImplemented for it.
    EXPECT_EQ(HidGetUsageValue(pen, HidReportType::Input, 0x0D, 0x5B, report, &raw),
              kHidStatusNotImplemented);
    EXPECT_EQ(HidGetScaledUsageValue(pen, HidReportType::Input, 0x0D, 0x5B, report, &scaled),
              kHidStatusNotImplemented);

    // Through HidDevice: the pen opens and its report decodes; only the serial stays unset.
    auto bus = virt::VirtualHidBus::Create();
    HidBus::Instance().SetBackends({bus});
    virt::VirtualInterfaceSpec spec;
    spec.vendorId = 0x1234;
    spec.productId = 0x0002;
    // Collection number 2 selects the pen, the second collection in the descriptor.
    spec.collectionNumber = 2;
    spec.reportDescriptor = test::PenTabletDescriptor();
    auto tablet = bus->Plug({spec}, nullptr);
    HidDevice hid;
    ASSERT_TRUE(hid.Open(tablet->Path(0), true, false, true, false)) << hid.OpenError();
    ReportField* fields = hid.Fields(HidReportType::Input);
    const size_t fieldCount = hid.FieldCount(HidReportType::Input);
    ASSERT_EQ(fieldCount, 11u);  // five switches, X, Y, pressure, two tilts, serial
    // ExtractUsages fills each field's isSet, status and values from the report bytes.
    ASSERT_TRUE(hid.ExtractUsages(report.data(), static_cast<uint32_t>(report.size()),
                                  HidReportType::Input, fields, fieldCount));
    for (size_t i = 0; i < fieldCount; ++i) {
        const ReportField& field = fields[i];
        SCOPED_TRACE(i);
        // Only the serial is left unset; every other field, buttons included, must decode.
        if (!field.isButton && field.usage == 0x5B) {
            EXPECT_FALSE(field.isSet);
            EXPECT_EQ(field.status, kHidStatusNotImplemented);
        } else {
            EXPECT_TRUE(field.isSet);
            EXPECT_EQ(field.status, kHidStatusSuccess);
        }
        if (!field.isButton && field.usagePage == 0x0D && field.usage == 0x30) {
            EXPECT_EQ(field.rawValue, 4095u);
        }
    }
    HidBus::Instance().SetBackends({});
}

TEST(HidDeviceKindsTest, GamePadHatKeepsItsNullStateOutOfRange) {
    HidReportDescriptor descriptor;
    ASSERT_TRUE(descriptor.Parse(test::GamePadDescriptor()));
    const HidTopLevelCollection& pad = descriptor.Collections()[0];
    struct Case {
        uint8_t hat;
        uint32_t status;
        int32_t degrees;
    };
    // Hat values 0, 2 and 7 give 0, 90 and 315, so each step is 45 degrees. 8 lies outside the
    // range and is refused, so scaled is not checked for it.
    for (const Case& c : {Case{0, kHidStatusSuccess, 0}, Case{2, kHidStatusSuccess, 90},
                          Case{7, kHidStatusSuccess, 315}, Case{8, kHidStatusValueOutOfRange, 0}}) {
        // Buttons 1 and 16, the hat, X 128, Y 127, Z 0, Rz 255.
        const std::vector<uint8_t> report = {0, 0x01, 0x80, c.hat, 0x80, 0x7F, 0x00, 0xFF};
        int32_t scaled = 0;
        EXPECT_EQ(HidGetScaledUsageValue(pad, HidReportType::Input, 0x01, 0x39, report, &scaled),
                  c.status)
            << int(c.hat);
        if (c.status == kHidStatusSuccess) {
            EXPECT_EQ(scaled, c.degrees) << int(c.hat);
        }
        uint32_t raw = 0;
        // Rz is read raw rather than scaled: 0xFF is the report's last byte.
        ASSERT_EQ(HidGetUsageValue(pad, HidReportType::Input, 0x01, 0x35, report, &raw),
                  kHidStatusSuccess);
        EXPECT_EQ(raw, 0xFFu);
        uint16_t usages[16] = {};
        uint32_t count = 16;
        // The buttons come from 0x01 and 0x80 as 1 and 16, the same in every case whatever the hat
        // byte holds.
        ASSERT_EQ(HidGetUsages(pad, HidReportType::Input, 0x09, report, usages, &count),
                  kHidStatusSuccess);
        EXPECT_EQ(std::vector<uint16_t>(usages, usages + count), (std::vector<uint16_t>{1, 16}));
    }
}

}  // namespace
}  // namespace ravo
