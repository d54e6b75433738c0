// ctest-labels: asan
// The keyboard commands of the command-line tool against a virtual keyboard in this process.
#include "cli/KeyboardCliCommands.h"
#include "cli/KeyboardConnection.h"
#include "tests/cli/CliOutput.h"

#include "device/hid/HidBus.h"
#include "profile/DataFolders.h"
#include "virtualbus/KeyboardInterfaces.h"
#include "virtualbus/VirtualKeyboard.h"

#include "profile/JsonFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace ravo::cli {
namespace {

using virt::VirtualKeyboard;
using Args = std::vector<std::string>;

class KeyboardCliTest : public ::testing::Test {
protected:
    // A fresh virtual bus is the only backend, so commands see just what Plug attaches; TearDown
    // removes it.
    void SetUp() override { HidBus::Instance().SetBackends({bus}); }
    void TearDown() override { HidBus::Instance().SetBackends({}); }

    // Creates the firmware for the given link and plugs the matching interface set, cable or
    // receiver, on the bus. The firmware is kept so tests can edit its memory, inject faults and
    // read the requests it got; device is kept so it can be unplugged.
    void Plug(VirtualKeyboard::Link link = VirtualKeyboard::Link::Cable) {
        firmware = std::make_shared<VirtualKeyboard>(link);
        device =
            bus->Plug(link == VirtualKeyboard::Link::Cable ? virt::KeyboardCableInterfaces()
                                                           : virt::KeyboardReceiverInterfaces(),
                      firmware);
    }

    template <typename Command>
    Output Run(Command command, const Args& args) {
        return Capture(command, args);
    }

    // Each fixture instance makes its own bus, so no state crosses tests.
    std::shared_ptr<virt::VirtualHidBus> bus = virt::VirtualHidBus::Create();
    std::shared_ptr<VirtualKeyboard> firmware;
    std::shared_ptr<virt::VirtualDevice> device;
};

TEST_F(KeyboardCliTest, WithoutAKeyboardEveryCommandSaysSo) {
    // With nothing plugged, info, light get and keys get each exit with a device error and print
    // nothing to stdout.
    for (auto [command, args] : {std::pair{&RunInfo, Args{}}, std::pair{&RunLight, Args{"get"}},
                                 std::pair{&RunKeys, Args{"get"}}}) {
        const Output o = Run(command, args);
        EXPECT_EQ(o.code, kExitDeviceError);
        EXPECT_NE(o.err.find("no keyboard found"), std::string::npos) << o.err;
        EXPECT_TRUE(o.out.empty());
    }
}

TEST_F(KeyboardCliTest, InfoShowsTheKeyboardsBlockAndState) {
    // The factory cable keyboard; each line checked comes from its information block and power
    // state.
    Plug();
    const Output o = Run(&RunInfo, {});
    ASSERT_EQ(o.code, kExitOk) << o.err;
    EXPECT_NE(o.out.find("link: cable"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("key count: 126"), std::string::npos);
    EXPECT_NE(o.out.find("macro memory: 4096 bytes"), std::string::npos);
    EXPECT_NE(o.out.find("active on-board profile: 0"), std::string::npos);
    EXPECT_NE(o.out.find("power: battery 80%, powered by cable"), std::string::npos);
    EXPECT_NE(o.out.find("information block: 01 03 00 00 00 7E 20"), std::string::npos);
}

TEST_F(KeyboardCliTest, LightSetWritesTheActiveRecordAndKeepsTheActiveProfile) {
    Plug();
    // Byte 0 of light memory is the active on-board profile. Records are 25 bytes and Record(n)
    // points at byte n*25, so record n's own bytes are r[1] to r[25]: mode, brightness, speed,
    // direction, multicolor, then red, green and blue.
    firmware->Memory().Edit([](virt::VirtualKeyboardState& s) { s.lightMemory[0] = 3; });
    const auto before = firmware->Memory().Snapshot();
    Output o = Run(&RunLight, {"set", "--mode", "spectrum", "--brightness=3", "--speed", "1",
                               "--color", "#10a0FF", "--multicolor", "1", "--direction", "0"});
    ASSERT_EQ(o.code, kExitOk) << o.err;
    auto s = firmware->Memory().Snapshot();
    EXPECT_EQ(s.ActiveRecord(), 3);
    const uint8_t* r = s.Record(3);
    // Speed runs from 0 to 4 and is stored reversed: 4 - 1 = 3; the speed 4 case later stores 0.
    const uint8_t expected[] = {4, 3, 3 /* speed 1, counted in reverse */, 0, 1, 0x10, 0xA0, 0xFF};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), r + 1));
    // Record 3's byte 0 is record 2's last byte; nothing outside record 3's own bytes changed.
    for (size_t i = 0; i < s.lightMemory.size(); ++i) {
        // For record 3 the own bytes are indices 76 to 100; every byte outside them must be
        // unchanged.
        if (i < 3 * 25 + 1 || i > 3 * 25 + 25) {
            EXPECT_EQ(s.lightMemory[i], before.lightMemory[i]) << "byte " << i;
        }
    }
    EXPECT_NE(o.out.find("wrote light record 3; the active on-board profile stays 3\n"),
              std::string::npos)
        << o.out;

    o = Run(&RunLight, {"get"});
    ASSERT_EQ(o.code, kExitOk) << o.err;
    // The colour given as #10a0FF reads back as six uppercase hex digits with no #.
    for (const char* line : {"record: 3 (active)\n", "mode: 4 (spectrum)\n", "brightness: 3\n",
                             "speed: 1\n", "direction: 0\n", "multicolor: 1\n", "color: 10A0FF\n"})
        EXPECT_NE(o.out.find(line), std::string::npos) << line << " in\n" << o.out;

    // Another record only when asked for, and still no switch.
    o = Run(&RunLight, {"set", "--record", "5", "--mode", "6"});
    // With --record 5 the write lands in record 5, whose mode byte is index 126, while the active
    // profile stays 3.
    ASSERT_EQ(o.code, kExitOk) << o.err;
    const auto after = firmware->Memory().Snapshot();
    EXPECT_EQ(after.ActiveRecord(), 3);
    EXPECT_EQ(after.lightMemory[5 * 25 + 1], 6);
    // Index 125 is Record(5)[0], which is record 4's last byte, so it must not change.
    EXPECT_EQ(after.lightMemory[5 * 25], s.lightMemory[5 * 25]);  // record 4's custom group
    EXPECT_EQ(after.lightMemory[3 * 25 + 1], 4);
    o = Run(&RunLight, {"get", "--record", "5"});
    // A record that is not the active one is printed without "(active)" and followed by the active
    // profile.
    EXPECT_NE(o.out.find("record: 5\nactive on-board profile: 3\nmode: 6 (static)\n"),
              std::string::npos)
        << o.out;
}

TEST_F(KeyboardCliTest, ActiveProfileWithoutARecordNeedsAnExplicitOne) {
    Plug();
    // Profile 200 has no record, since records run from 0 to 15; the request log is cleared so
    // that only this command's requests are checked.
    firmware->Memory().Edit([](virt::VirtualKeyboardState& s) { s.lightMemory[0] = 200; });
    firmware->ClearRequests();
    Output o = Run(&RunLight, {"set", "--mode", "4"});
    EXPECT_EQ(o.code, kExitDeviceError);
    EXPECT_NE(o.err.find("on-board profile 200"), std::string::npos) << o.err;
    for (const auto& request : firmware->Requests())
        EXPECT_NE(request.report[3], 0x06);  // nothing written
    // With --record 0 the write succeeds; byte 0 keeps 200 and record 0's mode, index 1, becomes
    // 4.
    o = Run(&RunLight, {"set", "--record", "0", "--mode", "4"});
    ASSERT_EQ(o.code, kExitOk) << o.err;
    const auto s = firmware->Memory().Snapshot();
    EXPECT_EQ(s.lightMemory[0], 200);
    EXPECT_EQ(s.lightMemory[1], 4);
}

// Modes are chosen as the mode list names them and sent as the keyboard's code for them.
TEST_F(KeyboardCliTest, ModesComeFromTheModeList) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile list(folder.path() + "/default_light.json");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // Numbers are positions in this list, accepted only for visible entries whose code fits a
    // byte: 1 is column_wave (101), 3 is static (103); 0 and 2 are hidden, and 4 is too_big with
    // code 300. Names match with or without the light_mode_ prefix in any case, the keyboard code
    // itself is not a number the tool accepts, and a trailing space is refused.
    list.write(R"({ "DefaultLightName" : [ [
        { "LightName" : "light_mode_user", "visible" : false, "value" : 0 },
        { "LightName" : "light_mode_column_wave", "visible" : true, "value" : 101 },
        { "LightName" : "light_mode_hidden", "visible" : false, "value" : 102 },
        { "LightName" : "light_mode_static", "visible" : true, "value" : 103 },
        { "LightName" : "light_mode_too_big", "visible" : true, "value" : 300 } ] ] })");
    list.close();
    // Makes the mode list come from this folder; the empty argument at the end of the test undoes
    // it.
    SetProgramDataFolder(folder.path());
    struct Case {
        std::string mode;
        int code;  // -1: refused
    };
    const Case cases[] = {
        {"1", 101},
        {"column_wave", 101},
        {"LIGHT_MODE_STATIC", 103},
        {"3", 103},
        {"0", -1},
        {"user", -1},
        {"2", -1},
        {"hidden", -1},
        {"4", -1},
        {"5", -1},
        {"99", -1},
        {"101", -1},
        {"static ", -1},
        {"", -1},
    };
    Plug();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Before each case, record 0's mode byte is set to 7, so a refused case shows as an
        // unchanged 7.
        firmware->Memory().Edit([](virt::VirtualKeyboardState& s) { s.lightMemory[1] = 7; });
        const Output o = Run(&RunLight, {"set", "--mode", c.mode});
        EXPECT_EQ(o.code, c.code < 0 ? kExitUsage : kExitOk) << o.err;
        EXPECT_EQ(firmware->Memory().Snapshot().lightMemory[1], c.code < 0 ? 7 : c.code);
    }
    ASSERT_EQ(Run(&RunLight, {"set", "--mode", "column_wave"}).code, kExitOk);
    Output o = Run(&RunLight, {"get"});
    EXPECT_NE(o.out.find("mode: 1 (column_wave)\n"), std::string::npos) << o.out;
    // Code 99 is not in the list, so get shows it as unknown with the raw code.
    firmware->Memory().Edit([](virt::VirtualKeyboardState& s) { s.lightMemory[1] = 99; });
    o = Run(&RunLight, {"get"});
    EXPECT_NE(o.out.find("mode: unknown (keyboard code 99)\n"), std::string::npos) << o.out;

    o = Run(&RunLight, {"modes"});
    EXPECT_EQ(o.code, kExitOk) << o.err;
    // Only the two visible entries that fit a byte are listed, numbered by their position.
    EXPECT_EQ(o.out, "number  name\n1       column_wave\n3       static\n");

    // With no mode list found, set refuses as a usage error that names the list, and modes is a
    // device error.
    SetProgramDataFolder(folder.path() + "/nothing");
    o = Run(&RunLight, {"set", "--mode", "1"});
    EXPECT_EQ(o.code, kExitUsage);
    EXPECT_NE(o.err.find("mode list"), std::string::npos) << o.err;
    EXPECT_EQ(Run(&RunLight, {"modes"}).code, kExitDeviceError);
    SetProgramDataFolder({});
}

TEST_F(KeyboardCliTest, LightSetKeepsWhatItIsNotTold) {
    Plug();
    // Only the mode changes; brightness (index 2) and red (index 6) of record 0 keep their factory
    // values.
    ASSERT_EQ(Run(&RunLight, {"set", "--mode", "7"}).code, kExitOk);
    const auto s = firmware->Memory().Snapshot();
    const auto factory = virt::VirtualKeyboardState::Defaults();
    EXPECT_EQ(s.lightMemory[1], 7);
    EXPECT_EQ(s.lightMemory[2], factory.lightMemory[2]);
    EXPECT_EQ(s.lightMemory[6], factory.lightMemory[6]);
}

TEST_F(KeyboardCliTest, BadArgumentsAreUsageErrorsAndSendNothing) {
    Plug();
    // Each case breaks one rule: an unknown or missing subcommand, an extra argument, a record
    // outside 0 to 15, brightness above 4, speed outside 0 to 4, direction or multicolor above 1,
    // a mode that is not offered, a colour that is not six hex digits, or an unknown or valueless
    // option.
    const Args cases[] = {
        {},
        {"put"},
        {"get", "extra"},
        {"get", "--mode", "4"},
        {"get", "--record", "16"},
        {"modes", "extra"},
        {"set"},
        {"set", "--record", "1"},
        {"set", "--record", "16", "--mode", "4"},
        {"set", "--record", "-1", "--mode", "4"},
        {"set", "--brightness", "5"},
        {"set", "--speed", "-1"},
        {"set", "--speed", "5"},
        {"set", "--mode", "256"},
        {"set", "--mode", "99"},
        {"set", "--mode", "31"},
        {"set", "--mode", "0"},   // not offered
        {"set", "--mode", "19"},  // not offered
        {"set", "--mode", "4x"},
        {"set", "--mode", "no_such_mode"},
        {"set", "--direction", "2"},
        {"set", "--direction", "255"},
        {"set", "--multicolor", "2"},
        {"set", "--color", "GG0000"},
        {"set", "--color", "12345"},
        {"set", "--color", "1234567"},
        {"set", "--bogus", "1"},
        {"set", "--mode"},
    };
    for (const Args& args : cases) {
        const Output o = Run(&RunLight, args);
        EXPECT_EQ(o.code, kExitUsage) << ::testing::PrintToString(args);
        EXPECT_FALSE(o.err.empty());
    }
    EXPECT_EQ(Run(&RunKeys, {}).code, kExitUsage);
    EXPECT_EQ(Run(&RunInfo, {"x"}).code, kExitUsage);
    // Checked after all cases: none of the refused commands sent the keyboard even one request.
    EXPECT_EQ(firmware->RequestCount(), 0u);
}

TEST_F(KeyboardCliTest, KeysGetListsTheTableInTheKeyboardsOrder) {
    // Through the receiver, the header line, the column line and 126 rows make 128 lines; position
    // 125 has an all-zero code and a dash in the last column.
    Plug(VirtualKeyboard::Link::Receiver);
    const Output o = Run(&RunKeys, {"get"});
    ASSERT_EQ(o.code, kExitOk) << o.err;
    EXPECT_NE(o.out.find("key count: 126\n"), std::string::npos);
    EXPECT_NE(o.out.find("0         20 00 29  0\n"), std::string::npos) << o.out;  // Esc
    EXPECT_NE(o.out.find("1         20 00 35  32\n"), std::string::npos);  // ` at the chain's end
    EXPECT_NE(o.out.find("125       00 00 00  -\n"), std::string::npos);
    EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 128);
}

TEST_F(KeyboardCliTest, KeyboardFailuresGiveAClearMessage) {
    struct Case {
        const char* name;
        std::function<void(VirtualKeyboard&)> fault;
        VirtualKeyboard::Link link;
        const char* message;
    };
    const Case cases[] = {
        {"rejected", [](VirtualKeyboard& k) { k.FailChunk(0x06, 0, 0xFF); },
         VirtualKeyboard::Link::Cable, "rejected"},
        {"failed", [](VirtualKeyboard& k) { k.FailChunk(0x06, 0, 0xFE); },
         VirtualKeyboard::Link::Cable, "could not carry out"},
        {"off line", [](VirtualKeyboard& k) { k.SetOnline(false); },
         VirtualKeyboard::Link::Receiver, "not connected to its receiver"},
        {"silent", [](VirtualKeyboard& k) { k.DropAnswers(-1); }, VirtualKeyboard::Link::Cable,
         "does not answer"},
    };
    for (const Case& c : cases) {
        // device is null on the first case; each later case unplugs the last device and plugs
        // fresh firmware, so faults never carry over.
        if (device)
            bus->Unplug(device);
        Plug(c.link);
        // 0xFF and 0xFE as the failing status give different messages; DropAnswers(-1) leaves
        // every request unanswered.
        c.fault(*firmware);
        const Output o = Run(&RunLight, {"set", "--mode", "4"});
        EXPECT_EQ(o.code, kExitDeviceError) << c.name;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << c.name << ": " << o.err;
    }
}

// keys set and reset change the key table and the desktop program's profile alike.
TEST_F(KeyboardCliTest, KeysSetAndResetWriteTheTableAndTheProfile) {
    Plug();
    // Caps Lock is found by its factory code 20 00 39; the table holds three bytes per position.
    const int capsPosition = firmware->Memory().Snapshot().PositionOfCode(0x20, 0x00, 0x39);
    ASSERT_GE(capsPosition, 0);
    // Joins a position's three bytes into one number, e.g. 20 00 39 gives 0x200039, to compare
    // with the cases.
    auto tableAt = [&](int position) {
        const auto s = firmware->Memory().Snapshot();
        const size_t p = static_cast<size_t>(position) * 3;
        return (uint32_t{s.keyTable[p]} << 16) | (uint32_t{s.keyTable[p + 1]} << 8) |
               s.keyTable[p + 2];
    };
    struct Case {
        Args args;
        uint32_t caps;  // Caps Lock's code afterwards
    };
    // The cases run in order on one keyboard, so each starts from the last: the second still finds
    // Caps Lock by name after it was set to Ctrl, while default and reset both give back 0x200039.
    const Case cases[] = {
        {{"set", "CapsLock", "ctrl"}, 0x200100},
        // Found again although it no longer sends Caps Lock.
        {{"set", "capslock", "Ctrl+Shift+A"}, 0x200304},
        {{"set", "CapsLock", "volumeup"}, 0x30E900},
        {{"set", "CapsLock", "default"}, 0x200039},
        {{"set", "CapsLock", "disabled"}, 0x200000},
        {{"reset"}, 0x200039},
    };
    for (const Case& c : cases) {
        const Output o = Run(&RunKeys, c.args);
        ASSERT_EQ(o.code, kExitOk) << c.args[0] << ": " << o.err;
        EXPECT_EQ(tableAt(capsPosition), c.caps) << c.args.back();
    }
    // No case moves the key; its factory code is back at the same position.
    EXPECT_EQ(firmware->Memory().Snapshot().PositionOfCode(0x20, 0x00, 0x39), capsPosition);

    // The desktop program's profile files must also hold the new code, 0x200100, at entry 63 of
    // one profile's key list.
    Run(&RunKeys, {"set", "CapsLock", "ctrl"});
    QFile list(DeviceUserFolder("keyboard") + "ProfileList.ini");
    EXPECT_TRUE(list.exists());
    bool found = false;
    for (const QString& name : QDir(DeviceUserFolder("keyboard")).entryList({"*.Json"})) {
        const Json::Value doc = LoadJsonFile(DeviceUserFolder("keyboard") + name);
        found |= doc["Device"][0]["KeyList"][63]["Assignment"].asUInt() == 0x200100u;
    }
    EXPECT_TRUE(found) << "the profile holds the assignment";
}

TEST_F(KeyboardCliTest, KeysSetRefusesWhatItCannotWrite) {
    Plug();
    for (const Args& args :
         {Args{"set", "NoSuchKey", "a"}, Args{"set", "A", "nonsense"}, Args{"set", "A", "macro:1"},
          Args{"set", "A"}, Args{"reset", "extra"}}) {
        const Output o = Run(&RunKeys, args);
        EXPECT_EQ(o.code, kExitUsage) << args.back();
        EXPECT_FALSE(o.err.empty());
    }
    // Making chunk 0x09 fail makes the key-table write fail, and the message says which write
    // failed.
    firmware->FailChunk(0x09, 0, 0xFE);
    const Output o = Run(&RunKeys, {"set", "A", "b"});
    EXPECT_EQ(o.code, kExitDeviceError);
    EXPECT_NE(o.err.find("writing the key table"), std::string::npos) << o.err;
}

TEST_F(KeyboardCliTest, OutOfRangeKeyCountIsReportedNotFollowed) {
    Plug();
    // info[5] holds the key count, 126 at the factory; 200 is refused instead of being used to
    // read the table.
    firmware->Memory().Edit([](virt::VirtualKeyboardState& s) { s.info[5] = 200; });
    const Output o = Run(&RunKeys, {"get"});
    EXPECT_EQ(o.code, kExitDeviceError);
    EXPECT_NE(o.err.find("key count out of range"), std::string::npos) << o.err;
}

// `light set` changes a record the way the lighting panel changes the lighting.
TEST_F(KeyboardCliTest, LightSetChangesTheRecordAsThePanelDoes) {
    Plug();
    // Record 0 becomes active and gets bytes that set must either keep or change.
    firmware->Memory().Edit([](virt::VirtualKeyboardState& s) {
        s.lightMemory[0] = 0;
        uint8_t* r = s.Record(0);
        r[1] = 5;   // breathing
        r[5] = 1;   // colour cycle on
        r[18] = 2;  // preset
        r[22] = 3;  // polling rate
        r[25] = 1;  // custom group
        r[12] = 9;  // a byte the program writes as 0
    });
    struct Case {
        Args args;
        size_t byte;
        int value;
    };
    // The cases run in order on record 0: a colour clears byte 5 and the program's zero byte 12
    // while keeping 18, 22 and 25; multicolor 1 sets byte 5 again; speed 4 stores 0 since speed is
    // reversed.
    const Case cases[] = {
        {{"set", "--color", "102030"}, 5, 0},  // a colour ends the colour cycle
        {{"set", "--color", "102030"}, 6, 0x10}, {{"set", "--color", "102030"}, 18, 2},
        {{"set", "--color", "102030"}, 22, 3},   {{"set", "--color", "102030"}, 25, 1},
        {{"set", "--color", "102030"}, 12, 0},   {{"set", "--multicolor", "1"}, 5, 1},
        {{"set", "--speed", "4"}, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[2] + " byte " + std::to_string(c.byte));
        const Output o = Run(&RunLight, c.args);
        ASSERT_EQ(o.code, kExitOk) << o.err;
        EXPECT_EQ(firmware->Memory().Snapshot().Record(0)[c.byte], c.value);
    }

    // Without the mode list no record is written, whatever is changed.
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // An empty folder has no mode list, so even a brightness change is a device error and no light
    // write is sent.
    SetProgramDataFolder(empty.path());
    firmware->ClearRequests();
    const Output o = Run(&RunLight, {"set", "--brightness", "1"});
    SetProgramDataFolder({});
    EXPECT_EQ(o.code, kExitDeviceError);
    EXPECT_NE(o.err.find("mode list"), std::string::npos) << o.err;
    for (const auto& request : firmware->Requests())
        EXPECT_NE(request.report[3], 0x06);
}

}  // namespace
}  // namespace ravo::cli
