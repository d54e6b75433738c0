/*
 * Implements the info command: it opens the first device of the chosen family, reads its
 * information block and the byte at memory address 0, which it prints as the active on-board
 * profile, and writes them out as text. A mouse also gets its sensor and DPI steps, decoded from
 * the same block, and only keyboards go on to a power status read.
 */
#include "cli/KeyboardCliCommands.h"
#include "cli/KeyboardConnection.h"

#include "device/protocol/KeyboardCommands.h"
#include "device/protocol/KeyboardSequences.h"
#include "devices/mouse/model/MouseSettings.h"

#include <array>
#include <cstdio>
#include <ostream>

namespace ravo::cli {

namespace {

std::string HexBytes(const uint8_t* bytes, size_t count) {
    std::string text;
    char cell[4];
    for (size_t i = 0; i < count; ++i) {
        // Each cell is a space and two hex digits, which with the terminator just fits the 4-byte
        // buffer; the first byte gets no space, so {0x1A, 0x02} gives "1A 02".
        std::snprintf(cell, sizeof(cell), "%s%02X", i == 0 ? "" : " ", bytes[i]);
        text += cell;
    }
    return text;
}

const char* PowerState(uint8_t state) {
    switch (state) {
        case 0:
            return "powered by cable";
        case 1:
            return "charging";
        case 2:
            return "on battery";
        default:
            return "unknown";
    }
}

// What the mouse adds to the information block: its sensor and DPI steps.
void PrintMouseInfo(const std::array<uint8_t, keyboard::kDeviceInfoLength>& info,
                    std::ostream& out) {
    const mouse::SensorInfo sensor = mouse::SensorFromDeviceInfo(info);
    char code[8];
    // The sensor code is printed as four zero-padded hex digits.
    std::snprintf(code, sizeof(code), "%04X", sensor.sensor);
    out << "sensor: " << code << "\n";
    // The step goes through int so a byte-sized value prints as a number rather than as a
    // character.
    out << "DPI: base " << sensor.base << ", step " << int{sensor.step} << ", " << sensor.positions
        << " positions, up to " << sensor.MaxDpi() << "\n";
}

}  // namespace

int RunInfo(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    std::vector<std::string> args = arguments;
    ProductFamily family = ProductFamily::Keyboard;
    // Any word left after --device is taken out is a usage error, as is a bad --device.
    if (!TakeDeviceOption(args, family, "info", err) || !args.empty()) {
        err << "usage: ravo-tkl-cli info [--device keyboard|mouse|pad|headset]\n";
        return kExitUsage;
    }
    KeyboardConnection keyboard(family);
    std::string error;
    if (!keyboard.Open(&error)) {
        err << "info: " << error << "\n";
        return kExitDeviceError;
    }
    CommandLink& link = keyboard.Link();
    std::array<uint8_t, keyboard::kDeviceInfoLength> info{};
    int32_t r = ReadDeviceInfo(link, info);
    if (r != kCommandOk) {
        err << "info: " << DescribeResult(r) << "\n";
        return kExitDeviceError;
    }
    uint8_t active = 0;
    // A single byte at address 0, printed below as the active on-board profile.
    r = ReadMemory(link, std::span<uint8_t>(&active, 1), 0);
    if (r != kCommandOk) {
        err << "info: " << DescribeResult(r) << "\n";
        return kExitDeviceError;
    }
    const char* name = FamilyName(family);
    out << name << ": " << keyboard.Path() << "\n";
    out << "link: " << (keyboard.ThroughReceiver() ? "receiver" : "cable") << "\n";
    out << "information block: " << HexBytes(info.data(), info.size()) << "\n";
    out << "key count: " << int{info[keyboard::kDeviceInfoKeyCount]} << "\n";
    // The block gives macro memory in units; multiplying by kMacroUnitBytes turns it into bytes.
    out << "macro memory: " << info[keyboard::kDeviceInfoMacroUnits] * keyboard::kMacroUnitBytes
        << " bytes\n";
    out << "active on-board profile: " << int{active};
    // Only keyboards check the number against their count of light records; other families print
    // it as read.
    if (family == ProductFamily::Keyboard && active >= keyboard::kLightRecordCount)
        out << " (out of range)";
    out << "\n";
    if (family == ProductFamily::Mouse)
        PrintMouseInfo(info, out);
    // Other families stop here with success; only keyboards are asked for their power status.
    if (family != ProductFamily::Keyboard)
        return kExitOk;
    std::array<uint8_t, keyboard::kPowerStatusLength> power{};
    const int32_t powerResult = keyboard::ReadPowerStatus(link, power);
    // A failed power read still ends with success: the line gives the reason instead of failing
    // the command.
    if (powerResult == kCommandOk)
        out << "power: battery " << int{power[0]} << "%, " << PowerState(power[1]) << "\n";
    else
        out << "power: unknown (" << DescribeResult(powerResult) << ")\n";
    return kExitOk;
}

}  // namespace ravo::cli
