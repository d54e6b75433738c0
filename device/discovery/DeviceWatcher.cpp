/*
 * Runs the watcher loop on its own worker thread. Each pass lists the HID interfaces while a slot
 * is free, claims matching slots and reports interfaces that would not open. It then probes every
 * claimed path and frees those that fail to open. Between passes it waits on the stop event, which
 * a backend's change report wakes early.
 */
#include "device/discovery/DeviceWatcher.h"

#include "device/hid/HidBus.h"
#include "device/hid/HidDevice.h"

#include <QLoggingCategory>

namespace ravo {

namespace {
// Warning is the default minimum level, so the debug lines here are hidden unless the category is
// enabled.
Q_LOGGING_CATEGORY(lcWatcher, "ravo.device.watcher", QtWarningMsg)
}

DeviceWatcher::DeviceWatcher(DeviceSlotList& slotList, DeviceWatcherSink& sink,
                             std::shared_ptr<StopEvent> stop,
                             std::chrono::milliseconds safetyPeriod)
    : m_slots(slotList),
      m_sink(sink),
      m_stop(stop),
      m_safetyPeriod(safetyPeriod),
      m_thread(std::move(stop)) {}

DeviceWatcher::~DeviceWatcher() {
    m_thread.Stop(kStopLimit);
}

bool DeviceWatcher::Start() {
    if (m_thread.IsBusy())
        return false;
    // m_stop is the thread's own stop event.
    m_thread.Start([this](StopEvent&) { Run(); }, "ravo-watcher");
    return true;
}

void DeviceWatcher::RequestStop() {
    m_thread.RequestStop();
}

bool DeviceWatcher::WaitStopped(std::chrono::milliseconds limit) {
    return m_thread.WaitStopped(limit);
}

void DeviceWatcher::Run() {
    // Used by this thread only, for the life of the thread.
    HidDevice scanner;
    bool everyBackend = false;
    const std::shared_ptr<StopEvent> stop = m_stop;
    // The callback keeps its own shared_ptr to the stop event; waking it cuts the current wait
    // short, so a reported change starts the next pass at once.
    const auto watches = HidBus::Instance().WatchChanges([stop] { stop->Wake(); }, &everyBackend);
    bool firstPass = true;
    std::vector<std::string> refused;  // as last told to the sink
    std::vector<std::string> refusedNow;
    while (!m_stop->IsSet()) {
        m_passes.fetch_add(1);
        bool complete = true;
        refusedNow.clear();
        // With every slot claimed, no listing runs and refusedNow stays empty, so a previously
        // refused list is reported as cleared.
        if (m_slots.AnyFree())
            complete = Scan(scanner, refusedNow);
        if (refusedNow != refused && !m_stop->IsSet()) {
            refused = refusedNow;
            m_sink.OnRefusedInterfacesChanged(refused);
        }
        if (firstPass) {
            // Even when the listing failed: the window must show itself either way.
            firstPass = false;
            if (!m_stop->IsSet())
                m_sink.OnFirstScanDone();
        }
        if (m_stop->IsSet())
            break;
        CheckClaimed();
        m_sink.OnPassDone();
        // If every backend reports changes and nothing was refused, the wait is m_safetyPeriod
        // (10000 ms by default); otherwise it is 100 ms. A true result ends the loop.
        if (m_stop->WaitFor(everyBackend && complete ? m_safetyPeriod : kPeriod))
            break;
    }
    qCDebug(lcWatcher) << "抓取设备线程设定退出";
}

bool DeviceWatcher::Scan(HidDevice& scanner, std::vector<std::string>& refused) {
    // A failed listing is retried on the next pass; the watcher keeps noticing devices.
    if (!scanner.ListInterfaces()) {
        qCDebug(lcWatcher) << "listing the HID interfaces failed; retrying on the next pass";
        return false;
    }
    bool complete = true;
    DeviceSupportEntry candidate;
    const auto& table = SupportTable();
    while (const std::string* path = scanner.NextInterfacePath()) {
        if (m_stop->IsSet())
            break;
        // Parsing the path filters first, so only interfaces that have a table row and a free slot
        // get opened.
        candidate.vendorId = ParseVendorId(*path);
        candidate.productId = ParseProductId(*path);
        candidate.collectionNumber = ParseCollectionNumber(*path);
        candidate.interfaceNumber = ParseInterfaceNumber(*path);
        candidate.path = *path;

        bool rowExists = false;
        for (const DeviceSupportEntry& row : table)
            if (row.vendorId == candidate.vendorId && row.productId == candidate.productId &&
                row.collectionNumber == candidate.collectionNumber &&
                row.interfaceNumber == candidate.interfaceNumber) {
                rowExists = true;
                break;
            }
        if (!rowExists ||
            !m_slots.HasFreeSlot(candidate.vendorId, candidate.productId, candidate.interfaceNumber,
                                 candidate.collectionNumber))
            continue;

        if (!scanner.Open(*path, true, false, true, false)) {
            complete = false;  // retried on the next pass
            refused.push_back(*path);
            continue;
        }
        // Vendor and product are read again from the opened device, and usage page and usage are
        // known only from it.
        candidate.vendorId = scanner.Attributes().vendorId;
        candidate.productId = scanner.Attributes().productId;
        candidate.usagePage = scanner.Caps().usagePage;
        candidate.usage = scanner.Caps().usage;
        scanner.Close();

        int claimed = -1;
        for (const DeviceSupportEntry& row : table) {
            if (row.vendorId == candidate.vendorId && row.productId == candidate.productId &&
                row.collectionNumber == candidate.collectionNumber &&
                row.interfaceNumber == candidate.interfaceNumber &&
                row.usagePage == candidate.usagePage && row.usage == candidate.usage) {
                candidate.deviceType = row.deviceType;
                candidate.role = row.role;
                // Type and role come from the first row matching all six values. A device whose
                // usage fits no row is neither claimed nor refused.
                claimed = m_slots.Claim(candidate);
                break;
            }
        }
        if (claimed >= 0)
            m_sink.OnDeviceArrived(claimed);
    }
    scanner.ClearInterfaceList();
    return complete;
}

void DeviceWatcher::CheckClaimed() {
    const HidOpenOptions presence{false, false, false, false};
    for (const auto& [index, path] : m_slots.Claimed()) {
        if (m_stop->IsSet())
            return;
        // The open has every option off and only tests presence; a failed open counts as removal.
        if (HidBus::Instance().Open(path, presence))
            continue;  // present; the probe closes at once
        // Release fails if the slot was already freed, so OnDeviceRemoved is never sent twice for
        // one claim.
        if (m_slots.Release(index))
            m_sink.OnDeviceRemoved(static_cast<int>(index));
    }
}

}  // namespace ravo
