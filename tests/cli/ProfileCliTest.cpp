// The profile command of the command-line tool: the same list and files as the program, with
// switching that writes the chosen profile to a virtual keyboard in this process.
#include "cli/KeyboardCliCommands.h"
#include "cli/KeyboardConnection.h"
#include "tests/cli/CliOutput.h"

#include "device/hid/HidBus.h"
#include "devices/common/model/LightRecord.h"
#include "profile/DataFolders.h"
#include "profile/JsonFiles.h"
#include "profile/ProfileList.h"
#include "virtualbus/KeyboardInterfaces.h"
#include "virtualbus/VirtualKeyboard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace ravo::cli {
namespace {

using virt::VirtualKeyboard;
using Args = std::vector<std::string>;

class ProfileCliTest : public ::testing::Test {
protected:
    // Removes the keyboard user folder so each test starts without profiles; removeRecursively
    // also returns true when the folder does not exist. The outside folder holds export and import
    // files away from the profile folder.
    void SetUp() override {
        HidBus::Instance().SetBackends({bus});
        ASSERT_TRUE(QDir(DeviceUserFolder("keyboard")).removeRecursively());
        folder = DeviceUserFolder("keyboard");
        ASSERT_TRUE(outside.isValid());
    }
    void TearDown() override { HidBus::Instance().SetBackends({}); }

    Output Run(const Args& args) { return Capture(RunProfile, args); }
    // Builds and loads a fresh ProfileList on each call, so it shows what the command processes
    // wrote to disk; a failed load is recorded as a test failure, but the list is still returned.
    ProfileList List() const {
        ProfileList list(folder, DefaultProfilePathFor("keyboard"));
        EXPECT_TRUE(list.Load());
        return list;
    }
    // Includes hidden files, so a change to a dot file also counts as a change; the contents are
    // compared as raw bytes.
    std::map<QString, QByteArray> Files() const {
        std::map<QString, QByteArray> files;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
            QFile f(folder + name);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            files[name] = f.readAll();
        }
        return files;
    }

    std::shared_ptr<virt::VirtualHidBus> bus = virt::VirtualHidBus::Create();
    QString folder;
    QTemporaryDir outside;
};

TEST_F(ProfileCliTest, ListAddExportImport) {
    Output o = Run({"list"});
    EXPECT_EQ(o.code, kExitOk) << o.err;
    // rfind(..., 0) == 0 means the output starts with "* profile_1\t": the selected default
    // profile is listed first and marked with a star.
    EXPECT_EQ(o.out.rfind("* profile_1\t", 0), 0u) << o.out;

    EXPECT_EQ(Run({"add", "Work"}).code, kExitOk);
    // Names are compared without case and blank names are refused; add reports both with the
    // device-error code, not the usage code.
    EXPECT_EQ(Run({"add", "WORK"}).code, kExitDeviceError);
    EXPECT_EQ(Run({"add", "  "}).code, kExitDeviceError);
    ProfileList list = List();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Entries()[1].name, "Work");
    EXPECT_EQ(list.Selected(), 0);  // only switch changes it

    const std::string file = outside.path().toStdString() + "/Game.json";
    // Export finds "work" in any case; the file is named Game.json, which becomes the imported
    // profile's name.
    EXPECT_EQ(Run({"export", "work", file}).code, kExitOk);
    EXPECT_EQ(Run({"import", file}).code, kExitOk);
    // The second import of the same file finds Game taken and is renamed Game(1), leaving four
    // profiles: profile_1, Work, Game, Game(1).
    o = Run({"import", file});
    EXPECT_EQ(o.code, kExitOk);
    EXPECT_EQ(o.out, "imported Game(1)\n");
    list = List();
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Entries()[2].name, "Game");
    // The rename reaches the stored file's profilename field as well, not only the list entry.
    EXPECT_EQ(LoadJsonFile(list.FilePath(3))["profilename"].asString(), "Game(1)");
}

TEST_F(ProfileCliTest, RefusedCommandsExitNonZeroAndChangeNothing) {
    ASSERT_EQ(Run({"list"}).code, kExitOk);
    QFile text(outside.path() + "/text.json");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not json");
    text.close();
    // Valid JSON that holds only a profilename, for the case of a profile file without an id.
    QFile noId(outside.path() + "/noid.json");
    ASSERT_TRUE(noId.open(QIODevice::WriteOnly));
    noId.write(R"({"profilename": "x"})");
    noId.close();
    const std::string base = outside.path().toStdString();
    struct {
        Args args;
        int code;
    } cases[] = {
        {{"import", base + "/text.json"}, kExitDeviceError},
        {{"import", base + "/noid.json"}, kExitDeviceError},
        {{"import", base + "/missing.json"}, kExitDeviceError},
        {{"switch", "nobody"}, kExitDeviceError},
        {{"export", "nobody", base + "/x.json"}, kExitDeviceError},
        {{"add"}, kExitUsage},
        {{"frobnicate"}, kExitUsage},
        {{"--device", "toaster", "list"}, kExitUsage},
        {{"--device"}, kExitUsage},
    };
    // Each case must exit with its code, write something to standard error and leave the profile
    // folder byte for byte as it was.
    for (const auto& c : cases) {
        // Labels the failure trace with the first argument plus the second when there is one, for
        // example "switch nobody".
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
        const auto before = Files();
        const Output o = Run(c.args);
        EXPECT_EQ(o.code, c.code);
        EXPECT_FALSE(o.err.empty());
        EXPECT_EQ(Files(), before);
    }
    // The refused export of an unknown profile must not leave a file behind either.
    EXPECT_FALSE(QFile::exists(outside.path() + "/x.json"));
}

TEST_F(ProfileCliTest, SwitchWritesTheProfileToTheKeyboard) {
    // The memory is shared between the test and the virtual keyboard, so the test can read what
    // switching wrote; the keyboard is plugged only later.
    auto memory = std::make_shared<virt::VirtualKeyboardMemory>();
    auto firmware = std::make_shared<VirtualKeyboard>(VirtualKeyboard::Link::Cable, memory);
    ASSERT_EQ(Run({"add", "Game"}).code, kExitOk);
    const QString path = List().FilePath(1);
    Json::Value profile = LoadJsonFile(path);
    // Light mode 6 and red 0x42 make this profile recognisable when it is read back from the
    // keyboard's record.
    profile["Device"][0]["LightInfo"]["Mode"] = 6;
    profile["Device"][0]["LightInfo"]["Red"] = 0x42;
    ASSERT_TRUE(WriteJsonFile(profile, path));

    // Without a keyboard the choice is kept, and the command says it was not applied.
    Output o = Run({"switch", "Game"});
    EXPECT_EQ(o.code, kExitDeviceError);
    // The selection is still stored even though the switch could not be applied.
    EXPECT_EQ(List().Selected(), 1);

    auto device = bus->Plug(virt::KeyboardCableInterfaces(), firmware);
    // Switching to profile_1 first makes the next switch to Game a real change while the keyboard
    // is present.
    ASSERT_EQ(Run({"switch", "profile_1"}).code, kExitOk);
    // The lower-case "game" still finds Game.
    o = Run({"switch", "game"});
    EXPECT_EQ(o.code, kExitOk) << o.err;
    EXPECT_EQ(List().Selected(), 1);
    auto state = memory->Snapshot();
    // The active record's red channel holds the 0x42 from the profile file, so the switch reached
    // the device.
    EXPECT_EQ(state.Record(state.ActiveRecord())[light_record::kRed], 0x42);
    // Other devices keep their own lists.
    EXPECT_EQ(Run({"--device", "mouse", "list"}).out.rfind("* profile_1\t", 0), 0u);
}

}  // namespace
}  // namespace ravo::cli
