/*
 * Applies one user change to the lighting choice, and turns a record read from the keyboard into
 * the record to write back. ChangeLightRecord normalises the read record into mode numbers and
 * reads the settings from it. It then applies the change through ApplyLightChange and carries over
 * the read flags and polling rate. Finally it encodes afresh and puts back the mode, brightness
 * and speed bytes the change left alone.
 */
#include "devices/common/model/LightChoice.h"

#include <algorithm>

namespace ravo {

namespace lr = light_record;

int ClampColourComponent(int value) {
    return std::clamp(value, 0, 255);
}

namespace {

uint8_t Level(int value) {
    // Clamps to 0..4. For example, 7 becomes 4 and -2 becomes 0.
    return static_cast<uint8_t>(std::clamp(value, 0, kTopLightLevel));
}

}  // namespace

LightSettings ApplyLightChange(LightSettings s, const LightChange& c) {
    if (c.mode && *c.mode >= 0 && *c.mode <= 255)
        s.mode = static_cast<uint8_t>(*c.mode);
    if (c.brightness)
        s.brightness = Level(*c.brightness);
    if (c.speed)
        s.speed = Level(*c.speed);
    // Any non-zero direction is stored as 1. For example, 3 becomes 1.
    if (c.direction)
        s.direction = *c.direction != 0 ? 1 : 0;
    uint8_t* const components[3] = {&s.red, &s.green, &s.blue};
    for (size_t i = 0; i < 3; ++i) {
        if (c.colour[i])
            *components[i] = static_cast<uint8_t>(ClampColourComponent(*c.colour[i]));
    }
    if (c.subMode && *c.subMode >= 0 && *c.subMode <= 255)
        s.zzccLedMode = static_cast<uint8_t>(*c.subMode);
    // An explicit multicolour choice wins over the rule that a colour switches the cycle off.
    if (c.multiColour)
        s.multiColor = *c.multiColour != 0 ? 1 : 0;
    else if (c.ChangesColour())
        s.multiColor = 0;
    return s;
}

bool CanEncodeLightRecord(const std::vector<int>& modeValues) {
    return !modeValues.empty();
}

std::optional<LightRecord> ChangeLightRecord(const LightRecord& read, const LightChange& change,
                                             const std::vector<int>& modeValues,
                                             std::string* error) {
    if (!CanEncodeLightRecord(modeValues)) {
        if (error != nullptr)
            *error = "the mode list is empty or missing, so no mode code can be written";
        return std::nullopt;
    }
    LightRecord normalised = read;
    // Works on a copy, so `read` still has the keyboard's own mode code and levels for the checks
    // below.
    NormaliseReadRecord(normalised, read[lr::kProfile], modeValues);
    // Checked against the raw code. An unknown code is left in place by NormaliseReadRecord and
    // would be encoded as the first entry's code.
    const bool knownCode =
        std::find(modeValues.begin(), modeValues.end(), read[lr::kMode]) != modeValues.end();
    const LightSettings before = LightCopyFromRecord(normalised);
    const LightSettings after = ApplyLightChange(before, change);

    SystemStageWords system{};
    // The system words start at zero and take only the read Key6Flag, WinFlag, WFlag and polling
    // rate. EncodeLightRecord then writes exactly these back.
    ApplyRecordFlags(read, system);
    system_stage::SetHigh(system, 1, read[lr::kPollingRate]);
    LightRecord out = EncodeLightRecord(after, system, read[lr::kProfile], modeValues);
    // A code the list does not know stays as the keyboard has it unless a mode was chosen.
    if (!change.mode && !knownCode)
        out[lr::kMode] = read[lr::kMode];
    // Levels the keyboard reported above the range stay unless they were changed.
    if (!change.brightness)
        out[lr::kBrightness] = read[lr::kBrightness];
    // LightCopyFromRecord caps the speed byte at 4. For example, a read byte of 7 would come back
    // as 4 if it were not restored here.
    if (!change.speed)
        out[lr::kSpeed] = read[lr::kSpeed];
    return out;
}

}  // namespace ravo
