#pragma once

// The colour block the companion sends for the program's external-colour mode: the active
// music group's colour (levels 0..9 from the program), each channel capped by the program's
// red, green and blue sliders (0..255), and dimmed with the sound's loudness, so the keys pulse
// in the group's colour. Values 0..2 are red, green, blue (0..255); value 3 the loudness
// (0..2000); values 4 and 5 are 0.

#include <array>
#include <cstdint>
#include <span>

namespace ravo::audio {

class MusicColour {
public:
    using Block = std::array<int32_t, 6>;
    static constexpr int kMaxGroupLevel = 9;
    static constexpr int kMaxChannel = 255;
    static constexpr int32_t kFullLoudness = 2000;
    // The program's block: three little-endian int32 in a zero-filled block of this size.
    static constexpr std::size_t kGroupBlockBytes = 40;

    // Takes the program's group-colour block; false (nothing changed) when it is malformed.
    bool SetGroupColour(std::span<const std::byte> block);
    // channel 0 red, 1 green, 2 blue; the value is clamped to 0..255.
    void SetChannelLimit(int channel, int value);
    Block Compute(int32_t loudness) const;

private:
    std::array<int, 3> m_group{kMaxGroupLevel, kMaxGroupLevel, kMaxGroupLevel};
    std::array<int, 3> m_limit{kMaxChannel, kMaxChannel, kMaxChannel};
};

}  // namespace ravo::audio
