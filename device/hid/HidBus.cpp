/*
 * Routes listing, opening, device-node lookup and change watching over the process-wide backend
 * list, and each path goes to the first backend that Owns it. A read-capable open of a collection
 * whose backend names a node shares one HidNodeReader per (backend, node). The reader is looked up
 * in a map of weak references, and each opened collection joins it with its own report IDs. The
 * caller gets a SharedReadConnection: writes use a private write-only connection, reads come from
 * the shared reader, and the reader lives as long as any such connection holds it.
 */
#include "device/hid/HidBus.h"

#include "device/hid/HidDevice.h"
#include "device/hid/HidReportDescriptor.h"

#include <bitset>

namespace ravo {

namespace {

// A collection opened for reading: its own connection for everything but reads, which come
// from the node's shared reader.
class SharedReadConnection final : public HidConnection {
public:
    // Holding `reader` here is what keeps the node's reader alive, because HidBus's map keeps only
    // weak references.
    SharedReadConnection(std::unique_ptr<HidConnection> own,
                         std::shared_ptr<HidNodeReader::Member> member,
                         std::shared_ptr<HidNodeReader> reader)
        : m_own(std::move(own)), m_member(std::move(member)), m_reader(std::move(reader)) {}

    HidAttributes Attributes() const override { return m_own->Attributes(); }
    std::vector<uint8_t> ReportDescriptor() const override { return m_own->ReportDescriptor(); }
    HidTransferStatus Read(uint8_t* buffer, size_t length, size_t* bytesRead,
                           uint32_t timeoutMs) override {
        return m_reader->Read(*m_member, buffer, length, bytesRead, timeoutMs);
    }
    HidTransferStatus Write(const uint8_t* buffer, size_t length, size_t* bytesWritten,
                            uint32_t timeoutMs) override {
        return m_own->Write(buffer, length, bytesWritten, timeoutMs);
    }
    // Both sides are cancelled, so a Write blocked in the private connection and a Read blocked in
    // the shared reader both return.
    void Cancel() override {
        m_own->Cancel();
        m_reader->Cancel(*m_member);
    }

private:
    const std::unique_ptr<HidConnection> m_own;
    const std::shared_ptr<HidNodeReader::Member> m_member;
    const std::shared_ptr<HidNodeReader> m_reader;
};

}  // namespace

// A function-local static, built on the first call and shared by every caller after that.
HidBus& HidBus::Instance() {
    static HidBus bus;
    return bus;
}

void HidBus::SetBackends(std::vector<std::shared_ptr<HidBackend>> backends) {
    std::lock_guard lock(m_mutex);
    m_backends = std::move(backends);
}

std::vector<std::shared_ptr<HidBackend>> HidBus::Backends() const {
    std::lock_guard lock(m_mutex);
    return m_backends;
}

// Each backend lists into a fresh `listed`, and its paths are appended only when it succeeds. With
// two backends where one fails, failed=1 < 2 and the result is true, and the paths of the good one
// are kept.
bool HidBus::Enumerate(std::vector<std::string>& paths, size_t* failedBackends) const {
    // Listing may take a while on the real bus: work on a copy so SetBackends never waits.
    const auto backends = Backends();
    size_t failed = 0;
    std::vector<std::string> listed;
    for (const auto& backend : backends) {
        // What a failing listing gathered before it failed is not trusted.
        listed.clear();
        if (backend->Enumerate(listed))
            paths.insert(paths.end(), listed.begin(), listed.end());
        else
            ++failed;
    }
    if (failedBackends)
        *failedBackends = failed;
    // No backends at all counts as success with nothing listed.
    return backends.empty() || failed < backends.size();
}

std::unique_ptr<HidConnection> HidBus::Open(const std::string& path,
                                            const HidOpenOptions& options) const {
    for (const auto& backend : Backends())
        if (backend->Owns(path)) {
            const std::string node = backend->NodeOf(path);
            // Write-only, exclusive and every-collection opens, and backends without a node, get a
            // plain connection and take no part in sharing.
            if (node.empty() || !options.read || options.exclusive || options.everyCollection)
                return backend->Open(path, options);
            return OpenSharingReads(backend, node, path, options);
        }
    return nullptr;
}

std::unique_ptr<HidConnection> HidBus::OpenSharingReads(const std::shared_ptr<HidBackend>& backend,
                                                        const std::string& node,
                                                        const std::string& path,
                                                        const HidOpenOptions& options) const {
    std::shared_ptr<HidNodeReader> reader;
    {
        std::scoped_lock lock(m_readersMutex);
        // Expired entries are pruned on each call, so nodes whose readers are gone do not pile up
        // in the map.
        std::erase_if(m_readers, [](const auto& entry) { return entry.second.expired(); });
        // operator[] creates an empty weak slot for a node seen for the first time, and lock() on
        // that slot yields null.
        auto& slot = m_readers[{backend.get(), node}];
        reader = slot.lock();
        // A missing reader, or one that reports Failed, is replaced with a new one, and later
        // opens of the node join the new reader.
        if (!reader || reader->Failed()) {
            // The node reader is read-only and takes every collection's reports, because it feeds
            // all members of the node.
            HidOpenOptions nodeOptions;
            nodeOptions.read = true;
            nodeOptions.write = false;
            nodeOptions.everyCollection = true;
            reader = HidNodeReader::Open(
                [backend, path, nodeOptions] { return backend->Open(path, nodeOptions); });
            if (!reader)
                return nullptr;
            slot = reader;
        }
    }
    // Opened after the node's reader: a node that nobody reads may refuse a writer.
    HidOpenOptions ownOptions = options;
    // The private connection does not read, so it cannot take reports away from the shared reader.
    ownOptions.read = false;
    std::unique_ptr<HidConnection> own = backend->Open(path, ownOptions);
    if (!own)
        return nullptr;

    // The collection's reports: those with its report IDs, or all when the node has none.
    std::bitset<256> ids;
    bool everyReport = true;
    HidReportDescriptor descriptor;
    const uint16_t collection = ParseCollectionNumber(path);
    // No "&col" (0) and "&col01" both select the first collection, and "&col02" selects index 1.
    const size_t index = collection == 0 ? 0 : collection - 1u;
    // If the descriptor will not parse, uses no report IDs, or lacks the collection, everyReport
    // stays true and the member gets every report of the node.
    if (descriptor.Parse(own->ReportDescriptor()) && descriptor.UsesReportIds() &&
        index < descriptor.Collections().size()) {
        everyReport = false;
        for (uint8_t id : descriptor.Collections()[index].reportIds)
            ids.set(id);
    }

    auto member = reader->Join(ids, everyReport);
    return std::make_unique<SharedReadConnection>(std::move(own), std::move(member),
                                                  std::move(reader));
}

std::string HidBus::DeviceNode(const std::string& path) const {
    for (const auto& backend : Backends())
        if (backend->Owns(path))
            return backend->DeviceNode(path);
    return {};
}

// Each backend gets its own copy of the listener. Backends that return null add no handle and
// clear `everyBackend`, and an empty backend list leaves it true.
std::vector<std::shared_ptr<void>> HidBus::WatchChanges(const HidChangeListener& listener,
                                                        bool* everyBackend) const {
    std::vector<std::shared_ptr<void>> handles;
    bool all = true;
    for (const auto& backend : Backends()) {
        if (auto handle = backend->WatchChanges(listener))
            handles.push_back(std::move(handle));
        else
            all = false;
    }
    if (everyBackend)
        *everyBackend = all;
    return handles;
}

}  // namespace ravo
