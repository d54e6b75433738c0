/*
 * Converts between the mouse's device data and its settings. It reads the sensor description from
 * the 34-byte device info and maps slider positions to DPI and back. It finds each button's entry
 * in the key table read from the mouse by the button's shipped code, and it composes the key table
 * image to write, renumbering macros. It also composes the settings record. The button map from
 * BuildButtonMap is the link between the read table and ComposeButtonTable or CollectButtonMacros,
 * so it must be built from the table that is later passed in.
 */
#include "devices/mouse/model/MouseSettings.h"

#include <algorithm>

namespace ravo::mouse {

namespace {

// A little-endian 16-bit value: bytes 0x20 and 0x03 give 800.
uint16_t Word(std::span<const uint8_t, 34> info, size_t at) {
    return static_cast<uint16_t>(info[at] | info[at + 1] << 8);
}

bool CoarseAbove(const SensorInfo& s, int position) {
    // Only the coarse-step sensor changes step size, and only for positions past the fine ones.
    return s.sensor == kCoarseStepSensor && position > kFineStepPositions;
}

}  // namespace

SensorInfo SensorFromDeviceInfo(std::span<const uint8_t, 34> info) {
    return {Word(info, kInfoSensor), info[kInfoDpiStep], Word(info, kInfoSliderPositions),
            Word(info, kInfoDpiBase)};
}

int SensorInfo::MaxDpi() const {
    // The DPI of the last slider position.
    return PositionToDpi(*this, positions);
}

int PositionToDpi(const SensorInfo& s, int position) {
    // Negative positions count as 0. For example, with step 50 and base 100, position 10 gives 10
    // × 50 + 100 = 600.
    position = std::max(position, 0);
    if (CoarseAbove(s, position))
        return kFineStepPositions * s.step + (position - kFineStepPositions) * kCoarseStepDpi +
               s.base;
    return position * s.step + s.base;
}

int DpiToPosition(const SensorInfo& s, int dpi) {
    // -1 while the sensor is unknown, so callers can tell this apart from position 0.
    if (!s.Known())
        return -1;
    // DPI below the base counts as the base. Division rounds down: with step 50 and base 100, a
    // DPI of 630 gives v = 530 and position 10, which maps back to 600. The result is capped at
    // the last position.
    const int v = std::max(dpi, int{s.base}) - s.base;
    // The inverse of PositionToDpi: past the fine positions each position is a coarse step.
    const int fineTop = kFineStepPositions * s.step;
    int position = 0;
    if (s.sensor == kCoarseStepSensor && v > fineTop)
        position = kFineStepPositions + (v - fineTop) / kCoarseStepDpi;
    else
        position = v / s.step;
    return std::min(position, int{s.positions});
}

const std::array<KeyCodeBytes, kButtonCount>& ButtonDefaultCodes() {
    // One code per button, in button order. A button is found in the read table only while its
    // entry still holds this code.
    static const std::array<KeyCodeBytes, kButtonCount> codes = {{
        {0x10, 0x01, 0x00},  // left
        {0x10, 0x02, 0x00},  // right
        {0x10, 0x04, 0x00},  // middle
        {0x10, 0x10, 0x00},  // forward
        {0x10, 0x08, 0x00},  // back
        {0x13, 0x01, 0x00},  // DPI up
        {0x13, 0x02, 0x00},  // DPI down
        {0x13, 0x03, 0x00},  // DPI loop
        {0xA0, 0x1B, 0x00},  // game mode
        {0x16, 0x90, 0x01},  // M8
        {0x14, 0x78, 0x02},  // fire key
    }};
    return codes;
}

ButtonMap BuildButtonMap(const KeyTableImage& table, int keyCount) {
    ButtonMap map;
    map.fill(kNoButton);
    // Each key table entry is 3 bytes: type, p1, p2. A button whose code appears nowhere stays
    // kNoButton, and the first matching entry wins.
    const int entries = std::clamp(keyCount, 0, kMaxKeyTableEntries);
    for (int b = 0; b < kButtonCount; ++b) {
        const KeyCodeBytes& code = ButtonDefaultCodes()[static_cast<size_t>(b)];
        for (int e = 0; e < entries; ++e) {
            const size_t at = static_cast<size_t>(e) * 3;
            if (table[at] == code.type && table[at + 1] == code.p1 && table[at + 2] == code.p2) {
                map[static_cast<size_t>(b)] = static_cast<uint8_t>(e);
                break;
            }
        }
    }
    return map;
}

int ComposeButtonTable(const KeyTableImage& readTable, int keyCount, const ButtonMap& map,
                       std::vector<KeyAssignmentPair>& buttons, int macroCount,
                       KeyTableImage& image) {
    image.fill(0);
    // An out-of-range key count returns 0 and leaves the image all zero.
    if (keyCount < 0 || keyCount > kMaxKeyTableEntries)
        return 0;
    const size_t bytes = static_cast<size_t>(keyCount) * 3;
    // The read table's bytes are kept as they are, and only the mapped buttons' entries are
    // overwritten.
    std::copy_n(readTable.begin(), bytes, image.begin());
    std::vector<int> used;
    const size_t n = std::min(buttons.size(), static_cast<size_t>(kButtonCount));
    for (size_t b = 0; b < n; ++b) {
        const uint8_t position = map[b];
        if (position == kNoButton || position >= keyCount)
            continue;
        KeyCodeBytes& code = buttons[b].current;
        // Macro numbers are renumbered in order of first use, so the image uses 0, 1, ... For
        // example, buttons with macros 5, 2, 5 write 0, 1, 0. This rewrites the caller's current
        // code in place. A macro number at or past macroCount is replaced by the button's fallback
        // code.
        if (IsMacroCode(code)) {
            if (code.p1 < macroCount) {
                auto it = std::find(used.begin(), used.end(), code.p1);
                if (it == used.end())
                    it = used.insert(used.end(), code.p1);
                code.p1 = static_cast<uint8_t>(it - used.begin());
            } else {
                code = buttons[b].fallback;
            }
        }
        const size_t at = static_cast<size_t>(position) * 3;
        image[at] = code.type;
        image[at + 1] = code.p1;
        image[at + 2] = code.p2;
    }
    // The length of the image in use: 3 bytes per key entry.
    return static_cast<int>(bytes);
}

std::vector<int> CollectButtonMacros(const std::vector<KeyAssignmentPair>& buttons,
                                     const ButtonMap& map, int macroCount) {
    std::vector<int> used;
    const size_t n = std::min(buttons.size(), static_cast<size_t>(kButtonCount));
    for (size_t b = 0; b < n; ++b) {
        const KeyCodeBytes& code = buttons[b].current;
        // The same first-use order as ComposeButtonTable's renumbering when every mapped position
        // is within the key count and the codes have not yet been rewritten by it. No key count is
        // checked here.
        if (map[b] == kNoButton || !IsMacroCode(code) || code.p1 >= macroCount)
            continue;
        if (std::find(used.begin(), used.end(), code.p1) == used.end())
            used.push_back(code.p1);
    }
    return used;
}

Record ComposeRecord(const RecordSource& s, const Record& previous) {
    Record r{};
    // The bytes from kRecordWriteLength onward are carried over from the previous record. Fields
    // below it start at zero.
    std::copy(previous.begin() + kRecordWriteLength, previous.end(),
              r.begin() + kRecordWriteLength);
    r[kProfileByte] = s.profileByte;
    const size_t mode = s.light.mode;
    int modeValue = 0;
    if (!s.modeValues.empty())
        modeValue = mode < s.modeValues.size() && mode < 10 ? s.modeValues[mode] : s.modeValues[0];
    r[kModeByte] = static_cast<uint8_t>(modeValue);
    r[kBrightnessByte] = s.light.brightness;
    // The speed is stored inverted: speed 1 writes 3, and any speed of 4 or more writes 0.
    r[kSpeedByte] = static_cast<uint8_t>(4 - std::min<uint8_t>(s.light.speed, 4));
    r[kDirectionByte] = s.light.direction;
    r[kMultiColourByte] = s.light.multiColor;
    r[kRedByte] = s.light.red;
    r[kGreenByte] = s.light.green;
    r[kBlueByte] = s.light.blue;
    r[kPollingByte] = static_cast<uint8_t>(s.pollingOption);
    r[kActiveStageByte] = static_cast<uint8_t>(s.activeStage);
    // At most kStageCount stages are written, each kStageBytes long. Extra stages are dropped.
    const size_t stages = std::min(s.stages.size(), static_cast<size_t>(kStageCount));
    for (size_t i = 0; i < stages; ++i) {
        const auto bytes = DpiStageToBytes(s.stages[i]);
        std::copy(bytes.begin(), bytes.end(), r.begin() + kFirstStageByte + i * kStageBytes);
    }
    r[kScreenFlagByte] = s.screenFlag;
    // Sizes are stored little-endian: a width of 1920 writes 0x80 then 0x07.
    r[kScreenWidthByte] = static_cast<uint8_t>(s.screenWidth & 0xFF);
    r[kScreenWidthByte + 1] = static_cast<uint8_t>(s.screenWidth >> 8);
    r[kScreenHeightByte] = static_cast<uint8_t>(s.screenHeight & 0xFF);
    r[kScreenHeightByte + 1] = static_cast<uint8_t>(s.screenHeight >> 8);
    // Only the first selected correction is written. With none selected, both correction bytes are
    // left untouched.
    for (const CorrectEntry& c : s.corrections) {
        if (c.select != 0) {
            r[kCorrectMinSqByte] = c.minSq;
            r[kCorrectPixThreshByte] = c.pixThresh;
            break;
        }
    }
    return r;
}

}  // namespace ravo::mouse
