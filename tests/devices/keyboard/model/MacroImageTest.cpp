// ctest-labels: asan
#include "devices/keyboard/model/MacroImage.h"

#include <gtest/gtest.h>

namespace ravo {
namespace {

TEST(MacroImage, SizeAndOverflowVerdict) {
    // The layout below gives 16 header bytes, 2 offset bytes per macro, and 4 count bytes plus 4
    // bytes per event: 16 + 4 + (4 + 40) + (4 + 80) = 148.
    EXPECT_EQ(MacroImageSize({10, 20}), 148u);
    // The verdict is 0 only when the image fits the capacity; any size above it gives a nonzero
    // result.
    EXPECT_EQ(MacroOverflow(148, 128), 6);
    EXPECT_EQ(MacroOverflow(128, 128), 0);
    EXPECT_EQ(MacroOverflow(129, 128), 1);
    EXPECT_EQ(MacroOverflow(16, 0), 5);
    // No macros leave only the 16-byte header.
    EXPECT_EQ(MacroImageSize({}), 16u);
}

TEST(MacroImage, LayoutIsLittleEndianWithOffsetsAndBlocks) {
    std::vector<std::vector<MacroEventBytes>> macros = {
        {{0x10, 0x00, 0x8A, 0x04}, {0x20, 0x01, 0x0A, 0x04}},
        {{0xFF, 0xFF, 0x81, 0x01}},
    };
    std::vector<uint8_t> image;
    ASSERT_TRUE(BuildMacroImage(macros, image));
    // The header has the marker, the total size 40 and the macro count 2 as 16-bit little-endian
    // values, then zeros. Macro 0's block starts at 16 + 4 = 20 and is 4 + 8 = 12 bytes, so macro
    // 1 starts at 32.
    const std::vector<uint8_t> expected = {
        0xAA, 0x55, 40,   0, 2,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0,  // header
        20,   0,    32,   0,                                                              // offsets
        2,    0,    0,    0, 0x10, 0x00, 0x8A, 0x04, 0x20, 0x01, 0x0A, 0x04, 1, 0, 0, 0, 0xFF,
        0xFF, 0x81, 0x01,
    };
    EXPECT_EQ(image, expected);
    EXPECT_EQ(image.size(), MacroImageSize({2, 1}));
}

TEST(MacroImage, ImagesBeyondSixteenBitSizesAreRefused) {
    std::vector<std::vector<MacroEventBytes>> macros(1);
    // 16 + 2 + 4 + 4 * 16400 = 65622 bytes, more than a 16-bit size can hold.
    macros[0].resize(16400);
    std::vector<uint8_t> image{1, 2, 3};
    EXPECT_FALSE(BuildMacroImage(macros, image));
    // A refused build also empties the output it was given.
    EXPECT_TRUE(image.empty());
}

}  // namespace
}  // namespace ravo
