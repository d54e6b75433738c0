/*
 * Finds and opens a device of one product family for the command-line tools, and turns command
 * results and the --device option into text and a family. Open walks the HID interfaces and keeps
 * those whose vendor, product, interface and collection numbers match a command-role row of the
 * support table for that family. It binds the first one that opens and reports the row's usage
 * page and usage to the cable or receiver handle of the connection's command link. The destructor
 * closes both handles under the link's I/O lock.
 */
#include "cli/KeyboardConnection.h"

#include "device/discovery/DeviceCatalogue.h"
#include "device/hid/HidDevice.h"
#include "device/protocol/KeyboardSequences.h"

#include <mutex>
#include <ostream>

namespace ravo::cli {

namespace {

// A support-table row matched to a path, null when none matched, and whether that row is a
// receiver.
struct KeyboardInterface {
    const DeviceSupportEntry* row = nullptr;
    bool receiver = false;
};

// The supported-device row of a command interface of the family that the path is, if any.
KeyboardInterface Identify(const std::string& path, ProductFamily family) {
    KeyboardInterface result;
    // The first matching row wins; all six keys must agree, so the same device seen under another
    // interface or collection number is skipped.
    for (const DeviceSupportEntry& row : SupportTable()) {
        if (FamilyOfDeviceType(row.deviceType) != family || row.role != kRoleCommand ||
            row.vendorId != ParseVendorId(path) || row.productId != ParseProductId(path) ||
            row.interfaceNumber != ParseInterfaceNumber(path) ||
            row.collectionNumber != ParseCollectionNumber(path))
            continue;
        result.row = &row;
        result.receiver = IsReceiverDeviceType(row.deviceType);
        break;
    }
    return result;
}

}  // namespace

KeyboardConnection::~KeyboardConnection() {
    // Holding the I/O lock keeps the link from being marked closed and its handles shut while a
    // command is using them; both handles are closed since either may have been opened.
    std::lock_guard<std::recursive_mutex> io(m_link.IoLock());
    m_link.SetOpen(false);
    m_link.CableLink().Close();
    m_link.ReceiverLink().Close();
}

bool KeyboardConnection::Open(std::string* error) {
    HidDevice scanner;
    if (!scanner.ListInterfaces()) {
        if (error != nullptr)
            *error = "cannot list the HID devices";
        return false;
    }
    std::string lastFailure;
    while (const std::string* path = scanner.NextInterfacePath()) {
        const KeyboardInterface kind = Identify(*path, m_family);
        if (kind.row == nullptr)
            continue;
        std::lock_guard<std::recursive_mutex> io(m_link.IoLock());
        // Receiver rows go on the link's receiver handle, every other row on its cable handle.
        HidDevice& device = kind.receiver ? m_link.ReceiverLink() : m_link.CableLink();
        // A failure is remembered and the search goes on, so a later interface of the family can
        // still be used; only the last failure's text is kept.
        if (!device.Open(*path, true, true, true, false)) {
            lastFailure = std::string("cannot open the ") + FamilyName(m_family) + " at " + *path +
                          " (is it in use, or are its permissions missing?)";
            continue;
        }
        // An interface that opens but reports another usage page or usage is closed and skipped
        // without recording a failure.
        if (device.Caps().usagePage != kind.row->usagePage ||
            device.Caps().usage != kind.row->usage) {
            device.Close();
            continue;
        }
        m_path = *path;
        m_receiver = kind.receiver;
        m_link.SetLinkMode(kind.receiver ? CommandLink::kModeReceiver : CommandLink::kModeCable);
        m_link.SetOpen(true);
        return true;
    }
    // The error names the last open failure if there was one, and otherwise says that no device of
    // the family was found.
    if (error != nullptr)
        *error = lastFailure.empty() ? std::string("no ") + FamilyName(m_family) + " found"
                                     : lastFailure;
    return false;
}

bool TakeDeviceOption(std::vector<std::string>& args, ProductFamily& family, const char* command,
                      std::ostream& err) {
    family = ProductFamily::Keyboard;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--device") {
            rest.push_back(args[i]);
            continue;
        }
        // A missing name and an unknown one both give None; a repeated --device replaces the
        // earlier family.
        family = i + 1 < args.size() ? FamilyFromName(args[++i]) : ProductFamily::None;
        if (family == ProductFamily::None) {
            err << command << ": --device takes keyboard, mouse, pad or headset\n";
            return false;
        }
    }
    // args is replaced only on success, so on failure it still holds --device and everything else.
    args = std::move(rest);
    return true;
}

std::string DescribeResult(int32_t result) {
    switch (result) {
        case kCommandOk:
            return "done";
        case kCommandNoAnswer:
            return "the keyboard does not answer";
        case kCommandWriteFailed:
            return "the command could not be sent to the keyboard";
        case kCommandOffline:
            return "the keyboard is not connected to its receiver";
        case kCommandRejected:
            return "the keyboard rejected the command";
        case kCommandFailed:
            return "the keyboard could not carry out the command";
        case kCommandBadPage:
            return "the key table page does not exist";
        case keyboard::kBadDeviceData:
            return "the keyboard reported a key count out of range";
        default:
            return "the command failed (result " + std::to_string(result) + ")";
    }
}

}  // namespace ravo::cli
