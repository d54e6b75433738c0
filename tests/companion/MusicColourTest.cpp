// The colour block of the external-colour mode: the program's group colour, the sliders' caps
// and the loudness.
#include "companion/MusicColour.h"

#include <gtest/gtest.h>

#include <vector>

namespace ravo::audio {
namespace {

// Puts r, g and b as little-endian 32-bit values into bytes 0-11 of a zero-filled block; a value
// whose four bytes would run past size is skipped, so the 0-byte block carries no colour at all.
std::vector<std::byte> GroupBlock(int32_t r, int32_t g, int32_t b, std::size_t size = 40) {
    std::vector<std::byte> bytes(size, std::byte{0});
    const int32_t values[] = {r, g, b};
    for (std::size_t c = 0; c < 3 && c * 4 + 4 <= size; ++c)
        for (std::size_t i = 0; i < 4; ++i)
            bytes[c * 4 + i] = std::byte(uint32_t(values[c]) >> (8 * i) & 0xFF);
    return bytes;
}

TEST(MusicColourTest, GroupColourScaledByLoudnessAndCappedBySliders) {
    MusicColour colour;
    // Before the program sends a group, full white.
    EXPECT_EQ(colour.Compute(2000), (MusicColour::Block{255, 255, 255, 2000, 0, 0}));
    EXPECT_EQ(colour.Compute(0), (MusicColour::Block{0, 0, 0, 0, 0, 0}));

    ASSERT_TRUE(colour.SetGroupColour(GroupBlock(9, 1, 0)));
    // The largest component is stretched to 255 and the others keep their ratio: 1 of 9 gives
    // 255/9, truncated to 28; at loudness 1000 both halve, to 127 and 14, with the loudness copied
    // into the fourth value.
    EXPECT_EQ(colour.Compute(2000), (MusicColour::Block{255, 28, 0, 2000, 0, 0}));
    EXPECT_EQ(colour.Compute(1000), (MusicColour::Block{127, 14, 0, 1000, 0, 0}));
    // Out-of-scale loudness is clamped.
    EXPECT_EQ(colour.Compute(9000), colour.Compute(2000));
    EXPECT_EQ(colour.Compute(-5), colour.Compute(0));

    // A limit above 255 has no effect, a negative one shuts the channel, and an index past the
    // three channels is ignored.
    colour.SetChannelLimit(0, 100);
    EXPECT_EQ(colour.Compute(2000)[0], 100);
    colour.SetChannelLimit(0, 4000);
    EXPECT_EQ(colour.Compute(2000)[0], 255);
    colour.SetChannelLimit(0, -1);
    EXPECT_EQ(colour.Compute(2000)[0], 0);
    colour.SetChannelLimit(3, 0);  // no such channel
    EXPECT_EQ(colour.Compute(2000)[1], 28);
}

TEST(MusicColourTest, MalformedGroupBlocksChangeNothingAndLevelsAreClamped) {
    MusicColour colour;
    ASSERT_TRUE(colour.SetGroupColour(GroupBlock(3, 6, 9)));
    const MusicColour::Block before = colour.Compute(2000);
    // Only a 40-byte block is accepted; each rejected size returns false and leaves the earlier
    // colour in place.
    for (const std::size_t size : {0u, 12u, 39u, 41u, 2000u}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(colour.SetGroupColour(GroupBlock(9, 9, 9, size)));
        EXPECT_EQ(colour.Compute(2000), before);
    }
    ASSERT_TRUE(colour.SetGroupColour(GroupBlock(-7, 20, INT32_MIN)));
    // Negative components count as 0, so 20, the only positive one, is stretched to 255.
    EXPECT_EQ(colour.Compute(2000), (MusicColour::Block{0, 255, 0, 2000, 0, 0}));
}

}  // namespace
}  // namespace ravo::audio
