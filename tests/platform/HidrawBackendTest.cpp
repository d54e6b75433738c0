// ctest-labels: asan threads
#include "device/hid/HidBus.h"
#include "device/hid/HidDevice.h"
#include "platform/hid/HidrawBackend.h"
#include "platform/hid/HidrawConnection.h"
#include "platform/hid/HidrawPaths.h"
#include "platform/hid/HidrawSysfs.h"
#include "tests/device/HidDescriptorFixtures.h"
#include "virtualbus/KeyboardInterfaces.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

namespace ravo::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Paths carry mi_NN only for an interface number of 0 or more and colNN only for a nonzero
// collection, as two lower-case hex digits (10 gives col0a); each parser must recover what went
// in, a missing interface reading as 0.
TEST(HidrawPathsTest, PathsCarryTheNumbersTheParsersRead) {
    struct Case {
        int interfaceNumber;
        unsigned collection;
        const char* expected;
    };
    const Case cases[] = {
        {1, 4,
         "\\\\?\\hid#vid_320f&pid_5078&mi_01&col04#hidraw3#{4d1e55b2-f16f-11cf-88cb-"
         "001111000030}"},
        {3, 0, "\\\\?\\hid#vid_320f&pid_5078&mi_03#hidraw3#{4d1e55b2-f16f-11cf-88cb-001111000030}"},
        {-1, 10,
         "\\\\?\\hid#vid_320f&pid_5078&col0a#hidraw3#{4d1e55b2-f16f-11cf-88cb-"
         "001111000030}"},
    };
    for (const Case& c : cases) {
        const std::string path =
            MakeHidrawInterfacePath(0x320F, 0x5078, c.interfaceNumber, c.collection, "hidraw3");
        EXPECT_EQ(path, c.expected);
        EXPECT_EQ(ParseVendorId(path), 0x320F);
        EXPECT_EQ(ParseProductId(path), 0x5078);
        EXPECT_EQ(ParseInterfaceNumber(path), c.interfaceNumber < 0 ? 0 : c.interfaceNumber);
        EXPECT_EQ(ParseCollectionNumber(path), c.collection);
        EXPECT_EQ(HidrawNodeOfPath(path), "hidraw3");
    }
}

TEST(HidrawPathsTest, OnlyWellFormedPathsNameANode) {
    const char* suffix = "#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    // None of these may yield a node: empty, a plain device path, hidraw without digits, digits
    // followed by ../ segments, no trailing brace part, an eight-digit number, or a name that is
    // not hidraw.
    const std::string bad[] = {
        "",
        "/dev/hidraw0",
        std::string("\\\\?\\hid#vid_320f&pid_5078#hidraw") + suffix,             // no number
        std::string("\\\\?\\hid#vid_320f&pid_5078#hidraw1/../../etc") + suffix,  // traversal
        "\\\\?\\hid#vid_320f&pid_5078#hidraw1",                                  // no class part
        std::string("\\\\?\\hid#vid_320f&pid_5078#hidraw12345678") + suffix,
        std::string("\\\\?\\hid#vid_320f&pid_5078#ravovirt_1_1_0") + suffix,
    };
    for (const std::string& path : bad)
        EXPECT_EQ(HidrawNodeOfPath(path), "") << path;
}

// A sysfs and /dev tree of one node, hidraw7, with the keyboard's interface 1.
class FakeNode {
public:
    // Writes under class/hidraw/hidraw7/device the report descriptor bytes and a uevent whose
    // HID_ID holds vendor 320F and product 5078, plus class/hidraw/bcdDevice holding 0103;
    // dev/hidraw7 is made a FIFO so tests can write reports into it.
    FakeNode(std::vector<uint8_t> descriptor = virt::KeyboardInterface1Descriptor(),
             const std::string& uevent = "DRIVER=hid-generic\nHID_ID=0003:0000320F:00005078\n") {
        const std::string device = Sysfs() + "/class/hidraw/hidraw7/device";
        QDir().mkpath(QString::fromStdString(device));
        QDir().mkpath(QString::fromStdString(Dev()));
        Write(device + "/report_descriptor", std::string(descriptor.begin(), descriptor.end()));
        Write(device + "/uevent", uevent);
        Write(Sysfs() + "/class/hidraw/bcdDevice", "0103\n");
        // mkfifo returns 0 on success; the FIFO gets mode 0600.
        EXPECT_EQ(mkfifo(Node().c_str(), 0600), 0);
    }
    std::string Sysfs() const { return m_dir.path().toStdString() + "/sys"; }
    std::string Dev() const { return m_dir.path().toStdString() + "/dev"; }
    std::string Node() const { return Dev() + "/hidraw7"; }
    // Interface path for interface 1 of hidraw7 with the given collection; a product other than
    // 0x5078 no longer matches the uevent.
    static std::string Path(unsigned collection, uint16_t product = 0x5078) {
        return MakeHidrawInterfacePath(0x320F, product, 1, collection, "hidraw7");
    }
    static void Write(const std::string& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }

private:
    QTemporaryDir m_dir;
};

TEST(HidrawSysfsTest, ReadsIdentityVersionAndDescriptor) {
    FakeNode node;
    HidrawNodeInfo info;
    std::string error;
    // Vendor and product come from HID_ID, the version from bcdDevice read as hex (0103 to
    // 0x0103), the descriptor byte for byte.
    ASSERT_TRUE(ReadHidrawNodeInfo(node.Sysfs(), "hidraw7", &info, &error)) << error;
    EXPECT_EQ(info.vendorId, 0x320F);
    EXPECT_EQ(info.productId, 0x5078);
    EXPECT_EQ(info.version, 0x0103);
    EXPECT_EQ(info.reportDescriptor, virt::KeyboardInterface1Descriptor());
    // A node with no sysfs folder fails and leaves an error text.
    EXPECT_FALSE(ReadHidrawNodeInfo(node.Sysfs(), "hidraw8", &info, &error));
    EXPECT_FALSE(error.empty());

    // A uevent without HID_ID is refused, leaving no identity to read.
    FakeNode anonymous(virt::KeyboardInterface1Descriptor(), "DRIVER=hid-generic\n");
    EXPECT_FALSE(ReadHidrawNodeInfo(anonymous.Sysfs(), "hidraw7", &info, &error));
}

// A connection over one end of a packet socket: the other end plays the node.
class HidrawConnectionTest : public ::testing::Test {
protected:
    // SOCK_SEQPACKET keeps each write as one message, so the peer's writes arrive as separate
    // reports; only the connection's end is made non-blocking.
    void Connect(const std::vector<uint8_t>& descriptorBytes, size_t collectionIndex) {
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0);
        ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
        peer = fds[1];
        HidReportDescriptor descriptor;
        ASSERT_TRUE(descriptor.Parse(descriptorBytes));
        // collectionIndex is zero-based into the parsed descriptor's collections, and the filter
        // passes only that collection's reports.
        connection = std::make_unique<HidrawConnection>(
            fds[0], HidOpenOptions{}, HidAttributes{0x320F, 0x5078, 0x0103}, descriptorBytes,
            HidCollectionFilter(descriptor, collectionIndex));
        ASSERT_TRUE(connection->Valid());
    }
    // Drops the connection before closing the peer; peer is -1 once a test has closed it itself.
    void TearDown() override {
        connection.reset();
        if (peer >= 0)
            close(peer);
    }
    void Send(std::vector<uint8_t> report) {
        // A short write fails the test, since each report must go out as one message.
        ASSERT_EQ(write(peer, report.data(), report.size()), static_cast<ssize_t>(report.size()));
    }

    int peer = -1;
    std::unique_ptr<HidrawConnection> connection;
};

TEST_F(HidrawConnectionTest, ReadsDeliverOnlyTheOpenedCollectionsReports) {
    // Of three reports sent, ids 4 and 1 belong to other collections and are dropped; only the
    // 3-byte id-3 report is read back, and a zero-timeout read then finds nothing.
    Connect(virt::KeyboardInterface1Descriptor(), 2);  // collection 3: consumer control
    std::vector<uint8_t> command(64, 0);
    command[0] = 4;
    Send(command);
    Send({1, 0, 0, 0});
    Send({3, 0x02, 0x04});
    uint8_t buffer[64];
    size_t bytes = 0;
    ASSERT_EQ(connection->Read(buffer, sizeof buffer, &bytes, 1000), HidTransferStatus::Ok);
    EXPECT_EQ(bytes, 3u);
    EXPECT_EQ(buffer[0], 3);
    EXPECT_EQ(buffer[2], 0x04);
    EXPECT_EQ(connection->Read(buffer, sizeof buffer, &bytes, 0), HidTransferStatus::TimedOut);
}

TEST_F(HidrawConnectionTest, ReportsWithoutIdsGetAZeroInFront) {
    // Interface 0's descriptor has no report ids, so an 8-byte report is delivered as 9 bytes with
    // 0 in front and the rest shifted by one.
    Connect(virt::KeyboardInterface0Descriptor(), 0);
    Send({0x02, 0, 0x04, 0, 0, 0, 0, 0});
    uint8_t buffer[9];
    size_t bytes = 0;
    ASSERT_EQ(connection->Read(buffer, sizeof buffer, &bytes, 1000), HidTransferStatus::Ok);
    EXPECT_EQ(bytes, 9u);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 0x02);
    EXPECT_EQ(buffer[3], 0x04);
}

TEST_F(HidrawConnectionTest, TimedReadEndsAfterItsTimeoutAndTheConnectionStaysUsable) {
    // Index 3 opens collection 4, whose reports carry id 4 and 64 bytes; a read with no data must
    // wait about its full 1000 ms and return TimedOut.
    Connect(virt::KeyboardInterface1Descriptor(), 3);
    uint8_t buffer[64];
    size_t bytes = 0;
    const auto start = Clock::now();
    EXPECT_EQ(connection->Read(buffer, 64, &bytes, 1000), HidTransferStatus::TimedOut);
    const auto elapsed = Clock::now() - start;
    EXPECT_GE(elapsed, 990ms);
    EXPECT_LT(elapsed, 1500ms);
    std::vector<uint8_t> answer(64, 0x11);
    answer[0] = 4;
    // After the timeout the same connection still reads a report and writes one that the peer
    // receives whole.
    Send(answer);
    ASSERT_EQ(connection->Read(buffer, 64, &bytes, 1000), HidTransferStatus::Ok);
    EXPECT_EQ(bytes, 64u);

    const uint8_t request[64] = {4, 0x55};
    ASSERT_EQ(connection->Write(request, 64, &bytes, 1000), HidTransferStatus::Ok);
    EXPECT_EQ(bytes, 64u);
    uint8_t received[64] = {};
    EXPECT_EQ(read(peer, received, 64), 64);
    EXPECT_EQ(received[1], 0x55);
}

TEST_F(HidrawConnectionTest, CancelReleasesABlockedInfiniteReadAtOnce) {
    Connect(virt::KeyboardInterface1Descriptor(), 2);
    // The reader blocks with an infinite timeout on another thread; 50 ms later it must still be
    // pending.
    auto reader = std::async(std::launch::async, [&] {
        uint8_t buffer[3];
        size_t bytes = 0;
        return connection->Read(buffer, 3, &bytes, kInfiniteTimeout);
    });
    std::this_thread::sleep_for(50ms);
    ASSERT_EQ(reader.wait_for(0ms), std::future_status::timeout);
    const auto start = Clock::now();
    // Cancel must wake it within 100 ms with Cancelled, and afterwards reads and writes stay
    // Cancelled even with a report waiting.
    connection->Cancel();
    ASSERT_EQ(reader.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(reader.get(), HidTransferStatus::Cancelled);
    EXPECT_LT(Clock::now() - start, 100ms);
    uint8_t buffer[3];
    size_t bytes = 0;
    Send({3, 1, 4});
    EXPECT_EQ(connection->Read(buffer, 3, &bytes, 100), HidTransferStatus::Cancelled);
    EXPECT_EQ(connection->Write(buffer, 3, &bytes, 100), HidTransferStatus::Cancelled);
}

TEST_F(HidrawConnectionTest, ANodeThatGoesAwayFailsThePendingRead) {
    Connect(virt::KeyboardInterface1Descriptor(), 2);
    auto reader = std::async(std::launch::async, [&] {
        uint8_t buffer[3];
        size_t bytes = 0;
        return connection->Read(buffer, 3, &bytes, kInfiniteTimeout);
    });
    std::this_thread::sleep_for(20ms);
    // Closing the peer ends the socket, which must end the blocked read with Failed; peer is
    // cleared so TearDown does not close it again.
    close(peer);
    peer = -1;
    ASSERT_EQ(reader.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(reader.get(), HidTransferStatus::Failed);
}

TEST(HidrawBackendTest, EnumeratesThisMachineWithoutError) {
    // Runs against the host's real hidraw nodes; every listed path must be owned by the backend
    // and no longer than kMaxDevicePathLength, and a second listing must succeed too.
    auto backend = CreateHidrawBackend();
    std::vector<std::string> paths;
    ASSERT_TRUE(backend->Enumerate(paths));
    for (const std::string& path : paths) {
        EXPECT_TRUE(backend->Owns(path)) << path;
        EXPECT_LE(path.size(), kMaxDevicePathLength);
    }
    ASSERT_TRUE(backend->Enumerate(paths)) << "listing again";
}

TEST(HidrawBackendTest, OpensACollectionOfANodeByItsPath) {
    FakeNode node;
    // Rooted in the fake sysfs and dev trees, so paths naming hidraw7 open the FIFO.
    auto backend = CreateHidrawBackend(node.Sysfs(), node.Dev());
    EXPECT_TRUE(backend->Owns(FakeNode::Path(3)));

    // As the later cases show, the first two options allow reads and writes and the fourth asks
    // for exclusive access.
    auto connection = backend->Open(FakeNode::Path(3), {true, true, true, false});
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->Attributes().productId, 0x5078);
    EXPECT_EQ(connection->Attributes().versionNumber, 0x0103);
    EXPECT_EQ(connection->ReportDescriptor(), virt::KeyboardInterface1Descriptor());

    // One report through the node.
    const int writer = open(node.Node().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const uint8_t report[] = {3, 0x01, 0x04};
    ASSERT_EQ(write(writer, report, 3), 3);
    uint8_t buffer[8];
    size_t bytes = 0;
    ASSERT_EQ(connection->Read(buffer, 8, &bytes, 1000), HidTransferStatus::Ok);
    EXPECT_EQ(bytes, 3u);
    EXPECT_EQ(buffer[2], 0x04);
    close(writer);

    // Transfers the open gave no access for fail at once.
    auto readOnly = backend->Open(FakeNode::Path(3), {true, false, true, false});
    auto writeOnly = backend->Open(FakeNode::Path(3), {false, true, true, false});
    ASSERT_TRUE(readOnly && writeOnly);
    EXPECT_EQ(readOnly->Write(report, 3, &bytes, 1000), HidTransferStatus::Failed);
    EXPECT_EQ(writeOnly->Read(buffer, 8, &bytes, kInfiniteTimeout), HidTransferStatus::Failed);

    struct Case {
        const char* what;
        std::string path;
    };
    // Refused because the uevent product no longer matches, the descriptor has no collection 5, no
    // hidraw8 exists, and a path not in hidraw form is not this backend's.
    const Case refused[] = {
        {"another product now has the node", FakeNode::Path(3, 0x5001)},
        {"no such collection", FakeNode::Path(5)},
        {"no such node", MakeHidrawInterfacePath(0x320F, 0x5078, 1, 3, "hidraw8")},
        {"not ours", "\\\\?\\hid#vid_320f&pid_5078#ravovirt_1_1_0"},
    };
    for (const Case& c : refused)
        EXPECT_EQ(backend->Open(c.path, {true, true, true, false}), nullptr) << c.what;
}

TEST(HidrawBackendTest, ExclusiveOpensKeepOthersOutButNotThePresenceCheck) {
    FakeNode node;
    auto backend = CreateHidrawBackend(node.Sysfs(), node.Dev());
    // An exclusive open of collection 4 shuts out other opens of the node, even of collection 3,
    // except an open with every option false, which only checks presence.
    auto exclusive = backend->Open(FakeNode::Path(4), {true, true, true, true});
    ASSERT_NE(exclusive, nullptr);
    EXPECT_EQ(backend->Open(FakeNode::Path(4), {true, true, true, false}), nullptr);
    EXPECT_EQ(backend->Open(FakeNode::Path(3), {true, false, true, false}), nullptr);
    EXPECT_NE(backend->Open(FakeNode::Path(4), {false, false, false, false}), nullptr);
    exclusive.reset();
    // While a shared open is held, an exclusive open is refused.
    auto shared = backend->Open(FakeNode::Path(4), {true, true, true, false});
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(backend->Open(FakeNode::Path(4), {true, true, true, true}), nullptr);
    shared.reset();

    // Once the node file is unlinked even the presence check fails.
    ASSERT_EQ(unlink(node.Node().c_str()), 0);
    EXPECT_EQ(backend->Open(FakeNode::Path(4), {false, false, false, false}), nullptr)
        << "the node is gone";
}

TEST(HidrawBackendTest, HidDeviceSeesTheCollectionsCapabilities) {
    FakeNode node;
    // HidDevice opens through the HidBus singleton, so the fake backend is installed here and
    // removed at the end.
    HidBus::Instance().SetBackends({CreateHidrawBackend(node.Sysfs(), node.Dev())});
    HidDevice device;
    ASSERT_TRUE(device.Open(FakeNode::Path(4), true, true, true, false));
    // Collection 4 has usage page 0xFF1C, usage 0x92 and 64-byte input reports; interface and
    // collection numbers come from the path.
    EXPECT_EQ(device.Caps().usagePage, 0xFF1C);
    EXPECT_EQ(device.Caps().usage, 0x92);
    EXPECT_EQ(device.Caps().inputReportByteLength, 64);
    EXPECT_EQ(device.Attributes().versionNumber, 0x0103);
    EXPECT_EQ(device.InterfaceNumber(), 1u);
    EXPECT_EQ(device.CollectionNumber(), 4u);

    auto reader = std::async(std::launch::async, [&] {
        uint8_t buffer[64];
        uint32_t bytes = 0;
        return device.ReadReport(buffer, 64, &bytes, kInfiniteTimeout);
    });
    std::this_thread::sleep_for(30ms);
    // Close from this thread must end the reader's infinite ReadReport, which then returns false.
    device.Close();
    ASSERT_EQ(reader.wait_for(2s), std::future_status::ready);
    EXPECT_FALSE(reader.get());
    HidBus::Instance().SetBackends({});
}

// A pen tablet's node: its 64-bit serial number must not hide any of its collections.
TEST(HidrawBackendTest, ATabletNodesCollectionsAllOpen) {
    FakeNode node(test::PenTabletDescriptor());
    HidBus::Instance().SetBackends({CreateHidrawBackend(node.Sysfs(), node.Dev())});
    const uint16_t usages[] = {0x02, 0x02, 0x0E};  // mouse, pen, device configuration
    // Each of the three collections must open and report its top-level usage.
    for (unsigned collection = 1; collection <= 3; ++collection) {
        HidDevice device;
        ASSERT_TRUE(device.Open(FakeNode::Path(collection), true, false, true, false))
            << collection << ": " << device.OpenError();
        EXPECT_EQ(device.Caps().usage, usages[collection - 1]);
    }

    // A pen report through the node decodes (the node is a pipe here: one report at a time).
    HidDevice pen;
    ASSERT_TRUE(pen.Open(FakeNode::Path(2), true, false, true, false));
    // Opened only after the pen handle holds the FIFO for reading, since a non-blocking writer
    // needs a reader.
    const int writer = open(node.Node().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    // An 18-byte report with id 2, the pen collection's.
    const uint8_t stylus[] = {2,    0x11, 0x00, 0x40, 0x00, 0x08, 0xFF, 0x0F, 0xFB,
                              0x0A, 1,    2,    3,    4,    5,    6,    7,    8};
    ASSERT_EQ(write(writer, stylus, sizeof stylus), static_cast<ssize_t>(sizeof stylus));
    // Reads into the device's own input buffer, sized by ReportBufferLength, then decodes it into
    // its field table.
    uint8_t* buffer = pen.ReportBuffer(HidReportType::Input);
    uint32_t bytes = 0;
    ASSERT_TRUE(pen.ReadReport(buffer, pen.ReportBufferLength(HidReportType::Input), &bytes, 1000));
    close(writer);
    ASSERT_EQ(bytes, sizeof stylus);
    EXPECT_EQ(buffer[0], 2);
    ReportField* fields = pen.Fields(HidReportType::Input);
    ASSERT_TRUE(pen.ExtractUsages(buffer, bytes, HidReportType::Input, fields,
                                  pen.FieldCount(HidReportType::Input)));
    // The first input field must be a button field whose first usage is 0x42.
    ASSERT_TRUE(fields[0].isButton);
    EXPECT_EQ(fields[0].usages[0], 0x42);  // the tip touches
    HidBus::Instance().SetBackends({});
}

}  // namespace
}  // namespace ravo::platform
