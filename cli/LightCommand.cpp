/*
 * Implements the light command, which reads or changes one lighting record in the keyboard's
 * on-board memory and lists the lighting modes it can name. Mode names and codes come from the
 * default_light.json mode list in the program data folder, and options, --mode included, are
 * checked before any device is opened. After opening the keyboard, RunLight reads the active
 * on-board profile byte at address 0 and then the whole light record chosen by --record or by that
 * byte. It either prints the record, or applies the requested change through ChangeLightRecord and
 * writes back the record's own bytes.
 */
#include "cli/KeyboardCliCommands.h"
#include "cli/KeyboardConnection.h"

#include "device/protocol/KeyboardCommands.h"
#include "devices/common/model/LightChoice.h"
#include "devices/common/model/LightRecord.h"
#include "profile/DataFolders.h"
#include "profile/LightModeList.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>
#include <ostream>
#include <span>

namespace ravo::cli {

namespace {

namespace lr = light_record;

// The record type used here and the protocol's record must agree in size and spacing, because
// records are read and written at their number times the stride.
static_assert(kLightRecordBytes == keyboard::kLightRecordLength &&
              kLightRecordStride == keyboard::kLightRecordStride);

// Stored speed runs the other way: PrintRecord shows kTopLevel minus the stored value, so a stored
// 1 prints as speed 3.
constexpr unsigned kTopLevel = 4;  // brightness and speed levels run 0..4
// The highest record number --record accepts, and the highest active profile number that has a
// record.
constexpr unsigned kLastRecord = keyboard::kLightRecordCount - 1;
// The mode list's text keys share this prefix; the tool names modes without it.
constexpr std::string_view kModeKeyPrefix = "light_mode_";

const char* const kUsage =
    "usage: ravo-tkl-cli light get [--record N]\n"
    "       ravo-tkl-cli light set [--record N] [--mode MODE] [--brightness 0-4] [--speed 0-4]\n"
    "                              [--direction 0|1] [--multicolor 0|1] [--color RRGGBB]\n"
    "       ravo-tkl-cli light modes\n"
    "\n"
    "  get           the lighting of the active on-board profile, or of record N\n"
    "  set           changes the lighting of the active on-board profile, or of record N;\n"
    "                the keyboard stays on the on-board profile it is on\n"
    "  modes         the lighting modes MODE can name\n"
    "  --record N    light record 0-15 (one per on-board profile)\n"
    "  --mode MODE   a mode's number or name as \"light modes\" lists it\n"
    "  --direction   1 for the mode's first direction, 0 for the other\n"
    "  --multicolor  1 for the mode's colour cycle, 0 for the single colour\n"
    "  --color       the single colour as six hexadecimal digits, red green blue\n";

struct ModeList {
    QString path;
    std::vector<LightMode> modes;
};

// The list is read again on each call, and callers treat an empty result as an unreadable file.
ModeList LoadModes() {
    ModeList list;
    list.path = ProgramDataFolder() + QStringLiteral("default_light.json");
    list.modes = LoadLightModes(list.path, 0);
    return list;
}

std::string ShortName(const LightMode& mode) {
    std::string_view name = mode.name;
    // Only a leading prefix is removed: "light_mode_breath" becomes "breath", and a name without
    // the prefix comes back whole.
    if (name.substr(0, kModeKeyPrefix.size()) == kModeKeyPrefix)
        name.remove_prefix(kModeKeyPrefix.size());
    return std::string(name);
}

// What the lighting panel offers: visible modes that have a keyboard code.
bool Offered(const LightMode& mode) {
    // A mode must be visible, numbered below kFirstUncodedMode and have a code from 0 to 255,
    // which is what a record byte can hold.
    return mode.visible && mode.number < kFirstUncodedMode && mode.value >= 0 && mode.value <= 255;
}

// The mode a record's code stands for: the first list entry with that code.
const LightMode* ModeOfCode(const std::vector<LightMode>& modes, uint8_t code) {
    // When several entries share a code, the earliest one is reported.
    for (const LightMode& mode : modes) {
        if (mode.value == code)
            return &mode;
    }
    return nullptr;
}

bool SameText(std::string_view a, std::string_view b) {
    // Texts of different length never match, and letters compare without case, so "ABC" equals
    // "abc".
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

std::optional<unsigned> ParseNumber(const std::string& text, unsigned maximum) {
    unsigned value = 0;
    const char* end = text.data() + text.size();
    // The whole text must be an unsigned decimal number: "05" gives 5, while "", "-1" and "3x", a
    // value over the maximum, or one too large for unsigned, give nothing.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value > maximum)
        return std::nullopt;
    return value;
}

std::optional<std::array<uint8_t, 3>> ParseColour(std::string text) {
    // One leading '#' is allowed, so "#FF8000" and "ff8000" both give {255, 128, 0}.
    if (!text.empty() && text[0] == '#')
        text.erase(0, 1);
    if (text.size() != 6)
        return std::nullopt;
    std::array<uint8_t, 3> rgb{};
    for (size_t i = 0; i < 3; ++i) {
        const char* first = text.data() + 2 * i;
        // Both characters are checked as hex digits first because the result of the from_chars
        // call is not examined; a pair such as "G0" fails here.
        if (!std::isxdigit(static_cast<unsigned char>(first[0])) ||
            !std::isxdigit(static_cast<unsigned char>(first[1])))
            return std::nullopt;
        std::from_chars(first, first + 2, rgb[i], 16);
    }
    return rgb;
}

// A numeric light option: its name, a record byte index and the largest value it accepts.
struct NumberOption {
    const char* name;
    size_t byte;
    unsigned maximum;
};

// The order here sets each value's index in LightRequest::numbers and must match the fields array
// in LightRequest::Change.
constexpr NumberOption kNumberOptions[] = {
    {"--brightness", lr::kBrightness, kTopLevel},
    {"--speed", lr::kSpeed, kTopLevel},
    {"--direction", lr::kDirection, 1},
    {"--multicolor", lr::kMultiColour, 1},
};

// What one `light` command line asks for.
struct LightRequest {
    // True for set; get accepts only --record.
    bool set = false;
    std::optional<unsigned> record;
    std::optional<LightMode> mode;
    // One optional value for each kNumberOptions row, at the same index.
    std::array<std::optional<unsigned>, std::size(kNumberOptions)> numbers;
    std::optional<std::array<uint8_t, 3>> colour;

    bool ChangesSomething() const {
        return mode || colour || std::any_of(numbers.begin(), numbers.end(), [](const auto& n) {
                   return n.has_value();
               });
    }

    // The change as the lighting panel makes it.
    LightChange Change() const {
        LightChange change;
        // The mode is passed by its list number, not by its keyboard code.
        if (mode)
            change.mode = mode->number;
        std::optional<int>* const fields[] = {&change.brightness, &change.speed, &change.direction,
                                              &change.multiColour};
        // This checks only the count; the order of fields has to be kept in step with
        // kNumberOptions by hand.
        static_assert(std::size(fields) == std::size(kNumberOptions));
        for (size_t i = 0; i < numbers.size(); ++i) {
            if (numbers[i])
                *fields[i] = static_cast<int>(*numbers[i]);
        }
        if (colour) {
            for (size_t i = 0; i < 3; ++i)
                change.colour[i] = (*colour)[i];
        }
        return change;
    }
};

bool ParseMode(const std::string& text, LightRequest& request, std::ostream& err) {
    // The list is loaded here on its own, so each --mode reads the file again.
    const ModeList list = LoadModes();
    if (list.modes.empty()) {
        err << "light set: --mode needs the mode list, and " << list.path.toStdString()
            << " cannot be read\n";
        return false;
    }
    const LightMode* found = nullptr;
    // A number picks the entry at that position in the list; other text is matched without case
    // against the full or the short name, and when several entries match the later one is kept.
    if (const auto number = ParseNumber(text, 255)) {
        if (*number < list.modes.size())
            found = &list.modes[*number];
    } else {
        for (const LightMode& mode : list.modes) {
            if (SameText(text, mode.name) || SameText(text, ShortName(mode)))
                found = &mode;
        }
    }
    // A mode that exists but would not be offered by the lighting panel is refused the same way as
    // an unknown one.
    if (!found || !Offered(*found)) {
        err << "light set: --mode \"" << text
            << "\" is not a mode of the mode list; \"ravo-tkl-cli light modes\" lists them\n";
        return false;
    }
    request.mode = *found;
    return true;
}

bool ParseRequest(const std::vector<std::string>& args, LightRequest& request, std::ostream& err) {
    const char* const verb = request.set ? "light set: " : "light get: ";
    // Starts at 1 to skip the verb.
    for (size_t i = 1; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        const size_t equals = name.find('=');
        // Both --name=value and --name value are accepted; without '=' the next word is always
        // taken as the value, even when it begins with --.
        if (equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            err << verb << name << " needs a value\n" << kUsage;
            return false;
        }
        // --record is valid for both get and set; every other option is for set only.
        if (name == "--record") {
            request.record = ParseNumber(value, kLastRecord);
            if (!request.record) {
                err << verb << "--record takes a number from 0 to " << kLastRecord << ", not \""
                    << value << "\"\n";
                return false;
            }
            continue;
        }
        if (!request.set) {
            err << verb << "unknown option " << name << "\n" << kUsage;
            return false;
        }
        if (name == "--mode") {
            if (!ParseMode(value, request, err))
                return false;
            continue;
        }
        if (name == "--color") {
            request.colour = ParseColour(value);
            if (!request.colour) {
                err << verb << "--color takes six hexadecimal digits (RRGGBB), not \"" << value
                    << "\"\n";
                return false;
            }
            continue;
        }
        const auto option = std::find_if(std::begin(kNumberOptions), std::end(kNumberOptions),
                                         [&](const NumberOption& o) { return name == o.name; });
        if (option == std::end(kNumberOptions)) {
            err << verb << "unknown option " << name << "\n" << kUsage;
            return false;
        }
        // The option's position in kNumberOptions gives its slot, and a repeated option overwrites
        // the earlier value.
        auto& number = request.numbers[static_cast<size_t>(option - std::begin(kNumberOptions))];
        number = ParseNumber(value, option->maximum);
        if (!number) {
            err << verb << name << " takes a number from 0 to " << option->maximum << ", not \""
                << value << "\"\n";
            return false;
        }
    }
    // A set with no options, or with only --record, changes nothing and is refused.
    if (request.set && !request.ChangesSomething()) {
        err << "light set: nothing to set\n" << kUsage;
        return false;
    }
    return true;
}

void PrintMode(uint8_t code, const std::vector<LightMode>& modes, std::ostream& out) {
    // Prints the list number and short name of the mode for the record's code, or the raw code
    // when no list entry has it.
    if (const LightMode* mode = ModeOfCode(modes, code))
        out << "mode: " << mode->number << " (" << ShortName(*mode) << ")\n";
    else
        out << "mode: unknown (keyboard code " << int{code} << ")\n";
}

void PrintRecord(const LightRecord& record, unsigned number, uint8_t active,
                 const std::vector<LightMode>& modes, std::ostream& out) {
    char colour[8];
    std::snprintf(colour, sizeof(colour), "%02X%02X%02X", record[lr::kRed], record[lr::kGreen],
                  record[lr::kBlue]);
    // "(active)" marks the record of the on-board profile the keyboard is on.
    out << "record: " << number << (number == active ? " (active)" : "") << "\n";
    out << "active on-board profile: " << int{active} << "\n";
    PrintMode(record[lr::kMode], modes, out);
    out << "brightness: " << int{record[lr::kBrightness]} << "\n";
    // A stored speed above kTopLevel is shown raw as out of range instead of inverted.
    if (record[lr::kSpeed] <= kTopLevel)
        out << "speed: " << kTopLevel - record[lr::kSpeed] << "\n";
    else
        out << "speed: out of range (" << int{record[lr::kSpeed]} << ")\n";
    out << "direction: " << int{record[lr::kDirection]} << "\n"
        << "multicolor: " << int{record[lr::kMultiColour]} << "\n"
        << "color: " << colour << "\n"
        << "led mode: " << int{record[lr::kLedSubMode]} << "\n"
        << "wasd swap: " << int{record[lr::kWFlag]} << "\n"
        << "6-key rollover: " << int{record[lr::kKey6Flag]} << "\n"
        << "windows lock: " << int{record[lr::kWinFlag]} << "\n"
        << "polling rate: " << int{record[lr::kPollingRate]} << "\n"
        << "custom group: " << int{record[lr::kCustomGroup]} << "\n";
}

// Record n's own bytes are 1..25 at 25 n + 1: its byte 0 is the last byte of the record before,
// or for record 0 the number of the active on-board profile, so it is never written here.
int32_t WriteRecordFields(CommandLink& link, const LightRecord& record, unsigned number) {
    // The write sits between BeginSettings and EndSettings; EndSettings is sent even after a
    // failed write, and the write's error takes precedence over EndSettings's.
    int32_t r = BeginSettings(link);
    if (r != kCommandOk)
        return r;
    // Record 2, with the stride of 25, starts at 50, so its bytes 1..25 go to addresses 51..75.
    r = WriteMemory(link, std::span<const uint8_t>(record).subspan(1),
                    number * kLightRecordStride + 1);
    const int32_t end = EndSettings(link, 1);
    return r != kCommandOk ? r : end;
}

int RunModes(std::ostream& out, std::ostream& err) {
    const ModeList list = LoadModes();
    if (list.modes.empty()) {
        err << "light modes: the mode list " << list.path.toStdString() << " cannot be read\n";
        return kExitDeviceError;
    }
    out << "number  name\n";
    for (const LightMode& mode : list.modes) {
        // Only modes that Offered accepts are listed, each with its number padded to eight
        // columns.
        if (!Offered(mode))
            continue;
        std::string number = std::to_string(mode.number);
        number.resize(8, ' ');
        out << number << ShortName(mode) << "\n";
    }
    return kExitOk;
}

}  // namespace

const char* LightUsage() {
    return kUsage;
}

int RunLight(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    std::vector<std::string> args = arguments;
    ProductFamily family = ProductFamily::Keyboard;
    if (!TakeDeviceOption(args, family, "light", err))
        return kExitUsage;
    if (family != ProductFamily::Keyboard) {
        // The other devices keep their lighting in records of their own layout.
        err << "light: only the keyboard's light records are read and changed here\n";
        return kExitUsage;
    }
    const std::string verb = args.empty() ? std::string() : args[0];
    // "modes" counts only on its own; "light modes x" ends in the usage error.
    if (verb == "modes" && args.size() == 1)
        return RunModes(out, err);
    if (verb != "get" && verb != "set") {
        err << kUsage;
        return kExitUsage;
    }
    LightRequest request;
    request.set = verb == "set";
    // Options are checked before the keyboard is opened, so usage errors need no device.
    if (!ParseRequest(args, request, err))
        return kExitUsage;

    KeyboardConnection keyboard;
    std::string error;
    if (!keyboard.Open(&error)) {
        err << "light: " << error << "\n";
        return kExitDeviceError;
    }
    CommandLink& link = keyboard.Link();
    uint8_t active = 0;
    // Read before the record, because it picks the record when --record is absent and decides the
    // "(active)" mark.
    int32_t r = ReadMemory(link, std::span<uint8_t>(&active, 1), 0);
    if (r != kCommandOk) {
        err << "light: reading the active on-board profile: " << DescribeResult(r) << "\n";
        return kExitDeviceError;
    }
    // Without --record, an active number past the last record leaves no record to use; with
    // --record, the active number is only printed.
    if (!request.record && active > kLastRecord) {
        err << "light: the keyboard reports on-board profile " << int{active}
            << ", which has no light record; name one with --record 0-" << kLastRecord << "\n";
        return kExitDeviceError;
    }
    const unsigned number = request.record.value_or(active);
    LightRecord record{};
    // The whole record is read, byte 0 included, so the change starts from its current contents.
    r = ReadMemory(link, record, number * kLightRecordStride);
    if (r != kCommandOk) {
        err << "light: reading light record " << number << ": " << DescribeResult(r) << "\n";
        return kExitDeviceError;
    }
    // An unreadable mode list leaves this empty; get then prints each mode as unknown, and set
    // passes an empty code list on.
    const std::vector<LightMode> modes = LoadModes().modes;
    if (!request.set) {
        PrintRecord(record, number, active, modes, out);
        return kExitOk;
    }

    // The same change and the same encoding as the lighting panel's, from the same mode list.
    std::vector<int> modeValues;
    // ChangeLightRecord is given the code of each list entry, in list order, to encode the mode.
    for (const LightMode& mode : modes)
        modeValues.push_back(mode.value);
    std::string why;
    const std::optional<LightRecord> changed =
        ChangeLightRecord(record, request.Change(), modeValues, &why);
    // When ChangeLightRecord refuses, nothing is sent, and its reason is printed with the mode
    // list's path.
    if (!changed) {
        err << "light set: nothing written: " << why << " (" << LoadModes().path.toStdString()
            << ")\n";
        return kExitDeviceError;
    }
    record = *changed;
    r = WriteRecordFields(link, record, number);
    if (r != kCommandOk) {
        err << "light: writing light record " << number << ": " << DescribeResult(r) << "\n";
        return kExitDeviceError;
    }
    out << "wrote light record " << number << "; the active on-board profile stays " << int{active}
        << "\n";
    // The record printed is the one computed here, not one read back from the keyboard.
    PrintRecord(record, number, active, modes, out);
    return kExitOk;
}

}  // namespace ravo::cli
