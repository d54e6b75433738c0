/*
 * Runs the profile subcommand for one device's profile list in its user folder. --device may
 * appear anywhere and picks an entry of kProfileDevices, with the keyboard as the default. The
 * remaining arguments must form exactly one verb with its count. list, add, import and export only
 * change files. switch selects a profile and, for the keyboard only, calls ApplyToKeyboard.
 * ApplyToKeyboard reads the device, builds the key map, and then writes the light record, the used
 * macros and the key table in that order.
 */
#include "cli/KeyboardCliCommands.h"
#include "cli/KeyboardConnection.h"

#include "device/protocol/KeyboardCommands.h"
#include "device/protocol/KeyboardSequences.h"
#include "devices/common/model/LightRecord.h"
#include "devices/keyboard/model/KeyAssignmentPair.h"
#include "devices/keyboard/model/KeyTableComposer.h"
#include "devices/keyboard/model/KeyboardKeyMap.h"
#include "devices/keyboard/model/KeyboardProfiledata.h"
#include "devices/keyboard/model/MacroAssignments.h"
#include "devices/keyboard/model/MacroImage.h"
#include "devices/keyboard/model/MacroSource.h"
#include "profile/DataFolders.h"
#include "profile/LightModeList.h"
#include "profile/ProfileList.h"

#include <algorithm>
#include <array>
#include <ostream>

namespace ravo::cli {

namespace {

// The devices whose profiles the command keeps, by the folder their files live in.
struct ProfileDevice {
    const char* option;  // --device value
    const char* folder;  // user folder and default profile name
};
// The first entry is the default; mousepad and pad share one folder, and options are compared
// after lowercasing the argument.
constexpr ProfileDevice kProfileDevices[] = {{"keyboard", "keyboard"},
                                             {"mouse", "mouse"},
                                             {"mousepad", "MousePad"},
                                             {"pad", "MousePad"},
                                             {"headset", "HD"}};

std::string Utf8(const QString& text) {
    return text.toStdString();
}

// Every refusal, including user mistakes such as a duplicate name, exits with kExitDeviceError.
int Refused(std::ostream& err, const std::string& why) {
    err << "profile: " << why << "\n";
    return kExitDeviceError;
}

KeyCodeBytes ToBytes(const KeyCode& c) {
    return {c.type, c.param1, c.param2};
}

// Writes the profile's light record, the macros its keys use and its key table to the
// keyboard, as switching to it in the program does.
int ApplyToKeyboard(const QString& userFolder, const QString& profilePath, std::ostream& err) {
    // Nothing is written until the device info, key table and LED table have all been read; a read
    // failure leaves the keyboard as it was.
    KeyboardConnection keyboard;
    std::string error;
    if (!keyboard.Open(&error))
        return Refused(err, "the profile is selected, but it could not be applied: " + error);
    CommandLink& link = keyboard.Link();
    std::array<uint8_t, keyboard::kDeviceInfoLength> info{};
    KeyTableImage table{};
    KeyTableImage leds{};
    int32_t r = keyboard::ReadEverything(link, info, table, leds);
    if (r != kCommandOk)
        return Refused(err, "reading the keyboard failed: " + DescribeResult(r));
    KeyboardKeyMap map;
    // The key map is built from the tables just read and the key count reported in the device
    // info.
    map.Build(table, leds, info[keyboard::kDeviceInfoKeyCount]);

    CKeyboardProfiledata profile;
    profile.SetDefaultPath(DefaultProfilePathFor("keyboard"));
    profile.SetProfilePath(profilePath);
    profile.LoadSection(profilePath);
    std::vector<KeyAssignmentPair> keys;
    // Each key carries its current and default codes from the profile file.
    for (const KeyListEntry& e : profile.GetKeyList())
        keys.push_back({ToBytes(e.current.code), ToBytes(e.defaults.code)});
    MacroSource macros(userFolder);
    macros.Load();
    // The assignments are repaired against the number of macros the library holds before they are
    // used.
    RepairMacroAssignments(keys, macros.Count());

    std::vector<int> modeValues;
    // Only the numeric values of the light modes in the program's default_light.json go into the
    // record encoding.
    for (const LightMode& mode : LoadLightModes(ProgramDataFolder() + "default_light.json", 0))
        modeValues.push_back(mode.value);
    const LightRecord record =
        EncodeLightRecord(profile.GetLightInfo(), profile.GetSystemStages(), 0, modeValues);
    // The light record goes first; a later failure leaves it written while the macros and key
    // table stay as they were.
    r = keyboard::WriteLightRecord(link, record, 0);
    if (r != kCommandOk)
        return Refused(err, "the light record was not written: " + DescribeResult(r));

    const std::vector<int> used = CollectAssignedMacros(keys, map, macros.Count());
    std::vector<std::vector<MacroEventBytes>> events;
    // With no used macros, or events that fail to load, the macro step is skipped and the key
    // table is still written.
    if (!used.empty() && macros.LoadEvents(used, events)) {
        std::vector<size_t> counts;
        for (const auto& m : events)
            counts.push_back(m.size());
        // Capacity is macro units times unit size, e.g. 8 units of 512 bytes give 4096 bytes.
        const size_t capacity =
            size_t{info[keyboard::kDeviceInfoMacroUnits]} * keyboard::kMacroUnitBytes;
        // A positive overflow stops before the macros and the key table, after the light record is
        // already written.
        if (const int over = MacroOverflow(MacroImageSize(counts), capacity); over > 0)
            return Refused(err, "the macros do not fit the keyboard's memory (" +
                                    std::to_string(over) + " over); nothing more was written");
        std::vector<uint8_t> image;
        // A failure to build the image only warns, and the keys are written without macros.
        if (!BuildMacroImage(events, image)) {
            err << "profile: the macros could not be prepared; the keys go without them\n";
        } else if ((r = keyboard::WriteMacros(link, image)) != 0) {
            return Refused(err, "the macros were not written: " + DescribeResult(r));
        }
    }

    // The callback composes against the key count in the device info it is handed, and a negative
    // size from ComposeKeyTable is reported as 0 bytes.
    r = keyboard::WriteKeyTable(
        link, 0, [&](std::span<const uint8_t, 34> now, std::span<uint8_t, 512> out) {
            KeyTableImage composed{};
            const int bytes = ComposeKeyTable(table, now[keyboard::kDeviceInfoKeyCount], map, keys,
                                              macros.Count(), composed);
            std::copy(composed.begin(), composed.end(), out.begin());
            return static_cast<size_t>(std::max(bytes, 0));
        });
    if (r != kCommandOk)
        return Refused(err, "the key table was not written: " + DescribeResult(r));
    return kExitOk;
}

}  // namespace

const char* ProfileUsage() {
    return "usage: ravo-tkl-cli profile [--device DEVICE] list\n"
           "       ravo-tkl-cli profile [--device DEVICE] add NAME\n"
           "       ravo-tkl-cli profile [--device DEVICE] switch NAME\n"
           "       ravo-tkl-cli profile [--device DEVICE] export NAME FILE\n"
           "       ravo-tkl-cli profile [--device DEVICE] import FILE\n\n"
           "The device's profiles, as the program keeps them. DEVICE is keyboard (the default),\n"
           "mouse, mousepad (or pad) or headset. switch makes the profile the selected one and, "
           "for the\n"
           "keyboard, writes its lighting, macros and key table to the keyboard. import names\n"
           "the new profile after the file; a file that is not a profile changes nothing.\n";
}

int RunProfile(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    std::vector<std::string> args;
    const ProfileDevice* device = &kProfileDevices[0];
    // Every --device is consumed along with its value, so the last one wins; all other arguments
    // keep their order.
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != "--device") {
            args.push_back(arguments[i]);
            continue;
        }
        // A trailing --device with no value is a usage error.
        if (i + 1 >= arguments.size()) {
            err << ProfileUsage();
            return kExitUsage;
        }
        const QString wanted = QString::fromStdString(arguments[++i]).toLower();
        device = nullptr;
        for (const ProfileDevice& d : kProfileDevices) {
            if (wanted == d.option)
                device = &d;
        }
        if (device == nullptr) {
            err << "profile: unknown device \"" << arguments[i] << "\"\n" << ProfileUsage();
            return kExitUsage;
        }
    }
    const std::string verb = args.empty() ? std::string() : args[0];
    // For example, "export Work out.json" gives verb export and needs 3 arguments; an unknown verb
    // gets 0.
    const size_t wantedArgs = verb == "list"     ? 1
                              : verb == "add"    ? 2
                              : verb == "switch" ? 2
                              : verb == "export" ? 3
                              : verb == "import" ? 2
                                                 : 0;
    if (wantedArgs == 0 || args.size() != wantedArgs) {
        err << ProfileUsage();
        return kExitUsage;
    }

    const QString folder = DeviceUserFolder(device->folder);
    ProfileList list(folder, DefaultProfilePathFor(device->folder));
    // A list that cannot load stops every verb with the list's own error text.
    if (!list.Load())
        return Refused(err, Utf8(list.LastError()));
    const auto named = [&](const std::string& name) {
        return list.IndexOfName(QString::fromStdString(name));
    };

    if (verb == "list") {
        for (int i = 0; i < list.Count(); ++i) {
            // "* " marks the selected profile, followed by the name and id separated by a tab.
            out << (i == list.Selected() ? "* " : "  ") << Utf8(list.Entries()[i].name) << "\t"
                << Utf8(list.Entries()[i].id) << "\n";
        }
        return kExitOk;
    }
    if (verb == "add") {
        const QString name = QString::fromStdString(args[1]);
        // Names made only of spaces are refused, as are exact duplicates.
        if (name.trimmed().isEmpty())
            return Refused(err, "a profile needs a name");
        if (list.IndexOfName(name) >= 0)
            return Refused(err, "a profile named \"" + args[1] + "\" exists already");
        // The selection is saved because the new profile is put back unselected afterwards.
        const int selected = list.Selected();
        const int added = list.Add();
        if (added < 0)
            return Refused(err, Utf8(list.LastError()));
        // The command line changes the selection only with switch.
        if (list.Rename(added, name) != 1 || !list.Select(selected)) {
            const QString why = list.LastError();
            list.Remove(added);
            return Refused(err, Utf8(why));
        }
        out << "added " << args[1] << "\n";
        return kExitOk;
    }
    if (verb == "import") {
        // Import returns the new index or a negative value; the printed name is the one the list
        // gave it.
        const int added = list.Import(QString::fromStdString(args[1]));
        if (added < 0)
            return Refused(err, Utf8(list.LastError()));
        out << "imported " << Utf8(list.Entries()[added].name) << "\n";
        return kExitOk;
    }
    // export and switch both need an existing profile named by args[1].
    const int index = named(args[1]);
    if (index < 0)
        return Refused(err, "there is no profile named \"" + args[1] + "\"");
    if (verb == "export") {
        if (!list.Export(index, QString::fromStdString(args[2])))
            return Refused(err, Utf8(list.LastError()));
        out << "exported " << args[1] << " to " << args[2] << "\n";
        return kExitOk;
    }
    // switch
    if (!list.Select(index))
        return Refused(err, Utf8(list.LastError()));
    // Only the keyboard is written to; for other devices switch only changes the selection, and a
    // failed apply leaves the profile selected.
    if (std::string(device->folder) == "keyboard") {
        if (const int r = ApplyToKeyboard(folder, list.FilePath(index), err); r != kExitOk)
            return r;
    }
    out << "switched to " << Utf8(list.Entries()[index].name) << "\n";
    return kExitOk;
}

}  // namespace ravo::cli
