// ctest-labels: asan threads
#include "device/hid/HidBus.h"
#include "device/hid/HidDevice.h"
#include "device/hid/HidReportDescriptor.h"
#include "virtualbus/KeyboardInterfaces.h"
#include "virtualbus/VirtualHidBus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace ravo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Answers every command with the same bytes, report ID 4.
class EchoFirmware : public virt::VirtualFirmware {
public:
    // Queues the written report back as input on the interface it arrived on, so the next
    // ReadReport there returns the request's own bytes. It always returns true.
    bool OnOutputReport(virt::VirtualDevice& device, size_t index,
                        std::span<const uint8_t> report) override {
        device.QueueInput(index, report);
        return true;
    }
};

// Each test builds a fresh virtual bus and makes it HidBus's only backend, then plugs a keyboard
// with echoing firmware into it. HidBus::Instance is shared by the whole process, so TearDown
// empties its backends; otherwise a finished test's bus would still be listed in the next test.
class HidDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        bus = virt::VirtualHidBus::Create();
        HidBus::Instance().SetBackends({bus});
        keyboard = bus->Plug(virt::KeyboardCableInterfaces(), std::make_shared<EchoFirmware>());
    }
    void TearDown() override { HidBus::Instance().SetBackends({}); }

    // Paths come from the plugged keyboard, so tests open its command and event collections
    // without enumerating first.
    std::string CommandPath() const { return keyboard->Path(virt::kKeyboardCommandInterface); }
    std::string EventPath() const { return keyboard->Path(virt::kKeyboardEventInterface); }

    std::shared_ptr<virt::VirtualHidBus> bus;
    std::shared_ptr<virt::VirtualDevice> keyboard;
};

// Enumeration yields one path per collection. The command collection (mi_01, col04) comes first
// and the event collection (col03) second. The fifth path has no collection part.
TEST_F(HidDeviceTest, ListsEveryCollectionAsItsOwnInterface) {
    HidDevice device;
    ASSERT_TRUE(device.ListInterfaces());
    std::vector<std::string> paths;
    while (const std::string* path = device.NextInterfacePath())
        paths.push_back(*path);
    // Once exhausted, the iterator keeps returning nullptr rather than starting over.
    EXPECT_EQ(device.NextInterfacePath(), nullptr);
    ASSERT_EQ(paths.size(), keyboard->InterfaceCount());
    EXPECT_EQ(paths[0], CommandPath());
    EXPECT_NE(paths[0].find("vid_320f&pid_5078&mi_01&col04#"), std::string::npos);
    EXPECT_NE(paths[1].find("vid_320f&pid_5078&mi_01&col03#"), std::string::npos);
    EXPECT_EQ(paths[4].find("&col"), std::string::npos);

    // Clearing drops the gathered list, so iteration yields nothing although the device is still
    // plugged.
    device.ClearInterfaceList();
    EXPECT_EQ(device.NextInterfacePath(), nullptr);
}

// A backend whose listing fails after gathering part of its list, as one that cannot start.
class FailingBackend : public HidBackend {
public:
    // Appends one path before failing. This checks that a failing backend's partial list is
    // discarded and not merged with the others.
    bool Enumerate(std::vector<std::string>& paths) override {
        paths.push_back("\\\\?\\hid#vid_320f&pid_5078&mi_01&col04#half-listed");
        return false;
    }
    // No path belongs to this backend, and opening through it always yields nullptr.
    bool Owns(const std::string&) const override { return false; }
    std::unique_ptr<HidConnection> Open(const std::string&, const HidOpenOptions&) override {
        return nullptr;
    }
};

// Both orders are tried so the result cannot depend on whether the failing backend is listed first
// or last.
TEST_F(HidDeviceTest, AFailingBackendLeavesTheOtherBackendsListed) {
    const auto failing = std::make_shared<FailingBackend>();
    for (const auto& backends : {std::vector<std::shared_ptr<HidBackend>>{failing, bus},
                                 std::vector<std::shared_ptr<HidBackend>>{bus, failing}}) {
        HidBus::Instance().SetBackends(backends);
        HidDevice device;
        ASSERT_TRUE(device.ListInterfaces());
        std::vector<std::string> paths;
        while (const std::string* path = device.NextInterfacePath())
            paths.push_back(*path);
        // Equal to the keyboard's interface count, so the half-listed path was dropped.
        ASSERT_EQ(paths.size(), keyboard->InterfaceCount());
        EXPECT_EQ(paths[0], CommandPath());
        size_t failed = 0;
        std::vector<std::string> listed;
        // With one of the two backends failing, Enumerate still succeeds and counts one failure.
        // Its list must equal the device's, in the same order.
        EXPECT_TRUE(HidBus::Instance().Enumerate(listed, &failed));
        EXPECT_EQ(failed, 1u);
        EXPECT_EQ(listed, paths);
    }
    // With every backend failing the listing itself has failed.
    HidBus::Instance().SetBackends({failing});
    HidDevice device;
    // When the only backend fails, the listing fails and leaves nothing to iterate.
    EXPECT_FALSE(device.ListInterfaces());
    EXPECT_EQ(device.NextInterfacePath(), nullptr);
}

// Open fills the device attributes (ids, firmware version), the collection's caps and its input
// fields. The interface and collection numbers match the path's mi_01 and col04. For the command
// collection, ReportBufferLength agrees with the 64-byte input length in the caps.
TEST_F(HidDeviceTest, OpenLoadsAttributesCapabilitiesAndFields) {
    HidDevice device;
    ASSERT_TRUE(device.Open(CommandPath(), true, true, true, false));
    EXPECT_TRUE(device.IsOpen());
    EXPECT_EQ(device.Attributes().vendorId, 0x320F);
    EXPECT_EQ(device.Attributes().productId, 0x5078);
    EXPECT_EQ(device.Attributes().versionNumber, virt::kKeyboardFirmwareVersion);
    EXPECT_EQ(device.Caps().usagePage, 0xFF1C);
    EXPECT_EQ(device.Caps().usage, 0x92);
    EXPECT_EQ(device.Caps().inputReportByteLength, 64);
    EXPECT_EQ(device.Caps().outputReportByteLength, 64);
    EXPECT_EQ(device.InterfaceNumber(), 1u);
    EXPECT_EQ(device.CollectionNumber(), 4u);
    EXPECT_EQ(device.ReportBufferLength(HidReportType::Input), 64u);
    EXPECT_EQ(device.FieldCount(HidReportType::Input), 1u);

    // The second Open replaces every loaded value with the consumer collection's: usage page 0x0C
    // and 3-byte input reports. The OpenCount check below shows the command handle was released.
    ASSERT_TRUE(device.Open(EventPath(), true, false, true, false));  // reopen closes first
    EXPECT_EQ(device.Caps().usagePage, 0x0C);
    EXPECT_EQ(device.Caps().usage, 0x01);
    EXPECT_EQ(device.Caps().inputReportByteLength, 3);
    EXPECT_EQ(device.CollectionNumber(), 3u);
    ASSERT_EQ(device.FieldCount(HidReportType::Input), 1u);
    // The event collection's only input field is a button field whose usage list holds one usage.
    const ReportField& field = device.Fields(HidReportType::Input)[0];
    EXPECT_TRUE(field.isButton);
    EXPECT_EQ(field.usageListCapacity, 1u);
    EXPECT_EQ(keyboard->OpenCount(virt::kKeyboardCommandInterface), 0u);

    // Close releases the handle and zeroes the caps, so stale values from the last interface
    // cannot be read.
    device.Close();
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(device.Caps().usagePage, 0);
    EXPECT_EQ(keyboard->OpenCount(virt::kKeyboardEventInterface), 0u);
}

TEST_F(HidDeviceTest, OpenFailuresLeaveTheDeviceClosed) {
    HidDevice other;
    ASSERT_TRUE(other.Open(CommandPath(), true, true, true, false));

    HidDevice device;
    // The exclusive open fails while `other` holds the interface, and the failure leaves `device`
    // closed rather than half-opened.
    EXPECT_FALSE(device.Open(CommandPath(), true, true, true, true))
        << "exclusive open while another writer holds it";
    EXPECT_FALSE(device.IsOpen());
    other.Close();
    ASSERT_TRUE(device.Open(CommandPath(), true, true, true, true));
    // Once `device` holds it exclusively, a normal open fails, but an open asking for no access
    // still succeeds.
    EXPECT_FALSE(other.Open(CommandPath(), true, true, true, false))
        << "held exclusively elsewhere";
    EXPECT_FALSE(other.IsOpen());
    EXPECT_TRUE(other.Open(CommandPath(), false, false, false, false)) << "presence check";
    device.Close();

    // With read access refused on the event interface, an open that asks to read fails.
    keyboard->SetFault(virt::kKeyboardEventInterface, virt::InterfaceFault::NoReadAccess);
    EXPECT_FALSE(device.Open(EventPath(), true, false, true, false));
    EXPECT_FALSE(device.IsOpen());

    // An unknown path fails, as does a known path with 300 characters appended. The command path
    // also fails once its device is unplugged.
    EXPECT_FALSE(device.Open("\\\\?\\hid#vid_320f&pid_9999#nowhere", true, true, true, false));
    EXPECT_FALSE(device.Open(CommandPath() + std::string(300, 'x'), true, true, true, false));
    bus->Unplug(keyboard);
    EXPECT_FALSE(device.Open(CommandPath(), true, true, true, false));
    EXPECT_FALSE(device.IsOpen());
    // On a closed device, WriteReport fails and sets *bytes to 0; the 99 makes that write visible.
    // ReadReport with a zero timeout fails as well.
    uint8_t report[64] = {4};
    uint32_t bytes = 99;
    EXPECT_FALSE(device.WriteReport(report, 64, &bytes, 100));
    EXPECT_EQ(bytes, 0u);
    EXPECT_FALSE(device.ReadReport(report, 64, &bytes, 0));
}

// A one-collection descriptor around `items`.
std::vector<uint8_t> Collection(const std::vector<uint8_t>& items) {
    // The items go between a fixed opening and one closing byte, so the result always holds a
    // single top-level collection.
    std::vector<uint8_t> bytes = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01};
    bytes.insert(bytes.end(), items.begin(), items.end());
    bytes.push_back(0xC0);
    return bytes;
}

// `items` once under each report ID from 1 to `ids`.
std::vector<uint8_t> UnderEachReportId(int ids, const std::vector<uint8_t>& items) {
    std::vector<uint8_t> bytes;
    for (int id = 1; id <= ids; ++id) {
        // Example: ids 2 and items {a} give {0x85, 1, a, 0x85, 2, a}. An `ids` below 1 gives an
        // empty vector.
        bytes.insert(bytes.end(), {0x85, static_cast<uint8_t>(id)});
        bytes.insert(bytes.end(), items.begin(), items.end());
    }
    return bytes;
}

// Concatenates `items` `times` times; for example, 2 and {a, b} give {a, b, a, b}. A zero or
// negative count gives an empty vector.
std::vector<uint8_t> Repeated(int times, const std::vector<uint8_t>& items) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < times; ++i)
        bytes.insert(bytes.end(), items.begin(), items.end());
    return bytes;
}

// Opens the only collection of a device plugged with this descriptor.
bool OpenDescriptor(virt::VirtualHidBus& bus, std::vector<uint8_t> descriptor, HidDevice& hid) {
    // Each call plugs another device, with vendor 0x1234 and no firmware, that stays on the bus
    // for the rest of the test. It then opens that device's only path with the same flags the
    // event collection is opened with.
    virt::VirtualInterfaceSpec spec;
    spec.vendorId = 0x1234;
    spec.reportDescriptor = std::move(descriptor);
    auto device = bus.Plug({spec}, nullptr);
    return hid.Open(device->Path(0), true, false, true, false);
}

// One 8-bit value field per usage of 0..last.
std::vector<uint8_t> ValueRange(uint16_t last) {
    // `last` is written low byte first. Example: 8191 (0x1FFF) gives 0xFF then 0x1F, which makes
    // 8192 fields for usages 0..8191.
    return {0x19,
            0x00,
            0x2A,
            static_cast<uint8_t>(last & 0xFF),
            static_cast<uint8_t>(last >> 8),
            0x75,
            0x08,
            0x95,
            0x01,
            0x81,
            0x02};
}

// A 4096-bit button field: its usage list must hold every button of the page in the report.
const std::vector<uint8_t> kWideButtons = {0x05, 0x09, 0x09, 0x01, 0x75, 0x01,
                                           0x96, 0x00, 0x10, 0x81, 0x02};

// Each case plugs its own device. A refused descriptor leaves the device closed with zero input
// fields, and OpenError names the refusal. A descriptor that opens has an empty error.
TEST_F(HidDeviceTest, DescriptorsBeyondTheFieldArrayCapsAreRefusedWithAReason) {
    // Ties the case numbers to the caps: if a cap changes, the test stops compiling instead of
    // checking the wrong edge.
    static_assert(kMaxReportFields == 8192 && kMaxReportUsageSlots == 65536);
    struct Case {
        const char* name;
        std::vector<uint8_t> descriptor;
        bool opens;
        size_t inputFields;
    };
    // ValueRange(8191) makes exactly kMaxReportFields fields and opens; ValueRange(8192) makes one
    // more and is refused. Five copies of kWideButtons go one field past the usage slots four
    // copies fill. The feature case shows that fields outside input reports are checked as well.
    const Case cases[] = {
        {"value fields at the cap", Collection(ValueRange(8191)), true, 8192},
        {"value fields past the cap", Collection(ValueRange(8192)), false, 0},
        {"a whole usage page of values", Collection(ValueRange(0xFFFF)), false, 0},
        // Four fields of 4 x 4096 usages each fill the usage lists exactly.
        {"usage lists at the cap", Collection(Repeated(4, kWideButtons)), true, 4},
        {"usage lists past the cap", Collection(Repeated(5, kWideButtons)), false, 0},
        {"feature values past the cap",
         Collection({0x19, 0x00, 0x2A, 0x00, 0x40, 0x75, 0x08, 0x95, 0x01, 0xB1, 0x02}), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HidDevice hid;
        EXPECT_EQ(OpenDescriptor(*bus, c.descriptor, hid), c.opens);
        EXPECT_EQ(hid.IsOpen(), c.opens);
        EXPECT_EQ(hid.FieldCount(HidReportType::Input), c.inputFields);
        if (c.opens)
            EXPECT_TRUE(hid.OpenError().empty()) << hid.OpenError();
        else
            EXPECT_NE(hid.OpenError().find("report descriptor refused"), std::string::npos)
                << hid.OpenError();
    }
}

TEST_F(HidDeviceTest, AFourKilobyteDescriptorAskingForGigabytesIsRefused) {
    // Uncapped, the first would ask for 38 million value fields (some 3 GB), the second for
    // 944 button fields with a usage list of 3.8 million entries each (some 7 GB).
    std::vector<uint8_t> values = {0x75, 0x08, 0x95, 0x01};
    // Sizes: 4 + 580 × 7 = 4064 value bytes, or 4072 with the collection around them. The button
    // descriptor is 7 + 118 × (2 + 8 × 4) = 4019 bytes, or 4027 wrapped. Both stay within
    // kMaxDescriptorBytes.
    const auto ranges = Repeated(580, {0x19, 0x00, 0x2A, 0xFF, 0xFF, 0x81, 0x02});
    values.insert(values.end(), ranges.begin(), ranges.end());
    std::vector<uint8_t> buttons = {0x05, 0x09, 0x75, 0x01, 0x96, 0x00, 0x10};
    // 118 report IDs with 8 button fields each give the 944 fields.
    const auto lists = UnderEachReportId(118, Repeated(8, {0x09, 0x01, 0x81, 0x02}));
    buttons.insert(buttons.end(), lists.begin(), lists.end());
    for (const auto& descriptor : {Collection(values), Collection(buttons)}) {
        ASSERT_LE(descriptor.size(), HidReportDescriptor::kMaxDescriptorBytes);
        HidReportDescriptor parsed;
        ASSERT_TRUE(parsed.Parse(descriptor));  // well formed: only its size is the fault
        HidDevice hid;
        // The parse succeeds, so the refusal comes from Open's caps and is reported through a
        // non-empty OpenError.
        EXPECT_FALSE(OpenDescriptor(*bus, descriptor, hid));
        EXPECT_FALSE(hid.OpenError().empty());
    }
}

// The echo firmware answers with the request, so the answer carries the request's bytes 0x11 and
// 0x22. Both transfers move the full 64 bytes.
TEST_F(HidDeviceTest, WriteThenReadTheAnswer) {
    HidDevice device;
    ASSERT_TRUE(device.Open(CommandPath(), true, true, true, false));
    uint8_t request[64] = {4, 0x11, 0x22};
    uint32_t bytes = 0;
    ASSERT_TRUE(device.WriteReport(request, 64, &bytes, 1000));
    EXPECT_EQ(bytes, 64u);
    uint8_t answer[64] = {};
    ASSERT_TRUE(device.ReadReport(answer, 64, &bytes, 1000));
    EXPECT_EQ(bytes, 64u);
    EXPECT_EQ(answer[1], 0x11);
    EXPECT_EQ(answer[2], 0x22);
}

// A Silent interface accepts the write but never answers. The read must wait out the full 1000 ms,
// with the bounds allowing timer slack, and report 0 bytes. Afterwards the handle is still open
// and works once the fault clears.
TEST_F(HidDeviceTest, ReadTimesOutOnASilentInterfaceAndStaysUsable) {
    HidDevice device;
    ASSERT_TRUE(device.Open(CommandPath(), true, true, true, false));
    keyboard->SetFault(virt::kKeyboardCommandInterface, virt::InterfaceFault::Silent);
    uint8_t request[64] = {4, 1};
    uint32_t bytes = 0;
    EXPECT_TRUE(device.WriteReport(request, 64, &bytes, 1000));  // swallowed

    uint8_t buffer[64] = {};
    const auto start = Clock::now();
    EXPECT_FALSE(device.ReadReport(buffer, 64, &bytes, 1000));
    const auto elapsed = Clock::now() - start;
    EXPECT_GE(elapsed, 990ms);
    EXPECT_LT(elapsed, 1500ms);
    EXPECT_EQ(bytes, 0u);

    keyboard->SetFault(virt::kKeyboardCommandInterface, virt::InterfaceFault::None);
    EXPECT_TRUE(device.IsOpen());
    ASSERT_TRUE(device.WriteReport(request, 64, &bytes, 1000));
    EXPECT_TRUE(device.ReadReport(buffer, 64, &bytes, 1000));
    // 1 is the request's second byte, echoed back.
    EXPECT_EQ(buffer[1], 1);
}

// The promise shows only that the thread started. The 50 ms sleep gives it time to enter the read,
// and the zero wait_for checks that it has not returned. Close must then make the infinite read
// fail within 200 ms and release the interface's handle.
TEST_F(HidDeviceTest, CloseFromAnotherThreadReleasesABlockedInfiniteRead) {
    HidDevice device;
    ASSERT_TRUE(device.Open(EventPath(), true, false, true, false));
    std::promise<void> started;
    auto reader = std::async(std::launch::async, [&] {
        uint8_t buffer[3];
        uint32_t bytes = 0;
        started.set_value();
        return device.ReadReport(buffer, 3, &bytes, kInfiniteTimeout);
    });
    started.get_future().wait();
    std::this_thread::sleep_for(50ms);  // let the read block (no condition to wait on)
    ASSERT_EQ(reader.wait_for(0ms), std::future_status::timeout);
    const auto start = Clock::now();
    device.Close();
    ASSERT_EQ(reader.wait_for(2s), std::future_status::ready);
    EXPECT_FALSE(reader.get());
    EXPECT_LT(Clock::now() - start, 200ms);
    EXPECT_EQ(keyboard->OpenCount(virt::kKeyboardEventInterface), 0u);
}

// Reopening while another thread waits in an infinite read of the old handle makes that read fail.
// The device is left open on the new handle.
TEST_F(HidDeviceTest, OpenFromAnotherThreadCancelsTheBlockedReadOfThePreviousInterface) {
    HidDevice device;
    ASSERT_TRUE(device.Open(EventPath(), true, false, true, false));
    auto reader = std::async(std::launch::async, [&] {
        uint8_t buffer[3];
        uint32_t bytes = 0;
        return device.ReadReport(buffer, 3, &bytes, kInfiniteTimeout);
    });
    std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(device.Open(EventPath(), true, false, true, false));
    ASSERT_EQ(reader.wait_for(2s), std::future_status::ready);
    EXPECT_FALSE(reader.get());
    EXPECT_TRUE(device.IsOpen());
}

// Pulling the device must end both an infinite read on the event interface and an infinite write
// held by WriteStalls on the command interface. Each must fail within 2 s rather than hang.
TEST_F(HidDeviceTest, UnplugFailsPendingReadsAndStalledWrites) {
    HidDevice reader;
    HidDevice writer;
    ASSERT_TRUE(reader.Open(EventPath(), true, false, true, false));
    ASSERT_TRUE(writer.Open(CommandPath(), true, true, true, false));
    keyboard->SetFault(virt::kKeyboardCommandInterface, virt::InterfaceFault::WriteStalls);
    auto read = std::async(std::launch::async, [&] {
        uint8_t buffer[3];
        uint32_t bytes = 0;
        return reader.ReadReport(buffer, 3, &bytes, kInfiniteTimeout);
    });
    auto write = std::async(std::launch::async, [&] {
        uint8_t request[64] = {4};
        uint32_t bytes = 0;
        return writer.WriteReport(request, 64, &bytes, kInfiniteTimeout);
    });
    std::this_thread::sleep_for(20ms);
    bus->Unplug(keyboard);
    ASSERT_EQ(read.wait_for(2s), std::future_status::ready);
    ASSERT_EQ(write.wait_for(2s), std::future_status::ready);
    EXPECT_FALSE(read.get());
    EXPECT_FALSE(write.get());
}

// The lower bound shows a stalled write waits out its 100 ms timeout rather than failing at once.
TEST_F(HidDeviceTest, StalledWriteTimesOut) {
    HidDevice device;
    ASSERT_TRUE(device.Open(CommandPath(), true, true, true, false));
    keyboard->SetFault(virt::kKeyboardCommandInterface, virt::InterfaceFault::WriteStalls);
    uint8_t request[64] = {4};
    uint32_t bytes = 0;
    const auto start = Clock::now();
    EXPECT_FALSE(device.WriteReport(request, 64, &bytes, 100));
    EXPECT_GE(Clock::now() - start, 95ms);
}

// Reads into the device's own input buffer, sized by ReportBufferLength (3 bytes here). The two
// bytes after the report ID form one 16-bit usage, low byte first: 0x02 and 0x04 give 0x402.
TEST_F(HidDeviceTest, ExtractUsagesDecodesTheEventCode) {
    HidDevice device;
    ASSERT_TRUE(device.Open(EventPath(), true, false, true, false));
    const uint8_t code[] = {virt::kKeyboardEventReportId, 0x02, 0x04};
    keyboard->QueueInput(virt::kKeyboardEventInterface, code);

    uint8_t* buffer = device.ReportBuffer(HidReportType::Input);
    const uint32_t length = device.ReportBufferLength(HidReportType::Input);
    uint32_t bytes = 0;
    ASSERT_TRUE(device.ReadReport(buffer, length, &bytes, 1000));
    ASSERT_TRUE(device.ExtractUsages(buffer, bytes, HidReportType::Input,
                                     device.Fields(HidReportType::Input),
                                     device.FieldCount(HidReportType::Input)));
    const ReportField& field = device.Fields(HidReportType::Input)[0];
    EXPECT_TRUE(field.isSet);
    EXPECT_EQ(field.status, kHidStatusSuccess);
    EXPECT_EQ(field.usages[0], 0x402);

    // A report whose ID matches no field leaves every field as it was.
    ReportField before = field;
    // Report ID 7 matches no field, so ExtractUsages still succeeds but leaves usages and status
    // untouched.
    const uint8_t foreign[] = {7, 0x09, 0x09};
    EXPECT_TRUE(device.ExtractUsages(foreign, 3, HidReportType::Input,
                                     device.Fields(HidReportType::Input),
                                     device.FieldCount(HidReportType::Input)));
    EXPECT_EQ(field.usages, before.usages);
    EXPECT_EQ(field.status, before.status);

    // Nothing pressed: the list starts with its terminating 0.
    const uint8_t none[] = {virt::kKeyboardEventReportId, 0, 0};
    EXPECT_TRUE(device.ExtractUsages(none, 3, HidReportType::Input,
                                     device.Fields(HidReportType::Input),
                                     device.FieldCount(HidReportType::Input)));
    EXPECT_EQ(field.usages[0], 0);
}

// The command collection has one input value field. A report holding only its ID is too short, so
// ExtractUsages fails and marks that field's status with an invalid-length status. With the full
// 64 bytes, rawValue equals byte 1, here 0x33.
TEST_F(HidDeviceTest, ExtractUsagesFailsOnAValueItCannotRead) {
    HidDevice device;
    ASSERT_TRUE(device.Open(CommandPath(), true, true, true, false));
    ASSERT_EQ(device.FieldCount(HidReportType::Input), 1u);
    const uint8_t shortAnswer[] = {4};
    EXPECT_FALSE(device.ExtractUsages(shortAnswer, 1, HidReportType::Input,
                                      device.Fields(HidReportType::Input), 1));
    EXPECT_EQ(device.Fields(HidReportType::Input)[0].status, kHidStatusInvalidReportLength);
    uint8_t answer[64] = {4, 0x33};
    EXPECT_TRUE(device.ExtractUsages(answer, 64, HidReportType::Input,
                                     device.Fields(HidReportType::Input), 1));
    EXPECT_EQ(device.Fields(HidReportType::Input)[0].rawValue, 0x33u);
}

}  // namespace
}  // namespace ravo
