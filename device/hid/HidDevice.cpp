/*
 * Wraps one HID interface opened through HidBus. It lists interface paths for iteration, opens a
 * path and parses its report descriptor, and picks the top-level collection named by "&col". It
 * checks the field-array sizes against limits before it builds the caps, the zeroed report buffers
 * and the per-type field arrays. The connection pointer is published last, under a mutex; reads
 * and writes copy it out, so Close on another thread can cancel them. ExtractUsages decodes a
 * received report into those field arrays.
 */
#include "device/hid/HidDevice.h"

#include "device/hid/HidBus.h"
#include "device/hid/HidReportDescriptor.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cctype>
#include <map>

namespace ravo {

namespace {

// Messages below warning level are off by default, so the qCDebug lines show only when debug
// output is enabled for this category.
Q_LOGGING_CATEGORY(lcHid, "ravo.device.hid", QtWarningMsg)

const char* TypeName(HidReportType type) {
    switch (type) {
        case HidReportType::Input:
            return "input";
        case HidReportType::Output:
            return "output";
        case HidReportType::Feature:
            break;
    }
    return "feature";
}

// Sizes of one report type's field array, counted wide so that no descriptor can wrap them.
struct FieldArraySize {
    uint64_t fields = 0;
    uint64_t usageSlots = 0;                  // over all button fields
    std::map<uint16_t, uint64_t> listLength;  // usage-list length by usage page
};

// Each button field later gets a usage list as long as its page's total report count, so slots add
// that total once per field. For example, page-9 caps with counts 3 and 5 plus a page-1 cap with
// count 2 give lists {9:8, 1:2}, 3 fields and 8+8+2=18 slots; a value cap over 0x30..0x32 then
// adds 3 fields.
FieldArraySize MeasureFields(const HidCollectionReports& reports) {
    FieldArraySize size;
    for (const HidButtonCaps& cap : reports.buttonCaps)
        size.listLength[cap.usagePage] += cap.reportCount;
    size.fields = reports.buttonCaps.size();
    for (const HidButtonCaps& cap : reports.buttonCaps)
        size.usageSlots += size.listLength[cap.usagePage];
    for (const HidValueCaps& cap : reports.valueCaps)
        size.fields += uint64_t{cap.usageMax} - cap.usageMin + 1;
    return size;
}

// Finds the first case-insensitive match of `marker`, then reads hex digits up to the first
// non-hex character. For example, "&mi_01&Col02#" with "&col" gives 2. It returns 0 when the
// marker is absent or no digit follows it, and "vid_12345" keeps only 0x2345.
uint16_t ParseHexAfter(std::string_view path, std::string_view marker) {
    auto it =
        std::search(path.begin(), path.end(), marker.begin(), marker.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) ==
                   std::tolower(static_cast<unsigned char>(b));
        });
    if (it == path.end())
        return 0;
    it += static_cast<std::ptrdiff_t>(marker.size());
    uint16_t value = 0;  // wraps: only the low 16 bits of the number are kept
    for (; it != path.end(); ++it) {
        const unsigned char c = static_cast<unsigned char>(*it);
        if (!std::isxdigit(c))
            break;
        const int digit = std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10;
        value = static_cast<uint16_t>(value * 16 + digit);
    }
    return value;
}

}  // namespace

uint16_t ParseVendorId(std::string_view path) {
    return ParseHexAfter(path, "vid_");
}
uint16_t ParseProductId(std::string_view path) {
    return ParseHexAfter(path, "pid_");
}
uint16_t ParseInterfaceNumber(std::string_view path) {
    return ParseHexAfter(path, "&mi_");
}
uint16_t ParseCollectionNumber(std::string_view path) {
    return ParseHexAfter(path, "&col");
}

struct HidDevice::Impl {
    std::vector<std::string> paths;
    size_t cursor = 0;

    HidOpenOptions options;

    // Guards only the connection pointer: a reader holds its own reference while it waits, so
    // Close from another thread can cancel and drop the connection without waiting for it.
    mutable std::mutex connectionMutex;
    std::shared_ptr<HidConnection> connection;

    HidReportDescriptor descriptor;
    // Points into descriptor.Collections(), so the descriptor must not be replaced while this
    // still points at it; Close clears it first.
    const HidTopLevelCollection* collection = nullptr;  // into descriptor while open

    struct PerType {
        std::vector<uint8_t> buffer;
        std::vector<ReportField> fields;
    };
    // Indexed by static_cast<size_t>(HidReportType), and Open walks indices 0..2 as the three
    // types.
    std::array<PerType, 3> reports;
};

HidDevice::HidDevice() : m_impl(std::make_unique<Impl>()) {}

// Close cancels any transfer still running on another thread before the members go away.
HidDevice::~HidDevice() {
    Close();
    ClearInterfaceList();
}

// The old list is dropped first, so when every backend fails the device is left with an empty
// list; a partial failure still succeeds.
bool HidDevice::ListInterfaces() {
    ClearInterfaceList();
    std::vector<std::string> paths;
    if (!HidBus::Instance().Enumerate(paths))
        return false;
    m_impl->paths = std::move(paths);
    m_impl->cursor = 0;
    return true;
}

// Returns a pointer into the list that stays valid until the list is cleared or rebuilt. Each call
// advances the cursor, and the result is null after the last path.
const std::string* HidDevice::NextInterfacePath() {
    if (m_impl->cursor >= m_impl->paths.size())
        return nullptr;
    return &m_impl->paths[m_impl->cursor++];
}

void HidDevice::ClearInterfaceList() {
    m_impl->paths.clear();
    m_impl->paths.shrink_to_fit();
    m_impl->cursor = 0;
}

bool HidDevice::IsOpen() const {
    std::lock_guard lock(m_impl->connectionMutex);
    return m_impl->connection != nullptr;
}

// The pointer is swapped out under the lock and cancelled outside it, so IsOpen and the transfer
// methods are not held up by Cancel. The parsed state is then reset, with `collection` cleared
// before the descriptor it points into.
void HidDevice::Close() {
    std::shared_ptr<HidConnection> connection;
    {
        std::lock_guard lock(m_impl->connectionMutex);
        connection.swap(m_impl->connection);
    }
    // A transfer still inside the connection returns Cancelled and drops the last reference.
    if (connection)
        connection->Cancel();
    connection.reset();
    for (auto& perType : m_impl->reports) {
        perType.buffer = {};
        perType.fields = {};
    }
    m_impl->collection = nullptr;
    m_impl->descriptor = HidReportDescriptor();
    m_caps = HidCaps();
    m_attributes = HidAttributes();
    m_interfaceNumber = 0;
    m_collectionNumber = 0;
}

bool HidDevice::Open(std::string_view path, bool read, bool write, bool overlapped,
                     bool exclusive) {
    // The options are stored before Close, which leaves them alone. Close resets everything else,
    // so a failed Open always leaves a closed device.
    m_impl->options = HidOpenOptions{read, write, overlapped, exclusive};
    Close();
    m_openError.clear();
    // Windows paths fit 259 characters; a longer one cannot name an interface.
    if (path.size() > kMaxDevicePathLength || path.empty()) {
        // Cleared so that a rejected path does not leave the previous path behind.
        m_openedPath.clear();
        return false;
    }
    m_openedPath.assign(path);

    std::shared_ptr<HidConnection> connection =
        HidBus::Instance().Open(m_openedPath, m_impl->options);
    if (!connection)
        return false;

    // Capabilities: the collection named by the path's "&col" number, else the only one.
    std::string parseError;
    if (!m_impl->descriptor.Parse(connection->ReportDescriptor(), &parseError)) {
        m_openError = "report descriptor refused: " + parseError;
        qCDebug(lcHid) << m_openedPath.c_str() << m_openError.c_str();
        return false;
    }
    const auto& collections = m_impl->descriptor.Collections();
    const uint16_t collectionNumber = ParseCollectionNumber(m_openedPath);
    const size_t index = collectionNumber == 0 ? 0 : collectionNumber - 1u;
    // A path naming a missing collection fails with m_openError left empty, and the parsed
    // descriptor is dropped.
    if (index >= collections.size()) {
        m_impl->descriptor = HidReportDescriptor();
        return false;
    }
    const HidTopLevelCollection& top = collections[index];
    std::array<FieldArraySize, 3> sizes;
    // All three types are checked before any state is built, so a refusal leaves no half-filled
    // caps or fields.
    for (size_t t = 0; t < 3; ++t) {
        const auto type = static_cast<HidReportType>(t);
        sizes[t] = MeasureFields(top.Reports(type));
        if (sizes[t].fields > kMaxReportFields || sizes[t].usageSlots > kMaxReportUsageSlots) {
            m_openError = "report descriptor refused: its " + std::string(TypeName(type)) +
                          " reports need " + std::to_string(sizes[t].fields) + " fields and " +
                          std::to_string(sizes[t].usageSlots) + " usage-list entries (at most " +
                          std::to_string(kMaxReportFields) + " and " +
                          std::to_string(kMaxReportUsageSlots) + ")";
            qCDebug(lcHid) << m_openedPath.c_str() << m_openError.c_str();
            m_impl->descriptor = HidReportDescriptor();
            return false;
        }
    }
    m_impl->collection = &top;
    m_attributes = connection->Attributes();

    m_caps = HidCaps();
    m_caps.usage = top.usage;
    m_caps.usagePage = top.usagePage;
    m_caps.inputReportByteLength = top.Reports(HidReportType::Input).byteLength;
    m_caps.outputReportByteLength = top.Reports(HidReportType::Output).byteLength;
    m_caps.featureReportByteLength = top.Reports(HidReportType::Feature).byteLength;
    m_caps.numberLinkCollectionNodes = top.linkCollectionNodes;
    // Counts saturate instead of wrapping, so 70000 caps report 65535.
    const auto count = [](size_t n) { return static_cast<uint16_t>(std::min<size_t>(n, 0xFFFF)); };
    const HidCollectionReports& in = top.Reports(HidReportType::Input);
    const HidCollectionReports& out = top.Reports(HidReportType::Output);
    const HidCollectionReports& feature = top.Reports(HidReportType::Feature);
    m_caps.numberInputButtonCaps = count(in.buttonCaps.size());
    m_caps.numberInputValueCaps = count(in.valueCaps.size());
    m_caps.numberInputDataIndices = in.dataIndices;
    m_caps.numberOutputButtonCaps = count(out.buttonCaps.size());
    m_caps.numberOutputValueCaps = count(out.valueCaps.size());
    m_caps.numberOutputDataIndices = out.dataIndices;
    m_caps.numberFeatureButtonCaps = count(feature.buttonCaps.size());
    m_caps.numberFeatureValueCaps = count(feature.valueCaps.size());
    m_caps.numberFeatureDataIndices = feature.dataIndices;

    for (size_t t = 0; t < 3; ++t) {
        const auto type = static_cast<HidReportType>(t);
        const HidCollectionReports& reports = top.Reports(type);
        Impl::PerType& perType = m_impl->reports[t];
        // Each report type gets a zeroed buffer of its byte length, one field per button cap, and
        // one field per usage in each value cap's range.
        perType.buffer.assign(reports.byteLength, 0);
        perType.fields.clear();
        perType.fields.reserve(static_cast<size_t>(sizes[t].fields));
        for (const HidButtonCaps& cap : reports.buttonCaps) {
            ReportField field;
            field.isButton = true;
            field.usagePage = cap.usagePage;
            field.reportId = cap.reportId;
            field.lowestUsage = cap.usageMin;
            field.highestUsage = cap.usageMax;
            // Every button field on a page gets a list long enough for all of that page's usages,
            // because HidGetUsages returns the whole page; ExtractUsages then keeps only the
            // field's range.
            field.usageListCapacity = static_cast<uint32_t>(sizes[t].listLength[cap.usagePage]);
            field.usages.assign(field.usageListCapacity, 0);
            perType.fields.push_back(std::move(field));
        }
        for (const HidValueCaps& cap : reports.valueCaps) {
            // Counting in 32 bits lets a range that ends at 0xFFFF terminate.
            for (uint32_t usage = cap.usageMin; usage <= cap.usageMax; ++usage) {
                ReportField field;
                field.usagePage = cap.usagePage;
                field.reportId = cap.reportId;
                field.usage = static_cast<uint16_t>(usage);
                perType.fields.push_back(std::move(field));
            }
        }
    }
    m_interfaceNumber = ParseInterfaceNumber(m_openedPath);
    m_collectionNumber = collectionNumber;

    // Published last, so IsOpen and the transfer methods see a connection only once caps, fields
    // and collection are complete.
    std::lock_guard lock(m_impl->connectionMutex);
    m_impl->connection = std::move(connection);
    return true;
}

// `*bytes` starts at 0 for early failures and afterwards holds whatever moved, even when the
// status is not Ok. The local reference keeps the connection alive while Close cancels it.
bool HidDevice::ReadReport(uint8_t* buffer, uint32_t length, uint32_t* bytes, uint32_t timeoutMs) {
    if (bytes)
        *bytes = 0;
    std::shared_ptr<HidConnection> connection;
    {
        std::lock_guard lock(m_impl->connectionMutex);
        connection = m_impl->connection;
    }
    if (!connection || !buffer)
        return false;
    size_t moved = 0;
    const HidTransferStatus status = connection->Read(buffer, length, &moved, timeoutMs);
    if (bytes)
        *bytes = static_cast<uint32_t>(moved);
    return status == HidTransferStatus::Ok;
}

bool HidDevice::WriteReport(const uint8_t* buffer, uint32_t length, uint32_t* bytes,
                            uint32_t timeoutMs) {
    if (bytes)
        *bytes = 0;
    std::shared_ptr<HidConnection> connection;
    {
        std::lock_guard lock(m_impl->connectionMutex);
        connection = m_impl->connection;
    }
    if (!connection || !buffer)
        return false;
    size_t moved = 0;
    const HidTransferStatus status = connection->Write(buffer, length, &moved, timeoutMs);
    if (bytes)
        *bytes = static_cast<uint32_t>(moved);
    return status == HidTransferStatus::Ok;
}

bool HidDevice::SetOutputReport(const uint8_t* report, uint32_t length, uint32_t timeoutMs) {
    // Only lengths from 1 to the output report length are accepted, and success needs every byte
    // to be written.
    if (report == nullptr || length == 0 || length > m_caps.outputReportByteLength)
        return false;
    uint32_t written = 0;
    return WriteReport(report, length, &written, timeoutMs) && written == length;
}

// The first byte is taken as the report ID, and only fields with that ID are touched. The method
// fails on a closed device, a null report, a zero length, or a value field whose status is neither
// success nor NotImplemented. Fields decoded before such a failure keep their isSet.
bool HidDevice::ExtractUsages(const uint8_t* report, uint32_t length, HidReportType type,
                              ReportField* fields, size_t fieldCount) {
    const HidTopLevelCollection* top = m_impl->collection;
    if (!top || !report || length == 0)
        return false;
    const std::span<const uint8_t> bytes(report, length);
    const uint32_t reportId = report[0];
    for (size_t i = 0; i < fieldCount; ++i) {
        ReportField& field = fields[i];
        if (field.reportId != reportId)
            continue;
        if (field.isButton) {
            uint32_t count = static_cast<uint32_t>(
                std::min<size_t>(field.usageListCapacity, field.usages.size()));
            const uint32_t capacity = count;
            field.status =
                HidGetUsages(*top, type, field.usagePage, bytes, field.usages.data(), &count);
            // Keep the usages this field covers, in order; a 0 ends a short list.
            uint32_t kept = 0;
            for (uint32_t j = 0; j < count; ++j) {
                const uint16_t usage = field.usages[j];
                if (usage >= field.lowestUsage && usage <= field.highestUsage)
                    field.usages[kept++] = usage;
            }
            if (kept < capacity)
                field.usages[kept] = 0;
        } else {
            uint32_t raw = 0;
            field.status = HidGetUsageValue(*top, type, field.usagePage, field.usage, bytes, &raw);
            // A field too wide to decode is passed over; the others are still decoded.
            if (field.status == kHidStatusNotImplemented)
                continue;
            if (field.status != kHidStatusSuccess)
                return false;
            field.rawValue = raw;
            int32_t scaled = 0;
            field.status =
                HidGetScaledUsageValue(*top, type, field.usagePage, field.usage, bytes, &scaled);
            // When scaling fails, rawValue is still updated but scaledValue keeps its previous
            // value.
            if (field.status == kHidStatusSuccess)
                field.scaledValue = scaled;
        }
        field.isSet = true;
    }
    return true;
}

// Null when the collection has no reports of this type or the device is closed.
uint8_t* HidDevice::ReportBuffer(HidReportType type) {
    auto& buffer = m_impl->reports[static_cast<size_t>(type)].buffer;
    return buffer.empty() ? nullptr : buffer.data();
}

uint32_t HidDevice::ReportBufferLength(HidReportType type) const {
    return static_cast<uint32_t>(m_impl->reports[static_cast<size_t>(type)].buffer.size());
}

ReportField* HidDevice::Fields(HidReportType type) {
    auto& fields = m_impl->reports[static_cast<size_t>(type)].fields;
    return fields.empty() ? nullptr : fields.data();
}

size_t HidDevice::FieldCount(HidReportType type) const {
    return m_impl->reports[static_cast<size_t>(type)].fields.size();
}

}  // namespace ravo
