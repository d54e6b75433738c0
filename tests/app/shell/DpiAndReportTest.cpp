/*
 * Checks three pure helpers of the shell: the layout DPI picked from a screen's size and the
 * clamping of a stored DPI, the table of main fonts, and the byte layout of the device report
 * block. IntAt reads a four-byte little-endian value from that block, so each expectation names a
 * byte offset and the number stored there.
 */
#include "app/devicelist/DeviceReport.h"
#include "app/shell/DpiLayout.h"

#include <gtest/gtest.h>

namespace ravo {
namespace {

TEST(DpiLayout, LargeMonitorsGet144) {
    // Both sides must exceed the limits: 1500x960 stays at 96, 1501x961 gives 144, and 1920x960
    // stays at 96 because the height is not above 960.
    EXPECT_EQ(ChooseLayoutDpi(1500, 960), 96);
    EXPECT_EQ(ChooseLayoutDpi(1501, 961), 144);
    EXPECT_EQ(ChooseLayoutDpi(1920, 960), 96);
    EXPECT_EQ(ChooseLayoutDpi(2560, 1440), 144);
    // Per these cases, 100 comes back as 96 while 168 is kept as given.
    EXPECT_EQ(SanitizeDpi(100), 96);
    EXPECT_EQ(SanitizeDpi(168), 168);
}

TEST(DpiLayout, FontTable) {
    const auto fonts = MainFontTable();
    ASSERT_EQ(fonts.size(), 15u);
    EXPECT_EQ(fonts[0].size, 15);
    EXPECT_TRUE(fonts[2].underline);
    EXPECT_EQ(fonts[4].size, 30);  // font 3
    EXPECT_EQ(fonts[13].id, 50);
    EXPECT_TRUE(fonts[14].bold);
    EXPECT_EQ(fonts[14].size, 7);
}

uint32_t IntAt(const std::array<uint8_t, kDeviceReportSize>& b, size_t offset) {
    // The top byte is widened to uint32_t before the shift by 24, so a byte of 128 or more never
    // shifts into the sign bit of an int.
    return b[offset] | b[offset + 1] << 8 | b[offset + 2] << 16 | uint32_t(b[offset + 3]) << 24;
}

TEST(DeviceReport, Layout) {
    const std::array<int32_t, 3> descriptors[] = {
        {15, 11, 1}, {170, 170, 0}, {15, 0, 0}, {13, 0, 0}};
    // Per the offsets checked, the first four values come first, the count of descriptors (4) sits
    // at 16, and descriptors of three ints (12 bytes) start at 20. The fourth descriptor therefore
    // begins at 20 + 36, and everything from 20 + 48 to the end must be zero.
    const auto block = BuildDeviceReport({2, 3, 0, 2}, descriptors);
    EXPECT_EQ(IntAt(block, 0), 2u);
    EXPECT_EQ(IntAt(block, 4), 3u);
    EXPECT_EQ(IntAt(block, 12), 2u);
    EXPECT_EQ(IntAt(block, 16), 4u);
    EXPECT_EQ(IntAt(block, 20), 15u);
    EXPECT_EQ(IntAt(block, 32), 170u);
    EXPECT_EQ(IntAt(block, 20 + 36 + 0), 13u);
    for (size_t i = 20 + 48; i < kDeviceReportSize; ++i)
        ASSERT_EQ(block[i], 0) << i;
}

}  // namespace
}  // namespace ravo
