// The headset's firmware model on the virtual bus, reached through HidDevice as the program
// reaches it: its light reports and their limits, its status command, its state file and its
// name in RAVO_TKL_VIRTUAL.
#include "device/hid/HidBus.h"
#include "device/hid/HidDevice.h"
#include "tests/virtualbus/CommandReportFixture.h"
#include "virtualbus/VirtualDeviceRegistry.h"
#include "virtualbus/VirtualHeadset.h"
#include "virtualbus/VirtualHidBus.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>

namespace ravo::virt {
namespace {

using test_support::Report;
using test_support::Request;

// Each test gets a new virtual bus set as the only backend of HidBus, a headset firmware with
// default settings whose state file lives in a temporary directory, and an HidDevice opened on the
// headset's interface 0.
class VirtualHeadsetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        bus = VirtualHidBus::Create();
        // HidDevice reaches devices only through HidBus, so the bus must be installed before the
        // open below; TearDown installs an empty list so the next test starts without this bus.
        HidBus::Instance().SetBackends({bus});
        firmware = std::make_shared<VirtualHeadset>(VirtualHeadset::Defaults(), StateFile());
        plugged = bus->Plug(HeadsetInterfaces(), firmware);
        // The plugged device is kept in the fixture, so the bus and firmware stay reachable for
        // the whole test.
        ASSERT_TRUE(hid.Open(plugged->Path(0), true, true, true, false));
    }
    void TearDown() override {
        // The device is closed before the backend list is emptied, while the bus that served the
        // open is still installed.
        hid.Close();
        HidBus::Instance().SetBackends({});
    }
    QString StateFile() const { return dir.filePath("virtual-headset.json"); }
    // Sends one 64-byte request and reads one 64-byte answer, each with a timeout of 1000. A
    // failed transfer is only a non-fatal expectation, so the caller still gets a zero-filled
    // answer and the test goes on.
    Report Exchange(const Report& request) {
        uint32_t moved = 0;
        Report answer{};
        EXPECT_TRUE(hid.WriteReport(request.data(), 64, &moved, 1000));
        EXPECT_TRUE(hid.ReadReport(answer.data(), 64, &moved, 1000));
        return answer;
    }

    // Members are destroyed in reverse order, so hid is closed and destroyed before the bus, and
    // the temporary directory with the state file goes last.
    QTemporaryDir dir;
    std::shared_ptr<VirtualHidBus> bus;
    std::shared_ptr<VirtualHeadset> firmware;
    std::shared_ptr<VirtualDevice> plugged;
    HidDevice hid;
};

TEST_F(VirtualHeadsetTest, IsTheCatalogueHeadsetOnItsConsumerCollection) {
    EXPECT_EQ(hid.Attributes().vendorId, kHeadsetVendorId);
    EXPECT_EQ(hid.Attributes().productId, kHeadsetProductId);
    // The headset shows its consumer collection (usage page 0x0C, usage 0x01) as interface 3, with
    // 64-byte output reports.
    EXPECT_EQ(hid.InterfaceNumber(), 3u);
    EXPECT_EQ(hid.Caps().usagePage, 0x0C);
    EXPECT_EQ(hid.Caps().usage, 0x01);
    EXPECT_EQ(hid.Caps().outputReportByteLength, 64);
    std::vector<std::string> names;
    // Blanks after a comma are dropped, and "headset" is a name the registry accepts.
    ASSERT_TRUE(ParseVirtualDeviceList("keyboard, headset", &names, nullptr));
    EXPECT_EQ(names, (std::vector<std::string>{"keyboard", "headset"}));
}

TEST_F(VirtualHeadsetTest, LightReportsAreTakenWithinTheHeadsetsLimits) {
    struct Case {
        const char* what;
        std::vector<uint8_t> report;
        bool taken;
    };
    // The good report is 17 bytes: 0xFF, address 0x22, register 0xAD, and then values. Byte 4
    // (247) becomes red of light 7 and byte 9 (9) becomes red of light 12, as the checks at the
    // end show. Each bad case below changes exactly one thing from it.
    std::vector<uint8_t> good(17, 0);
    good[0] = 0xFF, good[1] = 0x22, good[2] = 0xAD, good[4] = 247, good[9] = 9;
    std::vector<uint8_t> tooBright = good;
    tooBright[5] = 248;
    std::vector<uint8_t> badRegister = good;
    badRegister[2] = 0xB0;
    std::vector<uint8_t> badAddress = good;
    badAddress[1] = 0x33;
    std::vector<uint8_t> longer = good;
    longer.resize(18);
    const Case cases[] = {{"good", good, true},
                          {"a value above 247", tooBright, false},
                          {"an unknown register", badRegister, false},
                          {"an unknown address", badAddress, false},
                          {"longer than 17 bytes", longer, false}};
    // Counts the cases meant to be refused, four of the five, so the firmware's own refusal
    // counter can be checked against it.
    size_t refused = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hid.SetOutputReport(c.report.data(), static_cast<uint32_t>(c.report.size()), 100),
                  c.taken);
        refused += c.taken ? 0 : 1;
    }
    // Only the good report is stored; the refused ones are counted but not kept.
    EXPECT_EQ(firmware->LightReports().size(), 1u);
    // The 18-byte report still fits the collection's 64-byte output report, so the headset
    // itself refused it; a report beyond 64 bytes never leaves HidDevice.
    EXPECT_EQ(firmware->RefusedLightReports(), refused);
    // 65 bytes is one more than the collection's output report length.
    std::vector<uint8_t> huge(65, 0);
    huge[0] = 0xFF;
    EXPECT_FALSE(hid.SetOutputReport(huge.data(), 65, 100));
    EXPECT_EQ(firmware->RefusedLightReports(), refused);
    // Register 0xAD is red of lights 7..12.
    EXPECT_EQ(firmware->Lights()[7][0], 247);
    EXPECT_EQ(firmware->Lights()[12][0], 9);
}

TEST_F(VirtualHeadsetTest, AnswersTheStatusAndKeepsItsRecordsInTheStateFile) {
    // Command 0x1A asks for 6 bytes from offset 0. The status code comes back in byte 7 and the
    // data from byte 8. Asking for 7 bytes from the same offset reaches past the status and is
    // rejected.
    const Report status = Exchange(Request(0x1A, 6, 0));
    EXPECT_EQ(status[7], VirtualMousePad::kStatusOk);
    EXPECT_TRUE(std::equal(VirtualHeadset::kStatus.begin(), VirtualHeadset::kStatus.end(),
                           status.begin() + 8));
    EXPECT_EQ(Exchange(Request(0x1A, 7, 0))[7], VirtualMousePad::kStatusRejected) << "past it";

    // Command 0x06 writes 3 bytes at offset 64. A fresh headset built from the state file finds 5
    // as byte 0 of record 1, so the running firmware has written the change to the file.
    EXPECT_EQ(Exchange(Request(0x06, 3, 64, {5, 4, 3}))[7], VirtualMousePad::kStatusOk);
    const auto reloaded = VirtualHeadset::FromStateFile(StateFile());
    EXPECT_EQ(reloaded->Snapshot().Record(1)[0], 5);
    // Byte 5 of the info block holds the number of lights.
    EXPECT_EQ(reloaded->Snapshot().info[5], VirtualHeadset::kLightCount);
}

}  // namespace
}  // namespace ravo::virt
