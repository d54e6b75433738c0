#pragma once

#include "profile/LightSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ravo {

// The lighting-and-system record the keyboard keeps per on-board profile. Record n lies at
// device address 25 x n; the byte at address 0 is the current on-board profile.
inline constexpr size_t kLightRecordBytes = 26;
inline constexpr uint32_t kLightRecordStride = 25;
using LightRecord = std::array<uint8_t, kLightRecordBytes>;

namespace light_record {
inline constexpr size_t kProfile = 0;
inline constexpr size_t kMode = 1;
inline constexpr size_t kBrightness = 2;
inline constexpr size_t kSpeed = 3;  // 4 - the program's speed level
inline constexpr size_t kDirection = 4;
inline constexpr size_t kMultiColour = 5;
inline constexpr size_t kRed = 6;
inline constexpr size_t kGreen = 7;
inline constexpr size_t kBlue = 8;
inline constexpr size_t kProfileNibble = 16;
inline constexpr size_t kLedSubMode = 18;
inline constexpr size_t kWFlag = 19;
inline constexpr size_t kKey6Flag = 20;
inline constexpr size_t kWinFlag = 21;
inline constexpr size_t kPollingRate = 22;
inline constexpr size_t kCustomGroup = 25;
}  // namespace light_record

// The keyboard settings ("SystemStages") as three words: Repeat + RepeatDelay << 16,
// Key6Flag + PollingRate << 16, WFlag + WinFlag << 16 (the profile data's SystemWords).
using SystemStageWords = std::array<uint32_t, 3>;

namespace system_stage {
inline uint16_t Low(const SystemStageWords& w, size_t i) {
    return static_cast<uint16_t>(w[i] & 0xFFFF);
}
inline uint16_t High(const SystemStageWords& w, size_t i) {
    return static_cast<uint16_t>(w[i] >> 16);
}
inline void SetLow(SystemStageWords& w, size_t i, uint16_t v) {
    w[i] = (w[i] & 0xFFFF0000u) | v;
}
inline void SetHigh(SystemStageWords& w, size_t i, uint16_t v) {
    w[i] = (w[i] & 0xFFFFu) | uint32_t{v} << 16;
}
inline uint16_t Repeat(const SystemStageWords& w) {
    return Low(w, 0);
}
inline uint16_t RepeatDelay(const SystemStageWords& w) {
    return High(w, 0);
}
inline uint16_t Key6Flag(const SystemStageWords& w) {
    return Low(w, 1);
}
inline uint16_t PollingRate(const SystemStageWords& w) {
    return High(w, 1);
}
inline uint16_t WFlag(const SystemStageWords& w) {
    return Low(w, 2);
}
inline uint16_t WinFlag(const SystemStageWords& w) {
    return High(w, 2);
}
}  // namespace system_stage

// Modes numbered 31 and above have no keyboard code of their own.
inline constexpr int kFirstUncodedMode = 31;

// The record written for the profile's lighting and system settings; `modeValues` is the
// mode-value list (keyboard code of each mode number). A mode without an entry is sent as the
// first entry's code, or 0 when the list is empty.
LightRecord EncodeLightRecord(const LightSettings& light, const SystemStageWords& system,
                              uint8_t profileByte, const std::vector<int>& modeValues);

// Turns a record as read from on-board profile `profile` into the program's terms: byte 0
// becomes the profile, the keyboard's mode code its mode number (when the list has it), byte
// 16 is cleared.
void NormaliseReadRecord(LightRecord& record, uint8_t profile, const std::vector<int>& modeValues);

// The keyboard light copy a read record gives (the values the light thread picks and paces its
// effects by); the speed turns back into the program's level.
LightSettings LightCopyFromRecord(const LightRecord& record);

// Copies the light copy into the lighting choice (mode .. blue, sub-mode); other bytes stay.
void ApplyLightCopy(const LightSettings& copy, LightSettings& light);

// The keyboard flags a read record carries (Key6Flag, WinFlag, WFlag); the rest stay.
void ApplyRecordFlags(const LightRecord& record, SystemStageWords& system);

}  // namespace ravo
