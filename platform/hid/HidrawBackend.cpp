/*
 * Lists the system's hidraw nodes and opens one top-level collection of a node as a connection.
 * Enumerate takes node names from hidapi, or from a sysfs tree listed directly when the root is
 * not "/sys". It then reads each node's descriptor and identity through ReadHidrawNodeInfo and
 * emits one path per collection. Open turns such a path back into a node, checks that the node
 * still has the same identity, opens the device file under an flock and wraps it in a
 * HidrawConnection with a collection filter. WatchChanges starts a single udev monitor on first
 * use and keeps it running; all listeners share it.
 */
#include "platform/hid/HidrawBackend.h"

#include "device/hid/HidDevice.h"
#include "device/hid/HidReportDescriptor.h"
#include "platform/hid/HidrawConnection.h"
#include "platform/hid/HidrawPaths.h"
#include "platform/hid/HidrawSysfs.h"
#include "platform/hid/UdevMonitor.h"

#include <hidapi/hidapi.h>

#include <QLoggingCategory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

namespace ravo::platform {

namespace {

// At QtWarningMsg, the qCDebug skip notes in Enumerate stay silent unless the category is enabled.
Q_LOGGING_CATEGORY(lcHidraw, "ravo.platform.hidraw", QtWarningMsg)

// hidapi keeps process-wide state: initialise once, and list from one thread at a time.
std::mutex g_hidapiMutex;
bool g_hidapiReady = false;  // guarded by g_hidapiMutex

// Returns the last path component, e.g. "/dev/hidraw3" gives "hidraw3". A path without a slash
// comes back whole, and null gives an empty name.
std::string NodeName(const char* devicePath) {
    const std::string path = devicePath ? devicePath : "";
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class HidrawBackend final : public HidBackend {
public:
    HidrawBackend(std::string sysfsRoot, std::string devRoot)
        : m_sysfsRoot(std::move(sysfsRoot)), m_devRoot(std::move(devRoot)) {}

    // Appends to paths and never clears it. Returns false only when hidapi cannot start. Nodes
    // whose sysfs data cannot be read or whose descriptor does not parse are logged and skipped.
    bool Enumerate(std::vector<std::string>& paths) override {
        struct Node {
            std::string name;
            // -1 when the sysfs listing finds no readable bInterfaceNumber; otherwise hidapi's or
            // the sysfs value.
            int interfaceNumber;
        };
        std::vector<Node> nodes;
        if (m_sysfsRoot != "/sys") {
            // Another tree than the system's (tests): its nodes are listed from it directly.
            ListSysfsNodes(nodes);
        } else {
            // Held across init, enumerate and free, so two backends never run hidapi at the same
            // time.
            std::lock_guard lock(g_hidapiMutex);
            if (!g_hidapiReady) {
                if (hid_init() != 0) {
                    qCWarning(lcHidraw) << "hidapi cannot start";
                    return false;
                }
                g_hidapiReady = true;
            }
            hid_device_info* list = hid_enumerate(0, 0);
            std::set<std::string> seen;
            // hidapi lists a node once per top-level usage; we want each node once.
            for (hid_device_info* d = list; d; d = d->next) {
                std::string name = NodeName(d->path);
                // rfind(..., 0) == 0 tests for the "hidraw" prefix. A false insert().second means
                // the name was already taken.
                if (name.rfind("hidraw", 0) != 0 || !seen.insert(name).second)
                    continue;
                nodes.push_back({std::move(name), d->interface_number});
            }
            hid_free_enumeration(list);
        }
        for (const Node& node : nodes) {
            HidrawNodeInfo info;
            std::string error;
            if (!ReadHidrawNodeInfo(m_sysfsRoot, node.name, &info, &error)) {
                qCDebug(lcHidraw) << "skipping" << node.name.c_str() << error.c_str();
                continue;
            }
            HidReportDescriptor descriptor;
            if (!descriptor.Parse(info.reportDescriptor, &error)) {
                qCDebug(lcHidraw) << "skipping" << node.name.c_str() << error.c_str();
                continue;
            }
            // One collection gives a single path with collection number 0. Several give numbers
            // 1..count, capped at 255. For example, 3 collections give paths numbered 1, 2 and 3.
            // A descriptor with no collections gives no path at all.
            const size_t count = descriptor.Collections().size();
            if (count == 1) {
                paths.push_back(MakeHidrawInterfacePath(info.vendorId, info.productId,
                                                        node.interfaceNumber, 0, node.name));
                continue;
            }
            for (size_t c = 1; c <= count && c <= 0xFF; ++c)
                paths.push_back(MakeHidrawInterfacePath(info.vendorId, info.productId,
                                                        node.interfaceNumber,
                                                        static_cast<unsigned>(c), node.name));
        }
        return true;
    }

    // A path is ours exactly when HidrawNodeOfPath finds a node name in it.
    bool Owns(const std::string& path) const override { return !HidrawNodeOfPath(path).empty(); }
    std::string NodeOf(const std::string& path) const override { return HidrawNodeOfPath(path); }

    // For example, with devRoot "/dev" and node "hidraw3" this gives "/dev/hidraw3". A path that
    // is not ours gives an empty string.
    std::string DeviceNode(const std::string& path) const override {
        const std::string node = HidrawNodeOfPath(path);
        return node.empty() ? std::string() : m_devRoot + "/" + node;
    }

    // Every failure returns null: a path that is not ours, unreadable sysfs data, an identity
    // mismatch, a collection out of range, a failed open or lock, or a failed eventfd.
    std::unique_ptr<HidConnection> Open(const std::string& path,
                                        const HidOpenOptions& options) override {
        const std::string node = HidrawNodeOfPath(path);
        if (node.empty())
            return nullptr;
        HidrawNodeInfo info;
        if (!ReadHidrawNodeInfo(m_sysfsRoot, node, &info, nullptr))
            return nullptr;
        // A node number is reused by the next device plugged: the path must still fit.
        if (info.vendorId != ParseVendorId(path) || info.productId != ParseProductId(path))
            return nullptr;
        HidReportDescriptor descriptor;
        if (!descriptor.Parse(info.reportDescriptor))
            return nullptr;
        // Number 0 (single-collection paths) and number 1 both map to index 0, and number 3 maps
        // to index 2. The index must exist in the descriptor parsed now, not the one from
        // enumeration.
        const unsigned collection = ParseCollectionNumber(path);
        const size_t index = collection == 0 ? 0 : collection - 1;
        if (index >= descriptor.Collections().size())
            return nullptr;

        const std::string device = m_devRoot + "/" + node;
        int fd = -1;
        // With neither read nor write, no fd is opened, and the connection gets -1, so its
        // transfers fail.
        if (options.read || options.write) {
            const int access = options.read && options.write ? O_RDWR
                               : options.read                ? O_RDONLY
                                                             : O_WRONLY;
            // Non-blocking, because HidrawConnection waits in poll() itself and retries reads and
            // writes on EAGAIN.
            fd = open(device.c_str(), access | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                return nullptr;
            // Sharing among our own opens: an exclusive open keeps every other open out.
            if (flock(fd, (options.exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
                close(fd);
                return nullptr;
            }
        } else if (access(device.c_str(), F_OK) != 0) {
            return nullptr;  // presence check: the node is gone
        }
        // Only reportDescriptor is moved out of info. The identity fields are read separately, and
        // the filter uses the already parsed descriptor.
        auto connection = std::make_unique<HidrawConnection>(
            fd, options, HidAttributes{info.vendorId, info.productId, info.version},
            std::move(info.reportDescriptor),
            options.everyCollection ? HidCollectionFilter::Every(descriptor)
                                    : HidCollectionFilter(descriptor, index));
        // Valid is false only when the cancel eventfd could not be made. The destructor of the
        // dropped connection closes fd.
        if (!connection->Valid())
            return nullptr;
        return connection;
    }

    // Returns the handle from m_changeListeners.Add, or null for test roots and when udev cannot
    // be watched. If Start fails, a later call tries again because m_monitor is still null.
    std::shared_ptr<void> WatchChanges(HidChangeListener listener) override {
        // Watching the system's nodes only means something for the system's own roots.
        if (m_sysfsRoot != "/sys")
            return nullptr;
        std::lock_guard lock(m_monitorMutex);
        if (!m_monitor)
            m_monitor = UdevMonitor::Start(m_changeListeners);
        if (!m_monitor)
            return nullptr;
        return m_changeListeners.Add(std::move(listener));
    }

private:
    // A template so Enumerate's local Node type can be filled in. If the directory cannot be
    // opened, the error code leaves the list empty and nothing is thrown.
    template <typename Node>
    void ListSysfsNodes(std::vector<Node>& nodes) const {
        std::error_code error;
        std::vector<std::string> names;
        for (const auto& entry :
             std::filesystem::directory_iterator(m_sysfsRoot + "/class/hidraw", error)) {
            std::string name = entry.path().filename().string();
            if (name.rfind("hidraw", 0) == 0)
                names.push_back(std::move(name));
        }
        // Sorted as strings, so "hidraw10" comes before "hidraw2".
        std::sort(names.begin(), names.end());
        for (std::string& name : names) {
            // The USB interface sits above the HID device.
            int interfaceNumber = -1;
            std::ifstream in(m_sysfsRoot + "/class/hidraw/" + name + "/device/../bInterfaceNumber");
            unsigned number = 0;
            // The value is parsed as hexadecimal, so "0a" gives 10. A missing or unparsable file
            // leaves -1.
            if (in >> std::hex >> number)
                interfaceNumber = static_cast<int>(number);
            nodes.push_back({std::move(name), interfaceNumber});
        }
    }

    const std::string m_sysfsRoot;
    const std::string m_devRoot;
    // Shared with the monitor's thread. It is declared before m_monitor, so it is destroyed after
    // the monitor stops.
    HidChangeListeners m_changeListeners;
    std::mutex m_monitorMutex;
    std::unique_ptr<UdevMonitor> m_monitor;  // guarded by m_monitorMutex; last: stopped first
};

}  // namespace

// The roots are only joined with fixed suffixes and never checked, so a wrong root shows up as
// empty lists or failed opens.
std::shared_ptr<HidBackend> CreateHidrawBackend(std::string sysfsRoot, std::string devRoot) {
    return std::make_shared<HidrawBackend>(std::move(sysfsRoot), std::move(devRoot));
}

}  // namespace ravo::platform
