// ctest-labels: asan
#include "devices/headset/model/Va6533Profiledata.h"
#include "devices/keyboard/model/KeyboardProfiledata.h"
#include "devices/mouse/model/MouseProfiledata.h"
#include "profile/DataFolders.h"
#include "profile/JsonFiles.h"

#include "tests/support/TempXdgDirs.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <memory>
#include <set>

namespace ravo {
namespace {

// Loads a device's default profile the way a device object does on first start: into a new
// profile file in the device's user folder.
template <typename Profiledata>
std::unique_ptr<Profiledata> LoadDefaults(const QString& deviceFolder) {
    // The default path is set first so that loading a profile path that does not yet exist can
    // start from the default; the file's existence afterwards shows the new profile was written.
    auto data = std::make_unique<Profiledata>();
    data->SetDefaultPath(DefaultProfilePathFor(deviceFolder));
    const QString path = DeviceUserFolder(deviceFolder) + "first.Json";
    data->SetProfilePath(path);
    EXPECT_FALSE(data->LoadSection(path).isNull()) << deviceFolder.toStdString();
    EXPECT_TRUE(data->LastError().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(path));
    return data;
}

class DefaultDataTest : public ::testing::Test {
protected:
    // Built anew for each test, so the user folders resolve below this test's own XDG data home.
    test::TempXdgDirs m_xdg;
};

TEST_F(DefaultDataTest, FoldersFollowXdgAndTheProgram) {
    // Folder paths end in a slash, so callers append file names directly, as LoadDefaults does
    // with "first.Json".
    EXPECT_EQ(UserDataFolder(), m_xdg.dataHome() + "/RAVO TKL RGB/");
    EXPECT_EQ(DeviceUserFolder("keyboard"), m_xdg.dataHome() + "/RAVO TKL RGB/keyboard/");
    // Asking for the device folder leaves it on disk.
    EXPECT_TRUE(QFileInfo(m_xdg.dataHome() + "/RAVO TKL RGB/keyboard").isDir());
    EXPECT_TRUE(ProgramDataFolder().endsWith("/DefaultData/"));
    EXPECT_TRUE(QFileInfo::exists(ProgramDataFolder() + "keyboard.Json"));

    // An override of the program data folder redirects default lookups; an empty string returns to
    // the built-in folder, where the mouse default exists again.
    SetProgramDataFolder(m_xdg.root());
    EXPECT_EQ(DefaultProfilePathFor("mouse"), m_xdg.root() + "/mouse.Json");
    SetProgramDataFolder(QString());
    EXPECT_TRUE(QFileInfo::exists(DefaultProfilePathFor("mouse")));
}

TEST_F(DefaultDataTest, KeyboardDefaultsHoldEveryKeysDefaultCode) {
    const auto data = LoadDefaults<CKeyboardProfiledata>("keyboard");
    const std::vector<KeyListEntry> keys = data->GetKeyList();
    ASSERT_EQ(keys.size(), 126u);
    std::map<uint32_t, std::vector<int>> byCode;
    // byCode gathers key positions by their default code, to find codes shared by more than one
    // key; every key must also start on its default code.
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].current.code, keys[i].defaults.code) << i;
        byCode[KeyCodeToInt(keys[i].defaults.code)].push_back(static_cast<int>(i));
    }
    // Spot checks of single positions against their full three-part default codes.
    const std::pair<int, KeyCode> samples[] = {
        {0, {0x20, 0, 0x29}},   {1, {0x20, 0, 0x3A}},   {15, {0x20, 0, 0x48}},
        {16, {0xA0, 0x1B, 0}},  {17, {0xA0, 0x24, 0}},  {21, {0x20, 0, 0x35}},
        {31, {0x20, 0, 0x27}},  {41, {0x20, 0, 0x56}},  {64, {0x20, 0, 0x04}},
        {75, {0x20, 0, 0x28}},  {81, {0x20, 0, 0x90}},  {84, {0x20, 0x02, 0}},
        {95, {0x20, 0x20, 0}},  {108, {0x20, 0, 0x2C}}, {110, {0xA0, 0x01, 0}},
        {119, {0x20, 0, 0x57}}, {120, {0xD0, 0xA2, 1}}, {124, {0xD0, 0xA2, 5}},
        {125, {0x20, 0x80, 0}},
    };
    for (const auto& [key, code] : samples)
        EXPECT_EQ(keys[static_cast<size_t>(key)].defaults.code, code) << key;
    // Codes identify keys: only the unused positions share the empty code.
    for (const auto& [code, users] : byCode) {
        if (code == 0x200000)
            EXPECT_EQ(users, (std::vector<int>{18, 19, 20, 104}));
        else
            EXPECT_EQ(users.size(), 1u) << std::hex << code;
    }

    // The loaded settings must lie within the option ranges: mode at most 30, the keyboard's
    // highest mode in default_light.json, brightness and speed at most 4.
    const LightSettings light = data->GetLightInfo();
    EXPECT_LE(light.mode, 30);
    EXPECT_LE(light.brightness, 4);
    EXPECT_LE(light.speed, 4);
    const SystemWords words = data->GetSystemStages();
    // The repeat delay option is the top 16 bits of system word 0.
    EXPECT_LE(words[0] >> 16, 3u);  // repeat delay option
    // The shipped custom lights start dark on every light.
    const std::vector<CustomKeyColour> custom = data->GetCustomColours(0, 170);
    ASSERT_EQ(custom.size(), 170u);
    EXPECT_TRUE(std::all_of(custom.begin(), custom.end(), [](const CustomKeyColour& c) {
        return c.red == 0 && c.green == 0 && c.blue == 0;
    }));
    // Sections the typed getters do not read, such as AudioLightInfo and LightList, stay in the
    // current section.
    EXPECT_TRUE(data->CurrentSection().isMember("AudioLightInfo"));
    EXPECT_TRUE(data->CurrentSection()["LightList"].isArray());
}

TEST_F(DefaultDataTest, OtherDevicesDefaultsLoad) {
    // The active DPI stage is an index into the five stages, hence below 5; the polling-rate
    // option sits in the top 16 bits of mouse system word 2.
    const auto mouse = LoadDefaults<CMouseProfiledata>("mouse");
    EXPECT_EQ(mouse->GetKeyList().size(), 11u);
    EXPECT_EQ(mouse->GetDpiStages().size(), 5u);
    EXPECT_LT(mouse->GetActiveStage(), 5);
    EXPECT_LE(mouse->GetMouseSystemWords()[2] >> 16, 4u);  // polling-rate option

    const auto pad = LoadDefaults<CBasicProfiledata>("MousePad");
    EXPECT_LE(pad->GetLightInfo().mode, 8);

    const auto headset = LoadDefaults<CVa6533Profiledata>("HD");
    // Headset EQ presets each hold ten band values; preset 5 is flat, and the selected eqType must
    // name a preset from 1 to 12.
    EXPECT_EQ(headset->GetEqValues(1), (std::vector<int32_t>{7, 11, 2, -3, -1, 4, 9, 12, 9, 5}));
    EXPECT_EQ(headset->GetEqValues(5), std::vector<int32_t>(10, 0));
    EXPECT_EQ(headset->GetEqValues(12),
              (std::vector<int32_t>{2, 1, -2, -4, -8, 4, 12, 16, 18, 15}));
    const HeadsetAudioSettings audio = headset->GetSystemSetStages();
    EXPECT_GE(audio.eqType, 1);
    EXPECT_LE(audio.eqType, 12);
    EXPECT_LE(audio.micInValue, 100);
}

// Both name lists are indexed by light set; each mode list must hold one entry per mode number
// from 0 to the set's highest, so set 0 holds 31 entries.
TEST_F(DefaultDataTest, DefaultLightNamesGiveEveryDeviceItsModes) {
    const Json::Value doc = LoadJsonFile(ProgramDataFolder() + "default_light.json");
    ASSERT_TRUE(doc.isObject());
    const Json::Value& modes = doc["DefaultLightName"];
    const Json::Value& areas = doc["AreaLightName"];
    ASSERT_TRUE(modes.isArray());
    ASSERT_TRUE(areas.isArray());
    // Light-set index -> highest mode number the device's lighting knows.
    const std::pair<int, unsigned> sets[] = {{0, 30}, {1, 9}, {2, 8}, {3, 8}};
    for (const auto& [set, lastMode] : sets) {
        SCOPED_TRACE(set);
        const Json::Value& list = modes[set];
        ASSERT_EQ(list.size(), lastMode + 1);
        // values is a set, so its size equals the list's only when no two modes share a value.
        std::set<int> values;
        for (const Json::Value& mode : list) {
            ASSERT_TRUE(mode["LightName"].isString());
            EXPECT_FALSE(mode["LightName"].asString().empty());
            ASSERT_TRUE(mode["visible"].isBool());
            ASSERT_TRUE(mode["value"].isInt());
            EXPECT_GE(mode["value"].asInt(), 0);
            EXPECT_LE(mode["value"].asInt(), 255);
            values.insert(mode["value"].asInt());
        }
        EXPECT_EQ(values.size(), list.size());  // each mode its own device code
        ASSERT_TRUE(areas[set].isArray());
        for (const Json::Value& area : areas[set])
            EXPECT_TRUE(area["LightName"].isString());
    }
    // The keyboard's effect code of a mode is its number; the sequence modes are not offered.
    for (int mode = 0; mode <= 30; ++mode) {
        EXPECT_EQ(modes[0][mode]["value"], mode);
        EXPECT_EQ(modes[0][mode]["visible"].asBool(), mode != 0 && mode != 19) << mode;
    }
}

TEST_F(DefaultDataTest, AudioFileHoldsFourMusicGroups) {
    const Json::Value doc = LoadJsonFile(ProgramDataFolder() + "AudioFile.json");
    const Json::Value& set = doc["Device"]["AudioLightInfo"];
    ASSERT_TRUE(set.isObject());
    ASSERT_TRUE(set["nAudioStyle"].isInt());
    EXPECT_LE(set["nAudioStyle"].asInt(), 3);
    // Names are numbered 1 to 4 while colour levels are numbered 0 to 3: group 0 is nStyleName1
    // with nStyleR0, nStyleG0 and nStyleB0, each level from 0 to 9.
    for (int group = 0; group < 4; ++group) {
        EXPECT_TRUE(set["nStyleName" + std::to_string(group + 1)].isString());
        for (const char* colour : {"nStyleR", "nStyleG", "nStyleB"}) {
            const Json::Value& level = set[colour + std::to_string(group)];
            ASSERT_TRUE(level.isInt()) << colour << group;
            EXPECT_GE(level.asInt(), 0);
            EXPECT_LE(level.asInt(), 9);
        }
    }
}

// Every file in the program data folder must parse as JSON and equal, byte for byte, the program's
// styled text of itself, so loading and saving a shipped file changes no byte.
TEST_F(DefaultDataTest, ShippedFilesAreInTheProgramsOwnLayout) {
    for (const QString& name : QDir(ProgramDataFolder()).entryList(QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        const std::string text = readjsonFile(ProgramDataFolder() + name);
        const Json::Value value = ParseJsonText(text);
        ASSERT_FALSE(value.isNull());
        EXPECT_EQ(StyledJsonText(value), text);
    }
}

}  // namespace
}  // namespace ravo
