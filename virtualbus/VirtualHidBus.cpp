/*
 * Provides an in-process virtual HID bus that behaves like hidraw files behind Windows-style
 * device paths. BusImpl owns the plugged devices, which it never removes. Each DeviceImpl gives
 * its interfaces paths carrying the bus and device IDs, and it tracks plug state, injected faults
 * and open connections. Input queued on an interface fans out to every reading Connection on the
 * same node, where it waits in a 64-slot ring. Writes skip the queue and go straight to the
 * device's firmware. Locks are taken bus, then device, then connection, and no device lock is held
 * while firmware runs.
 */
#include "virtualbus/VirtualHidBus.h"

#include "device/hid/HidChangeListeners.h"
#include "device/hid/HidDevice.h"
#include "device/hid/HidReportDescriptor.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace ravo::virt {

namespace {

// Every path built here carries "#ravovirt_<bus>_<device>_<index>#". The bus tag ends in '_', so
// the tag for bus 1 never matches a path of bus 12.
constexpr std::string_view kPathTag = "#ravovirt_";
// A hidraw file's queue: a ring of 64 slots of which one always stays free, so 63 unread
// reports fill it and the next report is dropped, as the kernel does.
constexpr size_t kQueueSlots = 64;
// The queue holds at most 63 reports, the 64 slots minus the one kept free.
constexpr size_t kQueueHolds = kQueueSlots - 1;
// QueueInput drops reports longer than 4096 bytes, as well as empty ones.
constexpr size_t kMaxReportBytes = 4096;

// Which reports of a node one collection's reader keeps: those with the collection's report
// IDs, or every report when the descriptor uses none (or cannot be parsed).
struct CollectionReports {
    // Starts as accept-all. ReportsOf narrows it only when the descriptor parses, uses report IDs,
    // and has the requested collection.
    bool all = true;
    std::bitset<256> ids;

    // The report ID is the report's first byte. When `all` is set, that byte is never looked at.
    bool Accepts(uint8_t reportId) const { return all || ids.test(reportId); }
};

CollectionReports ReportsOf(const VirtualInterfaceSpec& spec) {
    CollectionReports result;
    HidReportDescriptor descriptor;
    if (!descriptor.Parse(spec.reportDescriptor) || !descriptor.UsesReportIds())
        return result;
    // Collection numbers count from 1, and 0 also means the first collection: collection 2 reads
    // Collections()[1].
    const size_t index = spec.collectionNumber == 0 ? 0 : spec.collectionNumber - 1u;
    if (index >= descriptor.Collections().size())
        return result;
    result.all = false;
    for (uint8_t id : descriptor.Collections()[index].reportIds)
        result.ids.set(id);
    return result;
}

// Each bus in the process takes the next ID, so paths from two buses never collide.
std::atomic<uint32_t> g_nextBusId{1};

class DeviceImpl;

// One open interface, modelled as a file opened on its hidraw node: every report of the
// node's collections enters the file's queue, and reads pass over the other collections'
// reports. Reports wait in a fixed ring whose slots keep their capacity, so a steady exchange
// allocates nothing after the first few reports.
class Connection final : public HidConnection {
public:
    Connection(std::shared_ptr<DeviceImpl> device, size_t index, HidOpenOptions options,
               CollectionReports accepted);
    ~Connection() override;

    HidAttributes Attributes() const override;
    std::vector<uint8_t> ReportDescriptor() const override;
    HidTransferStatus Read(uint8_t* buffer, size_t length, size_t* bytesRead,
                           uint32_t timeoutMs) override;
    HidTransferStatus Write(const uint8_t* buffer, size_t length, size_t* bytesWritten,
                            uint32_t timeoutMs) override;
    void Cancel() override;

    // Called by the device under its own lock.
    void Deliver(std::span<const uint8_t> report);
    void MarkGone();
    const HidOpenOptions& Options() const { return m_options; }

private:
    // Waits until `ready` holds, the connection is cancelled or gone, or the timeout passes.
    template <typename Ready>
    HidTransferStatus Wait(std::unique_lock<std::mutex>& lock, uint32_t timeoutMs, Ready ready);

    // Drops the other collections' reports at the front of the queue, as a read does.
    void SkipOtherCollections();

    // Holding the device keeps it, its firmware and its state alive until every connection is
    // destroyed, even after the bus drops its reference.
    const std::shared_ptr<DeviceImpl> m_device;
    const size_t m_index;
    const HidOpenOptions m_options;
    const CollectionReports m_accepted;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Guarded by m_mutex:
    std::array<std::vector<uint8_t>, kQueueSlots> m_ring;
    // The oldest unread report is in m_ring[m_head], and the reports that follow it sit in order
    // after it, wrapping round the ring.
    size_t m_head = 0;
    size_t m_count = 0;
    // Never reset: once cancelled, every later read and write returns Cancelled, and Deliver stops
    // queueing.
    bool m_cancelled = false;
    // Also never reset, so a replug leaves existing connections failing and a new Open is needed.
    bool m_gone = false;
};

class DeviceImpl final : public VirtualDevice, public std::enable_shared_from_this<DeviceImpl> {
public:
    DeviceImpl(uint32_t busId, uint32_t deviceId, std::vector<VirtualInterfaceSpec> specs,
               std::shared_ptr<VirtualFirmware> firmware)
        : m_specs(std::move(specs)), m_firmware(std::move(firmware)), m_state(m_specs.size()) {
        for (size_t i = 0; i < m_specs.size(); ++i) {
            const VirtualInterfaceSpec& spec = m_specs[i];
            // The collections of one USB interface share its node.
            size_t node = i;
            // Interfaces with equal interface numbers share the node of the first one. For
            // interface numbers 1, 1 and 2 the nodes are 0, 0 and 2.
            for (size_t j = 0; j < i; ++j)
                if (m_specs[j].interfaceNumber == spec.interfaceNumber) {
                    node = m_nodes[j];
                    break;
                }
            m_nodes.push_back(node);
            m_accepted.push_back(ReportsOf(spec));
            // With headset values, bus 1, device 1 and index 0, the path is
            // \\?\hid#vid_0c76&pid_1630&mi_03#ravovirt_1_1_0#{...}.
            char buffer[160];
            if (spec.collectionNumber != 0)
                std::snprintf(buffer, sizeof buffer,
                              "\\\\?\\hid#vid_%04x&pid_%04x&mi_%02x&col%02x#ravovirt_%u_%u_%zu#"
                              "{4d1e55b2-f16f-11cf-88cb-001111000030}",
                              spec.vendorId, spec.productId, spec.interfaceNumber,
                              spec.collectionNumber, busId, deviceId, i);
            else
                std::snprintf(buffer, sizeof buffer,
                              "\\\\?\\hid#vid_%04x&pid_%04x&mi_%02x#ravovirt_%u_%u_%zu#"
                              "{4d1e55b2-f16f-11cf-88cb-001111000030}",
                              spec.vendorId, spec.productId, spec.interfaceNumber, busId, deviceId,
                              i);
            m_paths.emplace_back(buffer);
        }
    }

    size_t InterfaceCount() const override { return m_specs.size(); }
    // The first interface of the node that `index` belongs to.
    size_t NodeOf(size_t index) const { return index < m_nodes.size() ? m_nodes[index] : index; }
    std::string Path(size_t index) const override {
        return index < m_paths.size() ? m_paths[index] : std::string();
    }
    const VirtualInterfaceSpec& Spec(size_t index) const override {
        static const VirtualInterfaceSpec none;
        return index < m_specs.size() ? m_specs[index] : none;
    }

    void QueueInput(size_t index, std::span<const uint8_t> report) override {
        // These checks run before the lock is taken, so rejected reports cost no locking.
        if (report.empty() || report.size() > kMaxReportBytes)
            return;
        std::lock_guard lock(m_mutex);
        // Unplugged or Silent interfaces drop input. Write-only connections never receive it.
        if (index >= m_state.size() || !m_state[index].plugged ||
            m_state[index].fault == InterfaceFault::Silent)
            return;
        // Every file open on the node receives the report, whichever collection it serves.
        for (size_t i = 0; i < m_state.size(); ++i) {
            // Delivery happens under m_mutex and takes each connection's lock inside it, which is
            // the documented lock order. Filtering by collection waits until the report is read.
            if (m_nodes[i] != m_nodes[index])
                continue;
            for (Connection* connection : m_state[i].connections)
                if (connection->Options().read)
                    connection->Deliver(report);
        }
    }

    void SetFault(size_t index, InterfaceFault fault) override {
        std::lock_guard lock(m_mutex);
        if (index < m_state.size())
            m_state[index].fault = fault;
    }

    InterfaceFault Fault(size_t index) const override {
        std::lock_guard lock(m_mutex);
        return index < m_state.size() ? m_state[index].fault : InterfaceFault::None;
    }

    bool IsPlugged(size_t index) const override {
        std::lock_guard lock(m_mutex);
        return index < m_state.size() && m_state[index].plugged;
    }

    size_t OpenCount(size_t index) const override {
        std::lock_guard lock(m_mutex);
        return index < m_state.size() ? m_state[index].connections.size() : 0;
    }

    void SetPlugged(size_t index, bool plugged) {
        std::lock_guard lock(m_mutex);
        if (index >= m_state.size())
            return;
        m_state[index].plugged = plugged;
        // Unplugging wakes blocked readers and writers with Failed. Plugging back in only resets
        // the flag, so old connections stay gone.
        if (!plugged)
            for (Connection* connection : m_state[index].connections)
                connection->MarkGone();
    }

    std::unique_ptr<HidConnection> Open(size_t index, const HidOpenOptions& options) {
        std::lock_guard lock(m_mutex);
        if (index >= m_state.size() || !m_state[index].plugged)
            return nullptr;
        State& state = m_state[index];
        const bool access = options.read || options.write;
        // HeldExclusively refuses any open that reads or writes. An open with neither passes, as a
        // presence check does.
        if (access && state.fault == InterfaceFault::HeldExclusively)
            return nullptr;
        if (options.read && state.fault == InterfaceFault::NoReadAccess)
            return nullptr;
        // Sharing as Windows checks it: an exclusive open admits no other writer, and no one
        // else may open while a writer-excluding open is held (presence checks still pass).
        if (access) {
            for (Connection* other : state.connections) {
                const HidOpenOptions& o = other->Options();
                // An existing read-only exclusive open refuses a new writer but admits a new
                // reader. A new exclusive open is refused while any writer is open.
                if ((o.exclusive && options.write) || (options.exclusive && o.write))
                    return nullptr;
            }
        }
        // everyCollection uses a default CollectionReports, so that connection reads every report
        // of the node.
        auto connection = std::make_unique<Connection>(
            shared_from_this(), index, options,
            options.everyCollection ? CollectionReports{} : m_accepted[index]);
        // Only a raw pointer is kept here. The connection's destructor removes it through Detach,
        // so the list never holds a destroyed connection.
        state.connections.push_back(connection.get());
        return connection;
    }

    void Detach(Connection* connection, size_t index) {
        std::lock_guard lock(m_mutex);
        auto& list = m_state[index].connections;
        list.erase(std::remove(list.begin(), list.end(), connection), list.end());
    }

    std::shared_ptr<VirtualFirmware> Firmware() const { return m_firmware; }

    // Unplugged interfaces are left out, which makes them disappear from Enumerate.
    bool AppendPluggedPaths(std::vector<std::string>& paths) const {
        std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < m_state.size(); ++i)
            if (m_state[i].plugged)
                paths.push_back(m_paths[i]);
        return true;
    }

private:
    struct State {
        bool plugged = true;
        InterfaceFault fault = InterfaceFault::None;
        std::vector<Connection*> connections;  // each removes itself when destroyed
    };

    const std::vector<VirtualInterfaceSpec> m_specs;
    std::vector<std::string> m_paths;  // fixed after construction
    std::vector<size_t> m_nodes;       // fixed after construction: first interface of the node
    std::vector<CollectionReports> m_accepted;  // fixed after construction
    const std::shared_ptr<VirtualFirmware> m_firmware;

    // Lock order: m_mutex, then a connection's mutex. Never held while firmware runs.
    mutable std::mutex m_mutex;
    std::vector<State> m_state;  // guarded by m_mutex
};

Connection::Connection(std::shared_ptr<DeviceImpl> device, size_t index, HidOpenOptions options,
                       CollectionReports accepted)
    : m_device(std::move(device)), m_index(index), m_options(options), m_accepted(accepted) {}

Connection::~Connection() {
    m_device->Detach(this, m_index);
}

HidAttributes Connection::Attributes() const {
    const VirtualInterfaceSpec& spec = m_device->Spec(m_index);
    return HidAttributes{spec.vendorId, spec.productId, spec.version};
}

std::vector<uint8_t> Connection::ReportDescriptor() const {
    return m_device->Spec(m_index).reportDescriptor;
}

template <typename Ready>
HidTransferStatus Connection::Wait(std::unique_lock<std::mutex>& lock, uint32_t timeoutMs,
                                   Ready ready) {
    // With timeout 0 nothing waits, and `ready` is checked once. Cancellation is reported before
    // gone, and gone before readiness.
    const auto done = [&] { return m_cancelled || m_gone || ready(); };
    if (timeoutMs == kInfiniteTimeout)
        m_changed.wait(lock, done);
    else if (timeoutMs > 0)  // a poll only looks
        m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
    if (m_cancelled)
        return HidTransferStatus::Cancelled;
    if (m_gone)
        return HidTransferStatus::Failed;
    return ready() ? HidTransferStatus::Ok : HidTransferStatus::TimedOut;
}

void Connection::SkipOtherCollections() {
    // Reports are never empty, since QueueInput rejects empty ones, so front() always reads a
    // report ID. This runs inside the Wait predicate while m_mutex is held.
    while (m_count > 0 && !m_accepted.Accepts(m_ring[m_head].front())) {
        m_head = (m_head + 1) % kQueueSlots;
        --m_count;
    }
}

HidTransferStatus Connection::Read(uint8_t* buffer, size_t length, size_t* bytesRead,
                                   uint32_t timeoutMs) {
    if (bytesRead)
        *bytesRead = 0;
    if (!m_options.read || !buffer)
        return HidTransferStatus::Failed;
    std::unique_lock lock(m_mutex);
    const HidTransferStatus status = Wait(lock, timeoutMs, [this] {
        SkipOtherCollections();
        return m_count > 0;
    });
    if (status != HidTransferStatus::Ok)
        return status;
    const std::vector<uint8_t>& report = m_ring[m_head];
    // A buffer shorter than the report gets only its first `length` bytes. The rest is discarded
    // because the slot is consumed anyway.
    const size_t n = std::min(length, report.size());
    std::copy_n(report.begin(), n, buffer);
    m_head = (m_head + 1) % kQueueSlots;
    --m_count;
    if (bytesRead)
        *bytesRead = n;
    return HidTransferStatus::Ok;
}

HidTransferStatus Connection::Write(const uint8_t* buffer, size_t length, size_t* bytesWritten,
                                    uint32_t timeoutMs) {
    if (bytesWritten)
        *bytesWritten = 0;
    if (!m_options.write || !buffer || length == 0)
        return HidTransferStatus::Failed;
    {
        // The connection lock is released before the fault lookup and the firmware call, so the
        // firmware can queue input back onto this device without taking the locks in the wrong
        // order.
        std::unique_lock lock(m_mutex);
        if (m_cancelled)
            return HidTransferStatus::Cancelled;
        if (m_gone)
            return HidTransferStatus::Failed;
    }
    const InterfaceFault fault = m_device->Fault(m_index);
    if (fault == InterfaceFault::WriteStalls) {
        std::unique_lock lock(m_mutex);
        // The predicate never holds, so a stalled write ends only as TimedOut (at once for timeout
        // 0), Cancelled, or Failed after an unplug.
        return Wait(lock, timeoutMs, [] { return false; });
    }
    // A Silent interface swallows the write, and so does a device without firmware: both report
    // the full length written.
    if (fault != InterfaceFault::Silent) {
        if (auto firmware = m_device->Firmware())
            if (!firmware->OnOutputReport(*m_device, m_index, {buffer, length}))
                return HidTransferStatus::Failed;
    }
    if (bytesWritten)
        *bytesWritten = length;
    return HidTransferStatus::Ok;
}

void Connection::Cancel() {
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    m_changed.notify_all();
}

void Connection::Deliver(std::span<const uint8_t> report) {
    std::lock_guard lock(m_mutex);
    if (m_gone || m_cancelled)
        return;
    // When full, the newest report is lost rather than the oldest.
    if (m_count == kQueueHolds)
        return;  // full: the new report is lost, as on a hidraw node
    // The slot after the last report is used. For head 60 and count 5 it is slot 1. assign reuses
    // the slot's existing capacity.
    m_ring[(m_head + m_count) % kQueueSlots].assign(report.begin(), report.end());
    ++m_count;
    m_changed.notify_all();
}

void Connection::MarkGone() {
    std::lock_guard lock(m_mutex);
    m_gone = true;
    m_changed.notify_all();
}

class BusImpl final : public VirtualHidBus {
public:
    BusImpl() : m_busId(g_nextBusId.fetch_add(1)) {
        m_tag = std::string(kPathTag) + std::to_string(m_busId) + "_";
    }

    bool Enumerate(std::vector<std::string>& paths) override {
        m_enumerations.fetch_add(1);
        for (const auto& device : Devices())
            device->AppendPluggedPaths(paths);
        return true;
    }

    // Matches on the bus tag alone. Open and NodeOf also check that the device and interface
    // exist.
    bool Owns(const std::string& path) const override {
        return path.find(m_tag) != std::string::npos;
    }

    std::unique_ptr<HidConnection> Open(const std::string& path,
                                        const HidOpenOptions& options) override {
        size_t index = 0;
        const std::shared_ptr<DeviceImpl> device = DeviceOf(path, &index);
        return device ? device->Open(index, options) : nullptr;
    }

    std::string NodeOf(const std::string& path) const override {
        size_t index = 0;
        unsigned deviceId = 0;
        const std::shared_ptr<DeviceImpl> device = DeviceOf(path, &index, &deviceId);
        if (!device)
            return {};
        // Interfaces that share a node give the same string, for example "#ravovirt_1_3_0" for
        // both collections of one interface of device 3.
        return m_tag + std::to_string(deviceId) + "_" + std::to_string(device->NodeOf(index));
    }

    std::shared_ptr<VirtualDevice> Plug(std::vector<VirtualInterfaceSpec> interfaces,
                                        std::shared_ptr<VirtualFirmware> firmware) override {
        std::shared_ptr<DeviceImpl> device;
        {
            std::lock_guard lock(m_mutex);
            // IDs are the position in m_devices plus one. Devices are never removed, so an ID
            // keeps naming the same device.
            const auto deviceId = static_cast<uint32_t>(m_devices.size() + 1);
            device =
                std::make_shared<DeviceImpl>(m_busId, deviceId, std::move(interfaces), firmware);
            m_devices.push_back(device);
        }
        // OnAttached runs outside the bus lock and receives a weak_ptr, so the firmware does not
        // keep the device alive.
        if (firmware)
            firmware->OnAttached(std::weak_ptr<VirtualDevice>(device));
        m_changeListeners.NotifyAll();
        return device;
    }

    // Unplug only marks the device's interfaces. The device keeps its ID and can be replugged.
    void Unplug(const std::shared_ptr<VirtualDevice>& device) override { SetAll(device, false); }
    void Replug(const std::shared_ptr<VirtualDevice>& device) override { SetAll(device, true); }

    void UnplugInterface(const std::shared_ptr<VirtualDevice>& device, size_t index) override {
        if (auto impl = Find(device)) {
            impl->SetPlugged(index, false);
            m_changeListeners.NotifyAll();
        }
    }

    void ReplugInterface(const std::shared_ptr<VirtualDevice>& device, size_t index) override {
        if (auto impl = Find(device)) {
            impl->SetPlugged(index, true);
            m_changeListeners.NotifyAll();
        }
    }

    std::shared_ptr<void> WatchChanges(HidChangeListener listener) override {
        return m_changeListeners.Add(std::move(listener));
    }

    uint64_t EnumerationCount() const override { return m_enumerations.load(); }

private:
    // The device a path of this bus names, and the interface's index in it.
    std::shared_ptr<DeviceImpl> DeviceOf(const std::string& path, size_t* index,
                                         unsigned* id = nullptr) const {
        const size_t at = path.find(m_tag);
        if (at == std::string::npos)
            return nullptr;
        unsigned deviceId = 0;
        // After the tag "#ravovirt_1_", the text "3_1#..." gives device 3 and interface 1.
        if (std::sscanf(path.c_str() + at + m_tag.size(), "%u_%zu", &deviceId, index) != 2)
            return nullptr;
        std::shared_ptr<DeviceImpl> device;
        {
            std::lock_guard lock(m_mutex);
            if (deviceId == 0 || deviceId > m_devices.size())
                return nullptr;
            device = m_devices[deviceId - 1];
        }
        if (id)
            *id = deviceId;
        // Rebuilding the full path rejects paths whose other parts do not match, such as a wrong
        // vendor ID or an index past the last interface.
        return device->Path(*index) == path ? device : nullptr;
    }

    // Returns a copy, so Enumerate takes each device's lock without holding the bus lock.
    std::vector<std::shared_ptr<DeviceImpl>> Devices() const {
        std::lock_guard lock(m_mutex);
        return m_devices;
    }

    // Only devices of this bus are touched.
    std::shared_ptr<DeviceImpl> Find(const std::shared_ptr<VirtualDevice>& device) const {
        // Matching is by pointer, so a device from another bus is found here only if it was
        // plugged into this bus, and otherwise is ignored.
        std::lock_guard lock(m_mutex);
        for (const auto& d : m_devices)
            if (d == device)
                return d;
        return nullptr;
    }

    void SetAll(const std::shared_ptr<VirtualDevice>& device, bool plugged) {
        if (auto impl = Find(device)) {
            for (size_t i = 0; i < impl->InterfaceCount(); ++i)
                impl->SetPlugged(i, plugged);
            m_changeListeners.NotifyAll();
        }
    }

    const uint32_t m_busId;
    std::string m_tag;  // fixed after construction
    std::atomic<uint64_t> m_enumerations{0};
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<DeviceImpl>> m_devices;  // guarded by m_mutex; ID = index + 1
    HidChangeListeners m_changeListeners;
};

}  // namespace

// Each call makes an independent bus with its own ID, devices and listeners.
std::shared_ptr<VirtualHidBus> VirtualHidBus::Create() {
    return std::make_shared<BusImpl>();
}

}  // namespace ravo::virt
