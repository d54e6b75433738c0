// The macro library: list file, macro files, names, Guids, import and export, and the repair
// of profiles when a macro is deleted.
#include "devices/keyboard/model/MacroSource.h"
#include "profile/JsonFiles.h"
#include "profile/MacroDeletion.h"
#include "profile/MacroLibrary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace ravo {
namespace {

// Returns a file's bytes for comparison; the read result is not checked, so only the content is
// compared.
std::string Bytes(const QString& path) {
    std::string bytes;
    ReadFileBytes(path, bytes);
    return bytes;
}

// Writes exactly the given bytes, replacing any earlier content, and checks all of them were
// written.
void Put(const QString& path, const std::string& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(text.data(), static_cast<qint64>(text.size())),
              static_cast<qint64>(text.size()));
}

class MacroLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + "/";
    }

    // A list file with these names and Guids 2024_01_01_00_00_00_000, _001, ...
    void WriteList(const std::vector<std::string>& names) {
        // The list file maps each macro's position to its name and Guid; macro i's events live in
        // folder + Guid + ".mac", as MacPath builds.
        Json::Value doc;
        doc["MacroInfo"] = Json::Value(Json::arrayValue);
        for (size_t i = 0; i < names.size(); ++i) {
            Json::Value e;
            e["MacroName"] = names[i];
            e["Guid"] = GuidOf(static_cast<int>(i)).toStdString();
            doc["MacroInfo"].append(e);
        }
        ASSERT_TRUE(WriteJsonFile(doc, folder + "macro.config"));
    }
    // Three zero-padded digits: GuidOf(5) ends in "_005".
    static QString GuidOf(int i) { return QString::asprintf("2024_01_01_00_00_00_%03d", i); }
    QString MacPath(int i) const { return folder + GuidOf(i) + ".mac"; }

    // Every file of the folder with its bytes.
    std::map<QString, std::string> Snapshot() const {
        std::map<QString, std::string> files;
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            files[name] = Bytes(folder + name);
        return files;
    }

    QTemporaryDir dir;
    QString folder;
    // Fixed time passed to Create so the Guid it builds can be compared exactly: each field, down
    // to the three-digit millisecond, joined by underscores.
    const QDateTime stamp{QDate(2024, 3, 7), QTime(14, 5, 9, 42)};
};

// The new name is macro_n with the smallest n not yet taken, compared without case: with macro_1
// and MACRO_3 present the result is macro_2, and with Macro_2, macro_1 and x it is macro_3.
TEST_F(MacroLibraryTest, NewMacrosTakeTheSmallestFreeNameAndAGuidOfTheirTime) {
    struct Case {
        std::vector<std::string> existing;
        QString expected;
    };
    const Case cases[] = {
        {{}, "macro_1"},
        {{"macro_1", "MACRO_3"}, "macro_2"},
        {{"macro_1", "macro_2"}, "macro_3"},
        {{"Macro_2", "macro_1", "x"}, "macro_3"},
    };
    for (const Case& c : cases) {
        // The folder is emptied per case; with no existing names no list file is written, so
        // Create must also work when macro.config is absent.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        if (!c.existing.empty())
            WriteList(c.existing);
        MacroLibrary library(folder);
        QString name;
        EXPECT_EQ(library.Create(&name, nullptr, stamp), MacroLibrary::Result::Done);
        EXPECT_EQ(name, c.expected);
        // A second library reading from disk shows Create saved the list, with the new entry last.
        MacroLibrary again(folder);
        ASSERT_TRUE(again.Load());
        ASSERT_EQ(again.Count(), static_cast<int>(c.existing.size()) + 1);
        EXPECT_EQ(again.Entries().back().name, c.expected);
        EXPECT_EQ(again.Entries().back().guid, "2024_03_07_14_05_09_042");
    }
}

TEST_F(MacroLibraryTest, GuidsAreOnlyTheGeneratedFormAndNewOnesAreUnique) {
    EXPECT_TRUE(IsMacroGuid("2024_03_07_14_05_09_042"));
    // Only the exact generated shape passes: path steps, a missing digit, a slash, empty text, or
    // anything after the last digit, even a newline, is refused.
    for (const char* bad : {"../../etc/passwd", "2024_03_07_14_05_09_04", "a/b", "",
                            "2024_03_07_14_05_09_042/x", "2024_03_07_14_05_09_042\n"})
        EXPECT_FALSE(IsMacroGuid(bad)) << bad;
    // Two macros made in the same millisecond get different Guids.
    MacroLibrary library(folder);
    // Both macros get the same time; the second Guid must still differ and still have the
    // generated shape.
    QString a, b;
    ASSERT_EQ(library.Create(&a, nullptr, stamp), MacroLibrary::Result::Done);
    ASSERT_EQ(library.Create(&b, nullptr, stamp), MacroLibrary::Result::Done);
    ASSERT_EQ(library.Count(), 2);
    EXPECT_NE(library.Entries()[0].guid, library.Entries()[1].guid);
    EXPECT_TRUE(IsMacroGuid(library.Entries()[1].guid));

    // A Guid that would lead out of the folder names no file: nothing is read or written there.
    Json::Value doc;
    Json::Value e;
    e["MacroName"] = "evil";
    e["Guid"] = "../outside";
    doc["MacroInfo"].append(e);
    ASSERT_TRUE(WriteJsonFile(doc, folder + "macro.config"));
    ASSERT_TRUE(library.Load());
    EXPECT_TRUE(library.MacroFilePath(0).isEmpty());
    // MakeMacroEvent takes down-or-up, button, type and delay, as the saved file in
    // SavedEventsGiveTheExactFileAndDeviceBytes shows.
    EXPECT_EQ(library.Save(0, {MakeMacroEvent(true, 4, 10, 0)}), MacroLibrary::Result::NoSuchMacro);
    EXPECT_FALSE(QFile::exists(dir.path() + "/../outside.mac"));
    MacroSource source(folder);
    ASSERT_TRUE(source.Load());
    std::vector<std::vector<MacroEventBytes>> events;
    EXPECT_FALSE(source.LoadEvents({0}, events));
}

TEST_F(MacroLibraryTest, ADamagedListIsKeptAsideWhenTheFirstMacroIsMade) {
    // "null" is JSON but no list: Load fails with an error, yet Create starts a fresh list and
    // moves the old bytes to a macro.config.unreadable- file with some suffix.
    Put(folder + "macro.config", "null");
    MacroLibrary library(folder);
    QString error;
    EXPECT_FALSE(library.Load(&error));
    EXPECT_FALSE(error.isEmpty());
    QString name;
    ASSERT_EQ(library.Create(&name), MacroLibrary::Result::Done);
    EXPECT_EQ(LoadMacroNames(folder), QStringList{"macro_1"});
    const QStringList kept = QDir(folder).entryList({"macro.config.unreadable-*"});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(Bytes(folder + kept[0]), "null");
}

// With kMaxMacros entries in the list, Create and Import both answer Full, Create clears the name
// it was given, and no file changes, the import source included.
TEST_F(MacroLibraryTest, TheFiftyFirstMacroIsRefusedAndChangesNothing) {
    std::vector<std::string> names;
    for (int i = 1; i <= kMaxMacros; ++i)
        names.push_back("m" + std::to_string(i));
    WriteList(names);
    Put(folder + "in.mac", "{\"Events\":[]}");
    const auto before = Snapshot();
    MacroLibrary library(folder);
    QString name = "x";
    EXPECT_EQ(library.Create(&name), MacroLibrary::Result::Full);
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(library.Import(folder + "in.mac", &name), MacroLibrary::Result::Full);
    EXPECT_EQ(Snapshot(), before);
}

// Names are compared without case against every entry, the renamed one too, so macro_1 cannot
// become Macro_1; blank and out-of-range renames are refused before anything is written.
TEST_F(MacroLibraryTest, RenameRefusesBlankAndDuplicateNames) {
    WriteList({"macro_1", "macro_2"});
    const auto before = Snapshot();
    MacroLibrary library(folder);
    EXPECT_EQ(library.Rename(0, "Macro_1"), MacroLibrary::Result::Duplicate);
    EXPECT_EQ(library.Rename(0, "MACRO_2"), MacroLibrary::Result::Duplicate);
    EXPECT_EQ(library.Rename(0, "  "), MacroLibrary::Result::Blank);
    EXPECT_EQ(library.Rename(5, "z"), MacroLibrary::Result::NoSuchMacro);
    EXPECT_EQ(Snapshot(), before);
    // An accepted name is stored as given, surrounding spaces and non-ASCII letters included.
    EXPECT_EQ(library.Rename(1, " Jump ü "), MacroLibrary::Result::Done);
    EXPECT_EQ(LoadMacroNames(folder), (QStringList{"macro_1", " Jump ü "}));
}

TEST_F(MacroLibraryTest, SavedEventsGiveTheExactFileAndDeviceBytes) {
    WriteList({"macro_1"});
    MacroLibrary library(folder);
    ASSERT_TRUE(library.Load());
    ASSERT_EQ(library.Save(0, {MakeMacroEvent(true, 4, 10, 120), MakeMacroEvent(false, 4, 10, 0)}),
              MacroLibrary::Result::Done);
    // Save writes the events with the delay as a string, plus the macro's name and version 64.
    const Json::Value doc = LoadJsonFile(MacPath(0));
    EXPECT_EQ(doc["Events"], ParseJsonText(R"([
        {"Action":"down","Button":4,"Delay":"120","Type":10},
        {"Action":"up","Button":4,"Delay":"0","Type":10}])"));
    EXPECT_EQ(doc["MacroName"].asString(), "macro_1");
    EXPECT_EQ(doc["Version"].asInt(), 64);

    MacroSource source(folder);
    ASSERT_TRUE(source.Load());
    std::vector<std::vector<MacroEventBytes>> events;
    ASSERT_TRUE(source.LoadEvents({0}, events));
    ASSERT_EQ(events.size(), 1u);
    // Device bytes: delay low byte then high byte (120 gives 0x78, 0x00), then the type with 0x80
    // added for a down event (10 gives 0x8A, an up event 0x0A), then the button.
    EXPECT_EQ(events[0],
              (std::vector<MacroEventBytes>{{0x78, 0x00, 0x8A, 0x04}, {0x00, 0x00, 0x0A, 0x04}}));
}

// Delays are read from a string or a number; any above 65535 become 65535 and are counted as
// clamped, while 65535 itself is not counted; a delay string that is no number becomes 0
// uncounted.
TEST_F(MacroLibraryTest, MacroFilesLoadWithTheirDelaysLimitedAndBadRowsLeftOut) {
    struct Case {
        const char* what;
        const char* text;
        std::vector<uint32_t> delays;  // of the events kept
        int skipped;
        int clamped;
    };
    // Rows that are not objects, or whose Button is missing or not a number, are left out and
    // counted as skipped: four in the mixed case. A file without Events or not JSON at all gives
    // no events and zero counts.
    const Case cases[] = {
        {"delay as string and as number",
         R"({"Events":[{"Action":"down","Button":4,"Type":10,"Delay":"120"},
                       {"Action":"up","Button":4,"Type":10,"Delay":15}]})",
         {120, 15},
         0,
         0},
        {"delays above the limit",
         R"({"Events":[{"Action":"down","Button":4,"Type":10,"Delay":"70000"},
                       {"Action":"up","Button":4,"Type":10,"Delay":99999999999},
                       {"Action":"up","Button":4,"Type":10,"Delay":"65535"}]})",
         {65535, 65535, 65535},
         0,
         2},
        {"delay that is no number",
         R"({"Events":[{"Action":"down","Button":4,"Type":10,"Delay":"soon"}]})",
         {0},
         0,
         0},
        {"bad rows between good ones",
         R"({"Events":[null, 7, {"Action":"down","Button":4,"Type":10,"Delay":"5"},
                       {"Action":"down","Button":"x","Type":10},
                       {"Action":"up","Type":10,"Delay":"1"},
                       {"Action":"up","Button":4,"Type":10,"Delay":"6"}]})",
         {5, 6},
         4,
         0},
        {"no events member", R"({"MacroName":"x","Version":64})", {}, 0, 0},
        {"not JSON", "Events: none", {}, 0, 0},
    };
    for (const Case& c : cases) {
        Put(folder + "m.mac", c.text);
        const MacroContent content = ReadMacroContent(folder + "m.mac");
        // The delays compared are those of the kept events only, in file order.
        std::vector<uint32_t> delays;
        for (const Json::Value& e : content.events)
            delays.push_back(MacroEventDelay(e));
        EXPECT_EQ(delays, c.delays) << c.what;
        EXPECT_EQ(content.skipped, c.skipped) << c.what;
        EXPECT_EQ(content.delaysClamped, c.clamped) << c.what;
    }
    // The device gets the limited delay, not its low 16 bits (70000 would become 4464).
    Json::Value e = ParseJsonText(R"({"Action":"down","Button":4,"Type":10,"Delay":"70000"})");
    // Delay bytes come first, low byte before high, as in the saved-event case.
    EXPECT_EQ(EncodeMacroEventForDevice(e), (MacroEventBytes{0xFF, 0xFF, 0x8A, 0x04}));
}

// A macro that was never saved has no .mac file; its export is still an object without Events, and
// importing it takes the next free name, macro_2.
TEST_F(MacroLibraryTest, ExportThenImportIsByteIdenticalAndNeverSavedExportsAValidFile) {
    WriteList({"macro_1"});
    MacroLibrary library(folder);
    ASSERT_TRUE(library.Load());
    // Never saved: a valid document without events, not an empty file.
    ASSERT_EQ(library.Export(0, folder + "empty.out"), MacroLibrary::Result::Done);
    const Json::Value empty = LoadJsonFile(folder + "empty.out");
    ASSERT_TRUE(empty.isObject());
    EXPECT_FALSE(empty.isMember("Events"));
    QString name;
    ASSERT_EQ(library.Import(folder + "empty.out", &name), MacroLibrary::Result::Done);
    EXPECT_EQ(name, "macro_2");

    // A file written by another program keeps its bytes (no line-ending games).
    const std::string foreign =
        "{\"MacroName\":\"theirs\",\"Guid\":\"x\",\"Events\":[{\"Action\":\"down\",\"Button\":4,"
        "\"Type\":10,\"Delay\":\"1\"}],\"Version\":64}\n\n";
    // Export and import copy the macro file's bytes, so the compact layout and the two trailing
    // line breaks of this foreign text survive both ways.
    Put(MacPath(0), foreign);
    ASSERT_EQ(library.Export(0, folder + "out.mac"), MacroLibrary::Result::Done);
    EXPECT_EQ(Bytes(folder + "out.mac"), foreign);
    ASSERT_EQ(library.Import(folder + "out.mac", &name), MacroLibrary::Result::Done);
    EXPECT_EQ(name, "macro_3");
    // Reload to see the list Import saved; the third entry, index 2, is the imported macro_3.
    ASSERT_TRUE(library.Load());
    EXPECT_EQ(Bytes(library.MacroFilePath(2)), foreign);
}

TEST_F(MacroLibraryTest, ImportRefusesWhatIsNoMacroFileAndChangesNothing) {
    WriteList({"macro_1"});
    // The loop runs to kMaxMacroEvents inclusive, one event more than a macro file may hold.
    std::string tooManyEvents = "{\"Events\":[";
    for (int i = 0; i <= kMaxMacroEvents; ++i)
        tooManyEvents += std::string(i ? "," : "") + "{\"Action\":\"up\",\"Button\":4,\"Type\":10}";
    tooManyEvents += "]}";
    // The padding alone is kMaxMacroFileBytes long, so with its wrapper the file is over the size
    // limit.
    const std::string oversized =
        "{\"Pad\":\"" + std::string(static_cast<size_t>(kMaxMacroFileBytes), 'a') + "\"}";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"not JSON", "MZ\x90\x00 binary"},
        {"JSON but no object", "[1,2]"},
        {"events not a list", "{\"Events\":3}"},
        {"more than 4000 events", tooManyEvents},
        {"larger than a macro file can be", oversized},
    };
    // Each refusal must answer Invalid, clear the name, set an error and leave the folder as the
    // snapshot saw it; a missing source file is Invalid too.
    for (const auto& c : cases) {
        Put(folder + "in.mac", c.text);
        const auto before = Snapshot();
        MacroLibrary library(folder);
        QString name = "x", error;
        EXPECT_EQ(library.Import(folder + "in.mac", &name, &error), MacroLibrary::Result::Invalid)
            << c.what;
        EXPECT_TRUE(name.isEmpty()) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_EQ(Snapshot(), before) << c.what;
    }
    MacroLibrary library(folder);
    QString name;
    EXPECT_EQ(library.Import(folder + "missing.mac", &name), MacroLibrary::Result::Invalid);
}

// --- Deletion ---------------------------------------------------------------------------------

class MacroDeletionTest : public MacroLibraryTest {
protected:
    // A profile file whose device 0 has these current assignments over the default 0x020004.
    void WriteProfile(const QString& path, const std::vector<uint32_t>& assignments) {
        // One device section; every key gets 0x200004 as its default, and LightInfo is there to
        // show that a repair keeps members it does not touch.
        Json::Value doc;
        doc["profilename"] = "p";
        Json::Value section;
        for (uint32_t a : assignments) {
            Json::Value key;
            key["Assignment"] = a;
            key["DefaultAssignment"] = 0x200004;
            section["KeyList"].append(key);
        }
        section["LightInfo"]["Light"] = 3;
        doc["Device"].append(section);
        ASSERT_TRUE(WriteJsonFile(doc, path));
    }
    // Current assignments of device 0's keys, in list order.
    std::vector<uint32_t> Assignments(const QString& path) {
        std::vector<uint32_t> result;
        const Json::Value doc = LoadJsonFile(path);
        for (const Json::Value& k : doc["Device"][0]["KeyList"])
            result.push_back(k["Assignment"].asUInt());
        return result;
    }
};

// Traced for deleting macro 2, with the middle byte naming the macro: 0x700200 and 0x710205 use it
// and fall back to their defaults (0x200004 and 0x200007); 0x700301 names a later macro and moves
// down to 0x700201; 0x710100 names an earlier one and stays. Key numbers are kept.
TEST_F(MacroDeletionTest, KeyListsAreRepairedForTheDeletedMacro) {
    std::vector<KeyListEntry> list(5);
    const uint32_t codes[] = {0x700200, 0x700301, 0x710100, 0x710205, 0x200004};
    for (size_t i = 0; i < list.size(); ++i) {
        list[i].current.keyNumber = list[i].defaults.keyNumber = static_cast<uint16_t>(i);
        list[i].current.code = KeyCodeFromInt(codes[i]);
        list[i].defaults.code = KeyCodeFromInt(0x200004 + static_cast<uint32_t>(i));
    }
    EXPECT_TRUE(KeyListUsesMacro(list, 2));
    EXPECT_FALSE(KeyListUsesMacro(list, 0));
    ASSERT_TRUE(RepairKeyListForDeletedMacro(list, 2));
    const uint32_t expected[] = {0x200004, 0x700201, 0x710100, 0x200007, 0x200004};
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(KeyCodeToInt(list[i].current.code), expected[i]) << i;
        EXPECT_EQ(list[i].current.keyNumber, i);
    }
    // The repair returns false when no key names macro 7.
    EXPECT_FALSE(RepairKeyListForDeletedMacro(list, 7));
}

// p1 uses macro 2 and macro 3 and is repaired; p2 names only macro 0 and a default, so it is not
// listed and keeps every byte; the missing gone.Json is passed over and not created.
TEST_F(MacroDeletionTest, DeletingRepairsOtherProfilesAndRemovesTheFile) {
    WriteList({"a", "b", "c", "d"});
    for (int i = 0; i < 4; ++i)
        Put(MacPath(i), "{\"Events\":[]}");
    WriteProfile(folder + "p1.Json", {0x700200, 0x700300, 0x710100, 0x200004});
    WriteProfile(folder + "p2.Json", {0x710000, 0x200005});
    const std::string untouched = Bytes(folder + "p2.Json");

    MacroLibrary library(folder);
    ASSERT_TRUE(library.Load());
    MacroDeletionPlan plan;
    QString error;
    ASSERT_TRUE(PrepareMacroDeletion(library, 2,
                                     {folder + "p1.Json", folder + "p2.Json", folder + "gone.Json"},
                                     0, plan, &error))
        << error.toStdString();
    EXPECT_EQ(plan.repairedProfiles, QStringList{folder + "p1.Json"});
    // Nothing on disk changes until Commit; then the list loses c, macro 2's file is removed and
    // macro 3 keeps its Guid-named file.
    ASSERT_TRUE(plan.files.Commit(&error)) << error.toStdString();

    EXPECT_EQ(Assignments(folder + "p1.Json"),
              (std::vector<uint32_t>{0x200004, 0x700200, 0x710100, 0x200004}));
    EXPECT_EQ(LoadJsonFile(folder + "p1.Json")["Device"][0]["LightInfo"]["Light"].asInt(), 3);
    EXPECT_EQ(Bytes(folder + "p2.Json"), untouched);
    EXPECT_FALSE(QFile::exists(MacPath(2)));
    EXPECT_TRUE(QFile::exists(MacPath(3)));
    EXPECT_EQ(LoadMacroNames(folder), (QStringList{"a", "b", "d"}));
    EXPECT_FALSE(QFile::exists(folder + "gone.Json"));
}

// Fails the chosen step; counts steps of each kind.
class FailingSteps : public FileSteps {
public:
    // Zero-based index of the write to fail, or -1 to fail none; failReplace works the same for
    // replacements.
    int failWrite = -1;
    int failReplace = -1;
    int writes = 0;
    int replaces = 0;
    bool WriteNew(const QString& path, const std::string& bytes, QString* error) override {
        // Post-increment compares the count before this call, so failWrite 0 fails the first
        // write; every other call passes through to FileSteps.
        if (writes++ == failWrite) {
            if (error)
                *error = "disk full";
            return false;
        }
        return FileSteps::WriteNew(path, bytes, error);
    }
    bool ReplaceWith(const QString& from, const QString& to, QString* error) override {
        if (replaces++ == failReplace) {
            if (error)
                *error = "replace failed";
            return false;
        }
        return FileSteps::ReplaceWith(from, to, error);
    }
};

// Deleting macro 1 changes both profiles (p1's 0x700200 moves to 0x700100, p2's 0x700100 returns
// to its default), so the commit writes three files; whichever write or replacement fails, the
// folder must match its snapshot byte for byte, with no new files left and macro 1's file still
// there.
TEST_F(MacroDeletionTest, AFailureMidwayLeavesEveryFileByteForByte) {
    const struct {
        const char* what;
        int failWrite;
        int failReplace;
    } cases[] = {
        {"first new file", 0, -1},    {"second new file", 1, -1},    {"last new file", 2, -1},
        {"first replacement", -1, 0}, {"second replacement", -1, 1}, {"last replacement", -1, 2},
    };
    for (const auto& c : cases) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        WriteList({"a", "b", "c", "d"});
        for (int i = 0; i < 4; ++i)
            Put(MacPath(i), "{\"Events\":[]}");
        WriteProfile(folder + "p1.Json", {0x700200, 0x700300});
        WriteProfile(folder + "p2.Json", {0x700100, 0x710300});
        const auto before = Snapshot();

        MacroLibrary library(folder);
        ASSERT_TRUE(library.Load());
        MacroDeletionPlan plan;
        ASSERT_TRUE(PrepareMacroDeletion(library, 1, {folder + "p1.Json", folder + "p2.Json"}, 0,
                                         plan, nullptr));
        ASSERT_EQ(plan.repairedProfiles.size(), 2);  // three files with the list
        FailingSteps steps;
        steps.failWrite = c.failWrite;
        steps.failReplace = c.failReplace;
        QString error;
        EXPECT_FALSE(plan.files.Commit(steps, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_EQ(Snapshot(), before) << c.what;
    }
}

}  // namespace
}  // namespace ravo
