#pragma once

// The mouse's shooting data: four guns of 30 bullets, each gun kept as "ShootData_<n>.Shoot" in
// the mouse's user folder, a JSON document whose "Events" are macro-style events. Bullet b owns
// events 6b ... 6b + 5: left press (10 ms), left release, the horizontal correction (5 ms), the
// vertical correction (then the bullet's pause), and a zero move on each axis.

#include <QString>

#include <json/value.h>

#include <array>
#include <vector>

namespace ravo {

inline constexpr int kShootGunCount = 4;
inline constexpr int kShootBulletCount = 30;
inline constexpr int kShootEventsPerBullet = 6;
inline constexpr int kShootEventsPerGun = kShootBulletCount * kShootEventsPerBullet;
// One byte on the device for a distance, two for a pause.
inline constexpr int kMaxShootDistance = 255;
inline constexpr int kMaxShootPause = 65535;
// A gun of 180 events is a few kilobytes; larger files are not shooting files.
inline constexpr qint64 kMaxShootFileBytes = 256 * 1024;

struct ShootBullet {
    bool left = false;  // horizontal correction to the left ("down"), else to the right
    int x = 0;
    bool up = false;  // vertical correction upwards ("down"), else downwards
    int y = 0;
    int pause = 0;  // milliseconds after the vertical correction

    bool operator==(const ShootBullet&) const = default;
};

// Which values ClampShootBullet had to change.
struct ShootClamp {
    bool x = false;
    bool y = false;
    bool pause = false;
    bool Any() const { return x || y || pause; }
};

// Distances into 0 ... 255 and the pause into 0 ... 65535.
ShootBullet ClampShootBullet(const ShootBullet& bullet, ShootClamp* clamp = nullptr);

// "ShootData_<gun>.Shoot".
QString ShootFileName(int gun);

// Whether `doc` is a gun: an object whose "Events" are exactly 180 events laid out per bullet as
// above (types 1, 1, 4, 5, 4, 5; "Action" "down" or "up"; "Button" 0 ... 255; "Delay" an integer
// or a string of digits, 0 ... 65535). Says what is wrong in `error`.
bool IsValidShootGun(const Json::Value& doc, QString* error = nullptr);

// Bullet `bullet` (0 ... 29) of a valid gun.
ShootBullet ReadShootBullet(const Json::Value& gun, int bullet);
// Rewrites the six events of `bullet` in a valid gun (values clamped first).
void WriteShootBullet(Json::Value& gun, int bullet, const ShootBullet& value);
// A gun made of these bullets ("Delay" written as integers).
Json::Value MakeShootGun(const std::array<ShootBullet, kShootBulletCount>& bullets);

// The events of a valid gun in order (what the mouse plays).
const Json::Value& ShootGunEvents(const Json::Value& gun);

// The four gun files of a mouse: the user copies and the shipped defaults. Every user file is
// replaced whole (never left half written); nothing is written that is not a valid gun.
class ShootFiles {
public:
    // Both folders end with "/".
    ShootFiles(QString userFolder, QString defaultFolder)
        : m_user(std::move(userFolder)), m_default(std::move(defaultFolder)) {}

    QString UserPath(int gun) const { return m_user + ShootFileName(gun); }
    QString DefaultPath(int gun) const { return m_default + ShootFileName(gun); }

    // The user file of `gun` when it is a valid gun; null otherwise (the reason in `error`).
    Json::Value LoadGun(int gun, QString* error = nullptr) const;
    // The shipped default of `gun`; a default copy that is missing or not a valid gun gives
    // the neutral gun (no corrections), so a gun can always be restored.
    Json::Value DefaultGun(int gun) const;

    // Restores every gun whose user file is missing or not a valid gun from its default copy.
    // `restored` lists the guns rewritten. False with the reason when a file could not be written.
    bool RestoreBrokenGuns(std::vector<int>* restored = nullptr, QString* error = nullptr);
    bool SaveGun(int gun, const Json::Value& doc, QString* error = nullptr);
    // The default copy over the user file.
    bool ResetGun(int gun, QString* error = nullptr);
    // Takes the file at `path` as the gun's user file, byte for byte, once it has been read
    // whole and found to be a valid gun; anything else leaves the user file as it was.
    bool ImportGun(int gun, const QString& path, QString* error = nullptr);
    // Writes the gun's user file to `path` byte for byte; a user file that is not a valid gun is
    // not exported.
    bool ExportGun(int gun, const QString& path, QString* error = nullptr) const;

private:
    QString m_user;
    QString m_default;
};

}  // namespace ravo
