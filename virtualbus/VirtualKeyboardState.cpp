/*
 * Builds, searches and stores the factory state of a virtual keyboard. FactoryKeyCode turns a key
 * number into its three-byte code by scanning the kCodes ranges. Defaults uses it with BoardRows
 * to fill the key table and the LED map position by position, then sets every lighting record and
 * the power block. PositionOfCode searches the key table that Defaults filled. Serialize and Parse
 * move the whole state to and from a state document of format kFormat, and Parse replaces the
 * state only when every field decodes.
 */
#include "virtualbus/VirtualKeyboardState.h"

#include "virtualbus/VirtualStateFile.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace ravo::virt {

namespace {

// One run of key numbers, first through last inclusive, sharing a type and first parameter. When
// counts is set, the second parameter rises by one for each key after first; otherwise every key
// in the run gets the same three bytes.
struct CodeRange {
    int first;
    int last;
    uint8_t type;
    uint8_t parameter1;
    uint8_t parameter2;  // of `first`; consecutive keys count up from it
    bool counts;
};

// Factory codes by key number; ranges of consecutive HID usages count up.
constexpr CodeRange kCodes[] = {
    {0, 0, 0x20, 0x00, 0x29, false},     {1, 15, 0x20, 0x00, 0x3A, true},
    {16, 16, 0xA0, 0x1B, 0x00, false},   {17, 17, 0xA0, 0x24, 0x00, false},
    {18, 20, 0x20, 0x00, 0x00, false},   {21, 21, 0x20, 0x00, 0x35, false},
    {22, 31, 0x20, 0x00, 0x1E, true},    {32, 33, 0x20, 0x00, 0x2D, true},
    {34, 34, 0x20, 0x00, 0x2A, false},   {35, 37, 0x20, 0x00, 0x49, true},
    {38, 41, 0x20, 0x00, 0x53, true},    {42, 42, 0x20, 0x00, 0x2B, false},
    {43, 43, 0x20, 0x00, 0x14, false},   {44, 44, 0x20, 0x00, 0x1A, false},
    {45, 45, 0x20, 0x00, 0x08, false},   {46, 46, 0x20, 0x00, 0x15, false},
    {47, 47, 0x20, 0x00, 0x17, false},   {48, 48, 0x20, 0x00, 0x1C, false},
    {49, 49, 0x20, 0x00, 0x18, false},   {50, 50, 0x20, 0x00, 0x0C, false},
    {51, 52, 0x20, 0x00, 0x12, true},    {53, 55, 0x20, 0x00, 0x2F, true},
    {56, 58, 0x20, 0x00, 0x4C, true},    {59, 61, 0x20, 0x00, 0x5F, true},
    {62, 62, 0x20, 0x00, 0x32, false},   {63, 63, 0x20, 0x00, 0x39, false},
    {64, 64, 0x20, 0x00, 0x04, false},   {65, 65, 0x20, 0x00, 0x16, false},
    {66, 66, 0x20, 0x00, 0x07, false},   {67, 69, 0x20, 0x00, 0x09, true},
    {70, 72, 0x20, 0x00, 0x0D, true},    {73, 74, 0x20, 0x00, 0x33, true},
    {75, 75, 0x20, 0x00, 0x28, false},   {76, 78, 0x20, 0x00, 0x5C, true},
    {79, 80, 0x20, 0x00, 0x8A, true},    {81, 82, 0x20, 0x00, 0x90, true},
    {83, 83, 0x20, 0x00, 0x88, false},   {84, 84, 0x20, 0x02, 0x00, false},
    {85, 85, 0x20, 0x00, 0x1D, false},   {86, 86, 0x20, 0x00, 0x1B, false},
    {87, 87, 0x20, 0x00, 0x06, false},   {88, 88, 0x20, 0x00, 0x19, false},
    {89, 89, 0x20, 0x00, 0x05, false},   {90, 90, 0x20, 0x00, 0x11, false},
    {91, 91, 0x20, 0x00, 0x10, false},   {92, 94, 0x20, 0x00, 0x36, true},
    {95, 95, 0x20, 0x20, 0x00, false},   {96, 96, 0x20, 0x00, 0x52, false},
    {97, 99, 0x20, 0x00, 0x59, true},    {100, 100, 0x20, 0x00, 0x87, false},
    {101, 101, 0x20, 0x00, 0x89, false}, {102, 102, 0x20, 0x00, 0x64, false},
    {103, 103, 0x20, 0x00, 0x85, false}, {104, 104, 0x20, 0x00, 0x00, false},
    {105, 105, 0x20, 0x01, 0x00, false}, {106, 106, 0x20, 0x08, 0x00, false},
    {107, 107, 0x20, 0x04, 0x00, false}, {108, 108, 0x20, 0x00, 0x2C, false},
    {109, 109, 0x20, 0x40, 0x00, false}, {110, 110, 0xA0, 0x01, 0x00, false},
    {111, 111, 0x20, 0x00, 0x65, false}, {112, 112, 0x20, 0x10, 0x00, false},
    {113, 114, 0x20, 0x00, 0x50, true},  {115, 115, 0x20, 0x00, 0x4F, false},
    {116, 117, 0x20, 0x00, 0x62, true},  {118, 118, 0x20, 0x00, 0x58, false},
    {119, 119, 0x20, 0x00, 0x57, false}, {120, 124, 0xD0, 0xA2, 0x01, true},
    {125, 125, 0x20, 0x80, 0x00, false},
};

// The 87 keys of the board, row by row from the left, by key number.
const std::vector<std::vector<int>>& BoardRows() {
    static const std::vector<std::vector<int>> rows = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
        {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37},
        {42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58},
        {63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75},
        {84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96},
        {105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115},
    };
    return rows;
}

// Passed to both StateDocument and ParseStateDocument, so the documents this file writes and reads
// carry the same format number.
constexpr int kFormat = 1;

}  // namespace

std::array<uint8_t, 3> FactoryKeyCode(int keyNumber) {
    // Ranges are scanned in order and the first that holds the key wins. Example: key 5 falls in
    // {1, 15, ..., 0x3A, counts}, so step is 4 and the code is {0x20, 0x00, 0x3E}. Key 19 falls in
    // {18, 20} without counting and gets {0x20, 0x00, 0x00}.
    for (const CodeRange& range : kCodes) {
        if (keyNumber >= range.first && keyNumber <= range.last) {
            const int step = range.counts ? keyNumber - range.first : 0;
            return {range.type, range.parameter1, static_cast<uint8_t>(range.parameter2 + step)};
        }
    }
    // Key numbers in no range, such as negative ones or 126 and above, get an all-zero code.
    return {0, 0, 0};
}

VirtualKeyboardState VirtualKeyboardState::Defaults() {
    VirtualKeyboardState s;
    s.info[0] = 0x01;  // firmware 1.03
    s.info[1] = 0x03;
    s.info[kKeyCountByte] = kDefaultKeyCount;
    s.info[kMacroUnitsByte] = kDefaultMacroUnits;

    // Positions that no board key reaches keep kNoLed.
    std::fill(s.ledMap.begin(), s.ledMap.end(), kNoLed);
    uint8_t led = 0;
    const auto& rows = BoardRows();
    for (size_t row = 0; row < rows.size(); ++row) {
        const size_t count = rows[row].size();
        for (size_t column = 0; column < count; ++column) {
            // The key table is laid out column by column: stepping one column moves kMatrixRows
            // positions, so the row is the low part of the position. Each position owns three
            // bytes starting at position * 3.
            const size_t position = column * kMatrixRows + row;
            const auto code = FactoryKeyCode(rows[row][column]);
            std::copy(code.begin(), code.end(), s.keyTable.begin() + position * 3);
            // The LED chain runs left to right on even rows and back on odd ones.
            const size_t chainColumn = (row % 2 == 0) ? column : count - 1 - column;
            // Example: row 0 has 16 keys and takes LEDs 0 to 15 left to right. Row 1 starts at 16
            // and, being odd, gives its leftmost of 17 keys LED 16 + 16 = 32 and its rightmost LED
            // 16.
            s.ledMap[position] = static_cast<uint8_t>(led + chainColumn);
        }
        // LED numbering continues from the running total of keys, so row 2 starts at 16 + 17 = 33.
        led = static_cast<uint8_t>(led + count);
    }

    // Every lighting record gets the same factory effect, brightness, speed and colour.
    for (size_t n = 0; n < kRecordCount; ++n) {
        uint8_t* r = s.Record(n);
        r[1] = 0x01;  // effect code
        r[2] = 4;     // brightness
        r[3] = 2;     // speed, counted in reverse
        r[5] = 0;     // single colour
        r[6] = 0xFF;
        r[7] = 0x40;
        r[8] = 0x00;
    }
    s.lightMemory[0] = 0;  // record 0 is active

    s.power = {80, 0, 0, 0, 0, 0};
    return s;
}

int VirtualKeyboardState::PositionOfCode(uint8_t type, uint8_t parameter1,
                                         uint8_t parameter2) const {
    // The search stops at the key count held in info or at the table's last whole entry, whichever
    // is smaller, so a key count of zero yields -1. When a code appears twice, the lowest position
    // is returned.
    const size_t count = std::min<size_t>(KeyCount(), kTableLength / 3);
    for (size_t p = 0; p < count; ++p) {
        if (keyTable[p * 3] == type && keyTable[p * 3 + 1] == parameter1 &&
            keyTable[p * 3 + 2] == parameter2)
            return static_cast<int>(p);
    }
    return -1;
}

QByteArray VirtualKeyboardState::Serialize() const {
    return StateDocument({{QStringLiteral("info"), HexString(info)},
                          {QStringLiteral("keyTable"), HexString(keyTable)},
                          {QStringLiteral("ledMap"), HexString(ledMap)},
                          {QStringLiteral("lightMemory"), HexString(lightMemory)},
                          {QStringLiteral("macroMemory"), HexString(macroMemory)},
                          {QStringLiteral("colourPages"), HexString(colourPages)}},
                         kFormat);
}

bool VirtualKeyboardState::Parse(const QByteArray& bytes) {
    const std::optional<QJsonObject> o = ParseStateDocument(bytes, kFormat);
    if (!o)
        return false;
    // Fields are decoded into a copy, so a failure in any one of them leaves this state exactly as
    // it was. Only a fully decoded copy replaces it.
    VirtualKeyboardState parsed = *this;
    if (!BytesFromHex(*o, "info", parsed.info) || !BytesFromHex(*o, "keyTable", parsed.keyTable) ||
        !BytesFromHex(*o, "ledMap", parsed.ledMap) ||
        !BytesFromHex(*o, "lightMemory", parsed.lightMemory) ||
        !BytesFromHex(*o, "macroMemory", parsed.macroMemory) ||
        !BytesFromHex(*o, "colourPages", parsed.colourPages))
        return false;
    *this = parsed;
    return true;
}

}  // namespace ravo::virt
