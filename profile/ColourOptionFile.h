#pragma once

// The colour picker's palette file "color_option_info.config": the twenty preset colours with
// the last chosen preset, and the twenty favourite swatches with their fill marks, under
// "coloroptioninfo". Colours are stored as eight upper-case hexadecimal digits, alpha first.

#include <QString>

#include <json/value.h>

#include <array>
#include <cstdint>

namespace ravo {

inline constexpr char kColourOptionFile[] = "color_option_info.config";
inline constexpr int kColourSwatchCount = 20;

struct FavouriteSwatch {
    bool stored = false;  // the file holds a colour for this swatch
    uint32_t colour = 0;
    QString userData;  // "1" for a filled favourite
};

class ColourOptionFile {
public:
    ColourOptionFile(QString userPath, QString defaultPath)
        : m_user(std::move(userPath)), m_default(std::move(defaultPath)) {}

    // The palette as the picker opens it: the user file, or, when that is missing or not JSON,
    // the default file, which then becomes the user file (an unreadable user file is kept
    // beside it as "<name>.unreadable"). Null when neither can be read.
    Json::Value Open(QString* error = nullptr);

    // Rewrites the presets (colours and the chosen index) or the favourites (colours, marks and
    // the chosen index), keeping everything else of the file. A user file that cannot be read
    // is started afresh from the default file, so the other half is never lost.
    bool SavePresets(const std::array<uint32_t, kColourSwatchCount>& colours, int presetIndex,
                     QString* error = nullptr);
    bool SaveFavourites(const std::array<uint32_t, kColourSwatchCount>& colours,
                        const std::array<QString, kColourSwatchCount>& userData, int favouriteIndex,
                        QString* error = nullptr);

    // Readers of a palette document.
    static bool HasPresetIndex(const Json::Value& doc);
    static int PresetIndex(const Json::Value& doc);
    static std::array<FavouriteSwatch, kColourSwatchCount> Favourites(const Json::Value& doc);
    // "FF12AB34" → 0xFF12AB34; 0 for text that is not hexadecimal.
    static uint32_t ParseColour(const Json::Value& text);

private:
    Json::Value LoadForSaving() const;

    QString m_user;
    QString m_default;
};

}  // namespace ravo
