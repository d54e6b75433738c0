/*
 * Converts between the 26-byte lighting record and the program's LightSettings plus system words.
 * Encoding starts from an all-zero record, maps the mode number to a keyboard code through the
 * mode-value list, and inverts the speed. Decoding goes the other way once NormaliseReadRecord has
 * turned the keyboard's code back into a mode number. ApplyRecordFlags copies the record's flags
 * into the system words.
 */
#include "devices/common/model/LightRecord.h"

#include <algorithm>

namespace ravo {

namespace lr = light_record;

LightRecord EncodeLightRecord(const LightSettings& light, const SystemStageWords& system,
                              uint8_t profileByte, const std::vector<int>& modeValues) {
    LightRecord r{};
    r[lr::kProfile] = profileByte;
    size_t mode = light.mode;
    // Mode numbers of 31 and above, and numbers past the list, fall back to entry 0. For example,
    // with the list {5, 9, 12}, mode 2 is sent as 12 and mode 40 as 5.
    if (mode >= kFirstUncodedMode || mode >= modeValues.size()) {
        mode = 0;
    }
    r[lr::kMode] = modeValues.empty() ? 0 : static_cast<uint8_t>(modeValues[mode]);
    r[lr::kBrightness] = light.brightness;
    // The record holds 4 minus the level, with levels above 4 taken as 4. For example, level 1 is
    // sent as 3 and level 6 as 0.
    r[lr::kSpeed] = static_cast<uint8_t>(4 - std::min<uint8_t>(light.speed, 4));
    r[lr::kDirection] = light.direction;
    r[lr::kMultiColour] = light.multiColor;
    r[lr::kRed] = light.red;
    r[lr::kGreen] = light.green;
    r[lr::kBlue] = light.blue;
    r[lr::kLedSubMode] = light.zzccLedMode;
    // The flags and polling rate come from the system words, not from the settings. Each 16-bit
    // half is narrowed to a byte.
    r[lr::kWFlag] = static_cast<uint8_t>(system_stage::WFlag(system));
    r[lr::kKey6Flag] = static_cast<uint8_t>(system_stage::Key6Flag(system));
    r[lr::kWinFlag] = static_cast<uint8_t>(system_stage::WinFlag(system));
    r[lr::kPollingRate] = static_cast<uint8_t>(system_stage::PollingRate(system));
    r[lr::kCustomGroup] = light.customGroup;
    return r;
}

void NormaliseReadRecord(LightRecord& record, uint8_t profile, const std::vector<int>& modeValues) {
    record[lr::kProfile] = profile;
    // Only the first matching entry counts. A code absent from the list stays as the keyboard's
    // code.
    for (size_t i = 0; i < modeValues.size(); ++i) {
        if (modeValues[i] == record[lr::kMode]) {
            record[lr::kMode] = static_cast<uint8_t>(i);
            break;
        }
    }
    record[lr::kProfileNibble] = 0;
}

LightSettings LightCopyFromRecord(const LightRecord& record) {
    LightSettings c;
    c.mode = record[lr::kMode];
    // Levels index the effect tables: a keyboard reporting more than 4 gets the top level.
    c.brightness = std::min<uint8_t>(record[lr::kBrightness], 4);
    // This is the inverse of the encoding. A byte of 0 gives level 4, and any byte of 4 or more
    // gives level 0.
    c.speed = static_cast<uint8_t>(4 - std::min<uint8_t>(record[lr::kSpeed], 4));
    c.direction = record[lr::kDirection];
    c.multiColor = record[lr::kMultiColour];
    c.red = record[lr::kRed];
    c.green = record[lr::kGreen];
    c.blue = record[lr::kBlue];
    c.zzccLedMode = record[lr::kLedSubMode];
    c.customGroup = record[lr::kCustomGroup];
    return c;
}

// Neither customGroup nor any field other than those listed is copied.
void ApplyLightCopy(const LightSettings& copy, LightSettings& light) {
    light.mode = copy.mode;
    light.brightness = copy.brightness;
    light.speed = copy.speed;
    light.direction = copy.direction;
    light.multiColor = copy.multiColor;
    light.red = copy.red;
    light.green = copy.green;
    light.blue = copy.blue;
    light.zzccLedMode = copy.zzccLedMode;
}

// Key6Flag goes to the low half of word 1, and WinFlag and WFlag to the high and low halves of
// word 2. The polling rate in word 1's high half is left for the caller.
void ApplyRecordFlags(const LightRecord& record, SystemStageWords& system) {
    system_stage::SetLow(system, 1, record[lr::kKey6Flag]);
    system_stage::SetHigh(system, 2, record[lr::kWinFlag]);
    system_stage::SetLow(system, 2, record[lr::kWFlag]);
}

}  // namespace ravo
