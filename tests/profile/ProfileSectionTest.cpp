// ctest-labels: asan
#include "devices/keyboard/model/KeyboardProfiledata.h"

#include "tests/profile/FailingWrites.h"
#include "tests/profile/ProfileTestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace ravo {
namespace {

using test::Parse;
using test::ReadAll;
using test::WriteAll;

// LoadSection is expected to return element 0 of this Device array whenever the profile lacks a
// usable section.
constexpr char kDefaultProfile[] = R"({
   "Device" : [ { "LightInfo" : { "SelectItem" : 4, "Red" : 255 }, "KeyList" : [ { "Assignment" : 2097193, "DefaultAssignment" : 2097193 } ] } ]
})";

// The fixture's profile.Json does not exist at first, so a test that loads first sees it created
// from the defaults.
class ProfileSectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        test::MakeWritableFolder(m_dir.path());
        ASSERT_TRUE(WriteAll(Path("default.Json"), kDefaultProfile));
        m_data.SetDefaultPath(Path("default.Json"));
        m_data.SetProfilePath(Path("profile.Json"));
    }
    QString Path(const QString& name) const { return m_dir.path() + "/" + name; }
    Json::Value DefaultSection() const { return Parse(kDefaultProfile)["Device"][0]; }
    Json::Value FileOnDisk(const QString& name) const { return LoadJsonFile(Path(name)); }
    // The copies kept of a damaged file, oldest first.
    QList<QByteArray> KeptCopies(const QString& name) const {
        QList<QByteArray> copies;
        // Kept copies are named after the file plus ".unreadable", and are ordered by modification
        // time reversed, giving oldest first.
        const QStringList names =
            QDir(m_dir.path())
                .entryList({name + ".unreadable*"}, QDir::Files, QDir::Time | QDir::Reversed);
        for (const QString& copy : names)
            copies.append(ReadAll(Path(copy)));
        return copies;
    }
    // Clearing the copies before each case lets KeptCopies compare against exactly one copy.
    void RemoveKeptCopies(const QString& name) {
        for (const QString& copy : QDir(m_dir.path()).entryList({name + ".unreadable*"}))
            QFile::remove(Path(copy));
    }

    QTemporaryDir m_dir;
    CKeyboardProfiledata m_data;
};

TEST_F(ProfileSectionTest, MissingSectionComesFromDefaultAndIsWrittenOnce) {
    ASSERT_TRUE(WriteAll(Path("profile.Json"), R"({ "profilename" : "Mine" })"));
    // The missing Device[0] is filled in from the defaults and written out, while other top-level
    // keys such as profilename are kept.
    EXPECT_EQ(m_data.LoadSection(Path("profile.Json")), DefaultSection());
    EXPECT_TRUE(m_data.LastError().isEmpty());
    Json::Value expected = Parse(R"({ "profilename" : "Mine" })");
    expected["Device"][0] = DefaultSection();
    EXPECT_EQ(FileOnDisk("profile.Json"), expected);

    // Second load finds the section and writes nothing.
    const QFileInfo before(Path("profile.Json"));
    const QByteArray bytes = ReadAll(Path("profile.Json"));
    // The appended comment line makes any rewrite visible. The second load must leave every byte
    // in place, and the reader must accept the comment.
    ASSERT_TRUE(WriteAll(Path("profile.Json"), bytes + "\n// untouched\n"));
    EXPECT_EQ(m_data.LoadSection(Path("profile.Json")), DefaultSection());
    EXPECT_EQ(ReadAll(Path("profile.Json")), bytes + "\n// untouched\n");
}

TEST_F(ProfileSectionTest, MissingFileIsCreatedFromDefault) {
    EXPECT_EQ(m_data.LoadSection(Path("profile.Json")), DefaultSection());
    Json::Value expected;
    expected["Device"][0] = DefaultSection();
    EXPECT_EQ(FileOnDisk("profile.Json"), expected);
}

TEST_F(ProfileSectionTest, MissingDefaultGivesNullSectionAndZeroRecords) {
    m_data.SetDefaultPath(Path("nothing.Json"));
    EXPECT_TRUE(m_data.LoadSection(Path("profile.Json")).isNull());
    // With no default section, the file gets a null element 0, and every getter below returns zero
    // or empty values.
    EXPECT_EQ(FileOnDisk("profile.Json"), Parse(R"({ "Device" : [ null ] })"));
    EXPECT_EQ(m_data.GetLightInfo().mode, 0);
    EXPECT_TRUE(m_data.GetKeyList().empty());
    EXPECT_TRUE(m_data.GetLightList().empty());
    EXPECT_EQ(m_data.GetSystemStages(), (SystemWords{0, 0, 0}));
    EXPECT_TRUE(m_data.CurrentSection().isNull());  // reading does not turn null into an object
}

// Each shape is either not an object with a Device array, or holds a known key of the wrong type
// or a number out of range. Each must be replaced by the defaults, with its original bytes kept
// once, byte for byte.
TEST_F(ProfileSectionTest, UnusableFilesAreReplacedFromDefaultAndKept) {
    // Every shape that must load like an unreadable file.
    const char* const shapes[] = {
        "not json at all",
        "{ \"Device\" : ",
        "[ 1, 2, 3 ]",
        "42",
        "\"text\"",
        R"({ "Device" : 5 })",
        R"({ "Device" : { "0" : {} } })",
        R"({ "Device" : [ 7 ] })",
        R"({ "Device" : [ [] ] })",
        R"({ "Device" : [ { "LightInfo" : 3 } ] })",
        R"({ "Device" : [ { "LightInfo" : [] } ] })",
        R"({ "Device" : [ { "LightInfo" : { "Red" : "255" } } ] })",
        R"({ "Device" : [ { "LightInfo" : { "Red" : {} } } ] })",
        R"({ "Device" : [ { "LightInfo" : { "MultiColor" : [ 1 ] } } ] })",
        R"({ "Device" : [ { "LightInfo" : { "Red" : 1e300 } } ] })",
        R"({ "Device" : [ { "AudioLightInfo" : { "AudioMode" : "x" } } ] })",
        R"({ "Device" : [ { "KeyList" : {} } ] })",
        R"({ "Device" : [ { "KeyList" : [ 5 ] } ] })",
        R"({ "Device" : [ { "KeyList" : [ { "Assignment" : "A" } ] } ] })",
        R"({ "Device" : [ { "LightList" : "none" } ] })",
        R"({ "Device" : [ { "LightList" : [ [ 1 ] ] } ] })",
        R"({ "Device" : [ { "SystemStages" : [ 1, 2 ] } ] })",
        R"({ "Device" : [ { "SystemStages" : { "Repeat" : null, "WinFlag" : "on" } } ] })",
        R"({ "Device" : [ { "CustomLightMode" : 1 } ] })",
        R"({ "Device" : [ { "CustomLightMode" : { "CustomLightModeGroupIndex" : "0" } } ] })",
        R"({ "Device" : [ { "CustomLightMode" : { "LightColorInfo" : {} } } ] })",
        R"({ "Device" : [ { "CustomLightMode" : { "LightColorInfo" : [ {} ] } } ] })",
        R"({ "Device" : [ { "CustomLightMode" : { "LightColorInfo" : [ [ { "Red" : true, "Alpha" : [] } ] ] } } ] })",
    };
    for (const char* shape : shapes) {
        SCOPED_TRACE(shape);
        ASSERT_TRUE(WriteAll(Path("profile.Json"), shape));
        // Clearing earlier copies first keeps each case's check to its own kept copy.
        RemoveKeptCopies("profile.Json");
        EXPECT_EQ(m_data.LoadSection(Path("profile.Json")), DefaultSection());
        Json::Value expected;
        expected["Device"][0] = DefaultSection();
        EXPECT_EQ(FileOnDisk("profile.Json"), expected);
        EXPECT_EQ(KeptCopies("profile.Json"), QList<QByteArray>{QByteArray(shape)});
        // Every getter copes with what it got.
        m_data.GetLightInfo();
        m_data.GetAudioLightInfo();
        m_data.GetKeyList();
        m_data.GetLightList();
        m_data.GetSystemStages();
        m_data.GetCustomGroupIndex();
        m_data.GetCustomColours(0, 170);
    }
}

// Booleans, fractions, null, large unsigned numbers, unknown members and elements beyond index 0
// are tolerated. The file bytes stay unchanged, so no rewrite happens.
TEST_F(ProfileSectionTest, AcceptedShapesKeepTheFile) {
    const char* const shapes[] = {
        R"({ "Device" : [ { "LightInfo" : { "Red" : true, "Green" : 1.5, "Blue" : null } } ] })",
        R"({ "Device" : [ { "KeyList" : [ null, { "Assignment" : 4294967295 } ] } ] })",
        R"({ "Device" : [ { "Unknown" : [ "kept", { "as" : "is" } ] } ] })",
        R"({ "Device" : [ {}, "other devices are not ours to judge" ] })",
    };
    for (const char* shape : shapes) {
        SCOPED_TRACE(shape);
        ASSERT_TRUE(WriteAll(Path("profile.Json"), shape));
        EXPECT_EQ(m_data.LoadSection(Path("profile.Json")), Parse(shape)["Device"][0]);
        EXPECT_EQ(ReadAll(Path("profile.Json")), QByteArray(shape));
    }
}

TEST_F(ProfileSectionTest, SaveReplacesOnlyThisDevicesElement) {
    const char* const file = R"({
        "profilename" : "Two", "profileUUID" : "ABC",
        "Device" : [ { "LightInfo" : { "Red" : 1 } }, { "LightInfo" : { "Red" : 2 } } ] })";
    ASSERT_TRUE(WriteAll(Path("profile.Json"), file));
    m_data.LoadSection(Path("profile.Json"));
    LightSettings s = m_data.GetLightInfo();
    s.red = 99;
    m_data.SetLightInfo(s);
    ASSERT_TRUE(m_data.SaveProfile()) << m_data.LastError().toStdString();

    const Json::Value saved = FileOnDisk("profile.Json");
    EXPECT_EQ(saved["profilename"], "Two");
    EXPECT_EQ(saved["profileUUID"], "ABC");
    EXPECT_EQ(saved["Device"][0]["LightInfo"]["Red"], 99);
    // Element 1 belongs to another device and must come back exactly as it was in the file.
    EXPECT_EQ(saved["Device"][1], Parse(file)["Device"][1]);
}

// Save merges into the file as it is now on disk, so the rename written after the load is not
// lost.
TEST_F(ProfileSectionTest, SaveRereadsTheFileBeforeWriting) {
    m_data.LoadSection(Path("profile.Json"));
    // Someone else (the profile list) renames the profile in between.
    Json::Value renamed = FileOnDisk("profile.Json");
    renamed["profilename"] = "Renamed";
    ASSERT_TRUE(WriteJsonFile(renamed, Path("profile.Json")));
    // A default-constructed LightSettings only gives the save something to write.
    m_data.SetLightInfo(LightSettings{});
    ASSERT_TRUE(m_data.SaveProfile());
    EXPECT_EQ(FileOnDisk("profile.Json")["profilename"], "Renamed");
}

// Over an unparsable file, SaveSectionTo starts from an empty document that holds only the Device
// array, and keeps the broken bytes as a copy.
TEST_F(ProfileSectionTest, SaveOverUnparsableFileStartsAfreshAndKeepsCopy) {
    ASSERT_TRUE(WriteAll(Path("other.Json"), "{ broken"));
    ASSERT_TRUE(m_data.SaveSectionTo(Parse(R"({ "a" : 1 })"), Path("other.Json")));
    EXPECT_EQ(FileOnDisk("other.Json"), Parse(R"({ "Device" : [ { "a" : 1 } ] })"));
    EXPECT_EQ(KeptCopies("other.Json"), QList<QByteArray>{QByteArray("{ broken")});
}

TEST_F(ProfileSectionTest, EachDamagedFileKeepsACopyOfItsOwn) {
    const QByteArray damaged[] = {"{ first", "[ \"second\"", "third }"};
    for (const QByteArray& bytes : damaged) {
        ASSERT_TRUE(WriteAll(Path("profile.Json"), bytes));
        EXPECT_EQ(m_data.LoadSection(Path("profile.Json")), DefaultSection());
    }
    ASSERT_TRUE(WriteAll(Path("profile.Json"), "{ fourth"));
    // A save over a damaged file also keeps a copy, giving four copies in all.
    EXPECT_TRUE(m_data.SaveProfile()) << m_data.LastError().toStdString();
    QList<QByteArray> kept = KeptCopies("profile.Json");
    // Copies made close together may share a timestamp, so they are sorted by bytes: '[' sorts
    // before 't', and 't' before '{'.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (QList<QByteArray>{"[ \"second\"", "third }", "{ first", "{ fourth"}));
}

TEST_F(ProfileSectionTest, DamagedFileWhoseCopyFailsIsNeverReplaced) {
    // Larger than the file size limit below, while the replacement would fit.
    const QByteArray damaged = "{ \"Device\" : " + QByteArray(8192, '[');
    // The damaged file exceeds the 4096-byte limit while the default replacement fits, so only the
    // copy fails. Each operation must then report failure, leave the file unchanged and leave no
    // partial copy.
    struct Case {
        const char* name;
        std::function<bool(CKeyboardProfiledata&)> run;  // true when it reported success
    };
    const QString profile = Path("profile.Json");
    const Case cases[] = {
        {"load",
         [&](CKeyboardProfiledata& d) {
             d.LoadSection(profile);
             return d.LastError().isEmpty();
         }},
        {"save", [](CKeyboardProfiledata& d) { return d.SaveProfile(); }},
        {"save elsewhere",
         [&](CKeyboardProfiledata& d) { return d.SaveSectionTo(DefaultSection(), profile); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteAll(profile, damaged));
        RemoveKeptCopies("profile.Json");
        bool succeeded = true;
        {
            // The limit applies only inside this scope, so the final load has room for the copy.
            test::FileSizeLimit limit(4096);
            succeeded = c.run(m_data);
        }
        EXPECT_FALSE(succeeded);
        EXPECT_FALSE(m_data.LastError().isEmpty());
        EXPECT_EQ(ReadAll(profile), damaged);
        EXPECT_TRUE(KeptCopies("profile.Json").isEmpty());  // no cut copy left behind
    }
    // With room for the copy the file is kept and replaced.
    EXPECT_EQ(m_data.LoadSection(profile), DefaultSection());
    // Without the limit, the same damaged file is kept whole and replaced by the defaults.
    EXPECT_EQ(KeptCopies("profile.Json"), QList<QByteArray>{damaged});
}

// Restoring the defaults reads the shipped file and writes only the user's profile file, also
// when the defaults are damaged or lack this device's section.
TEST_F(ProfileSectionTest, DefaultFileIsOnlyEverRead) {
    // The shipped file lives in its own directory, made read-only, so any write to it would change
    // the snapshot.
    QTemporaryDir shipped;
    ASSERT_TRUE(shipped.isValid());
    const QString defaults = shipped.path() + "/keyboard.Json";
    // Every file of the folder with its bytes, as one text.
    auto snapshot = [&] {
        QStringList entries;
        for (const QFileInfo& f :
             QDir(shipped.path())
                 .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            entries << f.fileName() + "=" + QString::fromLatin1(ReadAll(f.filePath()).toHex());
        return entries.join('\n').toStdString();
    };
    struct Case {
        const char* name;
        const char* defaults;  // nullptr: no file
        bool restores;
    };
    // Only the intact file restores the defaults. The others must make LoadDefaultSection return
    // false, set an error and keep the current section "mine".
    const Case cases[] = {
        {"intact", kDefaultProfile, true},
        {"no section", R"({ "profilename" : "shipped" })", false},
        {"null section", R"({ "Device" : [ null ] })", false},
        {"damaged", "{ \"Device\" : [", false},
        {"wrong shape", R"({ "Device" : [ { "KeyList" : 5 } ] })", false},
        {"missing", nullptr, false},
    };
    const Json::Value mine = Parse(R"({ "LightInfo" : { "Red" : 7 } })");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MakeWritableFolder(shipped.path());
        QFile::remove(defaults);
        if (c.defaults) {
            ASSERT_TRUE(WriteAll(defaults, c.defaults));
        }
        test::MakeReadOnlyFolder(shipped.path());
        const std::string before = snapshot();
        m_data.SetDefaultPath(defaults);
        // Saving and then loading "mine" makes it the current section before the restore attempt.
        ASSERT_TRUE(m_data.SaveSectionTo(mine, Path("profile.Json")));
        m_data.LoadSection(Path("profile.Json"));

        EXPECT_EQ(m_data.LoadDefaultSection(), c.restores);
        EXPECT_EQ(m_data.LastError().isEmpty(), c.restores);
        EXPECT_EQ(m_data.CurrentSection(), c.restores ? DefaultSection() : mine);
        ASSERT_TRUE(m_data.SaveProfile());
        EXPECT_EQ(FileOnDisk("profile.Json")["Device"][0], c.restores ? DefaultSection() : mine);

        // Neither loading nor saving the default file itself writes it.
        m_data.LoadSection(defaults);
        m_data.LoadSecondSection(defaults);
        // Saving to the default file is refused even when its path is spelled with "/./".
        EXPECT_FALSE(m_data.SaveSectionTo(mine, defaults));
        EXPECT_FALSE(m_data.SaveSectionTo(mine, shipped.path() + "/./keyboard.Json"));
        EXPECT_EQ(snapshot(), before);
    }
    // Writability is restored so that the temporary directory can be removed.
    test::MakeWritableFolder(shipped.path());
}

TEST_F(ProfileSectionTest, SecondSectionIsSeparate) {
    ASSERT_TRUE(WriteAll(Path("profile.Json"),
                         R"({ "Device" : [ { "KeyList" : [ { "Assignment" : 1 } ] } ] })"));
    ASSERT_TRUE(WriteAll(Path("second.Json"),
                         R"({ "Device" : [ { "KeyList" : [ { "Assignment" : 2 } ] } ] })"));
    m_data.LoadSection(Path("profile.Json"));
    m_data.LoadSecondSection(Path("second.Json"));
    std::vector<KeyListEntry> second = m_data.GetSecondKeyList();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].current.code.param2, 2);
    // Assignment is written as 0x20 << 16 | 0 << 8 | 0x04, giving 0x200004.
    second[0].current.code = KeyCode{0x20, 0, 0x04};
    m_data.SetSecondKeyList(second);
    ASSERT_TRUE(m_data.SaveSecondSectionTo(Path("second.Json")));
    EXPECT_EQ(FileOnDisk("second.Json")["Device"][0]["KeyList"][0]["Assignment"], 0x200004);
    // Changing the second section leaves the first section's key list, both in memory and on disk.
    EXPECT_EQ(m_data.GetKeyList()[0].current.code.param2, 1);
    EXPECT_EQ(FileOnDisk("profile.Json")["Device"][0]["KeyList"][0]["Assignment"], 1);
}

TEST_F(ProfileSectionTest, FailedSaveLeavesFileIntactAndSaysSo) {
    m_data.LoadSection(Path("profile.Json"));
    const QByteArray before = ReadAll(Path("profile.Json"));
    ASSERT_FALSE(before.isEmpty());
    // 126 key entries make the saved text larger than the current file, so a size limit equal to
    // the file's size makes the write fail.
    std::vector<KeyListEntry> keys(126);
    m_data.SetKeyList(keys);

    {
        test::FileSizeLimit limit(static_cast<rlim_t>(before.size()));
        EXPECT_FALSE(m_data.SaveProfile());
    }
    EXPECT_FALSE(m_data.LastError().isEmpty());
    EXPECT_EQ(ReadAll(Path("profile.Json")), before);

    // saved stays true if privileges cannot be dropped, so the expectation below then fails rather
    // than passing without a check.
    test::MakeReadOnlyFolder(m_dir.path());
    bool saved = true;
    {
        test::UnprivilegedFileAccess unprivileged;
        if (unprivileged.active())
            saved = m_data.SaveProfile();
    }
    test::MakeWritableFolder(m_dir.path());
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadAll(Path("profile.Json")), before);

    // Once the folder is writable again the same save goes through.
    EXPECT_TRUE(m_data.SaveProfile());
    // After the earlier failures the same 126 entries save in full and the error is cleared, so a
    // failed save loses no data in memory.
    EXPECT_TRUE(m_data.LastError().isEmpty());
    EXPECT_EQ(FileOnDisk("profile.Json")["Device"][0]["KeyList"].size(), 126u);
}

TEST_F(ProfileSectionTest, FileThatCannotBeReadIsNeverOverwritten) {
    const QByteArray secret = R"({ "Device" : [ null ], "profilename" : "keep" })";
    ASSERT_TRUE(WriteAll(Path("profile.Json"), secret));
    // Owner-only read and write permissions, together with dropped file privileges, make the file
    // unreadable; the test runs only when the effective user is root. Load must report an error,
    // and SaveProfile must not replace the unread content.
    QFile::setPermissions(Path("profile.Json"), QFile::ReadOwner | QFile::WriteOwner);
    bool saved = true;
    {
        test::UnprivilegedFileAccess unprivileged;
        if (!unprivileged.active())
            GTEST_SKIP() << "cannot drop file privileges";
        if (geteuid() != 0)
            GTEST_SKIP() << "the file is ours, so it stays readable";
        m_data.LoadSection(Path("profile.Json"));
        EXPECT_FALSE(m_data.LastError().isEmpty());
        saved = m_data.SaveProfile();
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadAll(Path("profile.Json")), secret);
}

}  // namespace
}  // namespace ravo
