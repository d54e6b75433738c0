// ctest-labels: asan threads
// The keyboard's device object against the virtual keyboard: first contact, key and LED maps,
// frames, key table and macro downloads, the light record and the listener's codes.
#include "devices/keyboard/page/NorvexKeyboardDevice.h"

#include "app/toolkit/ResourceManager.h"
#include "device/protocol/KeyboardCommands.h"
#include "device/protocol/KeyboardSequences.h"
#include "devices/common/page/DeviceNotices.h"
#include "devices/keyboard/page/KeyboardLighting.h"
#include "panels/DeviceKeyButtonUI.h"
#include "profile/DataFolders.h"
#include "profile/JsonFiles.h"
#include "tests/devices/keyboard/page/CabledKeyboardFixture.h"
#include "tests/profile/FailingWrites.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

namespace ravo {
namespace {

using virt::VirtualKeyboard;
using virt::VirtualKeyboardMemory;
using virt::VirtualKeyboardState;

// The 87 key numbers of the board.
const std::vector<int> kBoardKeys = {
    0,  1,  2,  3,  4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14, 15, 21, 22,
    23, 24, 25, 26, 27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37, 42, 43, 44,
    45, 46, 47, 48, 49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  63, 64, 65, 66,
    67, 68, 69, 70, 71,  72,  73,  74,  75,  84,  85,  86,  87,  88,  89, 90, 91, 92,
    93, 94, 95, 96, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115};

// Matrix position of a program key on the virtual keyboard, found by looking up the key's default
// code. The tests treat a negative result as absent.
int PositionOf(const VirtualKeyboardState& s, int key) {
    const KeyCodeBytes c = KeyboardDefaultCode(key);
    return s.PositionOfCode(c.type, c.p1, c.p2);
}

class KeyboardDeviceTest : public test::CabledKeyboardFixture {
protected:
    // Writes macro.config with macros of these event counts (Guids ..._000, ..._001, ...).
    void WriteMacros(const std::vector<int>& eventCounts) {
        // Macro files go into the device's user data folder. Each is named by its Guid with
        // ".mac", and macro.config lists name and Guid in order.
        const QString folder = device->UserFolder().GetData();
        Json::Value config;
        for (size_t m = 0; m < eventCounts.size(); ++m) {
            const std::string guid =
                QString::asprintf("2024_01_01_00_00_00_%03d", static_cast<int>(m)).toStdString();
            Json::Value entry;
            entry["MacroName"] = "macro_" + std::to_string(m + 1);
            entry["Guid"] = guid;
            config["MacroInfo"].append(entry);
            Json::Value file;
            for (int e = 0; e < eventCounts[m]; ++e) {
                Json::Value ev;
                // Events alternate down and up. Each macro gets its own button, 4 + m, and delays
                // count up from 10, stored as strings.
                ev["Action"] = e % 2 == 0 ? "down" : "up";
                ev["Type"] = 10;
                ev["Button"] = 4 + static_cast<int>(m);
                ev["Delay"] = std::to_string(10 + e);
                file["Events"].append(ev);
            }
            ASSERT_TRUE(WriteJsonFile(file, folder + QString::fromStdString(guid) + ".mac"));
        }
        ASSERT_TRUE(WriteJsonFile(config, folder + "macro.config"));
    }

    // Byte 3 of each recorded report is the command byte, so this counts the requests of one
    // command.
    size_t CountRequests(uint8_t command) const {
        size_t n = 0;
        for (const auto& r : firmware->Requests()) {
            n += r.report[3] == command;
        }
        return n;
    }
};

TEST_F(KeyboardDeviceTest, FirstContactSendsEachKeyColourToItsLed) {
    const VirtualKeyboardState state = VirtualKeyboardState::Defaults();
    Attach(state);
    // OnAttached reads the keyboard and builds the key and LED maps from its tables.
    device->OnAttached();
    device->StopWorkerThreads();  // the lights below are set by hand

    for (int key : kBoardKeys) {
        const int p = PositionOf(state, key);
        ASSERT_GE(p, 0);
        EXPECT_EQ(device->KeyMap().Position(key), p) << key;
        EXPECT_EQ(device->KeyMap().Led(key), state.ledMap[p]) << key;
        EXPECT_EQ(device->LedMap().at(key), state.ledMap[p]) << key;
    }
    for (int key = 0; key < kKeyboardKeyNumbers; ++key) {
        // Each key gets distinct channels with alpha 255. The frame is expected to hold (value *
        // 255) >> 8; for key 10 the red channel is 2550 >> 8 = 9.
        device->SetLight(key, {static_cast<uint8_t>(key), static_cast<uint8_t>(200 - key),
                               static_cast<uint8_t>(key + 7), 255});
    }
    // Requests are cleared first, so only the frame's requests are counted. 0x12 is expected among
    // them.
    firmware->ClearRequests();
    device->OutputFrame();
    ASSERT_GT(CountRequests(0x12), 0u);

    const VirtualKeyboardState after = memory->Snapshot();
    for (int key : kBoardKeys) {
        const size_t led = state.ledMap[PositionOf(state, key)];
        EXPECT_EQ(after.liveFrame[3 * led], (key * 255) >> 8) << key;
        EXPECT_EQ(after.liveFrame[3 * led + 1], ((200 - key) * 255) >> 8) << key;
        EXPECT_EQ(after.liveFrame[3 * led + 2], ((key + 7) * 255) >> 8) << key;
    }
    // Keys the board does not have (16, the number pad, ...) light nothing: only the 87 LEDs
    // of the board carry colour.
    for (size_t led = 87; led < 128; ++led) {
        EXPECT_EQ(after.liveFrame[3 * led], 0);
        EXPECT_EQ(after.liveFrame[3 * led + 1], 0);
    }
}

TEST_F(KeyboardDeviceTest, KeyMissingFromTheKeyboardIsNeitherWrittenNorLit) {
    VirtualKeyboardState state = VirtualKeyboardState::Defaults();
    const int wPos = PositionOf(state, 44);  // W
    const uint8_t wLed = state.ledMap[wPos];
    // An unknown type byte at W's position means no program key matches it, so key 44 gets no
    // position and no LED.
    state.keyTable[3 * wPos] = 0x55;  // the keyboard's W carries an unknown code
    Attach(state);
    device->OnAttached();
    device->StopWorkerThreads();  // the lights below are set by hand
    EXPECT_EQ(device->KeyMap().Position(44), kNoKeyMapEntry);
    EXPECT_EQ(device->KeyMap().Led(44), kNoKeyMapEntry);

    device->SetLight(44, {255, 255, 255, 255});
    device->OutputFrame();
    const VirtualKeyboardState after = memory->Snapshot();
    // Lighting key 44 must leave the LED the keyboard gave W dark.
    EXPECT_EQ(after.liveFrame[3 * wLed], 0);

    auto keys = device->GetAssignments();
    ASSERT_GT(keys.size(), 44u);
    keys[44].current.code = {0x20, 0x00, 0x04};
    EXPECT_EQ(device->WriteKeyTable(0, keys), 1);
    const VirtualKeyboardState written = memory->Snapshot();
    // A key with no position is not written, so the table keeps the keyboard's own byte there.
    EXPECT_EQ(written.keyTable[3 * wPos], 0x55);  // the keyboard's own code stays
}

TEST_F(KeyboardDeviceTest, KeyTableNumbersMacrosByFirstKeyAndRepairsDeletedOnes) {
    const VirtualKeyboardState state = VirtualKeyboardState::Defaults();
    Attach(state);
    device->OnAttached();
    // Three macros exist: numbers 0 to 2.
    WriteMacros({2, 3, 1});
    auto keys = device->GetAssignments();
    ASSERT_GE(keys.size(), 126u);
    keys[64].current.code = {0x70, 2, 1};  // A: macro 2
    keys[22].current.code = {0x71, 2, 5};  // 1: macro 2 as well
    keys[65].current.code = {0x70, 0, 0};  // S: macro 0
    keys[66].current.code = {0x70, 5, 0};  // D: macro 5, which does not exist
    device->SetAssignments(keys);

    // Key 22 comes before keys 64 and 65, so macro 2 is listed first and macro 0 second. Key 66's
    // macro 5 does not exist and is left out.
    EXPECT_EQ(device->CollectAssignedMacros(), (std::vector<int>{2, 0}));
    EXPECT_EQ(device->WriteCurrentKeyTable(0), 1);
    const VirtualKeyboardState after = memory->Snapshot();
    auto at = [&](int key) {
        const size_t p = 3 * static_cast<size_t>(PositionOf(state, key));
        return KeyCodeBytes{after.keyTable[p], after.keyTable[p + 1], after.keyTable[p + 2]};
    };
    // Macro 2 becomes number 0 on both its keys, and macro 0 becomes number 1. p2 is kept.
    EXPECT_EQ(at(22), (KeyCodeBytes{0x71, 0, 5}));
    EXPECT_EQ(at(64), (KeyCodeBytes{0x70, 0, 1}));
    EXPECT_EQ(at(65), (KeyCodeBytes{0x70, 1, 0}));
    // The deleted macro's key is written with its default code.
    EXPECT_EQ(at(66), KeyboardDefaultCode(66));
    // Writing leaves the stored list alone; repairing restores the default there.
    EXPECT_EQ(device->GetAssignments()[66].current.code.param1, 5);
    device->RepairMacroAssignments();
    const auto repaired = device->GetAssignments();
    EXPECT_EQ(repaired[66].current.code.type, KeyboardDefaultCode(66).type);
    EXPECT_EQ(repaired[66].current.code.param2, KeyboardDefaultCode(66).p2);
    EXPECT_EQ(repaired[64].current.code.type, 0x70);
    // Repair reaches the profile's key list too, not only the device's copy.
    EXPECT_EQ(device->ProfileData().GetKeyList()[66].current.code.param2,
              KeyboardDefaultCode(66).p2);
}

TEST_F(KeyboardDeviceTest, MacrosTooLargeForTheKeyboardAreNotSent) {
    VirtualKeyboardState state = VirtualKeyboardState::Defaults();
    // One unit of macro memory is 128 bytes.
    state.info[VirtualKeyboardState::kMacroUnitsByte] = 1;  // 128 bytes
    Attach(state);
    device->OnAttached();
    WriteMacros({10, 20});
    firmware->ClearRequests();
    // {10, 20} events need 148 bytes, which is more than 128. The call returns the overflow
    // verdict, 6, and sends no 0x15 requests.
    EXPECT_EQ(device->WriteMacros({0, 1}), 6);
    EXPECT_EQ(CountRequests(0x15), 0u);
    // An empty selection returns 0.
    EXPECT_EQ(device->WriteMacros({}), 0);
    // One macro of 10 events (62 bytes) fits and is sent as the image.
    EXPECT_EQ(device->WriteMacros({0}), 0);
    EXPECT_GT(CountRequests(0x15), 0u);
    const VirtualKeyboardState after = memory->Snapshot();
    EXPECT_EQ(after.macroMemory[0], 0xAA);
    EXPECT_EQ(after.macroMemory[1], 0x55);
    // 16 + 2 + 4 + 4 * 10 = 62 bytes; the image begins with the 0xAA 0x55 marker and that size.
    EXPECT_EQ(after.macroMemory[2], 62);
}

TEST_F(KeyboardDeviceTest, ReadLightRecordOfOnBoardProfileTwoReadsAddressFifty) {
    VirtualKeyboardState state = VirtualKeyboardState::Defaults();
    state.lightMemory[0] = 2;
    // Byte 0 of light memory selects on-board profile 2, and the record of profile 2 gets the
    // values checked below.
    uint8_t* r = state.Record(2);
    r[0] = 2;
    r[1] = 6;
    r[2] = 3;
    r[3] = 1;
    r[6] = 0x11;
    r[20] = 1;
    r[21] = 1;
    Attach(state);
    device->ReloadNameLists();
    firmware->ClearRequests();
    // The read returns the selected profile's number.
    EXPECT_EQ(device->ReadLightRecord(), 2);
    bool sawFifty = false;
    for (const auto& req : firmware->Requests()) {
        if (req.report[3] == 0x05 && req.report[4] == 26) {
            // Only the last 0x05 request with byte 4 equal to 26 decides the result. Its bytes 5
            // and 6 must give address 50, low byte first.
            sawFifty = req.report[5] == 50 && req.report[6] == 0;
        }
    }
    EXPECT_TRUE(sawFifty);
    const LightSettings copy = device->LightCopy();
    EXPECT_EQ(copy.mode, 6);
    EXPECT_EQ(copy.brightness, 3);
    EXPECT_EQ(copy.speed, 3);
    EXPECT_EQ(copy.red, 0x11);
    EXPECT_EQ(system_stage::Key6Flag(device->SystemSettings()), 1);
    EXPECT_EQ(system_stage::WinFlag(device->SystemSettings()), 1);
    EXPECT_EQ(device->ProfileData().GetLightInfo().mode, 6);
}

TEST_F(KeyboardDeviceTest, ListenerCodesSwitchTheOnBoardProfile) {
    Attach();
    // 0x1123 selects profile 3 and 0x1005 selects profile 5. In both, the record's profile nibble
    // is expected to be 2.
    device->HandleSyncCode(0x1123);
    EXPECT_EQ(device->DeviceProfileNumber(), 3);
    EXPECT_EQ(device->LightRecordBlock()[light_record::kProfileNibble], 2);
    device->HandleSyncCode(0x1005);
    EXPECT_EQ(device->DeviceProfileNumber(), 5);
    EXPECT_EQ(device->LightRecordBlock()[light_record::kProfileNibble], 2);
    // 0x0402 leaves the profile number unchanged.
    device->HandleSyncCode(0x0402);
    EXPECT_EQ(device->DeviceProfileNumber(), 5);

    // From a listener thread the page refresh is left to the UI thread.
    std::thread listener([&] { device->HandleSyncCode(0x1007); });
    // The profile number is set on the listener thread. Processing events afterwards runs whatever
    // page refresh was queued to the UI thread.
    listener.join();
    EXPECT_EQ(device->DeviceProfileNumber(), 7);
    QCoreApplication::processEvents();

    device->Link().SetOpen(false);
    // With the link closed, a sync code changes nothing.
    device->HandleSyncCode(0x1001);
    EXPECT_EQ(device->DeviceProfileNumber(), 7);
}

TEST_F(KeyboardDeviceTest, BadKeyCountsAndLedIndexesAreHandledSafely) {
    // A key count whose table exceeds 512 bytes: the maps are not built from it.
    VirtualKeyboardState state = VirtualKeyboardState::Defaults();
    // 200 keys need 600 bytes, more than the 512 the table holds, so no map is built.
    state.info[VirtualKeyboardState::kKeyCountByte] = 200;
    Attach(state);
    device->OnAttached();
    device->StopWorkerThreads();  // the lights below are set by hand
    EXPECT_EQ(device->KeyMap().Position(0), kNoKeyMapEntry);
    device->SetLight(0, {255, 255, 255, 255});
    device->OutputFrame();
    // Without a key map no key reaches an LED: the frame the keyboard got is dark.
    const VirtualKeyboardState after = memory->Snapshot();
    EXPECT_TRUE(std::all_of(after.liveFrame.begin(), after.liveFrame.end(),
                            [](uint8_t b) { return b == 0; }));
    // Without a map the key table write fails with a negative result before any 0x09 request.
    EXPECT_LT(device->WriteKeyTable(0, device->GetAssignments()), 0);
    EXPECT_EQ(CountRequests(0x09), 0u);
}

TEST_F(KeyboardDeviceTest, LedIndexesBeyondTheFrameAreSkipped) {
    VirtualKeyboardState state = VirtualKeyboardState::Defaults();
    const int escPos = PositionOf(state, 0);
    // LED 250 and LED 128 both lie past the frame's 128 LEDs, so they are skipped.
    state.ledMap[escPos] = 250;
    state.ledMap[PositionOf(state, 1)] = 128;
    Attach(state);
    device->OnAttached();
    device->StopWorkerThreads();  // the lights below are set by hand
    EXPECT_EQ(device->KeyMap().Led(0), 250);
    for (int key = 0; key < kKeyboardKeyNumbers; ++key) {
        device->SetLight(key, {9, 9, 9, 255});
    }
    device->OutputFrame();
    const VirtualKeyboardState after = memory->Snapshot();
    // The other keys are still lit: 9 * 255 >> 8 = 8.
    EXPECT_EQ(after.liveFrame[3 * state.ledMap[PositionOf(state, 2)]], 8);
}

TEST_F(KeyboardDeviceTest, KeyCountChangedSinceReadingIsBoundedOnWrite) {
    Attach();
    device->OnAttached();
    // The keyboard's key count changes after the maps were read. 171 keys need 513 bytes, so the
    // write is refused before any 0x09 request.
    memory->Edit(
        [](VirtualKeyboardState& s) { s.info[VirtualKeyboardState::kKeyCountByte] = 171; });
    firmware->ClearRequests();
    EXPECT_EQ(device->WriteKeyTable(0, device->GetAssignments()), keyboard::kBadDeviceData);
    EXPECT_EQ(CountRequests(0x09), 0u);
}

// Where the device object tells the user about failures.
struct NoticeWindow : QWidget, IDeviceNotices {
    QStringList keys;
    // Each notice key shown is recorded, so a test can check that exactly one came.
    void ShowDeviceNotice(const QString& key) override { keys << key; }
};

// A write the keyboard refuses reports that result, and the user hears of it once.
TEST_F(KeyboardDeviceTest, RefusedWritesReturnTheirResultAndTellTheUser) {
    struct Case {
        const char* name;
        uint8_t command;
        std::function<int(CNorvexKeyboardDevice&)> write;
        // The result of a successful write, which a refused write must not return.
        int written;
    };
    const Case cases[] = {
        {"key table", cmd::kWriteKeyTablePage,
         [](CNorvexKeyboardDevice& d) { return d.WriteCurrentKeyTable(0); }, 1},
        {"light record", cmd::kWriteMemory,
         [](CNorvexKeyboardDevice& d) { return d.WriteLightRecord(0, 0, 1, 0, 0); }, 1},
        {"macros", cmd::kWriteMacroImage,
         [](CNorvexKeyboardDevice& d) { return d.WriteMacros({0}); }, 0},
    };
    Attach();
    NoticeWindow window;
    device->SetMainWindow(&window);
    device->OnAttached();
    WriteMacros({4});
    for (const Case& c : cases) {
        for (uint8_t status : {VirtualKeyboard::kStatusRejected, VirtualKeyboard::kStatusFailed}) {
            window.keys.clear();
            // The keyboard answers the first chunk of this command with the given status.
            firmware->FailChunk(c.command, 0, status);
            const int r = c.write(*device);
            EXPECT_NE(r, c.written) << c.name << " status " << int(status);
            EXPECT_LT(r, 0) << c.name;
            EXPECT_EQ(window.keys, QStringList{kNoticeDeviceWriteFailed}) << c.name;
            firmware->ClearFaults();
        }
        window.keys.clear();
        // With faults cleared, the same write succeeds and shows no notice.
        EXPECT_EQ(c.write(*device), c.written) << c.name;
        EXPECT_TRUE(window.keys.isEmpty()) << c.name;
    }
}

TEST_F(KeyboardDeviceTest, AFailedProfileSaveTellsTheUser) {
    Attach();
    NoticeWindow window;
    device->SetMainWindow(&window);
    device->ReloadProfile();
    ASSERT_TRUE(device->SaveProfile());
    // A folder where the profile file should be: no write can replace it.
    const QString path = device->GetProfilePath().GetData();
    ASSERT_TRUE(QFile::remove(path));
    // A folder now stands at the profile's path, so the save fails and one notice is shown.
    ASSERT_TRUE(QDir().mkpath(path + "/blocked"));
    EXPECT_FALSE(device->SaveProfile());
    EXPECT_EQ(window.keys, QStringList{kNoticeProfileSaveFailed});
}

// Defaults that cannot be saved are not taken: the profile keeps what it had, in memory and
// on disk, and the user hears why.
TEST_F(KeyboardDeviceTest, RestoredDefaultsThatCannotBeSavedKeepTheProfile) {
    Attach();
    NoticeWindow window;
    device->SetMainWindow(&window);
    device->ReloadProfile();
    LightSettings light = device->GetLightSettings();
    light.red = 0x5A;
    device->SetLightSettings(light);
    ASSERT_TRUE(device->SaveProfile());
    const QString path = device->GetProfilePath().GetData();
    bool restored = true;
    {
        // Writes stay limited while noRoom lives, so restoring the defaults cannot save them.
        test::FileSizeLimit noRoom(64);
        restored = device->RestoreDefaultProfile();
    }
    EXPECT_FALSE(restored);
    EXPECT_EQ(window.keys, QStringList{kNoticeProfileSaveFailed});
    EXPECT_EQ(device->GetLightSettings().red, 0x5A);
    EXPECT_EQ(device->ProfileData().GetLightInfo().red, 0x5A);
    // The profile file on disk still has the user's red.
    EXPECT_EQ(LoadJsonFile(path)["Device"][0]["LightInfo"]["Red"], 0x5A);
    // With the limit gone, the same restore succeeds.
    EXPECT_TRUE(device->RestoreDefaultProfile());
}

// The profile file is the list's selected profile, never a nameless ".Json"; a ".Json" that an
// earlier version left is taken over.
TEST_F(KeyboardDeviceTest, ProfileFileIsNamedByTheSelectedProfile) {
    for (bool earlierFile : {false, true}) {
        SCOPED_TRACE(earlierFile);
        Attach();
        // An empty profile name with no ProfileList.ini is the case that could lead to a nameless
        // ".Json".
        device->SetProfileName("");
        const QString folder = device->UserFolder().GetData();
        QFile::remove(folder + "ProfileList.ini");
        Json::Value earlier;
        if (earlierFile) {
            earlier = LoadJsonFile(device->DefaultProfilePath().GetData());
            earlier["Device"][0]["LightInfo"]["Red"] = 123;
            ASSERT_TRUE(WriteJsonFile(earlier, folder + ".Json"));
        }
        device->ReloadProfile();
        const QString path = device->GetProfilePath().GetData();
        EXPECT_FALSE(path.endsWith("/.Json")) << path.toStdString();
        const Json::Value list = LoadJsonFile(folder + "ProfileList.ini");
        ASSERT_TRUE(list["profilelist"].isArray());
        // The path must be the folder plus the list's first profileUUID plus ".Json".
        EXPECT_EQ(folder +
                      QString::fromStdString(list["profilelist"][0]["profileUUID"].asString()) +
                      ".Json",
                  path);
        EXPECT_TRUE(device->SaveProfile());
        EXPECT_TRUE(QFile::exists(path));
        // Saving moves the profile away from the nameless ".Json".
        EXPECT_FALSE(QFile::exists(folder + ".Json"));
        if (earlierFile) {
            // The red value 123 from the earlier file reaches the profile.
            EXPECT_EQ(device->ProfileData().GetLightInfo().red, 123);
        }
        // The next start finds the same profile.
        device->SetProfileName("");
        device->ReloadProfile();
        EXPECT_EQ(QString(device->GetProfilePath().GetData()), path);
        // The file is removed, so the second pass starts without it.
        QFile::remove(path);
    }
}

TEST_F(KeyboardDeviceTest, ClosedLinkSendsNothing) {
    Attach();
    device->Link().SetOpen(false);
    firmware->ClearRequests();
    device->OnAttached();
    // With the link closed, writing an empty key list returns 0. No call sends any request.
    EXPECT_EQ(device->WriteKeyTable(0, {}), 0);
    device->OutputFrame();
    EXPECT_EQ(firmware->RequestCount(), 0u);
}

// The engine owns the effect state: what ApplyProfile resets lands there, after the mode's start.
TEST_F(KeyboardDeviceTest, ApplyProfileResetsTheEnginesPhaseAndTheRipplesHues) {
    Attach();
    struct Case {
        uint8_t mode;
        bool huesCleared;
    } cases[] = {{4, false}, {24, true}, {24, true} /* same mode again: no restart */};
    for (const Case& c : cases) {
        // Phase and hues are set to nonzero values before each apply, so zeros afterwards show
        // that ApplyProfile reset them.
        device->Lighting().Effects().Mutate([](effects::EffectEngine& e) {
            e.State().phase = 77;
            e.State().hue.fill(5);
        });
        LightSettings s = device->GetLightSettings();
        s.mode = c.mode;
        device->SetLightSettings(s);
        device->ApplyProfile();
        device->Lighting().Effects().Read([&](const effects::EffectEngine& e) {
            // The phase is reset in every case. Hues are zero only for the two mode 24 cases.
            EXPECT_EQ(e.State().phase, 0) << int(c.mode);
            const bool allZero = std::all_of(e.State().hue.begin(), e.State().hue.end(),
                                             [](uint8_t h) { return h == 0; });
            EXPECT_EQ(allZero, c.huesCleared) << int(c.mode);
            // Read hands back the callback's return value, so the callback returns something.
            return 0;
        });
        EXPECT_EQ(device->LightCopy().mode, c.mode);
    }
}

TEST_F(KeyboardDeviceTest, PageSettingsReachTheEngineAsTheyAre) {
    Attach();
    LightSettings s = device->GetLightSettings();
    s.red = 0x12;
    s.green = 0x34;
    s.blue = 0x56;
    s.direction = 1;
    s.multiColor = 1;
    s.zzccLedMode = 2;
    device->SetLightSettings(s);
    // The engine's settings must equal what the page set, field by field.
    EXPECT_EQ(device->Lighting().Effects().Settings(), s);
    EXPECT_EQ(device->ProfileData().GetLightInfo().red, 0x12);
}

TEST_F(KeyboardDeviceTest, ReadingTheLightRecordLiftsASuspendedLightOutput) {
    Attach();
    device->Link().SetLightingSync(true);
    device->ReadLightRecord();
    // Reading the light record clears the link's lighting sync flag.
    EXPECT_FALSE(device->Link().LightingSync());
}

// Restoring the defaults gives the user's profile file the shipped keyboard defaults and writes
// nothing into the shipped folder; defaults that cannot be used leave the user's file alone.
TEST_F(KeyboardDeviceTest, RestoringDefaultsWritesOnlyTheUserProfile) {
    // The program's shipped data folder is copied into a temporary folder, so its files can be
    // changed and made read-only.
    QTemporaryDir shipped;
    ASSERT_TRUE(shipped.isValid());
    const QString source = ProgramDataFolder();
    for (const QString& name : QDir(source).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(source + name, shipped.path() + "/" + name)) << name.toStdString();
    const QString defaults = shipped.path() + "/keyboard.Json";
    QFile intactFile(defaults);
    ASSERT_TRUE(intactFile.open(QIODevice::ReadOnly));
    const QByteArray intact = intactFile.readAll();
    intactFile.close();
    auto setReadOnly = [&](bool readOnly) {
        for (const QString& name : QDir(shipped.path()).entryList(QDir::Files))
            QFile::setPermissions(shipped.path() + "/" + name,
                                  readOnly ? QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther
                                           : QFile::ReadOwner | QFile::WriteOwner);
        // Without owner write on the folder, no file can be created in it. Files are made
        // read-only as well.
        QFile::setPermissions(shipped.path(),
                              QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                  QFile::ExeOther |
                                  (readOnly ? QFile::Permissions() : QFile::WriteOwner));
    };
    // Every file of the folder with its bytes, as one text.
    auto snapshot = [&] {
        QStringList entries;
        for (const QFileInfo& f :
             QDir(shipped.path())
                 .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            QFile file(f.filePath());
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : "?";
            entries << f.fileName() + "=" + QString::fromLatin1(bytes.toHex());
        }
        return entries.join('\n').toStdString();
    };
    struct Case {
        const char* name;
        QByteArray defaults;
        int redAfterRestore;  // the user chose 0x5A; the shipped defaults have 255
    };
    // Only intact defaults replace the user's 0x5A with the shipped 255. Damaged JSON, or a Device
    // array without a keyboard entry, keep 0x5A.
    const Case cases[] = {
        {"intact", intact, 255},
        {"damaged", "{ \"Device\" : [", 0x5A},
        {"no keyboard section", R"({ "Device" : [] })", 0x5A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setReadOnly(false);
        QFile file(defaults);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.defaults);
        file.close();
        setReadOnly(true);
        // The program now takes its shipped data from the read-only copy.
        SetProgramDataFolder(shipped.path());
        if (plugged)
            bus->Unplug(plugged);
        // The earlier keyboard is unplugged and its device object destroyed, so the new one reads
        // the case's defaults.
        device.reset();
        Attach();
        device->ReloadProfile();
        const QString profile = device->GetProfilePath().GetData();
        LightSettings light = device->GetLightSettings();
        light.red = 0x5A;
        device->SetLightSettings(light);
        device->SaveProfile();
        ASSERT_EQ(LoadJsonFile(profile)["Device"][0]["LightInfo"]["Red"], 0x5A);
        const std::string before = snapshot();

        device->RestoreDefaultProfile();
        EXPECT_EQ(LoadJsonFile(profile)["Device"][0]["LightInfo"]["Red"], c.redAfterRestore);
        // Restoring must not add, remove or change anything in the shipped folder.
        EXPECT_EQ(snapshot(), before);
    }
    // The shipped folder setting is cleared and write access given back, so the temporary folder
    // can be removed.
    SetProgramDataFolder({});
    setReadOnly(false);
}

}  // namespace
}  // namespace ravo
