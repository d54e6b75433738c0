/*
 * Lists the supported HID interfaces that are present, from the paths that every bus backend
 * enumerates. With --real-only the virtual backend is skipped. Each path is first screened against
 * SupportTable by the four numbers parsed from it. Survivors are opened with one reused HidDevice
 * so their usage page and usage can confirm a full table row. Confirmed rows are printed with
 * their type, role and usage. Interfaces that would not open are printed as blocked and explained
 * through the platform layer, and they always turn the exit code into a device error.
 */
#include "cli/CliCommands.h"
#include "cli/KeyboardConnection.h"
#include "device/discovery/DeviceCatalogue.h"
#include "device/hid/HidBus.h"
#include "device/hid/HidDevice.h"
#include "platform/hid/DeviceAccess.h"
#include "virtualbus/VirtualHidBus.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace ravo::cli {

namespace {

// Labels for the table's type column; any other value, including the 0 that CandidateType gives
// for no match, prints as "device".
const char* TypeName(uint16_t type) {
    switch (type) {
        case kDeviceTypeWiredKeyboard:
            return "keyboard";
        case kDeviceTypeReceiverKeyboard:
            return "keyboard (receiver)";
        case kDeviceTypeWiredMouse:
            return "mouse";
        case kDeviceTypeReceiverMouse:
            return "mouse (receiver)";
        case kDeviceTypeMousePad:
            return "mouse pad";
        case kDeviceTypeHeadset:
            return "headset";
        default:
            return "device";
    }
}

// The type of the first row whose four path numbers match `path`'s (0 for none).
uint16_t CandidateType(const std::string& path) {
    for (const DeviceSupportEntry& row : SupportTable())
        if (row.vendorId == ParseVendorId(path) && row.productId == ParseProductId(path) &&
            row.interfaceNumber == ParseInterfaceNumber(path) &&
            row.collectionNumber == ParseCollectionNumber(path))
            return row.deviceType;
    return 0;
}

bool IsKeyboard(uint16_t type) {
    return type == kDeviceTypeWiredKeyboard || type == kDeviceTypeReceiverKeyboard;
}

// One interface to print: row indexes SupportTable once confirmed, and usagePage/usage are only
// meaningful when the device was opened.
struct Found {
    int row = -1;  // -1: present, but it could not be opened to confirm its usage
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    std::string path;
};

}  // namespace

int RunList(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool realOnly = false;
    // Any argument other than --real-only is a usage error before anything is enumerated;
    // repeating --real-only is harmless.
    for (const std::string& arg : args) {
        if (arg == "--real-only") {
            realOnly = true;
        } else {
            err << "list: unknown argument \"" << arg << "\"\n";
            return kExitUsage;
        }
    }
    std::vector<std::string> paths;
    bool listed = true;
    for (const auto& backend : HidBus::Instance().Backends()) {
        // Virtual backends are recognised by their concrete type, so --real-only lists only
        // interfaces from the real buses.
        if (realOnly && dynamic_cast<virt::VirtualHidBus*>(backend.get()))
            continue;
        // Enumerate is called before the && so a failed backend never stops the remaining ones
        // from adding their paths; writing listed first would short-circuit.
        listed = backend->Enumerate(paths) && listed;
    }
    // A partial enumeration only warns; the paths that were collected are still listed.
    if (!listed)
        err << "list: some HID devices could not be listed\n";

    const auto& table = SupportTable();
    std::vector<Found> found;
    HidDevice device;
    for (const std::string& path : paths) {
        const uint16_t vendor = ParseVendorId(path);
        const uint16_t product = ParseProductId(path);
        const uint16_t interfaceNumber = ParseInterfaceNumber(path);
        const uint16_t collection = ParseCollectionNumber(path);
        bool candidate = false;
        // Only the path numbers are known before opening, so this match is a screen; usage is
        // checked after Open.
        for (const DeviceSupportEntry& row : table)
            candidate |= row.vendorId == vendor && row.productId == product &&
                         row.interfaceNumber == interfaceNumber &&
                         row.collectionNumber == collection;
        if (!candidate)
            continue;
        // A candidate that cannot be opened is kept with row -1, so it is reported as blocked
        // rather than silently missing.
        if (!device.Open(path, true, false, true, false)) {
            found.push_back({-1, 0, 0, path});
            continue;
        }
        Found f{-1, device.Caps().usagePage, device.Caps().usage, path};
        // The confirming match uses vendor and product from the opened device's attributes, not
        // from the path, plus its caps usage; the f.row < 0 test stops at the first matching row.
        for (size_t i = 0; i < table.size() && f.row < 0; ++i) {
            const DeviceSupportEntry& row = table[i];
            if (row.vendorId == device.Attributes().vendorId &&
                row.productId == device.Attributes().productId &&
                row.interfaceNumber == interfaceNumber && row.collectionNumber == collection &&
                row.usagePage == f.usagePage && row.usage == f.usage)
                f.row = static_cast<int>(i);
        }
        // The same HidDevice is reused for the next path, so it must be closed here.
        device.Close();
        // An interface that opens but matches no row by usage is dropped without a message.
        if (f.row >= 0)
            found.push_back(f);
    }

    bool anyOpen = false;
    bool keyboard = false;
    std::vector<std::string> blockedPaths;
    // The header is printed only when at least one row follows.
    if (!found.empty())
        out << "row  type                 role     usage      path\n";
    for (const Found& f : found) {
        char line[128];
        // Blocked interfaces print "-" for the row and "?" for role and usage, and their type
        // comes only from the path numbers.
        if (f.row < 0) {
            blockedPaths.push_back(f.path);
            std::snprintf(line, sizeof line, "%-4s %-20s %-8s %-10s ", "-",
                          TypeName(CandidateType(f.path)), "?", "?");
            out << line << f.path << "  (cannot be opened)\n";
            continue;
        }
        const DeviceSupportEntry& row = table[static_cast<size_t>(f.row)];
        anyOpen = true;
        keyboard |= IsKeyboard(row.deviceType);
        char usage[16];
        // For example, usage page 0xFF00 and usage 0x01 give "FF00:0001", nine characters, which
        // fit the 16-byte buffer.
        std::snprintf(usage, sizeof usage, "%04X:%04X", f.usagePage, f.usage);
        std::snprintf(line, sizeof line, "%-4d %-20s %-8s %-10s ", f.row, TypeName(row.deviceType),
                      row.role == kRoleCommand ? "command" : "event", usage);
        out << line << f.path << "\n";
    }
    // Blocked interfaces make the exit a device error even when other rows were listed.
    if (!blockedPaths.empty()) {
        // Each refusing node once (the collections of one node share it), then the one fix.
        const std::string fix = platform::DeviceRuleFixCommand();
        std::vector<std::string> told;
        for (const platform::BlockedInterface& b :
             platform::DescribeBlockedInterfaces(blockedPaths)) {
            // Collections of one node are told once by keying on the node; the path is used when
            // the platform reports no node.
            const std::string key = b.node.empty() ? b.path : b.node;
            if (std::find(told.begin(), told.end(), key) != told.end())
                continue;
            told.push_back(key);
            err << "list: "
                << platform::BlockedInterfaceMessage(b, TypeName(CandidateType(b.path)), fix);
        }
        // When no blocked interface is described, the failure is treated as passing, but the exit
        // stays an error.
        if (told.empty())  // they open now: the user may simply try again
            err << "list: some interfaces could not be opened for a moment; try again\n";
        // A present device that cannot be used is never a success.
        return kExitDeviceError;
    }
    // --real-only succeeds only when a confirmed row is a keyboard; blocked keyboards already
    // returned above.
    if (realOnly) {
        if (!keyboard) {
            err << "list: no RAVO keyboard found\n";
            return kExitDeviceError;
        }
        return kExitOk;
    }
    if (!anyOpen) {
        err << "list: no supported device found\n";
        return kExitDeviceError;
    }
    return kExitOk;
}

}  // namespace ravo::cli
