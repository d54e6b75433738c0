/*
 * Implements the keys command: get prints the device's raw key table, while set and reset change
 * the keyboard's key assignments both on the keyboard and in the desktop program's current
 * profile. A change starts from the current profile's key list and edits one entry or every entry.
 * WriteAssignments then reads the keyboard's tables and rebuilds the key map from them and the
 * profile's previous list. It writes a newly composed key table and, after that, saves the key
 * positions and the profile.
 */
#include "cli/KeyboardCliCommands.h"
#include "cli/KeyboardConnection.h"

#include "device/protocol/KeyboardCommands.h"
#include "device/protocol/KeyboardSequences.h"
#include "devices/keyboard/model/KeyFunctionForm.h"
#include "devices/keyboard/model/KeyPositionStore.h"
#include "devices/keyboard/model/KeyTableComposer.h"
#include "devices/keyboard/model/KeyboardKeyMap.h"
#include "devices/keyboard/model/KeyboardProfiledata.h"
#include "devices/keyboard/model/MacroSource.h"
#include "profile/DataFolders.h"
#include "profile/ProfileList.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ostream>

namespace ravo::cli {

namespace {

constexpr const char* kKeysUsage =
    "usage: ravo-tkl-cli keys [--device keyboard|mouse] get\n"
    "       ravo-tkl-cli keys set KEY FUNCTION\n"
    "       ravo-tkl-cli keys reset\n"
    "  KEY       a key by name: A, Esc, CapsLock, F5, LCtrl, Fn, ...\n"
    "  FUNCTION  a key with modifiers (ctrl, ctrl+shift+a, esc), a media or system key\n"
    "            (volumeup, mediaplaypause, power), mouse-left|right|middle|back|forward,\n"
    "            fn, disabled, default, or hex:TTP1P2\n"
    "  set and reset write the keyboard's key table and the desktop program's profile\n";

// Three bytes as two-digit hex separated by spaces, so {0x02, 0x04, 0x00} gives "02 04 00".
std::string Hex(const KeyCodeBytes& c) {
    char text[16];
    std::snprintf(text, sizeof(text), "%02X %02X %02X", c.type, c.p1, c.p2);
    return text;
}

// Writes `assignments` as the keyboard's key table, then saves them in the desktop program's
// profile so both agree; the profile is saved only once the keyboard took the table.
int WriteAssignments(CKeyboardProfiledata& profile, std::vector<KeyListEntry>& assignments,
                     std::ostream& err) {
    // Always the keyboard family; RunKeys refuses set and reset for the other families before this
    // is reached.
    KeyboardConnection keyboard;
    std::string error;
    if (!keyboard.Open(&error)) {
        err << "keys: " << error << "\n";
        return kExitDeviceError;
    }
    std::array<uint8_t, keyboard::kDeviceInfoLength> info{};
    KeyTableImage table{};
    KeyTableImage leds{};
    int32_t r = keyboard::ReadEverything(keyboard.Link(), info, table, leds);
    if (r != kCommandOk) {
        err << "keys: reading the key table: " << DescribeResult(r) << "\n";
        return kExitDeviceError;
    }
    // The key map is found from what keys do now, as the profile last wrote it.
    const std::vector<KeyListEntry> before = profile.GetKeyList();
    // The codes come from the profile as loaded, not from the edited list, so they describe the
    // table now on the keyboard.
    std::vector<KeyCodeBytes> assigned;
    for (const KeyListEntry& e : before)
        assigned.push_back({e.current.code.type, e.current.code.param1, e.current.code.param2});
    const QString store = DeviceUserFolder(QStringLiteral("keyboard")) + kKeyPositionsFile;
    KeyboardKeyMap map;
    // The key count comes from the information block just read; the positions file is read here
    // and, after a successful write, saved back below.
    BuildKeyMapWithStore(map, table, leds, info[keyboard::kDeviceInfoKeyCount], assigned, store);

    std::vector<KeyAssignmentPair> pairs;
    // Each pair is an entry's new code and its default code, in key-list order.
    for (const KeyListEntry& e : assignments) {
        pairs.push_back({{e.current.code.type, e.current.code.param1, e.current.code.param2},
                         {e.defaults.code.type, e.defaults.code.param1, e.defaults.code.param2}});
    }
    MacroSource macros(DeviceUserFolder(QStringLiteral("keyboard")));
    // Only the number of macros is used, by the composer below.
    macros.Load();
    // The callback gets the information block current at write time and the 512-byte image to
    // fill; it composes from the table read above with that block's key count, copies the result
    // in and returns its length, with a negative length from the composer turned into 0.
    r = keyboard::WriteKeyTable(
        keyboard.Link(), 0,
        [&](std::span<const uint8_t, 34> current, std::span<uint8_t, 512> image) {
            KeyTableImage composed{};
            const int bytes = ComposeKeyTable(table, current[keyboard::kDeviceInfoKeyCount], map,
                                              pairs, macros.Count(), composed);
            std::copy(composed.begin(), composed.end(), image.begin());
            return static_cast<size_t>(std::max(bytes, 0));
        });
    if (r != kCommandOk) {
        err << "keys: writing the key table: " << DescribeResult(r) << "\n";
        return kExitDeviceError;
    }
    QString kept;
    // Failing to keep the key positions only gives a warning, since the keys are already on the
    // keyboard.
    if (!SaveKeyPositions(map, store, &kept))
        err << "keys: warning: key positions not kept: " << kept.toStdString() << "\n";
    profile.SetKeyList(assignments);
    // The keyboard already holds the new table here, so a failed save leaves keyboard and profile
    // disagreeing; the message says so and the exit code is a device error.
    if (!profile.SaveProfile()) {
        err << "keys: the keyboard took the keys, but the profile was not saved: "
            << profile.LastError().toStdString() << "\n";
        return kExitDeviceError;
    }
    return kExitOk;
}

int RunKeysChange(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // RunKeys calls this only when args[0] is set or reset.
    const bool reset = args[0] == "reset";
    // reset takes no other words and set takes exactly KEY and FUNCTION, so "keys set A" is a
    // usage error.
    if ((reset && args.size() != 1) || (!reset && args.size() != 3)) {
        err << kKeysUsage;
        return kExitUsage;
    }
    int key = -1;
    KeyCodeBytes code{};
    bool toDefault = reset;
    if (!reset) {
        // A negative number means no key has that name; the number is also the index into the
        // profile's key list below.
        key = KeyNumberOfName(args[1]);
        if (key < 0) {
            err << "keys: no key named \"" << args[1] << "\"\n" << kKeysUsage;
            return kExitUsage;
        }
        // "default" is never parsed as a function; it picks the entry's stored default code
        // instead.
        toDefault = args[2] == "default";
        const auto parsed = toDefault ? std::optional<KeyCodeBytes>() : ParseKeyFunction(args[2]);
        if (!toDefault && !parsed) {
            err << "keys: no function named \"" << args[2] << "\"\n" << kKeysUsage;
            return kExitUsage;
        }
        // Codes of type 0x70 or 0x71 are refused; as the message says, macros are assigned in the
        // desktop program.
        if (parsed && (parsed->type == 0x70 || parsed->type == 0x71)) {
            err << "keys: macros are assigned in the desktop program, which writes them too\n";
            return kExitUsage;
        }
        if (parsed)
            code = *parsed;
    }

    const QString folder = DeviceUserFolder(QStringLiteral("keyboard"));
    const QString defaults = DefaultProfilePathFor(QStringLiteral("keyboard"));
    // The profile edited is the one whose id this returns; its file is the user folder, then the
    // id, then ".Json".
    const CurrentProfile current = EnsureCurrentProfile(folder, defaults);
    if (!current.ok) {
        err << "keys: no profile to keep the keys in: " << current.errorText.toStdString() << "\n";
        return kExitDeviceError;
    }
    CKeyboardProfiledata profile;
    profile.SetDefaultPath(defaults);
    profile.SetDeviceIndex(0);
    profile.SetProfilePath(folder + current.id + ".Json");
    profile.LoadSection(profile.GetProfilePath());
    std::vector<KeyListEntry> assignments = profile.GetKeyList();
    // A list shorter than kKeyboardKeyNumbers counts as no key list, and nothing is written.
    if (assignments.size() < static_cast<size_t>(kKeyboardKeyNumbers)) {
        err << "keys: the profile " << profile.GetProfilePath().toStdString()
            << " holds no key list\n";
        return kExitDeviceError;
    }
    for (size_t k = 0; k < assignments.size(); ++k) {
        KeyListEntry& e = assignments[k];
        // reset puts every entry back to its default; set changes only the entry at the key's
        // index, to the parsed code or, for "default", to that entry's default.
        if (reset || static_cast<int>(k) == key) {
            e.current.code = toDefault ? e.defaults.code : KeyCode{code.type, code.p1, code.p2};
        }
    }
    const int result = WriteAssignments(profile, assignments, err);
    if (result != kExitOk)
        return result;
    if (reset) {
        out << "every key has its default function again\n";
    } else {
        // The code is read from the edited list, so "default" prints the default it resolved to.
        const KeyCode now = assignments[static_cast<size_t>(key)].current.code;
        out << "key " << args[1] << " (" << key << "): " << Hex({now.type, now.param1, now.param2})
            << "\n";
    }
    return kExitOk;
}

}  // namespace

int RunKeys(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    std::vector<std::string> args = arguments;
    ProductFamily family = ProductFamily::Keyboard;
    if (!TakeDeviceOption(args, family, "keys", err))
        return kExitUsage;
    // set and reset are checked before the get form so they reach their own argument rules, and
    // only the keyboard may use them.
    if (!args.empty() && (args[0] == "set" || args[0] == "reset")) {
        if (family != ProductFamily::Keyboard) {
            err << "keys: only the keyboard's keys are changed here; the program assigns the "
                   "other devices' buttons\n";
            return kExitUsage;
        }
        return RunKeysChange(args, out, err);
    }
    if (args.size() != 1 || args[0] != "get") {
        err << kKeysUsage;
        return kExitUsage;
    }
    KeyboardConnection keyboard(family);
    std::string error;
    if (!keyboard.Open(&error)) {
        err << "keys: " << error << "\n";
        return kExitDeviceError;
    }
    std::array<uint8_t, keyboard::kDeviceInfoLength> info{};
    std::array<uint8_t, keyboard::kKeyTableImageLength> table{};
    std::array<uint8_t, keyboard::kKeyTableImageLength> leds{};
    const int32_t r = keyboard::ReadEverything(keyboard.Link(), info, table, leds);
    if (r != kCommandOk) {
        err << "keys: " << DescribeResult(r) << "\n";
        return kExitDeviceError;
    }
    // Each position takes three bytes, so the count is capped at what the table holds: a reported
    // count of 120 with a 300-byte table prints 100 positions.
    const size_t count = std::min<size_t>(info[keyboard::kDeviceInfoKeyCount], table.size() / 3);
    out << "key count: " << count << "\n";
    out << "position  code      led\n";
    for (size_t p = 0; p < count; ++p) {
        char line[48];
        char led[8];
        // A value of 0xFF in the LED table prints as "-"; any other value prints as a decimal
        // number.
        if (leds[p] == 0xFF)
            std::snprintf(led, sizeof(led), "-");
        else
            std::snprintf(led, sizeof(led), "%u", unsigned{leds[p]});
        // The position is left-aligned in eight columns, followed by the three code bytes in hex
        // and the LED value.
        std::snprintf(line, sizeof(line), "%-8zu  %02X %02X %02X  %s\n", p, table[p * 3],
                      table[p * 3 + 1], table[p * 3 + 2], led);
        out << line;
    }
    return kExitOk;
}

}  // namespace ravo::cli
