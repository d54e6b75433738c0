// Arbitrary bytes as a device's report descriptor: parsed, every collection opened through
// HidDevice (which sizes its field arrays from it), and reports made of the same bytes decoded.
#include "device/hid/HidBus.h"
#include "device/hid/HidDevice.h"
#include "device/hid/HidReportDescriptor.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace ravo;

// The descriptor under test, served to HidDevice::Open as one device's interface.
std::vector<uint8_t> g_descriptor;

// Serves g_descriptor as the report descriptor of any opened path. Reads time out with no bytes
// and writes fail, so only the descriptor reaches HidDevice.
class DescriptorConnection final : public HidConnection {
public:
    HidAttributes Attributes() const override { return {0x1234, 0x0001, 0x0100}; }
    std::vector<uint8_t> ReportDescriptor() const override { return g_descriptor; }
    HidTransferStatus Read(uint8_t*, size_t, size_t* bytesRead, uint32_t) override {
        if (bytesRead)
            *bytesRead = 0;
        return HidTransferStatus::TimedOut;
    }
    HidTransferStatus Write(const uint8_t*, size_t, size_t* bytesWritten, uint32_t) override {
        if (bytesWritten)
            *bytesWritten = 0;
        return HidTransferStatus::Failed;
    }
    void Cancel() override {}
};

// Claims every path and lists none, so Open on any path lands on DescriptorConnection.
class DescriptorBackend final : public HidBackend {
public:
    bool Enumerate(std::vector<std::string>&) override { return true; }
    bool Owns(const std::string&) const override { return true; }
    std::unique_ptr<HidConnection> Open(const std::string&, const HidOpenOptions&) override {
        return std::make_unique<DescriptorConnection>();
    }
};

// Aborts with a message, which the fuzzer records as a crash.
void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// Checks the field arrays Open built for a collection against their caps and the descriptor's
// report lengths, then decodes made-up reports of each report ID through them.
void DecodeReports(HidDevice& hid, const HidTopLevelCollection& collection,
                   std::span<const uint8_t> bytes) {
    std::vector<uint8_t> ids = collection.reportIds;
    // A collection without report IDs is decoded with ID 0 in the first byte.
    if (ids.empty())
        ids.push_back(0);
    for (size_t t = 0; t < 3; ++t) {
        const auto type = static_cast<HidReportType>(t);
        ReportField* fields = hid.Fields(type);
        const size_t count = hid.FieldCount(type);
        Check(count <= kMaxReportFields, "field array beyond its cap");
        uint64_t slots = 0;
        for (size_t i = 0; i < count; ++i) {
            // Button fields carry a usage list of exactly their capacity; other fields carry none.
            Check(fields[i].usages.size() == (fields[i].isButton ? fields[i].usageListCapacity : 0),
                  "usage list not of its capacity");
            slots += fields[i].usages.size();
        }
        Check(slots <= kMaxReportUsageSlots, "usage lists beyond their cap");
        const uint32_t length = hid.ReportBufferLength(type);
        Check(length == collection.Reports(type).byteLength, "report buffer not of its length");
        if (count == 0)
            continue;
        // Reports of each ID: the full length, and one byte short.
        std::vector<uint8_t> report(length == 0 ? 1 : length, 0);
        // A report type of length 0 still gets a one-byte buffer for the ID.
        for (uint8_t id : ids) {
            // Fills from the input cyclically: 5 input bytes and a length of 8 give bytes
            // 1,2,3,4,0,1,2 after the ID byte.
            for (size_t i = 1; i < report.size(); ++i)
                report[i] = bytes.empty() ? 0 : bytes[i % bytes.size()];
            report[0] = id;
            // Results are ignored: only a crash or a sanitizer finding counts.
            hid.ExtractUsages(report.data(), static_cast<uint32_t>(report.size()), type, fields,
                              count);
            if (report.size() > 1)
                hid.ExtractUsages(report.data(), static_cast<uint32_t>(report.size() - 1), type,
                                  fields, count);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The backend is installed once per process, on the first input.
    static const bool installed = [] {
        HidBus::Instance().SetBackends({std::make_shared<DescriptorBackend>()});
        return true;
    }();
    (void)installed;

    const std::span<const uint8_t> bytes(data, size);
    HidReportDescriptor descriptor;
    std::string error;
    const bool parsed = descriptor.Parse(bytes, &error);
    // Parsing must succeed exactly when at least one collection was found.
    Check(parsed == !descriptor.Collections().empty(), "a refused descriptor kept collections");
    Check(parsed || !error.empty(), "refused without a reason");
    if (!parsed)
        return 0;

    // Copied before Open, so the connection serves the bytes just parsed.
    g_descriptor.assign(bytes.begin(), bytes.end());
    const size_t collections = descriptor.Collections().size();
    HidDevice hid;
    // Open sizes the field arrays; the collections beyond the path's two hex digits are not named.
    for (size_t c = 0; c < collections && c < 0xFF; ++c) {
        char path[96];
        // Collection c is named colNN, with NN being c+1 in two hex digits: col01 for c = 0. A
        // single collection gets a path without a col part.
        std::snprintf(path, sizeof path, "\\\\?\\hid#vid_1234&pid_0001&mi_00&col%02zx#fuzz", c + 1);
        if (!hid.Open(collections == 1 ? "\\\\?\\hid#vid_1234&pid_0001&mi_00#fuzz" : path, true,
                      true, true, false)) {
            // A refused open must give a reason and leave the device closed; the next collection
            // is still tried.
            Check(!hid.OpenError().empty(), "Open refused a parsed descriptor without a reason");
            Check(!hid.IsOpen(), "a refused open left the device open");
            continue;
        }
        DecodeReports(hid, descriptor.Collections()[c], bytes);
    }
    return 0;
}
