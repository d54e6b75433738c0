// ctest-labels: asan threads
#include "device/hid/HidDevice.h"
#include "virtualbus/KeyboardInterfaces.h"
#include "virtualbus/VirtualDeviceRegistry.h"
#include "virtualbus/VirtualHidBus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace ravo::virt {
namespace {

using namespace std::chrono_literals;

// Counts the writes it is given and remembers their interface. It answers each write by echoing
// the report, padded to 64 bytes with 0xA5 in the last byte, on the same interface. With refuse
// set, it fails the write and queues nothing. The fields are atomic because the concurrency test
// reaches them from other threads.
class CountingFirmware : public VirtualFirmware {
public:
    bool OnOutputReport(VirtualDevice& device, size_t index,
                        std::span<const uint8_t> report) override {
        ++writes;
        lastIndex = index;
        if (refuse)
            return false;
        uint8_t answer[64] = {};
        // At most 64 bytes are copied, so a longer report cannot overrun the answer buffer.
        std::copy_n(report.begin(), std::min<size_t>(report.size(), 64), answer);
        answer[63] = 0xA5;
        device.QueueInput(index, answer);
        return true;
    }
    // The device is held by a weak_ptr, so the firmware adds no owner to it; the test checks that
    // it is the device Plug returned.
    void OnAttached(const std::weak_ptr<VirtualDevice>& device) override { attached = device; }

    std::atomic<int> writes{0};
    std::atomic<size_t> lastIndex{99};
    std::atomic<bool> refuse{false};
    std::weak_ptr<VirtualDevice> attached;
};

// A failed Enumerate is only a non-fatal expectation; the list is returned as it stands.
std::vector<std::string> Paths(VirtualHidBus& bus) {
    std::vector<std::string> paths;
    EXPECT_TRUE(bus.Enumerate(paths));
    return paths;
}

// Asks for read and write access, the first two fields, as the fault cases further down show.
HidOpenOptions ReadWrite() {
    return HidOpenOptions{true, true, true, false};
}

// The cable and the receiver show five interfaces each, so ten paths are listed in plug order, and
// the receiver starts at index 5. Each path carries its product ID and collection number, which
// the parse helpers read back.
TEST(VirtualHidBusTest, PlugListsInterfacesInOrderAndUnplugRemovesThem) {
    auto bus = VirtualHidBus::Create();
    EXPECT_TRUE(Paths(*bus).empty());
    auto cable = bus->Plug(KeyboardCableInterfaces(), nullptr);
    auto receiver = bus->Plug(KeyboardReceiverInterfaces(), nullptr);
    auto paths = Paths(*bus);
    ASSERT_EQ(paths.size(), 10u);
    EXPECT_EQ(paths[0], cable->Path(0));
    EXPECT_EQ(paths[5], receiver->Path(0));
    EXPECT_EQ(ParseProductId(paths[5]), 0x5001);
    EXPECT_EQ(ParseCollectionNumber(paths[5]), 4);
    for (const auto& path : paths) {
        EXPECT_TRUE(bus->Owns(path));
        EXPECT_LE(path.size(), kMaxDevicePathLength);
    }

    // Unplugging one interface removes only its path (10 to 9), and opening that path fails until
    // it is replugged.
    bus->UnplugInterface(cable, kKeyboardEventInterface);
    EXPECT_FALSE(cable->IsPlugged(kKeyboardEventInterface));
    EXPECT_EQ(Paths(*bus).size(), 9u);
    EXPECT_EQ(bus->Open(cable->Path(kKeyboardEventInterface), ReadWrite()), nullptr);
    bus->ReplugInterface(cable, kKeyboardEventInterface);
    EXPECT_EQ(Paths(*bus).size(), 10u);

    // With the whole cable gone, the receiver's five paths are left and move to the front. After a
    // replug, the cable is listed first again under the same paths.
    bus->Unplug(cable);
    paths = Paths(*bus);
    ASSERT_EQ(paths.size(), 5u);
    EXPECT_EQ(paths[0], receiver->Path(0));
    bus->Replug(cable);
    EXPECT_EQ(Paths(*bus)[0], cable->Path(0)) << "a replugged device keeps its paths";
    // Paths has called Enumerate six times in this test, so the count is at least 6.
    EXPECT_GE(bus->EnumerationCount(), 6u);
}

// Each bus names its own paths, so a path from another bus is not owned and cannot be opened. The
// same holds for a malformed path in the virtual style.
TEST(VirtualHidBusTest, PathsOfTwoBusesNeverCollide) {
    auto first = VirtualHidBus::Create();
    auto second = VirtualHidBus::Create();
    auto a = first->Plug(KeyboardCableInterfaces(), nullptr);
    auto b = second->Plug(KeyboardCableInterfaces(), nullptr);
    EXPECT_NE(a->Path(0), b->Path(0));
    EXPECT_FALSE(first->Owns(b->Path(0)));
    EXPECT_EQ(first->Open(b->Path(0), ReadWrite()), nullptr);
    EXPECT_EQ(first->Open("\\\\?\\hid#vid_320f&pid_5078#ravovirt_garbage", ReadWrite()), nullptr);
}

// The request is report ID 4 with 0x42 in byte 1. Getting 0x42 back in byte 1 and 0xA5 in byte 63
// proves the answer came from the firmware's echo on the command interface.
TEST(VirtualHidBusTest, FirmwareSeesWritesAndAnswersOnTheSameInterface) {
    auto bus = VirtualHidBus::Create();
    auto firmware = std::make_shared<CountingFirmware>();
    auto device = bus->Plug(KeyboardCableInterfaces(), firmware);
    EXPECT_EQ(firmware->attached.lock(), device);

    auto connection = bus->Open(device->Path(kKeyboardCommandInterface), ReadWrite());
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->Attributes().productId, kKeyboardCableProductId);
    EXPECT_EQ(connection->ReportDescriptor(), KeyboardInterface1Descriptor());
    const uint8_t request[64] = {4, 0x42};
    size_t bytes = 0;
    ASSERT_EQ(connection->Write(request, 64, &bytes, 100), HidTransferStatus::Ok);
    EXPECT_EQ(firmware->lastIndex, kKeyboardCommandInterface);
    uint8_t answer[64] = {};
    ASSERT_EQ(connection->Read(answer, 64, &bytes, 100), HidTransferStatus::Ok);
    EXPECT_EQ(bytes, 64u);
    EXPECT_EQ(answer[1], 0x42);
    EXPECT_EQ(answer[63], 0xA5);

    // A refused write reports Failed and queues nothing, so a read with a zero timeout ends in
    // TimedOut at once.
    firmware->refuse = true;
    EXPECT_EQ(connection->Write(request, 64, &bytes, 100), HidTransferStatus::Failed);
    EXPECT_EQ(connection->Read(answer, 64, &bytes, 0), HidTransferStatus::TimedOut);
}

// Three opens of the event interface, one of them write-only, all count toward OpenCount. Input
// queued on the event interface goes to each reader there and to none on the command interface. A
// write-only handle fails a read rather than waiting.
TEST(VirtualHidBusTest, InputGoesToEveryReaderOfThatInterfaceOnly) {
    auto bus = VirtualHidBus::Create();
    auto device = bus->Plug(KeyboardCableInterfaces(), nullptr);
    auto eventA = bus->Open(device->Path(kKeyboardEventInterface), ReadWrite());
    auto eventB = bus->Open(device->Path(kKeyboardEventInterface), ReadWrite());
    auto command = bus->Open(device->Path(kKeyboardCommandInterface), ReadWrite());
    auto writeOnly = bus->Open(device->Path(kKeyboardEventInterface), {false, true, true, false});
    ASSERT_TRUE(eventA && eventB && command && writeOnly);
    EXPECT_EQ(device->OpenCount(kKeyboardEventInterface), 3u);

    const uint8_t code[] = {3, 0x01, 0x04};
    device->QueueInput(kKeyboardEventInterface, code);
    uint8_t buffer[8];
    size_t bytes = 0;
    EXPECT_EQ(eventA->Read(buffer, 8, &bytes, 100), HidTransferStatus::Ok);
    EXPECT_EQ(bytes, 3u);
    EXPECT_EQ(eventB->Read(buffer, 8, &bytes, 100), HidTransferStatus::Ok);
    EXPECT_EQ(command->Read(buffer, 8, &bytes, 0), HidTransferStatus::TimedOut);
    EXPECT_EQ(writeOnly->Read(buffer, 8, &bytes, 0), HidTransferStatus::Failed);

    // A short buffer takes the front of the report.
    device->QueueInput(kKeyboardEventInterface, code);
    // The 3-byte report is cut to the 2 bytes asked for. Destroying the write-only handle closes
    // it, so the count drops to 2.
    EXPECT_EQ(eventA->Read(buffer, 2, &bytes, 100), HidTransferStatus::Ok);
    EXPECT_EQ(bytes, 2u);
    writeOnly.reset();
    EXPECT_EQ(device->OpenCount(kKeyboardEventInterface), 2u);
}

// One hundred reports are queued without a read. The first read gets report 0, so the oldest are
// kept. Only 63 come out, the last being 62, so reports 63 to 99 were dropped.
TEST(VirtualHidBusTest, AFullQueueDropsTheNewestReports) {
    auto bus = VirtualHidBus::Create();
    auto device = bus->Plug(KeyboardCableInterfaces(), nullptr);
    auto reader = bus->Open(device->Path(kKeyboardEventInterface), ReadWrite());
    for (int i = 0; i < 100; ++i) {
        const uint8_t report[] = {3, static_cast<uint8_t>(i), 0};
        device->QueueInput(kKeyboardEventInterface, report);
    }
    uint8_t buffer[3];
    size_t bytes = 0;
    ASSERT_EQ(reader->Read(buffer, 3, &bytes, 0), HidTransferStatus::Ok);
    EXPECT_EQ(buffer[1], 0);
    int read = 1;
    while (reader->Read(buffer, 3, &bytes, 0) == HidTransferStatus::Ok)
        ++read;
    EXPECT_EQ(read, 63);  // one slot of the kernel's 64 always stays free
    EXPECT_EQ(buffer[1], 62);
}

TEST(VirtualHidBusTest, CollectionsOfOneNodeFillEachOthersQueues) {
    auto bus = VirtualHidBus::Create();
    auto device = bus->Plug(KeyboardCableInterfaces(), nullptr);
    auto command = bus->Open(device->Path(kKeyboardCommandInterface), ReadWrite());
    auto events = bus->Open(device->Path(kKeyboardEventInterface), ReadWrite());
    ASSERT_TRUE(command && events);
    // These indices point into the cable's interface list; 2 shares a node with the command and
    // event interfaces, 4 does not.
    const size_t keys = 2;      // collection 1 of the same interface
    const size_t bootKeys = 4;  // interface 0: a node of its own
    const uint8_t keyReport[17] = {kKeyboardNkroReportId, 0, 0x10};
    const uint8_t bootReport[9] = {0, 0, 0, 0x04};
    const uint8_t answer[64] = {kKeyboardCommandReportId, 0, 0, 0x01};
    const uint8_t code[3] = {kKeyboardEventReportId, 0x01, 0x04};
    uint8_t buffer[64];
    size_t bytes = 0;

    // Another node's reports take no room here.
    for (int i = 0; i < 100; ++i)
        device->QueueInput(bootKeys, bootReport);
    device->QueueInput(kKeyboardCommandInterface, answer);
    EXPECT_EQ(command->Read(buffer, 64, &bytes, 0), HidTransferStatus::Ok);
    EXPECT_EQ(buffer[3], 0x01);
    // The command answer was queued only for its own interface, so the event reader finds nothing.
    EXPECT_EQ(events->Read(buffer, 64, &bytes, 0), HidTransferStatus::TimedOut);

    // 63 unread key reports fill every file of the node; what comes next is lost to each.
    for (int i = 0; i < 63; ++i)
        device->QueueInput(keys, keyReport);
    device->QueueInput(kKeyboardCommandInterface, answer);
    device->QueueInput(kKeyboardEventInterface, code);
    // Each reader meets only the 63 key reports, which belong to neither collection, so it passes
    // over them and times out. The answer and the code sent after the 63rd report were already
    // dropped.
    EXPECT_EQ(command->Read(buffer, 64, &bytes, 0), HidTransferStatus::TimedOut);
    EXPECT_EQ(events->Read(buffer, 64, &bytes, 0), HidTransferStatus::TimedOut);

    // Reading passed over the key reports and freed the queue; each file keeps its own.
    device->QueueInput(kKeyboardCommandInterface, answer);
    device->QueueInput(kKeyboardEventInterface, code);
    ASSERT_EQ(command->Read(buffer, 64, &bytes, 0), HidTransferStatus::Ok);
    EXPECT_EQ(bytes, 64u);
    EXPECT_EQ(buffer[0], kKeyboardCommandReportId);
    EXPECT_EQ(command->Read(buffer, 64, &bytes, 0), HidTransferStatus::TimedOut);
    ASSERT_EQ(events->Read(buffer, 64, &bytes, 0), HidTransferStatus::Ok);
    EXPECT_EQ(bytes, 3u);
    EXPECT_EQ(buffer[0], kKeyboardEventReportId);
    EXPECT_EQ(events->Read(buffer, 64, &bytes, 0), HidTransferStatus::TimedOut);
}

// The fault stays on the interface until it is set again, so each case sets it before trying four
// opens. HeldExclusively refuses every open that asks for read or write access and lets an open
// asking for neither succeed. NoReadAccess refuses only the opens that ask to read. None and
// Silent let every open through.
TEST(VirtualHidBusTest, FaultsRefuseOpensAsTheirNamesSay) {
    auto bus = VirtualHidBus::Create();
    auto device = bus->Plug(KeyboardCableInterfaces(), nullptr);
    const std::string path = device->Path(kKeyboardCommandInterface);
    struct Case {
        InterfaceFault fault;
        bool readWrite, readOnly, writeOnly, noAccess;
    };
    const Case cases[] = {
        {InterfaceFault::None, true, true, true, true},
        {InterfaceFault::HeldExclusively, false, false, false, true},
        {InterfaceFault::NoReadAccess, false, false, true, true},
        {InterfaceFault::Silent, true, true, true, true},
    };
    for (const Case& c : cases) {
        device->SetFault(kKeyboardCommandInterface, c.fault);
        EXPECT_EQ(device->Fault(kKeyboardCommandInterface), c.fault);
        EXPECT_EQ(bus->Open(path, {true, true, true, false}) != nullptr, c.readWrite);
        EXPECT_EQ(bus->Open(path, {true, false, true, false}) != nullptr, c.readOnly);
        EXPECT_EQ(bus->Open(path, {false, true, true, false}) != nullptr, c.writeOnly);
        EXPECT_EQ(bus->Open(path, {false, false, false, false}) != nullptr, c.noAccess);
    }
}

// A read with an infinite timeout blocks on another thread until Cancel ends it with Cancelled.
// After that the connection stays cancelled: a read finds Cancelled even with a report queued, and
// so does a write.
TEST(VirtualHidBusTest, CancelEndsTheWaitAndEveryLaterTransfer) {
    auto bus = VirtualHidBus::Create();
    auto device = bus->Plug(KeyboardCableInterfaces(), nullptr);
    auto connection = bus->Open(device->Path(kKeyboardEventInterface), ReadWrite());
    auto read = std::async(std::launch::async, [&] {
        uint8_t buffer[3];
        size_t bytes = 0;
        return connection->Read(buffer, 3, &bytes, kInfiniteTimeout);
    });
    std::this_thread::sleep_for(20ms);
    connection->Cancel();
    ASSERT_EQ(read.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(read.get(), HidTransferStatus::Cancelled);
    const uint8_t report[] = {3, 1, 4};
    device->QueueInput(kKeyboardEventInterface, report);
    uint8_t buffer[3];
    size_t bytes = 0;
    EXPECT_EQ(connection->Read(buffer, 3, &bytes, 100), HidTransferStatus::Cancelled);
    EXPECT_EQ(connection->Write(report, 3, &bytes, 100), HidTransferStatus::Cancelled);
}

// One thread keeps opening interface 0 and making exchanges, skipping any open that fails while
// the interface is out. Another thread keeps enumerating. The main thread unplugs and replugs
// interface 0 200 times and plugs a receiver when i is 0, 50, 100 and 150. The test asks only that
// both threads finish within 5 s once stopped; the number of answered exchanges may be anything.
TEST(VirtualHidBusTest, ConcurrentTrafficPlugAndUnplug) {
    auto bus = VirtualHidBus::Create();
    auto firmware = std::make_shared<CountingFirmware>();
    auto device = bus->Plug(KeyboardCableInterfaces(), firmware);
    std::atomic<bool> stop{false};
    auto traffic = std::async(std::launch::async, [&] {
        int answered = 0;
        while (!stop) {
            auto connection = bus->Open(device->Path(0), ReadWrite());
            if (!connection)
                continue;
            const uint8_t request[64] = {4, 1};
            uint8_t answer[64];
            size_t bytes = 0;
            if (connection->Write(request, 64, &bytes, 50) == HidTransferStatus::Ok &&
                connection->Read(answer, 64, &bytes, 50) == HidTransferStatus::Ok)
                ++answered;
        }
        return answered;
    });
    auto lister = std::async(std::launch::async, [&] {
        while (!stop) {
            std::vector<std::string> paths;
            bus->Enumerate(paths);
        }
    });
    for (int i = 0; i < 200; ++i) {
        bus->UnplugInterface(device, 0);
        bus->ReplugInterface(device, 0);
        if (i % 50 == 0)
            bus->Plug(KeyboardReceiverInterfaces(), nullptr);
    }
    stop = true;
    ASSERT_EQ(traffic.wait_for(5s), std::future_status::ready);
    ASSERT_EQ(lister.wait_for(5s), std::future_status::ready);
    EXPECT_GE(traffic.get(), 0);
}

// Accepts every write and answers none; the factory registered below hands out these.
class RecordingFirmware : public VirtualFirmware {
public:
    bool OnOutputReport(VirtualDevice&, size_t, std::span<const uint8_t>) override { return true; }
};

// Names are split on commas, blanks are trimmed and empty items are skipped, so an empty list
// succeeds with no names. Matching is case-sensitive, and "mouse" is a known name while
// "trackball" is not. A failure leaves an error that contains "unknown virtual device".
TEST(VirtualDeviceRegistryTest, ParsesDeviceListsAndPlugsRegisteredFirmware) {
    struct Case {
        const char* list;
        bool ok;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"keyboard", true, {"keyboard"}},
        {"keyboard-receiver,keyboard", true, {"keyboard-receiver", "keyboard"}},
        {" keyboard , ,keyboard-receiver ", true, {"keyboard", "keyboard-receiver"}},
        {"", true, {}},
        {"keyboard,mouse", true, {"keyboard", "mouse"}},
        {"keyboard,trackball", false, {}},
        {"Keyboard", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        std::vector<std::string> names;
        std::string error;
        EXPECT_EQ(ParseVirtualDeviceList(c.list, &names, &error), c.ok);
        if (c.ok)
            EXPECT_EQ(names, c.names);
        else
            EXPECT_NE(error.find("unknown virtual device"), std::string::npos);
    }

    auto bus = VirtualHidBus::Create();
    std::string error;
    // An unknown name plugs nothing and returns null with an error message.
    EXPECT_EQ(PlugNamedVirtualDevice(*bus, "trackball", &error), nullptr);
    EXPECT_FALSE(error.empty());

    // With no factory registered for the name, the device is plugged without firmware, and a write
    // to it still succeeds.
    auto plain = PlugNamedVirtualDevice(*bus, "keyboard", &error);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Spec(0).productId, kKeyboardCableProductId);
    auto connection = bus->Open(plain->Path(0), ReadWrite());
    const uint8_t request[64] = {4};
    size_t bytes = 0;
    EXPECT_EQ(connection->Write(request, 64, &bytes, 10), HidTransferStatus::Ok)
        << "no firmware: writes are swallowed";

    int made = 0;
    // The factory is called once for the one plug of that name, and the device keeps the
    // receiver's product ID. Afterwards, nullptr is registered for the name.
    RegisterVirtualFirmwareFactory("keyboard-receiver", [&made] {
        ++made;
        return std::make_shared<RecordingFirmware>();
    });
    auto receiver = PlugNamedVirtualDevice(*bus, "keyboard-receiver", &error);
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(receiver->Spec(0).productId, kKeyboardReceiverProductId);
    EXPECT_EQ(made, 1);
    RegisterVirtualFirmwareFactory("keyboard-receiver", nullptr);
}

}  // namespace
}  // namespace ravo::virt
