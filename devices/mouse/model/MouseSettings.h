#pragma once

#include "devices/keyboard/model/KeyAssignmentPair.h"
#include "devices/keyboard/model/KeyboardKeyMap.h"
#include "profile/LightSettings.h"
#include "profile/ProfileRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ravo::mouse {

// The mouse's buttons, and the key position that marks a button the mouse does not have.
inline constexpr int kButtonCount = 11;
inline constexpr uint8_t kNoButton = 170;
inline constexpr int kStageCount = 5;

// The settings record of one on-board profile: kRecordLength bytes at kRecordStride * profile.
// Only the first kRecordWriteLength bytes are ever written; the rest are the mouse's own.
inline constexpr size_t kRecordLength = 71;
inline constexpr size_t kRecordWriteLength = 66;
inline constexpr uint32_t kRecordStride = 128;
using Record = std::array<uint8_t, kRecordLength>;

enum RecordByte : size_t {
    kProfileByte = 0,
    kModeByte = 1,
    kBrightnessByte = 2,
    kSpeedByte = 3,
    kDirectionByte = 4,
    kMultiColourByte = 5,
    kRedByte = 6,
    kGreenByte = 7,
    kBlueByte = 8,
    kPollingByte = 11,
    kActiveStageByte = 12,
    kFirstStageByte = 14,
    kStageBytes = 9,
    kScreenFlagByte = 59,
    kScreenWidthByte = 60,
    kScreenHeightByte = 62,
    kCorrectMinSqByte = 64,
    kCorrectPixThreshByte = 65,
};

// Device information bytes the mouse adds to the keyboard's block.
inline constexpr size_t kInfoKeyCount = 5;
inline constexpr size_t kInfoSensor = 9;            // 16 bits
inline constexpr size_t kInfoDpiStep = 11;          // 8 bits
inline constexpr size_t kInfoSliderPositions = 12;  // 16 bits
inline constexpr size_t kInfoDpiBase = 14;          // 16 bits

// Above kFineStepPositions slider positions this sensor moves in kCoarseStepDpi steps.
inline constexpr uint16_t kCoarseStepSensor = 0x3325;
inline constexpr int kFineStepPositions = 48;
inline constexpr int kCoarseStepDpi = 200;

// What the mouse tells of its sensor. The step is 0 until the information has been read.
struct SensorInfo {
    uint16_t sensor = 0;
    uint8_t step = 0;
    uint16_t positions = 0;
    uint16_t base = 0;

    bool Known() const { return step != 0; }
    // The DPI the slider positions reach.
    int MaxDpi() const;
};
SensorInfo SensorFromDeviceInfo(std::span<const uint8_t, 34> info);

// The DPI a slider position stands for.
int PositionToDpi(const SensorInfo& sensor, int position);
// The slider position of a typed DPI (below the base counts as the base), at most the last
// position; -1 while the step is not known.
int DpiToPosition(const SensorInfo& sensor, int dpi);

// The code each button has from the factory: how the button is found in the key table.
const std::array<KeyCodeBytes, kButtonCount>& ButtonDefaultCodes();
using ButtonMap = std::array<uint8_t, kButtonCount>;
// The key-table entry of each button (kNoButton when the table does not hold its code);
// entries past keyCount are never looked at.
ButtonMap BuildButtonMap(const KeyTableImage& table, int keyCount);

// The key table the mouse is sent, as the keyboard's: the read table with each mapped
// button's assignment at its entry, macros renumbered by first use. Returns the bytes to
// send (keyCount x 3), or 0 when keyCount does not fit the image.
int ComposeButtonTable(const KeyTableImage& readTable, int keyCount, const ButtonMap& map,
                       std::vector<KeyAssignmentPair>& buttons, int macroCount,
                       KeyTableImage& image);
// The macros the mapped buttons use, in the order they are numbered on the mouse.
std::vector<int> CollectButtonMacros(const std::vector<KeyAssignmentPair>& buttons,
                                     const ButtonMap& map, int macroCount);

// What a record is made of.
struct RecordSource {
    LightSettings light;
    std::vector<int> modeValues;  // the mouse's number of each mode position
    int pollingOption = 0;
    int activeStage = 0;
    std::vector<DpiStage> stages;
    std::vector<CorrectEntry> corrections;
    uint8_t profileByte = 0;
    uint8_t screenFlag = 0;
    uint16_t screenWidth = 0;
    uint16_t screenHeight = 0;
};
// Bytes 66..70 are taken from `previous`.
Record ComposeRecord(const RecordSource& source, const Record& previous);

}  // namespace ravo::mouse
