/*
 * Builds the text that tells the user which supported interfaces refused to open and why. Each
 * blocked interface the platform reports gives one line with the device kind, the node or path,
 * and the reason. The device kind comes from matching the path's vendor, product, interface and
 * collection numbers against the support table. A final line with the access command is added only
 * when at least one refusal was for lack of permission.
 */
#include "app/devicelist/DeviceAccessNotice.h"

#include "app/toolkit/ResourceManager.h"
#include "device/discovery/DeviceCatalogue.h"
#include "device/hid/HidDevice.h"
#include "platform/hid/DeviceAccess.h"

#include <QStringList>

namespace ravo {

namespace {

QString Text(const char* key) {
    return CResourceManager::Instance().GetText(CDuiString(QString::fromUtf8(key))).GetData();
}

// The first row whose four numbers all match the path decides the key. A matching row of an
// unlisted type lets the search go on, and no match at all falls back to the unknown-device key.
const char* DeviceNameKey(const std::string& path) {
    for (const DeviceSupportEntry& row : SupportTable()) {
        if (row.vendorId != ParseVendorId(path) || row.productId != ParseProductId(path) ||
            row.interfaceNumber != ParseInterfaceNumber(path) ||
            row.collectionNumber != ParseCollectionNumber(path))
            continue;
        switch (row.deviceType) {
            case kDeviceTypeWiredKeyboard:
            case kDeviceTypeReceiverKeyboard:
                return "kb_device_name_text";
            case kDeviceTypeWiredMouse:
            case kDeviceTypeReceiverMouse:
                return "ms_device_name_text";
            case kDeviceTypeMousePad:
                return "hard_mp_device_name_text";
            case kDeviceTypeHeadset:
                return "hd_device_name_text";
            default:
                break;
        }
    }
    return "unknow_device_name_text";
}

}  // namespace

QString DeviceAccessText(const std::vector<std::string>& refusedPaths) {
    if (refusedPaths.empty())
        return {};
    QStringList lines;
    QStringList told;
    bool noAccess = false;
    for (const platform::BlockedInterface& b : platform::DescribeBlockedInterfaces(refusedPaths)) {
        // Lines are keyed by the device node, or by the path when no node is given. Several
        // collections of one node therefore give a single line.
        const QString what = QString::fromStdString(b.node.empty() ? b.path : b.node);
        if (told.contains(what))
            continue;  // the collections of one node
        told.append(what);
        // One refusal for lack of access is enough to append the fix command, and it is appended
        // only once, after all device lines.
        noAccess |= b.noAccess;
        lines.append(Text("nodevice_refused")
                         .arg(Text(DeviceNameKey(b.path)), what, QString::fromStdString(b.reason)));
    }
    if (noAccess)
        lines.append(Text("nodevice_access_fix")
                         .arg(QString::fromStdString(platform::DeviceRuleFixCommand())));
    // If no blocked interface is returned, the list stays empty and the joined text is empty.
    return lines.join(QLatin1Char('\n'));
}

}  // namespace ravo
