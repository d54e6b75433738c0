/*
 * Parses a HID report descriptor into per-top-level-collection capabilities and decodes reports
 * with them. ParseItems walks the short items, keeping the global state (saved and restored by
 * Push and Pop) and the local usages, which each main item consumes and clears. Input, Output and
 * Feature items inside a collection become button or value caps, whose bit offsets come from a
 * running bit count per report type and report ID over the whole descriptor; byte lengths are set
 * after the walk. HidGetUsages, HidGetUsageValue and HidGetScaledUsageValue read a report's bits
 * through those caps and return HID status codes, so they need a collection from a successful
 * Parse.
 */
#include "device/hid/HidReportDescriptor.h"

#include <algorithm>
#include <map>
#include <set>

namespace ravo {

namespace {

// Bounds on counts taken from the device-supplied descriptor, so that a malformed one is refused
// instead of growing vectors or bit offsets without limit.
constexpr size_t kMaxUsageEntries = 1024;
constexpr size_t kMaxStackDepth = 16;
constexpr size_t kMaxCollectionDepth = 32;
constexpr uint32_t kMaxReportCount = 4096;
// At most 4096 bytes of fields per report type and report ID.
constexpr uint32_t kMaxReportBits = 8u * 4096u;

// The global item state; it carries over from one main item to the next and is copied onto the
// stack by Push.
struct GlobalState {
    uint16_t usagePage = 0;
    int32_t logicalMin = 0;
    int32_t logicalMax = 0;
    int32_t physicalMin = 0;
    int32_t physicalMax = 0;
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint8_t reportId = 0;
};

// A single Usage has min equal to max; a Usage Minimum/Maximum pair gives a range.
struct UsageEntry {
    bool hasPage = false;  // the usage carried its own page (four-byte usage)
    uint16_t page = 0;
    uint16_t min = 0;
    uint16_t max = 0;
};

// Local items since the last main item; pendingRange gathers a Usage Minimum and Maximum until
// both have come.
struct LocalState {
    std::vector<UsageEntry> usages;
    bool haveMin = false;
    bool haveMax = false;
    UsageEntry pendingRange;

    void Clear() { *this = LocalState(); }
};

// Sign-extends item data by its byte size: size 1 with data 0xFF gives -1, and size 0 gives 0.
int32_t SignedValue(uint32_t data, uint32_t size) {
    switch (size) {
        case 1:
            return static_cast<int8_t>(data);
        case 2:
            return static_cast<int16_t>(data);
        case 4:
            return static_cast<int32_t>(data);
        default:
            return 0;
    }
}

// Stores the message when the caller asked for one; always returns false so callers can return its
// result.
bool Fail(std::string* error, const char* text) {
    if (error)
        *error = text;
    return false;
}

// Reads `size` bits least significant first; bit offset 3 with size 4 takes bits 3 to 6 of
// report[1]. Fails when a bit lies past the report's end or the field is wider than
// kHidMaxDecodedBits.
bool ReadBits(std::span<const uint8_t> report, uint32_t bitOffset, uint32_t size, uint32_t* out) {
    // bitOffset counts from the byte after the report ID.
    const uint64_t firstBit = 8ull + bitOffset;
    if (size == 0 || size > kHidMaxDecodedBits || firstBit + size > 8ull * report.size())
        return false;
    uint64_t value = 0;
    for (uint32_t i = 0; i < size; ++i) {
        const uint64_t bit = firstBit + i;
        if (report[bit / 8] & (1u << (bit % 8)))
            value |= 1ull << i;
    }
    *out = static_cast<uint32_t>(value);
    return true;
}

// Treats the top bit of a `size`-bit value as its sign: raw 0xF with size 4 gives sign 8, (0xF ^
// 8) - 8 = 7 - 8 = -1.
int32_t SignExtend(uint32_t raw, uint32_t size) {
    if (size == 0 || size >= 32)
        return static_cast<int32_t>(raw);
    const uint32_t sign = 1u << (size - 1);
    return static_cast<int32_t>((raw ^ sign) - sign);
}

}  // namespace

// Clears before parsing and again on failure, so no partly built collections remain after a
// refused descriptor.
bool HidReportDescriptor::Parse(std::span<const uint8_t> bytes, std::string* error) {
    m_collections.clear();
    m_usesReportIds = false;
    if (ParseItems(bytes, error))
        return true;
    m_collections.clear();  // a refused descriptor describes nothing
    m_usesReportIds = false;
    return false;
}

bool HidReportDescriptor::ParseItems(std::span<const uint8_t> bytes, std::string* error) {
    if (bytes.empty())
        return Fail(error, "empty report descriptor");
    if (bytes.size() > kMaxDescriptorBytes)
        return Fail(error, "report descriptor too long");

    GlobalState global;
    std::vector<GlobalState> stack;
    LocalState local;
    size_t depth = 0;
    // Bits used so far per report type and report ID, over the whole descriptor.
    std::map<std::pair<int, uint8_t>, uint32_t> reportBits;
    // Per top-level collection: the (type, ID) pairs its main items used.
    std::vector<std::set<std::pair<int, uint8_t>>> usedReports;

    size_t pos = 0;
    while (pos < bytes.size()) {
        const uint8_t prefix = bytes[pos++];
        // A long item is the 0xFE prefix, a data-size byte, a tag byte, then the data; the first
        // check covers the two header bytes.
        if (prefix == 0xFE) {  // long item: skipped
            if (pos + 2 > bytes.size())
                return Fail(error, "truncated long item");
            const size_t length = bytes[pos];
            pos += 2;
            if (pos + length > bytes.size())
                return Fail(error, "truncated long item");
            pos += length;
            continue;
        }
        // The low two prefix bits give the data size, with code 3 meaning four bytes; prefix 0x75,
        // for example, is size 1, type 1 (global), tag 7 (Report Size).
        const uint32_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        const uint32_t type = (prefix >> 2) & 3;
        const uint32_t tag = prefix >> 4;
        if (pos + size > bytes.size())
            return Fail(error, "truncated item");
        // Item data is little-endian.
        uint32_t data = 0;
        for (uint32_t i = 0; i < size; ++i)
            data |= static_cast<uint32_t>(bytes[pos + i]) << (8 * i);
        pos += size;

        if (type == 0) {  // main
            switch (tag) {
                // At depth 0 a new top-level collection begins, taking its usage from the first
                // local usage; every Collection, nested ones included, counts as a link collection
                // node of the current top-level collection.
                case 0xA: {  // Collection
                    if (depth >= kMaxCollectionDepth)
                        return Fail(error, "collections nested too deeply");
                    if (depth == 0) {
                        HidTopLevelCollection top;
                        if (!local.usages.empty()) {
                            const UsageEntry& u = local.usages.front();
                            top.usagePage = u.hasPage ? u.page : global.usagePage;
                            top.usage = u.min;
                        }
                        m_collections.push_back(std::move(top));
                        usedReports.emplace_back();
                    }
                    if (!m_collections.empty())
                        ++m_collections.back().linkCollectionNodes;
                    ++depth;
                    break;
                }
                case 0xC:  // End Collection
                    if (depth == 0)
                        return Fail(error, "end of a collection that was not opened");
                    --depth;
                    break;
                case 0x8:    // Input
                case 0x9:    // Output
                case 0xB: {  // Feature
                    const HidReportType reportType = tag == 0x8   ? HidReportType::Input
                                                     : tag == 0x9 ? HidReportType::Output
                                                                  : HidReportType::Feature;
                    // Checked before any bits are counted.
                    if (global.reportCount > kMaxReportCount)
                        return Fail(error, "report count beyond limits");
                    const auto key = std::make_pair(static_cast<int>(reportType), global.reportId);
                    // Every Input, Output or Feature item advances the bit count for its type and
                    // ID, including items outside a collection, empty fields and padding, so the
                    // offsets of later fields stay where the device puts them.
                    uint32_t& bits = reportBits[key];
                    const uint32_t offset = bits;
                    const uint64_t end =
                        bits + uint64_t{global.reportSize} * uint64_t{global.reportCount};
                    if (end > kMaxReportBits)
                        return Fail(error, "report too long");
                    bits = static_cast<uint32_t>(end);
                    // Such an item only takes its bits (here none when the size or count is zero);
                    // it yields no caps.
                    if (depth == 0 || global.reportSize == 0 || global.reportCount == 0) {
                        local.Clear();
                        break;
                    }
                    HidTopLevelCollection& top = m_collections.back();
                    // Marks this type and ID as one whose byte length this collection reports.
                    usedReports.back().insert(key);
                    if (global.reportId != 0 &&
                        std::find(top.reportIds.begin(), top.reportIds.end(), global.reportId) ==
                            top.reportIds.end())
                        top.reportIds.push_back(global.reportId);
                    // Main item data bit 0 is Constant and bit 1 is Variable.
                    const bool constant = data & 1;
                    const bool variable = data & 2;
                    HidCollectionReports& reports = top.reports[static_cast<size_t>(reportType)];
                    // Constant fields (padding) and fields without usages take their bits but
                    // yield no caps.
                    if (constant || local.usages.empty()) {
                        local.Clear();
                        break;
                    }
                    // A Logical Maximum below a non-negative minimum was sign-extended from its
                    // item; it is read back as an unsigned value of reportSize bits, so a Logical
                    // Maximum of 0xFF in one byte, decoded as -1, becomes 255 for an 8-bit field.
                    int32_t logicalMax = global.logicalMax;
                    if (global.logicalMin >= 0 && logicalMax < global.logicalMin)
                        logicalMax = static_cast<int32_t>(static_cast<uint32_t>(logicalMax) &
                                                          (global.reportSize >= 32
                                                               ? 0xFFFFFFFFu
                                                               : ((1u << global.reportSize) - 1)));
                    // An array field: every usage entry gets a cap over the same bits, and
                    // arrayIndexBase is the first array index that entry covers. With usages 4..7
                    // and then 10..11, the bases are 0 and 4, so index 5 selects usage 11.
                    if (!variable) {
                        uint32_t indexBase = 0;
                        for (const UsageEntry& u : local.usages) {
                            HidButtonCaps cap;
                            cap.usagePage = u.hasPage ? u.page : global.usagePage;
                            cap.reportId = global.reportId;
                            cap.isArray = true;
                            cap.usageMin = u.min;
                            cap.usageMax = u.max;
                            cap.bitOffset = offset;
                            cap.reportSize = static_cast<uint16_t>(global.reportSize);
                            cap.reportCount = static_cast<uint16_t>(global.reportCount);
                            cap.logicalMin = global.logicalMin;
                            cap.logicalMax = logicalMax;
                            cap.arrayIndexBase = indexBase;
                            indexBase += static_cast<uint32_t>(u.max - u.min) + 1;
                            // The data index count saturates at 0xFFFF instead of wrapping.
                            reports.dataIndices = static_cast<uint16_t>(std::min<uint32_t>(
                                0xFFFF, reports.dataIndices + u.max - u.min + 1));
                            reports.buttonCaps.push_back(cap);
                        }
                    } else {
                        // A variable field: usage entries take fields in order, each as many as
                        // its span, and the last entry takes all remaining fields. With a report
                        // count of 8, a range 1..3 and then usage 9, the range covers fields 0 to
                        // 2 and usage 9 covers fields 3 to 7.
                        uint32_t field = 0;
                        for (size_t i = 0; i < local.usages.size() && field < global.reportCount;
                             ++i) {
                            const UsageEntry& u = local.usages[i];
                            const uint32_t span = static_cast<uint32_t>(u.max - u.min) + 1;
                            const bool last = i + 1 == local.usages.size();
                            const uint32_t count = last
                                                       ? global.reportCount - field
                                                       : std::min(span, global.reportCount - field);
                            const uint16_t page = u.hasPage ? u.page : global.usagePage;
                            const uint32_t bitOffset = offset + field * global.reportSize;
                            // One-bit fields become button caps; wider fields become value caps.
                            if (global.reportSize == 1) {
                                HidButtonCaps cap;
                                cap.usagePage = page;
                                cap.reportId = global.reportId;
                                cap.usageMin = u.min;
                                cap.usageMax = u.max;
                                cap.bitOffset = bitOffset;
                                cap.reportSize = 1;
                                cap.reportCount = static_cast<uint16_t>(count);
                                cap.logicalMin = global.logicalMin;
                                cap.logicalMax = logicalMax;
                                reports.buttonCaps.push_back(cap);
                            } else {
                                HidValueCaps cap;
                                cap.usagePage = page;
                                cap.reportId = global.reportId;
                                cap.usageMin = u.min;
                                cap.usageMax = u.max;
                                cap.bitOffset = bitOffset;
                                cap.reportSize = static_cast<uint16_t>(global.reportSize);
                                cap.reportCount = static_cast<uint16_t>(count);
                                cap.logicalMin = global.logicalMin;
                                cap.logicalMax = logicalMax;
                                cap.physicalMin = global.physicalMin;
                                cap.physicalMax = global.physicalMax;
                                reports.valueCaps.push_back(cap);
                            }
                            reports.dataIndices = static_cast<uint16_t>(
                                std::min<uint32_t>(0xFFFF, reports.dataIndices + count));
                            field += count;
                        }
                    }
                    break;
                }
                default:
                    break;
            }
            // Local items hold for one main item only, including Collection and End Collection.
            local.Clear();
        } else if (type == 1) {  // global
            switch (tag) {
                case 0x0:
                    global.usagePage = static_cast<uint16_t>(data);
                    break;
                case 0x1:
                    global.logicalMin = SignedValue(data, size);
                    break;
                case 0x2:
                    global.logicalMax = SignedValue(data, size);
                    break;
                case 0x3:
                    global.physicalMin = SignedValue(data, size);
                    break;
                case 0x4:
                    global.physicalMax = SignedValue(data, size);
                    break;
                case 0x7:
                    global.reportSize = data;
                    break;
                case 0x8:
                    // Report IDs run from 1 to 255; 0 stands for a report without an ID.
                    if (data == 0 || data > 0xFF)
                        return Fail(error, "invalid report ID");
                    global.reportId = static_cast<uint8_t>(data);
                    m_usesReportIds = true;
                    break;
                case 0x9:
                    global.reportCount = data;
                    break;
                // Push and Pop save and restore the whole global state, report ID included.
                case 0xA:
                    if (stack.size() >= kMaxStackDepth)
                        return Fail(error, "push stack overflow");
                    stack.push_back(global);
                    break;
                case 0xB:
                    if (stack.empty())
                        return Fail(error, "pop without push");
                    global = stack.back();
                    stack.pop_back();
                    break;
                default:
                    break;
            }
        } else if (type == 2) {  // local
            // A four-byte usage carries its own usage page in the high 16 bits.
            UsageEntry u;
            if (size == 4) {
                u.hasPage = true;
                u.page = static_cast<uint16_t>(data >> 16);
            }
            const uint16_t usage = static_cast<uint16_t>(data);
            switch (tag) {
                case 0x0:
                    u.min = u.max = usage;
                    if (local.usages.size() >= kMaxUsageEntries)
                        return Fail(error, "too many usages");
                    local.usages.push_back(u);
                    break;
                case 0x1:
                    local.pendingRange.hasPage = u.hasPage;
                    local.pendingRange.page = u.page;
                    local.pendingRange.min = usage;
                    local.haveMin = true;
                    break;
                case 0x2:
                    local.pendingRange.max = usage;
                    local.haveMax = true;
                    break;
                default:
                    break;
            }
            // A range is added once both its minimum and maximum have come, in either order.
            if (local.haveMin && local.haveMax) {
                if (local.pendingRange.max < local.pendingRange.min)
                    return Fail(error, "usage range ends before it starts");
                if (local.usages.size() >= kMaxUsageEntries)
                    return Fail(error, "too many usages");
                local.usages.push_back(local.pendingRange);
                local.haveMin = local.haveMax = false;
                local.pendingRange = UsageEntry();
            }
        }
    }
    if (depth != 0)
        return Fail(error, "collection not closed");
    if (m_collections.empty())
        return Fail(error, "no top-level collection");

    // Byte length is the type's bits rounded up to bytes, plus one for the report ID byte, the
    // largest over the IDs the collection used: 12 bits gives (12 + 7) / 8 + 1 = 3. The bit count
    // spans the whole descriptor, so an ID shared by two collections counts the fields of both.
    for (size_t c = 0; c < m_collections.size(); ++c) {
        for (const auto& key : usedReports[c]) {
            const uint32_t bytesNeeded = (reportBits[key] + 7) / 8 + 1;
            HidCollectionReports& reports = m_collections[c].reports[key.first];
            reports.byteLength =
                static_cast<uint16_t>(std::max<uint32_t>(reports.byteLength, bytesNeeded));
        }
    }
    return true;
}

// The index of the first collection listing the ID, or -1; ID 0 is never listed, so it always
// gives -1.
int HidReportDescriptor::CollectionOfReportId(uint8_t reportId) const {
    for (size_t c = 0; c < m_collections.size(); ++c) {
        const auto& ids = m_collections[c].reportIds;
        if (std::find(ids.begin(), ids.end(), reportId) != ids.end())
            return static_cast<int>(c);
    }
    return -1;
}

// The sum of the report counts of the page's button caps, which bounds how many usages
// HidGetUsages can return for that page.
uint32_t HidMaxUsageListLength(const HidTopLevelCollection& collection, HidReportType type,
                               uint16_t usagePage) {
    uint32_t length = 0;
    for (const HidButtonCaps& cap : collection.Reports(type).buttonCaps)
        if (cap.usagePage == usagePage)
            length += cap.reportCount;
    return length;
}

uint32_t HidGetUsages(const HidTopLevelCollection& collection, HidReportType type,
                      uint16_t usagePage, std::span<const uint8_t> report, uint16_t* usages,
                      uint32_t* count) {
    // *count brings in the capacity of `usages` and returns how many were written.
    const uint32_t capacity = *count;
    *count = 0;
    if (report.empty())
        return kHidStatusInvalidReportLength;
    // Caps are matched on the report's first byte, so caps with report ID 0 match reports that
    // begin with 0.
    const uint8_t reportId = report[0];
    bool idSeen = false;
    bool pageSeen = false;
    bool tooSmall = false;
    for (const HidButtonCaps& cap : collection.Reports(type).buttonCaps) {
        if (cap.reportId != reportId)
            continue;
        idSeen = true;
        if (cap.usagePage != usagePage)
            continue;
        pageSeen = true;
        if (cap.reportSize > kHidMaxDecodedBits)
            return kHidStatusNotImplemented;
        const uint32_t span = static_cast<uint32_t>(cap.usageMax - cap.usageMin) + 1;
        for (uint32_t j = 0; j < cap.reportCount; ++j) {
            uint32_t raw = 0;
            if (!ReadBits(report, cap.bitOffset + j * cap.reportSize, cap.reportSize, &raw))
                return kHidStatusInvalidReportLength;
            uint32_t usage = 0;
            // An array element holds an index: with logicalMin 1, arrayIndexBase 0 and usageMin 4,
            // a raw 3 gives index 2 and usage 6. Values outside the logical range or outside this
            // entry's share of indices are skipped.
            if (cap.isArray) {
                const int64_t value = cap.logicalMin < 0 ? SignExtend(raw, cap.reportSize)
                                                         : static_cast<int64_t>(raw);
                if (value < cap.logicalMin || value > cap.logicalMax)
                    continue;
                const int64_t index = value - cap.logicalMin;
                if (index < cap.arrayIndexBase || index >= cap.arrayIndexBase + span)
                    continue;
                usage = cap.usageMin + static_cast<uint32_t>(index - cap.arrayIndexBase);
            } else {
                // A set bit reports its field's usage; fields past the usage range repeat the
                // range's last usage.
                if (!raw)
                    continue;
                usage = cap.usageMin + std::min(j, span - 1);
            }
            // Usage 0 is never returned.
            if (usage == 0)
                continue;
            // Once the buffer is full, the first `capacity` usages stay and the status becomes
            // kHidStatusBufferTooSmall.
            if (*count < capacity)
                usages[(*count)++] = static_cast<uint16_t>(usage);
            else
                tooSmall = true;
        }
    }
    // A wrong report ID takes precedence over a missing page, and both over a full buffer.
    if (!idSeen)
        return kHidStatusIncompatibleReportId;
    if (!pageSeen)
        return kHidStatusUsageNotFound;
    return tooSmall ? kHidStatusBufferTooSmall : kHidStatusSuccess;
}

namespace {

// Finds the value field of the usage in a report with this report ID.
uint32_t FindValue(const HidTopLevelCollection& collection, HidReportType type, uint16_t usagePage,
                   uint16_t usage, std::span<const uint8_t> report, const HidValueCaps** found,
                   uint32_t* raw) {
    // Takes the first value cap that covers the usage and carries the report's ID; a matching cap
    // under another ID only changes which failure is returned.
    if (report.empty())
        return kHidStatusInvalidReportLength;
    bool otherId = false;
    for (const HidValueCaps& cap : collection.Reports(type).valueCaps) {
        if (cap.usagePage != usagePage || usage < cap.usageMin || usage > cap.usageMax)
            continue;
        if (cap.reportId != report[0]) {
            otherId = true;
            continue;
        }
        if (cap.reportSize > kHidMaxDecodedBits)
            return kHidStatusNotImplemented;
        // Fields past the usage range map to the last field: usageMin 0x30 with report count 2
        // reads usage 0x32 from field 1.
        const uint32_t field = std::min<uint32_t>(usage - cap.usageMin, cap.reportCount - 1u);
        if (!ReadBits(report, cap.bitOffset + field * cap.reportSize, cap.reportSize, raw))
            return kHidStatusInvalidReportLength;
        *found = &cap;
        return kHidStatusSuccess;
    }
    return otherId ? kHidStatusIncompatibleReportId : kHidStatusUsageNotFound;
}

}  // namespace

uint32_t HidGetUsageValue(const HidTopLevelCollection& collection, HidReportType type,
                          uint16_t usagePage, uint16_t usage, std::span<const uint8_t> report,
                          uint32_t* value) {
    const HidValueCaps* cap = nullptr;
    uint32_t raw = 0;
    const uint32_t status = FindValue(collection, type, usagePage, usage, report, &cap, &raw);
    if (status == kHidStatusSuccess)
        *value = raw;
    return status;
}

uint32_t HidGetScaledUsageValue(const HidTopLevelCollection& collection, HidReportType type,
                                uint16_t usagePage, uint16_t usage, std::span<const uint8_t> report,
                                int32_t* value) {
    const HidValueCaps* cap = nullptr;
    uint32_t raw = 0;
    const uint32_t status = FindValue(collection, type, usagePage, usage, report, &cap, &raw);
    if (status != kHidStatusSuccess)
        return status;
    // Scaling needs a logical range that is not empty, which also rules out a division by zero
    // below.
    if (cap->logicalMin >= cap->logicalMax)
        return kHidStatusBadLogPhyValues;
    int64_t physicalMin = cap->physicalMin;
    int64_t physicalMax = cap->physicalMax;
    // Physical minimum and maximum both 0 mean the physical range is the logical one, so the value
    // comes back unscaled.
    if (physicalMin == 0 && physicalMax == 0) {
        physicalMin = cap->logicalMin;
        physicalMax = cap->logicalMax;
    }
    const int64_t v =
        cap->logicalMin < 0 ? SignExtend(raw, cap->reportSize) : static_cast<int64_t>(raw);
    if (v < cap->logicalMin || v > cap->logicalMax)
        return kHidStatusValueOutOfRange;
    // Maps the logical range onto the physical one with truncating integer division: logical
    // 0..255 onto physical -100..100 turns 128 into -100 + 128 * 200 / 255 = -100 + 100 = 0.
    const int64_t scaled =
        physicalMin + (v - cap->logicalMin) * (physicalMax - physicalMin) /
                          (static_cast<int64_t>(cap->logicalMax) - cap->logicalMin);
    *value = static_cast<int32_t>(scaled);
    return kHidStatusSuccess;
}

}  // namespace ravo
