/*
 * Reads firmware version numbers of connected devices and files them by update row, one row for
 * each device family of kinds 0 to 2. LinkFirmwareVersion asks an already open command link,
 * taking the cable side before the receiver. FirmwareVersionsOnBus walks every HID path, matches
 * it to a command row of the support table, opens it to read the version and check its usage, then
 * files receiver readings under their cable partner's family. A cable reading takes precedence
 * over a receiver reading for the same row.
 */
#include "services/FirmwareVersions.h"

#include "device/discovery/DeviceCatalogue.h"
#include "device/hid/HidBus.h"
#include "device/hid/HidDevice.h"

#include <mutex>

namespace ravo {

namespace {

// Update row k serves the device family of kind row k.
int UpdateRowForKind(int kind) {
    // Kinds 0, 1 and 2 map to the row of the same number; every other kind has no update row.
    return kind >= 0 && kind < 3 ? kind : -1;
}

}  // namespace

int UpdateRowForCategory(int category) {
    // The first kind whose category matches decides; a category that no kind has gives -1.
    const auto& kinds = DeviceKindTable();
    for (size_t kind = 0; kind < kinds.size(); ++kind)
        if (kinds[kind].category == category)
            return UpdateRowForKind(static_cast<int>(kind));
    return -1;
}

uint32_t LinkFirmwareVersion(CommandLink& link) {
    // Held for the whole check, so neither side can be opened or closed between the test and the
    // read.
    std::scoped_lock lock(link.IoLock());
    if (!link.IsOpen())
        return 0;
    if (link.CableLink().IsOpen())
        return link.CableLink().Attributes().versionNumber;
    if (link.ReceiverLink().IsOpen())
        return link.ReceiverLink().Attributes().versionNumber;
    return 0;
}

FirmwareByRow FirmwareVersionsOnBus() {
    FirmwareByRow versions{};
    std::array<bool, 3> byCable{};
    std::vector<std::string> paths;
    HidBus::Instance().Enumerate(paths);
    const auto& table = SupportTable();
    HidDevice device;
    for (const std::string& path : paths) {
        int row = -1;
        for (size_t i = 0; i < table.size() && row < 0; ++i) {
            const DeviceSupportEntry& entry = table[i];
            if (entry.role == kRoleCommand && entry.vendorId == ParseVendorId(path) &&
                entry.productId == ParseProductId(path) &&
                entry.interfaceNumber == ParseInterfaceNumber(path) &&
                entry.collectionNumber == ParseCollectionNumber(path))
                row = static_cast<int>(i);
        }
        if (row < 0 || !device.Open(path, true, false, true, false))
            continue;
        // Read before Close, since the attributes come from the opened device.
        const uint16_t version = device.Attributes().versionNumber;
        const bool usageMatches = device.Caps().usagePage == table[size_t(row)].usagePage &&
                                  device.Caps().usage == table[size_t(row)].usage;
        device.Close();
        if (!usageMatches)
            continue;
        // A receiver row stands for the family of its cable partner.
        const DeviceSupportEntry& entry = table[size_t(row)];
        // A row counts as a receiver when it has a partner and its own identifiers map to no
        // device kind.
        const bool receiver = entry.hasPartner && FindDeviceKind(entry.vendorId, entry.productId,
                                                                 entry.deviceType, entry.role) < 0;
        const DeviceSupportEntry& wired = receiver ? table[entry.partnerIndex] : entry;
        const int update = UpdateRowForKind(
            FindDeviceKind(wired.vendorId, wired.productId, wired.deviceType, wired.role));
        // Once a cable version is stored, a receiver cannot replace it; a later cable reading, or
        // a receiver after another receiver, does replace it. Rows never seen stay 0.
        if (update < 0 || (byCable[size_t(update)] && receiver))
            continue;
        versions[size_t(update)] = version;
        byCable[size_t(update)] = !receiver;
    }
    return versions;
}

}  // namespace ravo
