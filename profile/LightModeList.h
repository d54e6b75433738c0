#pragma once

#include <QString>

#include <string>
#include <vector>

namespace ravo {

// One entry of a device's lighting mode list ("DefaultLightName" of "default_light.json").
struct LightMode {
    int number = 0;        // position in the list: the mode number of the lighting settings
    std::string name;      // "LightName": the text key the mode list shows
    bool visible = false;  // offered to the user; hidden modes keep their numbers
    int value = 0;         // "value": the code the device stores for this mode
};

// The mode list of light set `lightSetIndex` (0 for the keyboard) from the default light name
// file; empty when the file cannot be read or has no list for that set.
std::vector<LightMode> LoadLightModes(const QString& path, int lightSetIndex);

}  // namespace ravo
