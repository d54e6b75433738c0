// ctest-labels: asan
// The mouse's plain logic: DPI positions, the button map, the key table and the settings record.
#include "devices/mouse/model/MouseSettings.h"

#include <gtest/gtest.h>

namespace ravo::mouse {
namespace {

// The second member is the DPI step, the third the last position and the fourth the base DPI. A
// step of 0 makes the sensor unknown.
constexpr SensorInfo kCoarse{kCoarseStepSensor, 100, 73, 100};
constexpr SensorInfo kFine{0x3389, 50, 319, 50};

TEST(MouseDpi, PositionsAndTypedValuesMeet) {
    struct Case {
        SensorInfo sensor;
        int position;
        int dpi;
    };
    // The fine sensor steps by 50 from 50, so position 31 is 50 + 31 × 50 = 1600. The coarse
    // sensor steps by 100 up to position 48 (4900) and by 200 after it, so 49 is 5100 and 73 is
    // 5100 + 24 × 200 = 9900, its MaxDpi.
    const Case cases[] = {
        {kCoarse, 0, 100},   {kCoarse, 15, 1600}, {kCoarse, 48, 4900}, {kCoarse, 49, 5100},
        {kCoarse, 50, 5300}, {kCoarse, 73, 9900}, {kFine, 0, 50},      {kFine, 31, 1600},
        {kFine, 50, 2550},   {kFine, 319, 16000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PositionToDpi(c.sensor, c.position), c.dpi) << c.position;
        EXPECT_EQ(DpiToPosition(c.sensor, c.dpi), c.position) << c.dpi;
    }
    // Below the base counts as the base; past the last position stays at the last.
    EXPECT_EQ(DpiToPosition(kCoarse, 50), 0);
    EXPECT_EQ(DpiToPosition(kCoarse, 0), 0);
    EXPECT_EQ(DpiToPosition(kCoarse, 30000), 73);
    EXPECT_EQ(DpiToPosition(kFine, 1620), 31) << "between positions: the lower one";
    EXPECT_EQ(kCoarse.MaxDpi(), 9900);
}

// A sensor with no step, whether never read or read as step 0, yields position -1.
TEST(MouseDpi, UnknownStepIsRefusedNotDividedBy) {
    const SensorInfo unread{};
    EXPECT_FALSE(unread.Known());
    EXPECT_EQ(DpiToPosition(unread, 1600), -1);
    EXPECT_EQ(DpiToPosition(SensorInfo{kCoarseStepSensor, 0, 73, 100}, 6000), -1);
}

// Bytes 9 and 10 give the sensor id and byte 12 the position count. Step and base come from bytes
// 11 and 14, which are both 100 here.
TEST(MouseDpi, SensorComesFromTheInformationBlock) {
    std::array<uint8_t, 34> info{};
    info[9] = 0x25;
    info[10] = 0x33;
    info[11] = 100;
    info[12] = 73;
    info[14] = 100;
    const SensorInfo s = SensorFromDeviceInfo(info);
    EXPECT_EQ(s.sensor, kCoarseStepSensor);
    EXPECT_EQ(s.step, 100);
    EXPECT_EQ(s.positions, 73);
    EXPECT_EQ(s.base, 100);
}

// A table in the mouse's own order: back before forward, the fire key among the first.
KeyTableImage MouseTable() {
    // Entry e holds the default code of button order[e], three bytes per entry, so button 3 sits
    // at entry 4 and button 10 at entry 5.
    KeyTableImage t{};
    const uint8_t order[] = {0, 1, 2, 4, 3, 10, 7, 5, 6, 9, 8};
    for (size_t e = 0; e < std::size(order); ++e) {
        const KeyCodeBytes& c = ButtonDefaultCodes()[order[e]];
        t[e * 3] = c.type;
        t[e * 3 + 1] = c.p1;
        t[e * 3 + 2] = c.p2;
    }
    return t;
}

// The map gives, for each button, the entry that holds its code. With a key count of 8, entries 8
// to 10 are not searched, so buttons 6, 9 and 8 get kNoButton.
TEST(MouseButtons, MapFindsEachButtonByItsCodeWithinTheKeyCount) {
    const ButtonMap map = BuildButtonMap(MouseTable(), 11);
    EXPECT_EQ(map[3], 4) << "forward";
    EXPECT_EQ(map[4], 3) << "back";
    EXPECT_EQ(map[10], 5) << "fire key";
    EXPECT_EQ(map[8], 10) << "game mode";
    const ButtonMap cut = BuildButtonMap(MouseTable(), 8);
    EXPECT_EQ(cut[8], kNoButton) << "entries past the key count are not the mouse's";
    EXPECT_EQ(cut[9], kNoButton);
    EXPECT_EQ(cut[0], 0);
}

// Button 3 maps to entry 4, so its new code lands at bytes 12 to 14. Macros are numbered by first
// use: macro 7 (entry 1) becomes 0 and macro 2 (entry 3) becomes 1. Macro 40 exceeds the 10 passed
// in, so button 0 keeps its default.
TEST(MouseButtons, TablePutsAssignmentsAtTheirEntriesAndNumbersMacrosByUse) {
    const ButtonMap map = BuildButtonMap(MouseTable(), 11);
    std::vector<KeyAssignmentPair> buttons;
    for (const KeyCodeBytes& c : ButtonDefaultCodes())
        buttons.push_back({c, c});
    buttons[3].current = {0x20, 0x00, 0x04};      // forward -> A
    buttons[1].current = {kKeyTypeMacro, 7, 1};   // right -> macro 7
    buttons[4].current = {kKeyTypeMacro, 2, 1};   // back -> macro 2
    buttons[0].current = {kKeyTypeMacro, 40, 1};  // a deleted macro: the default again
    EXPECT_EQ(CollectButtonMacros(buttons, map, 10), (std::vector<int>{7, 2}));
    KeyTableImage image{};
    // 11 entries of 3 bytes give 33 bytes written, while a key count of 200 is refused with 0.
    ASSERT_EQ(ComposeButtonTable(MouseTable(), 11, map, buttons, 10, image), 33);
    EXPECT_EQ(image[4 * 3], 0x20);
    EXPECT_EQ(image[4 * 3 + 2], 0x04);
    EXPECT_EQ(image[1 * 3 + 1], 0) << "first macro used";
    EXPECT_EQ(image[3 * 3 + 1], 1) << "second macro used";
    EXPECT_EQ(image[0], 0x10) << "deleted macro falls back to the default";
    EXPECT_EQ(image[1], 0x01);
    KeyTableImage refused{};
    EXPECT_EQ(ComposeButtonTable(MouseTable(), 200, map, buttons, 10, refused), 0);
}

// Mode 2 is sent as modeValues[2], which is 7. Bytes 9 and 13 and the unused third stage slot are
// zeroed, while bytes 66 and 70 keep the previous record's 0xAB.
TEST(MouseRecord, CarriesLightingPollingStagesScreenAndCorrection) {
    RecordSource s;
    s.light.mode = 2;
    s.light.brightness = 3;
    s.light.speed = 1;
    s.light.direction = 1;
    s.light.multiColor = 1;
    s.light.red = 10;
    s.light.green = 20;
    s.light.blue = 30;
    s.modeValues = {5, 6, 7};
    s.pollingOption = 3;
    s.activeStage = 2;
    s.stages = {DpiStage{1, 0, 7, 7, 255, 0, 0}, DpiStage{1, 0, 15, 15, 0, 255, 0}};
    s.corrections = {CorrectEntry{9, 8, 0, {}}, CorrectEntry{4, 3, 1, {}}};
    s.screenFlag = 1;
    s.screenWidth = 1920;
    s.screenHeight = 1080;
    Record previous{};
    previous.fill(0xAB);
    const Record r = ComposeRecord(s, previous);
    // Stages take 9 bytes each from kFirstStageByte, and screen sizes are little-endian. The
    // correction bytes come from the second entry, the one with select set.
    const std::pair<size_t, int> bytes[] = {
        {kModeByte, 7},
        {kBrightnessByte, 3},
        {kSpeedByte, 3},
        {kDirectionByte, 1},
        {kMultiColourByte, 1},
        {kRedByte, 10},
        {kBlueByte, 30},
        {9, 0},
        {kPollingByte, 3},
        {kActiveStageByte, 2},
        {13, 0},
        {kFirstStageByte + 2, 7},
        {kFirstStageByte + 9 + 2, 15},
        {kFirstStageByte + 9 + 7, 255},
        {kFirstStageByte + 18, 0},
        {kScreenFlagByte, 1},
        {kScreenWidthByte, 1920 & 0xFF},
        {kScreenWidthByte + 1, 1920 >> 8},
        {kScreenHeightByte, 1080 & 0xFF},
        {kCorrectMinSqByte, 3},
        {kCorrectPixThreshByte, 4},
        {66, 0xAB},
        {70, 0xAB},
    };
    for (const auto& [at, value] : bytes)
        EXPECT_EQ(r[at], value) << "byte " << at;
    s.light.mode = 12;
    EXPECT_EQ(ComposeRecord(s, previous)[kModeByte], 5) << "a sequence mode is sent as entry 0";
}

}  // namespace
}  // namespace ravo::mouse
