#pragma once

#include "devices/keyboard/model/KeyboardKeyMap.h"

#include <QString>

#include <optional>

namespace ravo {

// Where each key sits in the keyboard's key table, kept beside the profiles. The table read
// back holds what keys do now, so a key given another key's code cannot be told apart from that
// key by its code alone; the positions last written settle it.
inline constexpr const char* kKeyPositionsFile = "KeyPositions.json";

// The stored positions, or nothing when the file is missing or not a list of 126 positions.
std::optional<std::array<uint8_t, kKeyboardKeyNumbers>> LoadKeyPositions(const QString& path);
// False with the reason when the file could not be written.
bool SaveKeyPositions(const KeyboardKeyMap& map, const QString& path, QString* error = nullptr);

// Builds `map` from the table and the keys' current codes, then takes the stored positions at
// `path` instead when the table agrees with them.
void BuildKeyMapWithStore(KeyboardKeyMap& map, const KeyTableImage& keyTable,
                          const KeyTableImage& ledMap, int keyCount,
                          const std::vector<KeyCodeBytes>& assigned, const QString& path);

}  // namespace ravo
