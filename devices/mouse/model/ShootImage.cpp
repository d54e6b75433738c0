/*
 * Turns the four gun files into the single byte image the mouse stores. Each gun is checked, its
 * events are encoded one by one into the device's event form, and the four event lists become the
 * four blocks of a macro image.
 */
#include "devices/mouse/model/ShootImage.h"

#include "devices/keyboard/model/MacroSource.h"
#include "devices/mouse/model/ShootData.h"

namespace ravo {

bool BuildShootImage(const std::array<Json::Value, 4>& guns, std::vector<uint8_t>& image,
                     QString* error) {
    image.clear();
    std::vector<std::vector<MacroEventBytes>> blocks(guns.size());
    // Checking stops at the first invalid gun, and its number is put in front of the reason.
    for (size_t n = 0; n < guns.size(); ++n) {
        QString why;
        if (!IsValidShootGun(guns[n], &why)) {
            if (error)
                *error = QStringLiteral("gun %1: %2").arg(n).arg(why);
            return false;
        }
        for (const Json::Value& event : ShootGunEvents(guns[n]))
            blocks[n].push_back(EncodeMacroEventForDevice(event));
    }
    // BuildMacroImage fails when the combined sizes do not fit its 16-bit fields.
    if (!BuildMacroImage(blocks, image)) {
        if (error)
            *error = QStringLiteral("the shooting image does not fit 16-bit sizes");
        return false;
    }
    return true;
}

bool LoadShootImage(const QString& userFolder, std::vector<uint8_t>& image, QString* error) {
    image.clear();
    // Only user paths are used, so no default folder is needed.
    const ShootFiles files(userFolder, QString());
    std::array<Json::Value, 4> guns;
    for (int n = 0; n < kShootGunCount; ++n) {
        guns[static_cast<size_t>(n)] = files.LoadGun(n, error);
        // The first gun that cannot be loaded stops the build; LoadGun has already put its reason
        // in `error`.
        if (guns[static_cast<size_t>(n)].isNull())
            return false;
    }
    return BuildShootImage(guns, image, error);
}

}  // namespace ravo
