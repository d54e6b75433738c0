#pragma once

// One change of the lighting choice, made the same way by the lighting panel and by
// `ravo-tkl-cli light set`: levels kept to the keyboard's 0..4, colours to 0..255, and a
// colour chosen turns the colour cycle off, as choosing a colour on the panel does.

#include "devices/common/model/LightRecord.h"
#include "profile/LightSettings.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace ravo {

inline constexpr int kTopLightLevel = 4;

struct LightChange {
    std::optional<int> mode;
    std::optional<int> brightness;
    std::optional<int> speed;
    std::optional<int> direction;              // not 0: the mode's first direction
    std::optional<int> multiColour;            // not 0: the colour cycle
    std::array<std::optional<int>, 3> colour;  // red, green, blue
    std::optional<int> subMode;                // "ZZCCLedMode"

    bool ChangesColour() const { return colour[0] || colour[1] || colour[2]; }
};

// A colour component as the user may type it (negative, above 255) brought into 0..255.
int ClampColourComponent(int value);

// The choice after the change. A colour without an explicit multicolour choice switches the
// colour cycle off; a mode outside 0..255 is refused by leaving the mode as it was.
LightSettings ApplyLightChange(LightSettings settings, const LightChange& change);

// Whether a record can be written for this mode-value list: an empty list (a missing or
// unreadable mode list) would send mode code 0, a mode nobody chose.
bool CanEncodeLightRecord(const std::vector<int>& modeValues);

// The record `read` (as read from the keyboard) after the change, encoded as the program
// encodes its own records; bytes the program does not own keep the keyboard's values.
// Nothing, with the reason in `error`, when the mode list is empty.
std::optional<LightRecord> ChangeLightRecord(const LightRecord& read, const LightChange& change,
                                             const std::vector<int>& modeValues,
                                             std::string* error);

}  // namespace ravo
