/*
 * Keeps the group colour and slider limits set by the program and scales them by loudness into the
 * colour block; the setters clamp their input, so Compute only sees 0..9 and 0..255.
 */
#include "companion/MusicColour.h"

#include <algorithm>

namespace ravo::audio {

namespace {

// Assembles bytes 3 down to 0, so byte 0 is the lowest: bytes 16, 0, 0, 0 read as 16.
int32_t ReadLittleEndian32(std::span<const std::byte> bytes) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | std::to_integer<uint32_t>(bytes[std::size_t(i)]);
    return static_cast<int32_t>(value);
}

}  // namespace

bool MusicColour::SetGroupColour(std::span<const std::byte> block) {
    if (block.size() != kGroupBlockBytes)
        return false;
    for (std::size_t c = 0; c < 3; ++c)
        m_group[c] = std::clamp(ReadLittleEndian32(block.subspan(c * 4, 4)), 0, kMaxGroupLevel);
    return true;
}

void MusicColour::SetChannelLimit(int channel, int value) {
    if (channel < 0 || channel > 2)
        return;
    m_limit[std::size_t(channel)] = std::clamp(value, 0, kMaxChannel);
}

MusicColour::Block MusicColour::Compute(int32_t loudness) const {
    const int64_t scale = std::clamp<int32_t>(loudness, 0, kFullLoudness);
    Block block{};
    for (std::size_t c = 0; c < 3; ++c) {
        // Integer math: group 9, limit 200 and loudness 1000 give 9 × 200 / 9 = 200, then 200 ×
        // 1000 / 2000 = 100.
        const int64_t full = int64_t(m_group[c]) * m_limit[c] / kMaxGroupLevel;
        block[c] = static_cast<int32_t>(full * scale / kFullLoudness);
    }
    block[3] = static_cast<int32_t>(scale);
    return block;
}

}  // namespace ravo::audio
