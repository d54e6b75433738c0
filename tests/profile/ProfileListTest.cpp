// The device's profile list: first start, numbering and copy names, import and export,
// rename, delete, reset, identifiers that never repeat or leave the folder, and lists that were
// damaged or hand-edited.
#include "profile/ProfileList.h"
#include "tests/profile/FailingWrites.h"
#include "tests/profile/ProfileTestFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace ravo {
namespace {

using test::ReadAll;
using test::WriteAll;

class ProfileListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The trailing slash matters because every path below is built as folder + name with no
        // separator between them.
        folder = dir.path() + "/user/";
        ASSERT_TRUE(QDir().mkpath(folder));
        defaults = dir.path() + "/default.Json";
        // The defaults carry a light value of 7 and the equaliser name "shipped" as markers, so a
        // test can tell a profile made or reset from the defaults apart from one it edited itself.
        Json::Value profile;
        profile["Device"][0]["LightInfo"]["Red"] = 7;
        profile["Device"][0]["CustomEQNameInfo"] = "shipped";
        ASSERT_TRUE(WriteJsonFile(profile, defaults));
    }

    // A fresh ProfileList over the same two paths acts as a restart: it sees only what earlier
    // calls wrote to disk.
    ProfileList List() const { return ProfileList(folder, defaults); }
    Json::Value File(const ProfileList& list, int index) const {
        return LoadJsonFile(list.FilePath(index));
    }
    std::vector<QString> Names(const ProfileList& list) const {
        std::vector<QString> names;
        for (const ProfileEntry& e : list.Entries())
            names.push_back(e.name);
        return names;
    }
    // Every file of the user folder with its bytes.
    std::map<QString, QByteArray> Snapshot() const {
        std::map<QString, QByteArray> files;
        // QDir::Hidden is included so that a hidden or temporary file left behind by a failed
        // operation also shows up as a difference between snapshots.
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            files[name] = ReadAll(folder + name);
        return files;
    }
    // A list of the given names, each with its profile file.
    ProfileList Make(const std::vector<QString>& names) {
        // Load on an empty folder already creates one profile, so only names.size() - 1 more are
        // added. Each entry is then renamed, expecting 1, the success result that RenameResults
        // checks.
        ProfileList list = List();
        EXPECT_TRUE(list.Load());
        for (size_t i = 1; i < names.size(); ++i)
            EXPECT_GE(list.Add(), 0);
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(list.Rename(static_cast<int>(i), names[i]), 1);
        return list;
    }
    // Writes the list text directly, bypassing ProfileList, so tests can hand it damaged or
    // hand-edited lists.
    void WriteListText(const QByteArray& text) {
        ASSERT_TRUE(WriteAll(folder + "ProfileList.ini", text));
    }

    // Each test gets its own temporary directory, removed when the fixture is destroyed.
    QTemporaryDir dir;
    QString folder;
    QString defaults;
};

TEST_F(ProfileListTest, EmptyFolderGivesProfileOneFromTheDefaults) {
    ProfileList list = List();
    ASSERT_TRUE(list.Load()) << list.LastError().toStdString();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Entries()[0].name, "profile_1");
    EXPECT_EQ(list.Selected(), 0);
    const Json::Value file = File(list, 0);
    EXPECT_EQ(file["profilename"].asString(), "profile_1");
    EXPECT_EQ(QString::fromStdString(file["profileUUID"].asString()), list.Entries()[0].id);
    EXPECT_EQ(file["Device"][0]["LightInfo"]["Red"].asInt(), 7);
    // The list file is parsed as JSON despite its .ini name. Its keys are checked exactly as
    // spelled, so renaming any stored key breaks these expectations.
    const Json::Value stored = LoadJsonFile(list.ListPath());
    EXPECT_EQ(stored["profileselect"].asInt(), 0);
    EXPECT_EQ(stored["profilelist"][0]["profileislink"].asInt(), 0);
    EXPECT_EQ(stored["profilelist"][0]["profilelinkmame"].asString(), "");
}

TEST_F(ProfileListTest, AddTakesTheLowestFreeNumberAndIsCurrentAfterRestart) {
    // Names are matched case-insensitively. With profile_1 and PROFILE_3 taken, the lowest free
    // number is 2, and the new entry is appended at index 2 rather than sorted into place.
    ProfileList list = Make({"profile_1", "PROFILE_3"});
    list.Select(0);
    const int added = list.Add();
    ASSERT_EQ(added, 2);
    EXPECT_EQ(list.Entries()[2].name, "profile_2");
    // Select(0) came before Add, yet the restarted list has entry 2 selected, so Add must both
    // select the new entry and store that selection.
    ProfileList restarted = List();
    ASSERT_TRUE(restarted.Load());
    EXPECT_EQ(restarted.Selected(), 2);
    EXPECT_EQ(File(restarted, 2)["profilename"].asString(), "profile_2");
}

TEST_F(ProfileListTest, AddStopsAtTheLimit) {
    ProfileList list = List();
    ASSERT_TRUE(list.Load());
    // kAddLimit counts all entries. Once Count reaches it, Add returns -1, and the snapshot shows
    // that no file was created or changed.
    while (list.Count() < ProfileList::kAddLimit)
        ASSERT_GE(list.Add(), 0);
    const auto before = Snapshot();
    EXPECT_EQ(list.Add(), -1);
    EXPECT_EQ(Snapshot(), before);
}

// The names are compared case-insensitively, so "WORK COPY" and "work copy copy" both block their
// plain spellings. The third case therefore needs three " copy" suffixes.
TEST_F(ProfileListTest, CopyNamesAvoidEveryTakenName) {
    struct {
        std::vector<QString> names;
        QString copied;
    } cases[] = {
        {{"Work"}, "Work copy"},
        {{"Work", "Work copy"}, "Work copy copy"},
        {{"Work", "WORK COPY", "work copy copy"}, "Work copy copy copy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copied.toStdString());
        // Each case starts from an empty folder, so names from an earlier case cannot affect the
        // copy name.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        ProfileList list = Make(c.names);
        Json::Value saved = File(list, 0);
        // Changing the saved file first shows that Copy duplicates the profile as it is on disk,
        // while giving the copy its own name and a new identifier.
        saved["Device"][0]["LightInfo"]["Red"] = 99;
        ASSERT_TRUE(WriteJsonFile(saved, list.FilePath(0)));
        const int copy = list.Copy(0);
        ASSERT_GE(copy, 0) << list.LastError().toStdString();
        EXPECT_EQ(list.Entries()[copy].name, c.copied);
        EXPECT_EQ(File(list, copy)["Device"][0]["LightInfo"]["Red"].asInt(), 99);
        EXPECT_EQ(File(list, copy)["profilename"].asString(), c.copied.toStdString());
        EXPECT_NE(list.Entries()[copy].id, list.Entries()[0].id);
    }
}

// The cases run in order on the same list. Blank or whitespace names give 2 and keep "Work".
// "GAME" gives 0 because it clashes case-insensitively with Game. "work" gives 1 because an entry
// may change the case of its own name.
TEST_F(ProfileListTest, RenameResults) {
    ProfileList list = Make({"Work", "Game"});
    struct {
        QString name;
        int result;
        QString after;
    } cases[] = {
        {"  ", 2, "Work"},   {"", 2, "Work"},         {"GAME", 0, "Work"},
        {"work", 1, "work"}, {"Office", 1, "Office"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(list.Rename(0, c.name), c.result);
        // Rereading from disk checks both the stored list entry and the profilename inside the
        // profile file.
        ProfileList reread = List();
        ASSERT_TRUE(reread.Load());
        EXPECT_EQ(reread.Entries()[0].name, c.after);
        EXPECT_EQ(QString::fromStdString(File(reread, 0)["profilename"].asString()), c.after);
    }
}

TEST_F(ProfileListTest, ExportThenImportTwice) {
    ProfileList list = Make({"Work"});
    // The imported entries are expected to be named after the exported file, "Game", not after the
    // exported profile, "Work". A second import adds "(1)" rather than the " copy" suffix that
    // Copy uses.
    const QString exported = dir.path() + "/Game.json";
    ASSERT_TRUE(list.Export(0, exported)) << list.LastError().toStdString();
    const int first = list.Import(exported);
    const int second = list.Import(exported);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(Names(list), (std::vector<QString>{"Work", "Game", "Game(1)"}));
    // Each import gets its own identifier, and the identifier written into the file must match the
    // list entry.
    std::set<QString> ids;
    for (const ProfileEntry& e : list.Entries())
        ids.insert(e.id);
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(File(list, second)["profilename"].asString(), "Game(1)");
    EXPECT_EQ(QString::fromStdString(File(list, second)["profileUUID"].asString()),
              list.Entries()[second].id);
    // Importing leaves the selection where it was.
    EXPECT_EQ(list.Selected(), 0);
}

// missing.json has no bytes, so it is never written and tests a path that does not exist. no-id
// and no-name show that both profileUUID and profilename are required.
TEST_F(ProfileListTest, ImportRefusesWhatIsNotAProfile) {
    ProfileList list = Make({"Work"});
    struct {
        const char* file;
        QByteArray bytes;
    } cases[] = {
        {"not-json.json", "this is not json"},
        {"array.json", "[1, 2]"},
        {"no-id.json", R"({"profilename": "x", "Device": []})"},
        {"no-name.json", R"({"profileUUID": "20260101000000000000"})"},
        {"missing.json", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.path() + "/" + c.file;
        if (!c.bytes.isEmpty()) {
            ASSERT_TRUE(WriteAll(path, c.bytes));
        }
        const auto before = Snapshot();
        EXPECT_EQ(list.Import(path), -1);
        EXPECT_FALSE(list.LastError().isEmpty());
        // An unchanged snapshot proves that a refused import leaves no partial file in the user
        // folder.
        EXPECT_EQ(Snapshot(), before);
    }
}

// Each case gives the list size, the removed index and the selection Remove returns. Removing
// index 1 of three selects 1, the entry that moved into its place; removing the last of three
// selects 1; removing the last of two selects 0.
TEST_F(ProfileListTest, RemoveSelectsTheNeighbourAndKeepsTheLast) {
    struct {
        int count, removed, selected;
    } cases[] = {{3, 0, 0}, {3, 1, 1}, {3, 2, 1}, {2, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removed);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const std::vector<QString> names{"A", "B", "C"};
        // The list is built from the first count names.
        ProfileList list = Make({names.begin(), names.begin() + c.count});
        const QString file = list.FilePath(c.removed);
        EXPECT_EQ(list.Remove(c.removed), c.selected);
        // Remove also deletes the profile's file, not only the list entry.
        EXPECT_FALSE(QFileInfo::exists(file));
        ProfileList reread = List();
        ASSERT_TRUE(reread.Load());
        EXPECT_EQ(reread.Count(), c.count - 1);
        EXPECT_EQ(reread.Selected(), c.selected);
    }
    // Removing until one entry is left, then removing that one, must return -1 and touch no file,
    // so a list is never left empty.
    ProfileList single = List();
    ASSERT_TRUE(single.Load());
    while (single.Count() > 1)
        single.Remove(0);
    const auto before = Snapshot();
    EXPECT_EQ(single.Remove(0), -1);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(ProfileListTest, ResetKeepsNameIdAndAHeadsetsEqualisers) {
    // The two kinds differ only in the equaliser name. With 7 the user's "mine" survives the
    // reset; with 1 it returns to "shipped". In both cases the light value returns to the default
    // 7, and the name and identifier are kept.
    for (int kind : {1, 7}) {
        SCOPED_TRACE(kind);
        ProfileList list = Make({"Work"});
        Json::Value changed = File(list, 0);
        changed["Device"][0]["LightInfo"]["Red"] = 200;
        changed["Device"][0]["CustomEQNameInfo"] = "mine";
        ASSERT_TRUE(WriteJsonFile(changed, list.FilePath(0)));
        ASSERT_TRUE(list.Reset(0, kind)) << list.LastError().toStdString();
        const Json::Value reset = File(list, 0);
        EXPECT_EQ(reset["Device"][0]["LightInfo"]["Red"].asInt(), 7);
        EXPECT_EQ(reset["profilename"].asString(), "Work");
        EXPECT_EQ(QString::fromStdString(reset["profileUUID"].asString()), list.Entries()[0].id);
        EXPECT_EQ(reset["Device"][0]["CustomEQNameInfo"].asString(),
                  kind == 7 ? "mine" : "shipped");
    }
}

TEST_F(ProfileListTest, FailedWritesChangeNothing) {
    ProfileList list = Make({"Work", "Game"});
    const auto before = Snapshot();
    // The assertion on active() makes the test fail, rather than pass without checking anything,
    // when file privileges cannot be dropped.
    test::MakeReadOnlyFolder(folder);
    {
        test::UnprivilegedFileAccess unprivileged;
        ASSERT_TRUE(unprivileged.active());
        EXPECT_EQ(list.Add(), -1);
        EXPECT_EQ(list.Copy(0), -1);
        EXPECT_EQ(list.Remove(0), -1);
        // Rename gives -1 for a write failure, distinct from 0 for a taken name and 2 for a blank
        // one.
        EXPECT_EQ(list.Rename(0, "Office"), -1);
        // Select reports false when the new selection cannot be stored.
        EXPECT_FALSE(list.Select(1));
        EXPECT_FALSE(list.LastError().isEmpty());
    }
    // Writability is restored before the snapshot so that the files can be read back and the
    // temporary directory can be removed.
    test::MakeWritableFolder(folder);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(ProfileListTest, IdentifiersAreUniqueDigitsOnly) {
    std::set<QString> seen;
    // The 3000 identifiers are made in a tight loop, so several fall within the same clock tick,
    // and all of them must still differ.
    for (int i = 0; i < 3000; ++i) {
        const QString id = MakeTimeStampId();
        EXPECT_TRUE(IsProfileId(id)) << id.toStdString();
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 3000u);
    // IsProfileId must refuse separators, dots, spaces, empty text and too-short digit strings,
    // since an identifier becomes part of a file path.
    for (const char* bad : {"../x", "", "abc", "2026/0101000000", "..", "20260101000000000000.x",
                            "20260101 000000000", "123"})
        EXPECT_FALSE(IsProfileId(bad)) << bad;
}

// Another copy of the program (or this one before the clock stepped back) already made files
// under the identifiers the clock gives next: none of them is taken or overwritten.
TEST_F(ProfileListTest, NewEntriesNeverTakeAnIdentifierInUse) {
    ProfileList list = Make({"Work"});
    // The process id modulo 1000, padded to three digits, is appended after the millisecond
    // timestamp to build the identifiers the test occupies.
    const QString pid =
        QString::number(QCoreApplication::applicationPid() % 1000).rightJustified(3, '0');
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::set<QString> taken;
    // One file is written per millisecond from 20 ms before now to 1500 ms after, 1520 files in
    // all, each holding "{}".
    for (qint64 ms = now - 20; ms < now + 1500; ++ms) {
        const QString id = QDateTime::fromMSecsSinceEpoch(ms).toString("yyyyMMddHHmmsszzz") + pid;
        taken.insert(id);
        ASSERT_TRUE(WriteAll(folder + id + ".Json", "{}"));
    }
    for (int i = 0; i < 3; ++i) {
        const int added = list.Add();
        ASSERT_GE(added, 0);
        // Each new entry must pick an identifier whose file does not already exist.
        EXPECT_EQ(taken.count(list.Entries()[added].id), 0u);
    }
    // The existing files must still hold exactly "{}", so none was overwritten.
    for (const QString& id : taken)
        EXPECT_EQ(ReadAll(folder + id + ".Json"), "{}") << id.toStdString();
}

// Every case writes a bad list text over the two real profiles. Load must succeed, flag the
// repair, keep exactly the two valid identifiers and store a list that reads back cleanly.
TEST_F(ProfileListTest, DamagedListsAreRepairedWithoutLosingProfiles) {
    ProfileList made = Make({"Work", "Game"});
    const QString work = made.Entries()[0].id;
    const QString game = made.Entries()[1].id;
    // The two valid entries, with the real identifiers substituted through arg, shared by the
    // cases below.
    const QByteArray elements = QString(R"({"profilename":"Work","profileUUID":"%1"},)"
                                        R"({"profilename":"Game","profileUUID":"%2"})")
                                    .arg(work, game)
                                    .toUtf8();
    // An out-of-range or negative selection becomes 0. An entry whose identifier is a path, has no
    // file, or repeats an earlier identifier is dropped, and selection 1 then still points at
    // Game.
    struct {
        const char* what;
        QByteArray text;
        int selected;  // of the repaired list (-1: either)
    } cases[] = {
        {"empty file", "", -1},
        {"not JSON", "{ \"profilelist\": [", -1},
        {"empty list", R"({"profilelist": [], "profileselect": 0})", -1},
        {"selection out of range", "{\"profilelist\":[" + elements + "],\"profileselect\":9}", 0},
        {"negative selection", "{\"profilelist\":[" + elements + "],\"profileselect\":-1}", 0},
        {"path as identifier",
         "{\"profilelist\":[" + elements +
             R"(,{"profilename":"Evil","profileUUID":"../../x"}],"profileselect":1})",
         1},
        {"entry without its file",
         "{\"profilelist\":[" + elements +
             R"(,{"profilename":"Gone","profileUUID":"20200101000000000000"}],"profileselect":1})",
         1},
        {"repeated identifier",
         "{\"profilelist\":[" + elements + R"(,{"profilename":"Again","profileUUID":")" +
             game.toUtf8() + R"("}],"profileselect":0})",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteListText(c.text);
        ProfileList list = List();
        ASSERT_TRUE(list.Load()) << list.LastError().toStdString();
        EXPECT_TRUE(list.WasRepaired());
        std::set<QString> ids;
        for (const ProfileEntry& e : list.Entries()) {
            EXPECT_TRUE(IsProfileId(e.id));
            ids.insert(e.id);
        }
        // Even when the list text held no usable entries, both identifiers must come back, so the
        // repair recovers them from the profile files in the folder.
        EXPECT_EQ(ids, (std::set<QString>{work, game}));
        EXPECT_TRUE(QFileInfo::exists(folder + work + ".Json"));
        EXPECT_TRUE(QFileInfo::exists(folder + game + ".Json"));
        EXPECT_EQ(list.IndexOfName("Work") >= 0, true);
        EXPECT_EQ(list.IndexOfName("Game") >= 0, true);
        if (c.selected >= 0) {
            EXPECT_EQ(list.Selected(), c.selected);
        }
        // The repaired list is on disk and reads back without repair.
        ProfileList reread = List();
        ASSERT_TRUE(reread.Load());
        // The second load needs no repair and finds two entries, proving that the repaired list
        // was written back.
        EXPECT_FALSE(reread.WasRepaired());
        EXPECT_EQ(reread.Count(), 2);
    }
}

TEST_F(ProfileListTest, AnEntryOutsideTheFolderIsNeverDeleted) {
    ProfileList made = Make({"Work"});
    const QString outside = dir.path() + "/outside.Json";
    ASSERT_TRUE(WriteAll(outside, "{}"));
    // The entry with "../outside" is dropped on load, leaving only Work. Removing that last entry
    // is refused, so the file outside the folder is never reached.
    WriteListText(QString(R"({"profilelist":[{"profilename":"Evil","profileUUID":"../outside"},)"
                          R"({"profilename":"Work","profileUUID":"%1"}],"profileselect":0})")
                      .arg(made.Entries()[0].id)
                      .toUtf8());
    ProfileList list = List();
    ASSERT_TRUE(list.Load());
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Remove(0), -1);
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST_F(ProfileListTest, UnreadableListIsNotReplaced) {
    Make({"Work"});
    const QByteArray before = ReadAll(folder + "ProfileList.ini");
    // With write-only permission, the unprivileged Load cannot read the list. It must fail rather
    // than treat the list as missing and replace it.
    QFile::setPermissions(folder + "ProfileList.ini", QFileDevice::WriteOwner);
    {
        test::UnprivilegedFileAccess unprivileged;
        ASSERT_TRUE(unprivileged.active());
        test::MakeReadOnlyFolder(folder);
        ProfileList list = List();
        EXPECT_FALSE(list.Load());
        EXPECT_FALSE(list.LastError().isEmpty());
    }
    // Read permission is restored before the bytes are compared.
    test::MakeWritableFolder(folder);
    QFile::setPermissions(folder + "ProfileList.ini",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(ReadAll(folder + "ProfileList.ini"), before);
}

}  // namespace
}  // namespace ravo
