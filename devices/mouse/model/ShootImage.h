#pragma once

#include "devices/keyboard/model/MacroImage.h"

#include <QString>

#include <json/value.h>

#include <array>
#include <cstdint>
#include <vector>

namespace ravo {

// The mouse's shooting image is laid out like a macro image of four macros, one per gun:
// marker 0x55AA, total size (40 + 4 x events), 4, ten reserved bytes, the four blocks' offsets,
// then per gun its event count, two reserved bytes and its events in their four-byte form.
inline constexpr size_t kShootImageHeaderBytes = 40;

// Builds the image from four guns. A gun that is not a valid shooting file, or an image that
// would not fit its 16-bit sizes, is refused: false with the reason, `image` left empty.
bool BuildShootImage(const std::array<Json::Value, 4>& guns, std::vector<uint8_t>& image,
                     QString* error = nullptr);

// The image of the four gun files in `userFolder` ("ShootData_0.Shoot" ... "ShootData_3.Shoot").
bool LoadShootImage(const QString& userFolder, std::vector<uint8_t>& image,
                    QString* error = nullptr);

}  // namespace ravo
