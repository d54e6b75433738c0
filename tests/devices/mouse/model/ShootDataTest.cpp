// The shooting files: one bullet's six events, value limits, what counts as a gun, and the gun
// files' repair, import, export and reset.
#include "devices/mouse/model/ShootData.h"
#include "profile/JsonFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ravo {
namespace {

// Joins an event's action, button, delay and type into one string, so a wrong event shows all four
// fields in one failure; a down event on button 1 with delay 10 and type 1 reads "down 1 10 1".
std::string EventText(const Json::Value& e) {
    return e["Action"].asString() + " " + std::to_string(e["Button"].asInt()) + " " +
           std::to_string(e["Delay"].asInt()) + " " + std::to_string(e["Type"].asInt());
}

// A file that cannot be opened reads as "<missing>" rather than as empty bytes, so it differs from
// an existing empty file when compared.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Truncate drops any longer earlier content, and the write must take every byte, so the file holds
// exactly the given bytes.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Bullets take six events each, so bullet 2 owns events 12 to 17; x lands as the button of event
// 14, y as the button of event 15, and the pause as that event's delay.
TEST(ShootBulletTest, BulletTwoWritesExactlyItsSixEvents) {
    Json::Value gun = MakeShootGun({});
    // A copy taken before the write, so the second loop can prove that events outside 12 to 17 are
    // untouched.
    const Json::Value before = gun;
    WriteShootBullet(gun, 2, ShootBullet{.left = true, .x = 3, .up = false, .y = 7, .pause = 40});
    const char* expected[] = {"down 1 10 1", "up 1 0 1",   "down 3 5 4",
                              "up 7 40 5",   "down 0 0 4", "up 0 0 5"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(EventText(gun["Events"][12 + i]), expected[i]) << "event " << 12 + i;
    for (int i = 0; i < kShootEventsPerGun; ++i) {
        if (i < 12 || i > 17) {
            EXPECT_EQ(gun["Events"][i], before["Events"][i]) << "event " << i;
        }
    }
    EXPECT_TRUE(IsValidShootGun(gun));
    const ShootBullet back = ReadShootBullet(gun, 2);
    EXPECT_EQ(back, (ShootBullet{true, 3, false, 7, 40}));
}

// Each case gives the input, the clamped result and which of x, y and pause were clamped: 255 and
// 65535 pass with no flag, 256 becomes 255 and flags only x, and negatives rise to 0.
TEST(ShootBulletTest, DistancesAndPausesAreClampedNotCut) {
    struct Case {
        ShootBullet in;
        ShootBullet out;
        bool x, y, pause;
    };
    const Case cases[] = {
        {{false, 255, false, 0, 65535}, {false, 255, false, 0, 65535}, false, false, false},
        {{false, 256, true, 7, 40}, {false, 255, true, 7, 40}, true, false, false},
        {{false, 300, false, -5, 70000}, {false, 255, false, 0, 65535}, true, true, true},
        {{true, -1, false, 1000, -3}, {true, 0, false, 255, 0}, true, true, true},
    };
    for (const Case& c : cases) {
        ShootClamp clamp;
        EXPECT_EQ(ClampShootBullet(c.in, &clamp), c.out);
        EXPECT_EQ(clamp.x, c.x);
        EXPECT_EQ(clamp.y, c.y);
        EXPECT_EQ(clamp.pause, c.pause);
    }
    // Written through the file: 300 would have been 44 as one byte, 70000 would have been 4464.
    Json::Value gun = MakeShootGun({});
    // WriteShootBullet clamps too: both 300s read back as 255 and 70000 as 65535.
    WriteShootBullet(gun, 0, ShootBullet{false, 300, false, 300, 70000});
    EXPECT_EQ(ReadShootBullet(gun, 0), (ShootBullet{false, 255, false, 255, 65535}));
}

// Each case edits a fresh neutral gun, and the reason text must be empty exactly when the gun is
// accepted. Numeric text such as "120" passes as a delay while "12a" does not, and both 179 and
// 181 events fail, so the count must match exactly.
TEST(ShootGunCheckTest, OnlyGunsLaidOutPerBulletAreAccepted) {
    using Edit = std::function<void(Json::Value&)>;
    struct Case {
        const char* what;
        Edit edit;
        bool valid;
    };
    const Case cases[] = {
        {"as made", [](Json::Value&) {}, true},
        {"delay as text", [](Json::Value& g) { g["Events"][3]["Delay"] = "120"; }, true},
        {"not an object", [](Json::Value& g) { g = Json::Value(5); }, false},
        {"no events", [](Json::Value& g) { g.removeMember("Events"); }, false},
        {"179 events", [](Json::Value& g) { g["Events"].resize(179); }, false},
        {"181 events", [](Json::Value& g) { g["Events"].append(g["Events"][0]); }, false},
        {"thousands of events",
         [](Json::Value& g) {
             // Every added event is a copy of one of the first six well-formed events, so only the
             // length can make this gun fail.
             for (int i = 0; i < 20000; ++i)
                 g["Events"].append(g["Events"][i % 6]);
         },
         false},
        {"event not an object", [](Json::Value& g) { g["Events"][7] = "x"; }, false},
        {"type out of place", [](Json::Value& g) { g["Events"][8]["Type"] = 5; }, false},
        {"button above a byte", [](Json::Value& g) { g["Events"][8]["Button"] = 256; }, false},
        {"negative button", [](Json::Value& g) { g["Events"][8]["Button"] = -1; }, false},
        {"delay above 16 bits", [](Json::Value& g) { g["Events"][9]["Delay"] = 65536; }, false},
        {"delay not a number", [](Json::Value& g) { g["Events"][9]["Delay"] = "12a"; }, false},
        {"action unknown", [](Json::Value& g) { g["Events"][9]["Action"] = "left"; }, false},
    };
    for (const Case& c : cases) {
        Json::Value gun = MakeShootGun({});
        c.edit(gun);
        QString why;
        EXPECT_EQ(IsValidShootGun(gun, &why), c.valid) << c.what;
        EXPECT_EQ(why.isEmpty(), c.valid) << c.what;
    }
}

// Every shipped default file under the source tree's DefaultData folder must pass the check; on
// failure the message names the file and the reason.
TEST(ShootGunCheckTest, ShippedDefaultsAreGuns) {
    for (int n = 0; n < kShootGunCount; ++n) {
        const QString path = QStringLiteral(RAVO_SOURCE_DIR "/DefaultData/") + ShootFileName(n);
        QString why;
        EXPECT_TRUE(IsValidShootGun(LoadJsonFile(path), &why))
            << path.toStdString() << ": " << why.toStdString();
    }
}

// Each case gets its own temporary folder with empty user and default subfolders; each default gun
// n has bullet 0 at x = n + 1, so the defaults differ from each other and from the neutral gun.
class ShootFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(dir.path() + "/user"));
        ASSERT_TRUE(QDir().mkpath(dir.path() + "/default"));
        for (int n = 0; n < kShootGunCount; ++n) {
            std::array<ShootBullet, kShootBulletCount> bullets{};
            bullets[0] = ShootBullet{false, n + 1, false, 2, 90};
            ASSERT_TRUE(WriteJsonFile(MakeShootGun(bullets), files.DefaultPath(n)));
        }
    }
    QString Path(const char* name) const { return dir.path() + "/" + name; }

    // Declared before files, so the folder exists when files is built from its path.
    QTemporaryDir dir;
    ShootFiles files{dir.path() + "/user/", dir.path() + "/default/"};
};

// Gun 0 is a valid user save, gun 1 is cut-off JSON, gun 2 has only 60 events and gun 3 has no
// file. Only 1, 2 and 3 are restored, in that order; gun 0 keeps its bullet 5, and the restored
// files match their defaults byte for byte.
TEST_F(ShootFilesTest, BrokenOrMissingGunsComeBackFromTheirDefaults) {
    Json::Value mine = MakeShootGun({});
    WriteShootBullet(mine, 5, ShootBullet{true, 9, true, 9, 9});
    ASSERT_TRUE(files.SaveGun(0, mine));
    WriteAll(files.UserPath(1), "{ \"Events\": [");  // cut off
    Json::Value shortGun = MakeShootGun({});
    shortGun["Events"].resize(60);
    ASSERT_TRUE(WriteJsonFile(shortGun, files.UserPath(2)));
    // gun 3 missing

    std::vector<int> restored;
    ASSERT_TRUE(files.RestoreBrokenGuns(&restored));
    EXPECT_EQ(restored, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ReadShootBullet(files.LoadGun(0), 5), (ShootBullet{true, 9, true, 9, 9}));
    for (int n = 1; n < kShootGunCount; ++n)
        EXPECT_EQ(ReadAll(files.UserPath(n)), ReadAll(files.DefaultPath(n))) << n;
}

// When the default itself is not JSON, reset writes the neutral gun from MakeShootGun({}) rather
// than failing or leaving gun 2 empty.
TEST_F(ShootFilesTest, ABrokenDefaultRestoresTheNeutralGun) {
    WriteAll(files.DefaultPath(2), "not json");
    ASSERT_TRUE(files.ResetGun(2));
    const Json::Value gun = files.LoadGun(2);
    ASSERT_FALSE(gun.isNull());
    EXPECT_EQ(gun, MakeShootGun({}));
}

TEST_F(ShootFilesTest, ImportTakesOnlyGunsAndOnlyIntoTheChosenGun) {
    // Fills the empty user folder from the defaults, so there are bytes to compare against.
    ASSERT_TRUE(files.RestoreBrokenGuns());
    const QByteArray before0 = ReadAll(files.UserPath(0));
    const QByteArray before1 = ReadAll(files.UserPath(1));

    Json::Value bad = MakeShootGun({});
    bad["Events"].resize(12);  // indexing bullet 2 and on would read past the end
    ASSERT_TRUE(WriteJsonFile(bad, Path("short.shoot")));
    WriteAll(Path("text.shoot"), "hello");
    // One byte over kMaxShootFileBytes, so the size limit alone refuses it.
    WriteAll(Path("huge.shoot"), QByteArray(kMaxShootFileBytes + 1, ' '));
    for (const char* name : {"short.shoot", "text.shoot", "huge.shoot", "absent.shoot"}) {
        QString error;
        EXPECT_FALSE(files.ImportGun(1, Path(name), &error)) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
        EXPECT_EQ(ReadAll(files.UserPath(1)), before1) << name;
    }

    Json::Value good = MakeShootGun({});
    WriteShootBullet(good, 29, ShootBullet{true, 200, true, 100, 1000});
    // The leading comment line shows that import stores the file's bytes as they are rather than
    // writing the parsed gun again; export then gives the same bytes back.
    const std::string text = "// exported\n" + StyledJsonText(good);
    WriteAll(Path("good.shoot"), QByteArray::fromStdString(text));
    ASSERT_TRUE(files.ImportGun(1, Path("good.shoot")));
    EXPECT_EQ(ReadAll(files.UserPath(1)), QByteArray::fromStdString(text));
    EXPECT_EQ(ReadAll(files.UserPath(0)), before0);

    ASSERT_TRUE(files.ExportGun(1, Path("out.shoot")));
    EXPECT_EQ(ReadAll(Path("out.shoot")), QByteArray::fromStdString(text));
}

// A gun that fails the check is neither saved nor exported, and no file appears; gun number 4 is
// refused even with a valid neutral gun.
TEST_F(ShootFilesTest, NothingThatIsNoGunIsWrittenOrExported) {
    Json::Value bad = MakeShootGun({});
    bad["Events"][0]["Type"] = 9;
    EXPECT_FALSE(files.SaveGun(0, bad));
    EXPECT_FALSE(QFile::exists(files.UserPath(0)));
    WriteAll(files.UserPath(3), "{}");
    QString error;
    EXPECT_FALSE(files.ExportGun(3, Path("out.shoot"), &error));
    EXPECT_FALSE(QFile::exists(Path("out.shoot")));
    EXPECT_FALSE(files.SaveGun(4, MakeShootGun({})));
}

}  // namespace
}  // namespace ravo
