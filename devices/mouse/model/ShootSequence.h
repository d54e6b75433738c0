#pragma once

#include "device/protocol/CommandLink.h"

#include <cstdint>
#include <span>

namespace ravo::mouse {

// Writes the shooting image: device information, then Begin, the image in 56-byte chunks
// (command 0x17), End. Through the receiver the mouse must answer as on line first (-101
// otherwise, nothing sent). An empty image or one past 16-bit offsets is refused with 0 before
// anything is sent. 1, or the first failing command's result (End is still sent once begun).
int32_t WriteShootImage(CommandLink& link, std::span<const uint8_t> image);

}  // namespace ravo::mouse
