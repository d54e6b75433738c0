/*
 * Reads, checks, edits and stores the mouse's shooting guns, each a JSON document of 180 events in
 * fixed places. IsValidShootGun is the gate: ParseGun runs it on every file it is given, SaveGun
 * on every document before writing, and ImportGun, ExportGun and ResetGun copy raw bytes only
 * after ParseGun accepted them, so copied files keep their own formatting. ReadShootBullet and
 * WriteShootBullet turn one bullet into its six events and back, and expect a gun that has already
 * passed the check. Files come in through ReadGunBytes, which caps their size, and user files are
 * written through QSaveFile or WriteJsonFile.
 */
#include "devices/mouse/model/ShootData.h"

#include "profile/JsonFiles.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <string>

namespace ravo {

namespace {

constexpr int kTypeButton = 1;
constexpr int kTypeMoveX = 4;
constexpr int kTypeMoveY = 5;
constexpr int kLeftButton = 1;
constexpr int kPressDelay = 10;
constexpr int kMoveXDelay = 5;
// The event type each place within a bullet must have, indexed by event number modulo six: event
// 8, for example, is place 2 and must be type 4.
constexpr int kEventTypes[kShootEventsPerBullet] = {kTypeButton, kTypeButton, kTypeMoveX,
                                                    kTypeMoveY,  kTypeMoveX,  kTypeMoveY};

// Callers may pass a null error pointer, and the reason is then dropped.
void Fail(QString* error, const QString& text) {
    if (error)
        *error = text;
}

bool IsGunNumber(int gun) {
    return gun >= 0 && gun < kShootGunCount;
}

// An integer, or a string of decimal digits; -1 for anything else.
long long EventNumber(const Json::Value& v) {
    if (v.isInt64())
        return v.asInt64();
    // Unsigned values above one billion give -1 before the cast, so a huge unsigned number can
    // never wrap into an in-range long long; the caller checks the real range.
    if (v.isUInt64())
        return v.asUInt64() > 1'000'000'000ULL ? -1 : static_cast<long long>(v.asUInt64());
    if (!v.isString())
        return -1;
    const std::string s = v.asString();
    // At most nine digits and nothing but digits, so std::stoll can neither overflow nor throw.
    // "0125" gives 125, while "", "-5" and " 7" give -1.
    if (s.empty() || s.size() > 9 ||
        !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::stoll(s);
}

// "Delay" is always written as an integer here, even where the file being edited stored it as a
// string of digits.
Json::Value MakeEvent(bool down, int button, int type, int delay) {
    Json::Value e(Json::objectValue);
    e["Action"] = down ? "down" : "up";
    e["Button"] = button;
    e["Delay"] = delay;
    e["Type"] = type;
    return e;
}

// Only "down" counts as down; "up", or a missing field, reads as up.
bool IsDown(const Json::Value& event) {
    return event["Action"].asString() == "down";
}

bool WriteBytes(const QString& path, const QByteArray& bytes, QString* error) {
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so a failed or
    // short write leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        Fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

// The whole file, refused when larger than a gun can be.
bool ReadGunBytes(const QString& path, QByteArray& bytes, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return false;
    }
    // One byte more than the limit is asked for: a file over the limit then shows as too long
    // without the whole of it being read.
    bytes = file.read(kMaxShootFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        Fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return false;
    }
    if (bytes.size() > kMaxShootFileBytes) {
        Fail(error, QStringLiteral("%1 is larger than a shooting file can be").arg(path));
        return false;
    }
    return true;
}

// A valid gun is a JSON object and so never null, which lets callers use isNull as the failure
// test.
Json::Value ParseGun(const QByteArray& bytes, const QString& path, QString* error) {
    Json::Value doc =
        ParseJsonText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    QString why;
    if (!IsValidShootGun(doc, &why)) {
        Fail(error, QStringLiteral("%1 is not a shooting file: %2").arg(path, why));
        return Json::Value();
    }
    return doc;
}

}  // namespace

// Example: x 300, y -4 and pause 70000 come out as 255, 0 and 65535, and the clamp reports all
// three as changed.
ShootBullet ClampShootBullet(const ShootBullet& bullet, ShootClamp* clamp) {
    ShootBullet out = bullet;
    out.x = std::clamp(bullet.x, 0, kMaxShootDistance);
    out.y = std::clamp(bullet.y, 0, kMaxShootDistance);
    out.pause = std::clamp(bullet.pause, 0, kMaxShootPause);
    if (clamp)
        *clamp = {out.x != bullet.x, out.y != bullet.y, out.pause != bullet.pause};
    return out;
}

QString ShootFileName(int gun) {
    return QStringLiteral("ShootData_%1.Shoot").arg(gun);
}

// Checking stops at the first bad event, and the error names that event's index.
bool IsValidShootGun(const Json::Value& doc, QString* error) {
    if (!doc.isObject()) {
        Fail(error, QStringLiteral("no JSON object"));
        return false;
    }
    const Json::Value& events = doc["Events"];
    if (!events.isArray() || events.size() != static_cast<Json::ArrayIndex>(kShootEventsPerGun)) {
        Fail(error, QStringLiteral("\"Events\" must list %1 events").arg(kShootEventsPerGun));
        return false;
    }
    for (Json::ArrayIndex i = 0; i < events.size(); ++i) {
        const Json::Value& e = events[i];
        const auto bad = [&](const char* what) {
            Fail(error, QStringLiteral("event %1: %2").arg(i).arg(QLatin1String(what)));
            return false;
        };
        if (!e.isObject())
            return bad("not an event");
        const Json::Value& action = e["Action"];
        if (!action.isString() || (action.asString() != "down" && action.asString() != "up"))
            return bad("\"Action\" is neither \"down\" nor \"up\"");
        const Json::Value& type = e["Type"];
        // The type must match the event's place within its bullet, so events cannot be shifted or
        // reordered.
        if (!type.isInt() || type.asInt() != kEventTypes[i % kShootEventsPerBullet])
            return bad("\"Type\" is not the one of its place");
        const Json::Value& button = e["Button"];
        // The same 0 to 255 limit applies to the press and release events, whose button is the
        // left button.
        if (!button.isInt() || button.asInt() < 0 || button.asInt() > kMaxShootDistance)
            return bad("\"Button\" is not a number from 0 to 255");
        // EventNumber gives -1 for anything that is not a number, so the same test rejects both
        // bad and out-of-range delays.
        const long long delay = EventNumber(e["Delay"]);
        if (delay < 0 || delay > kMaxShootPause)
            return bad("\"Delay\" is not a number from 0 to 65535");
    }
    return true;
}

// Bullet b starts at event 6b: bullet 2 reads its horizontal move from event 14 and its vertical
// move and pause from event 15. The gun must be valid and the bullet in 0 to 29, as nothing is
// checked here.
ShootBullet ReadShootBullet(const Json::Value& gun, int bullet) {
    const Json::Value& events = gun["Events"];
    const auto base = static_cast<Json::ArrayIndex>(bullet * kShootEventsPerBullet);
    const Json::Value& x = events[base + 2];
    const Json::Value& y = events[base + 3];
    ShootBullet b;
    b.left = IsDown(x);
    b.x = x["Button"].asInt();
    b.up = IsDown(y);
    b.y = y["Button"].asInt();
    b.pause = static_cast<int>(EventNumber(y["Delay"]));
    return b;
}

// Clamping first keeps the rewritten events inside what IsValidShootGun accepts. The trailing zero
// moves take the same direction as their corrections.
void WriteShootBullet(Json::Value& gun, int bullet, const ShootBullet& value) {
    const ShootBullet b = ClampShootBullet(value);
    Json::Value& events = gun["Events"];
    const auto base = static_cast<Json::ArrayIndex>(bullet * kShootEventsPerBullet);
    events[base] = MakeEvent(true, kLeftButton, kTypeButton, kPressDelay);
    events[base + 1] = MakeEvent(false, kLeftButton, kTypeButton, 0);
    events[base + 2] = MakeEvent(b.left, b.x, kTypeMoveX, kMoveXDelay);
    events[base + 3] = MakeEvent(b.up, b.y, kTypeMoveY, b.pause);
    events[base + 4] = MakeEvent(b.left, 0, kTypeMoveX, 0);
    events[base + 5] = MakeEvent(b.up, 0, kTypeMoveY, 0);
}

Json::Value MakeShootGun(const std::array<ShootBullet, kShootBulletCount>& bullets) {
    Json::Value gun(Json::objectValue);
    gun["Events"] = Json::Value(Json::arrayValue);
    // The array is grown to 180 null entries, and the loop then fills every one of them; `{}`
    // gives thirty zero bullets, the neutral gun.
    gun["Events"].resize(kShootEventsPerGun);
    for (int b = 0; b < kShootBulletCount; ++b)
        WriteShootBullet(gun, b, bullets[static_cast<size_t>(b)]);
    return gun;
}

const Json::Value& ShootGunEvents(const Json::Value& gun) {
    return gun["Events"];
}

// Null for a bad gun number, an unreadable or oversized file, or a document that is not a gun; the
// reason goes to `error`.
Json::Value ShootFiles::LoadGun(int gun, QString* error) const {
    if (!IsGunNumber(gun)) {
        Fail(error, QStringLiteral("no gun %1").arg(gun));
        return Json::Value();
    }
    QByteArray bytes;
    if (!ReadGunBytes(UserPath(gun), bytes, error))
        return Json::Value();
    return ParseGun(bytes, UserPath(gun), error);
}

Json::Value ShootFiles::DefaultGun(int gun) const {
    QByteArray bytes;
    // Errors are dropped here, since any failure falls back to the neutral gun.
    if (IsGunNumber(gun) && ReadGunBytes(DefaultPath(gun), bytes, nullptr)) {
        Json::Value doc = ParseGun(bytes, DefaultPath(gun), nullptr);
        if (!doc.isNull())
            return doc;
    }
    return MakeShootGun({});
}

// All four guns are tried even after a failure. The result is false if any reset failed, and
// `error` then holds the last failure's reason.
bool ShootFiles::RestoreBrokenGuns(std::vector<int>* restored, QString* error) {
    bool ok = true;
    for (int gun = 0; gun < kShootGunCount; ++gun) {
        if (!LoadGun(gun).isNull())
            continue;
        if (ResetGun(gun, error)) {
            if (restored)
                restored->push_back(gun);
        } else {
            ok = false;
        }
    }
    return ok;
}

bool ShootFiles::SaveGun(int gun, const Json::Value& doc, QString* error) {
    if (!IsGunNumber(gun)) {
        Fail(error, QStringLiteral("no gun %1").arg(gun));
        return false;
    }
    QString why;
    if (!IsValidShootGun(doc, &why)) {
        Fail(error, QStringLiteral("gun %1 not written: %2").arg(gun).arg(why));
        return false;
    }
    // Only a document that passed the check reaches the file.
    return WriteJsonFile(doc, UserPath(gun), error);
}

bool ShootFiles::ResetGun(int gun, QString* error) {
    if (!IsGunNumber(gun)) {
        Fail(error, QStringLiteral("no gun %1").arg(gun));
        return false;
    }
    // The shipped file as it is, when it is a gun; the neutral gun otherwise.
    QByteArray bytes;
    if (ReadGunBytes(DefaultPath(gun), bytes, nullptr) &&
        !ParseGun(bytes, DefaultPath(gun), nullptr).isNull())
        return WriteBytes(UserPath(gun), bytes, error);
    // Written as fresh JSON rather than as shipped bytes, because the shipped file did not parse
    // as a gun.
    return WriteJsonFile(DefaultGun(gun), UserPath(gun), error);
}

bool ShootFiles::ImportGun(int gun, const QString& path, QString* error) {
    if (!IsGunNumber(gun) || path.isEmpty()) {
        Fail(error, QStringLiteral("no file or gun given"));
        return false;
    }
    QByteArray bytes;
    // The user file is touched only after the new file has been read in full and accepted.
    if (!ReadGunBytes(path, bytes, error) || ParseGun(bytes, path, error).isNull())
        return false;
    return WriteBytes(UserPath(gun), bytes, error);
}

bool ShootFiles::ExportGun(int gun, const QString& path, QString* error) const {
    if (!IsGunNumber(gun) || path.isEmpty()) {
        Fail(error, QStringLiteral("no file or gun given"));
        return false;
    }
    QByteArray bytes;
    // The user file is checked first, so an invalid gun is never copied out.
    if (!ReadGunBytes(UserPath(gun), bytes, error) ||
        ParseGun(bytes, UserPath(gun), error).isNull())
        return false;
    return WriteBytes(path, bytes, error);
}

}  // namespace ravo
