// The hidraw backend on a real kernel: the virtual keyboard is a USB HID gadget (ravo-gadget),
// reached through dummy_hcd, usbhid and hidraw. Runs inside the test VM only
// (scripts/kernel-vm/run-in-vm.sh --devices keyboard,keyboard-receiver).
#include "device/discovery/DeviceWatcher.h"
#include "device/hid/HidBus.h"
#include "device/hid/HidDevice.h"
#include "device/protocol/CommandLink.h"
#include "device/protocol/KeyboardCommands.h"
#include "gadget/GadgetControl.h"
#include "platform/hid/HidrawBackend.h"
#include "platform/hid/HidrawPaths.h"
#include "virtualbus/KeyboardInterfaces.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>

namespace ravo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr uint16_t kVendor = virt::kKeyboardVendorId;
constexpr uint16_t kCable = virt::kKeyboardCableProductId;
constexpr uint16_t kReceiver = virt::kKeyboardReceiverProductId;
constexpr int kKernelQueueReports = 64;  // per open hidraw file; one slot stays free

// Sends a command to the gadget runner; the reply, or a failure naming the runner's error.
::testing::AssertionResult Gadget(const std::string& command, std::string* reply = nullptr) {
    std::string answer;
    if (!gadget::SendGadgetCommand(gadget::GadgetSocketFromEnvironment(), command, &answer))
        return ::testing::AssertionFailure() << "gadget \"" << command << "\": " << answer;
    if (reply)
        *reply = answer;
    return ::testing::AssertionSuccess();
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The hidraw nodes the kernel made for one gadget, in interface order.
std::vector<std::string> HostNodes(const std::string& device) {
    std::string reply;
    EXPECT_TRUE(Gadget(device + " nodes", &reply));
    return Words(reply);
}

std::string PathOf(uint16_t product, int interfaceNumber, unsigned collection,
                   const std::string& node) {
    return platform::MakeHidrawInterfacePath(kVendor, product, interfaceNumber, collection, node);
}

class KernelHidrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        HidBus::Instance().SetBackends({platform::CreateHidrawBackend()});
        // Every case starts from both devices plugged and well behaved.
        for (const char* device : {"keyboard", "keyboard-receiver"}) {
            ASSERT_TRUE(Gadget(std::string(device) + " clear"));
            ASSERT_TRUE(Gadget(std::string(device) + " online"));
            ASSERT_TRUE(Gadget(std::string(device) + " plug"));
        }
        cableNodes = HostNodes("keyboard");
        receiverNodes = HostNodes("keyboard-receiver");
        ASSERT_EQ(cableNodes.size(), 2u);
        ASSERT_EQ(receiverNodes.size(), 2u);
    }
    void TearDown() override { HidBus::Instance().SetBackends({}); }

    // Node of USB interface 0 or 1 of the keyboard by cable.
    std::string CablePath(int interfaceNumber, unsigned collection) const {
        return PathOf(kCable, interfaceNumber, collection, cableNodes[interfaceNumber]);
    }

    std::vector<std::string> cableNodes;
    std::vector<std::string> receiverNodes;
};

TEST_F(KernelHidrawTest, ListsEveryCollectionOnceWithItsInterfaceAndCollectionNumbers) {
    std::vector<std::string> paths;
    ASSERT_TRUE(HidBus::Instance().Enumerate(paths));
    std::multiset<std::string> ours;
    const std::regex form(
        R"(\\\\\?\\hid#vid_[0-9a-f]{4}&pid_[0-9a-f]{4}&mi_[0-9a-f]{2}(&col[0-9a-f]{2})?#hidraw[0-9]+#\{4d1e55b2-f16f-11cf-88cb-001111000030\})");
    for (const std::string& path : paths) {
        EXPECT_TRUE(std::regex_match(path, form)) << path;
        if (ParseVendorId(path) == kVendor)
            ours.insert(path);
    }
    std::multiset<std::string> expected;
    for (const auto& [product, nodes] :
         {std::pair{kCable, cableNodes}, std::pair{kReceiver, receiverNodes}}) {
        // The boot keyboard has one collection: no "&col".
        expected.insert(PathOf(product, 0, 0, nodes[0]));
        for (unsigned collection = 1; collection <= 4; ++collection)
            expected.insert(PathOf(product, 1, collection, nodes[1]));
    }
    EXPECT_EQ(ours, expected);
}

TEST_F(KernelHidrawTest, EachCollectionOpensWithItsCapabilitiesFromTheKernelsDescriptor) {
    struct Case {
        uint16_t product;
        int interfaceNumber;
        unsigned collection;
        uint16_t usagePage;
        uint16_t usage;
        uint16_t inputLength;
        uint16_t outputLength;
    };
    const Case cases[] = {
        {kCable, 1, 4, 0xFF1C, 0x92, 64, 64},  {kCable, 1, 3, 0x000C, 0x01, 3, 0},
        {kCable, 1, 1, 0x0001, 0x06, 17, 0},   {kCable, 1, 2, 0x0001, 0x80, 2, 0},
        {kCable, 0, 0, 0x0001, 0x06, 9, 2},    {kReceiver, 1, 4, 0xFF1C, 0x92, 64, 64},
        {kReceiver, 1, 3, 0x000C, 0x01, 3, 0},
    };
    for (const Case& c : cases) {
        const auto& nodes = c.product == kCable ? cableNodes : receiverNodes;
        const std::string path = PathOf(c.product, c.interfaceNumber, c.collection,
                                        nodes[static_cast<size_t>(c.interfaceNumber)]);
        SCOPED_TRACE(path);
        // The kernel's copy of the descriptor, as the gadget served it.
        auto connection = HidBus::Instance().Open(path, {true, true, true, false});
        ASSERT_NE(connection, nullptr);
        EXPECT_EQ(connection->ReportDescriptor(), c.interfaceNumber == 1
                                                      ? virt::KeyboardInterface1Descriptor()
                                                      : virt::KeyboardInterface0Descriptor());
        connection.reset();

        HidDevice device;
        ASSERT_TRUE(device.Open(path, true, true, true, false));
        EXPECT_EQ(device.Attributes().vendorId, kVendor);
        EXPECT_EQ(device.Attributes().productId, c.product);
        EXPECT_EQ(device.Attributes().versionNumber, virt::kKeyboardFirmwareVersion);
        EXPECT_EQ(device.Caps().usagePage, c.usagePage);
        EXPECT_EQ(device.Caps().usage, c.usage);
        EXPECT_EQ(device.Caps().inputReportByteLength, c.inputLength);
        EXPECT_EQ(device.Caps().outputReportByteLength, c.outputLength);
        EXPECT_EQ(device.InterfaceNumber(), static_cast<uint32_t>(c.interfaceNumber));
        EXPECT_EQ(device.CollectionNumber(), c.collection);
    }
}

TEST_F(KernelHidrawTest, ReportsReachOnlyTheReadersOfTheirCollection) {
    constexpr int kAny = -1;
    struct Reader {
        int interfaceNumber;
        unsigned collection;
        std::vector<int> expectedStart;  // of the one report it must get; kAny: not compared
        HidDevice device;
    };
    std::array<Reader, 5> readers{{
        {0, 0, {0x00, 0x00, 0x00, 0x04}, {}},  // boot keyboard: a 0 stands for the missing ID
        {1, 1, {virt::kKeyboardNkroReportId, 0x00, 0x10}, {}},
        {1, 2, {virt::kKeyboardSystemReportId, 0x01}, {}},
        {1, 3, {virt::kKeyboardEventReportId, 0x02, 0x04}, {}},
        {1, 4, {virt::kKeyboardCommandReportId, kAny, kAny, cmd::kReadDeviceInfo, 34}, {}},
    }};
    for (Reader& reader : readers)
        ASSERT_TRUE(reader.device.Open(CablePath(reader.interfaceNumber, reader.collection), true,
                                       true, true, false));

    ASSERT_TRUE(Gadget("keyboard boot-keys 1"));
    ASSERT_TRUE(Gadget("keyboard keys 1"));
    ASSERT_TRUE(Gadget("keyboard system 1"));
    ASSERT_TRUE(Gadget("keyboard consumer 0x402"));
    uint8_t request[CommandLink::kReportLength] = {CommandLink::kReportId, 0, 0,
                                                   cmd::kReadDeviceInfo, 34};
    CommandLink::SetChecksum(request);
    uint32_t written = 0;
    ASSERT_TRUE(readers[4].device.WriteReport(request, sizeof request, &written, 1000));

    for (Reader& reader : readers) {
        SCOPED_TRACE(reader.collection);
        uint8_t report[64] = {};
        uint32_t bytes = 0;
        ASSERT_TRUE(reader.device.ReadReport(report, sizeof report, &bytes, 3000));
        ASSERT_GE(bytes, reader.expectedStart.size());
        for (size_t i = 0; i < reader.expectedStart.size(); ++i) {
            if (reader.expectedStart[i] != kAny) {
                EXPECT_EQ(report[i], reader.expectedStart[i]) << "byte " << i;
            }
        }
        EXPECT_FALSE(reader.device.ReadReport(report, sizeof report, &bytes, 300))
            << "a second report, with ID " << int{report[0]};
    }
}

// A command link on the command collection of the keyboard by cable or through its receiver.
struct KernelLink {
    explicit KernelLink(const std::string& path, bool receiver) {
        HidDevice& hid = receiver ? link.ReceiverLink() : link.CableLink();
        opened = hid.Open(path, true, true, true, false);
        link.SetLinkMode(receiver ? CommandLink::kModeReceiver : CommandLink::kModeCable);
        link.SetOpen(opened);
    }
    // Takes what is still on its way (a late answer of a misbehaving exchange), so the next
    // exchange starts from an empty queue.
    void Drain() {
        HidDevice& hid = link.IsReceiverMode() ? link.ReceiverLink() : link.CableLink();
        uint8_t report[64];
        uint32_t bytes = 0;
        for (int i = 0; i < 8 && hid.ReadReport(report, sizeof report, &bytes, 300); ++i) {
        }
    }
    int32_t ReadInfo() {
        std::array<uint8_t, 34> info{};
        const int32_t result = ReadDeviceInfo(link, info);
        keyCount = info[5];
        return result;
    }
    CommandLink link;
    bool opened = false;
    uint8_t keyCount = 0;
};

TEST_F(KernelHidrawTest, CommandsAndTheKeyboardsMisbehaviourThroughTheRealStack) {
    struct Case {
        const char* device;
        const char* fault;  // gadget command before the exchange, or empty
        int32_t expected;
    };
    const Case cases[] = {
        {"keyboard", "", kCommandOk},
        {"keyboard-receiver", "", kCommandOk},
        {"keyboard", "drop 1", kCommandNoAnswer},
        {"keyboard", "stale 1", kCommandOk},
        // The link reads two answers at most: both are stale.
        {"keyboard", "stale 2", kCommandNoAnswer},
        {"keyboard", "fail 0x03 0 0xFE", kCommandFailed},
        {"keyboard", "fail 0x03 0 0xFF", kCommandRejected},
        {"keyboard", "silent on", kCommandNoAnswer},
        {"keyboard-receiver", "offline", kCommandOffline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.fault);
        const bool receiver = std::string(c.device) == "keyboard-receiver";
        KernelLink kernel(
            PathOf(receiver ? kReceiver : kCable, 1, 4, (receiver ? receiverNodes : cableNodes)[1]),
            receiver);
        ASSERT_TRUE(kernel.opened);
        if (*c.fault) {
            ASSERT_TRUE(Gadget(std::string(c.device) + " " + c.fault));
        }
        EXPECT_EQ(kernel.ReadInfo(), c.expected);
        if (c.expected == kCommandOk) {
            EXPECT_EQ(kernel.keyCount, 126);
        }
        // Once the keyboard behaves again, so does the link.
        ASSERT_TRUE(Gadget(std::string(c.device) + " clear"));
        ASSERT_TRUE(Gadget(std::string(c.device) + " online"));
        kernel.Drain();
        EXPECT_EQ(kernel.ReadInfo(), kCommandOk);
        EXPECT_EQ(kernel.keyCount, 126);
        kernel.Drain();
    }
}

// The kernel keeps 63 reports per open hidraw file and drops the newest when it is full; the
// command collection shares that file with the key reports.
// Key reports of collection 1 a raw reader of the node has waiting (it never reads them).
int WaitingKeyReports(int fd) {
    int count = 0;
    uint8_t report[64];
    while (read(fd, report, sizeof report) > 0)
        count += report[0] == virt::kKeyboardNkroReportId;
    return count;
}

// The command link's file also gets the keyboard's key reports and reads only during an
// exchange: a command after a burst of typing must still get its answer from the real queue.
TEST_F(KernelHidrawTest, AnAnswerStillArrivesAfterAHundredUnreadKeyReports) {
    for (int keyReports : {10, 100}) {
        SCOPED_TRACE(keyReports);
        KernelLink kernel(CablePath(1, 4), false);
        ASSERT_TRUE(kernel.opened);
        // A second reader of the node shows how many key reports the kernel queued: every
        // open file of a node gets every report.
        const int witness = open(("/dev/" + cableNodes[1]).c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(witness, 0);
        ASSERT_TRUE(Gadget("keyboard keys " + std::to_string(keyReports)));
        // The gadget sends one input report at a time: once this one is taken, every key report
        // before it is in the kernel's queues.
        ASSERT_TRUE(Gadget("keyboard system 0"));
        const int queued = WaitingKeyReports(witness);
        close(witness);
        // On a loaded machine the USB emulation may lose reports; then the queue never filled
        // and nothing was shown either way.
        if (keyReports == 100 && queued < kKernelQueueReports - 1)
            GTEST_SKIP() << "only " << queued << " key reports reached the kernel's queue";
        EXPECT_EQ(kernel.ReadInfo(), kCommandOk) << queued << " key reports were queued";
        EXPECT_EQ(kernel.keyCount, 126);
    }
}

size_t RequestCount(const std::string& device) {
    std::string reply;
    EXPECT_TRUE(Gadget(device + " requests", &reply));
    const auto words = Words(reply);
    return words.empty() ? 0 : std::stoul(words[0]);
}

TEST_F(KernelHidrawTest, AKeyboardPulledOutMidTransferFailsItAndIsGone) {
    KernelLink kernel(CablePath(1, 4), false);
    ASSERT_TRUE(kernel.opened);
    const size_t before = RequestCount("keyboard");
    // The cable is pulled as the third chunk of the macro image arrives.
    ASSERT_TRUE(Gadget("keyboard vanish 0x15 2"));
    const std::vector<uint8_t> image(300, 1);
    EXPECT_LT(WriteMacroImage(kernel.link, image), kCommandOk);
    EXPECT_EQ(RequestCount("keyboard") - before, 3u);
    EXPECT_LT(BeginSettings(kernel.link), kCommandOk);
    EXPECT_EQ(HostNodes("keyboard"), std::vector<std::string>{});
}

// Records the watcher's reports with the pass they came in.
class RecordingSink : public DeviceWatcherSink {
public:
    struct Event {
        bool arrived;
        int slot;
        uint64_t pass;
    };
    void Watch(const DeviceWatcher* watcher) { m_watcher = watcher; }
    void OnDeviceArrived(int slot) override { Add({true, slot, m_watcher->PassCount()}); }
    void OnDeviceRemoved(int slot) override { Add({false, slot, m_watcher->PassCount()}); }
    void OnFirstScanDone() override {}

    // Waits (bounded) until `count` events have come; all of them so far.
    std::vector<Event> WaitForEvents(size_t count, std::chrono::milliseconds limit) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, limit, [&] { return m_events.size() >= count; });
        return m_events;
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_events.clear();
    }

private:
    void Add(Event event) {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
        m_changed.notify_all();
    }
    const DeviceWatcher* m_watcher = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
};

TEST_F(KernelHidrawTest, UnplugEndsABlockedReadAndTheWatcherSeesTheKeyboardGoAndReturn) {
    DeviceSlotList slotList;
    RecordingSink sink;
    DeviceWatcher watcher(slotList, sink);
    sink.Watch(&watcher);
    ASSERT_TRUE(watcher.Start());
    auto events = sink.WaitForEvents(4, 10s);
    ASSERT_EQ(events.size(), 4u) << "rows 0 to 3 claimed";
    EXPECT_EQ(slotList.At(1).path, CablePath(1, 3));
    sink.Clear();

    HidDevice reader;
    ASSERT_TRUE(reader.Open(slotList.At(1).path, true, false, true, false));
    auto read = std::async(std::launch::async, [&] {
        uint8_t report[64];
        uint32_t bytes = 0;
        const bool ok = reader.ReadReport(report, sizeof report, &bytes, kInfiniteTimeout);
        return std::pair{ok, Clock::now()};
    });
    ASSERT_EQ(read.wait_for(200ms), std::future_status::timeout);

    // The gadget answers once the kernel has removed the hidraw nodes.
    ASSERT_TRUE(Gadget("keyboard unplug"));
    const auto unplugged = Clock::now();
    const uint64_t passAtUnplug = watcher.PassCount();
    ASSERT_EQ(read.wait_for(1s), std::future_status::ready);
    const auto [readOk, readEnded] = read.get();
    EXPECT_FALSE(readOk);
    EXPECT_LT(readEnded - unplugged, 500ms);

    events = sink.WaitForEvents(2, 5s);
    ASSERT_EQ(events.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_FALSE(events[i].arrived);
        EXPECT_EQ(events[i].slot, static_cast<int>(i));
        EXPECT_LE(events[i].pass, passAtUnplug + 1) << "noticed in the next pass";
    }
    EXPECT_EQ(slotList.At(2).inUse, 1) << "the receiver stays";
    sink.Clear();

    ASSERT_TRUE(Gadget("keyboard plug"));
    const uint64_t passAtPlug = watcher.PassCount();
    events = sink.WaitForEvents(2, 5s);
    ASSERT_EQ(events.size(), 2u);
    std::map<int, uint64_t> arrivals;
    for (const auto& event : events) {
        EXPECT_TRUE(event.arrived);
        arrivals[event.slot] = event.pass;
    }
    ASSERT_EQ(arrivals.size(), 2u);
    for (const auto& [slot, pass] : arrivals) {
        EXPECT_LE(slot, 1);
        EXPECT_LE(pass, passAtPlug + 1) << "found in the next pass";
    }
    EXPECT_TRUE(watcher.Stop());
}

}  // namespace
}  // namespace ravo
