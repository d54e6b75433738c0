// ctest-labels: asan
// The mouse's firmware model on its own: its memories, the limits of its two links, its state
// file and its faults, driven by hand-made reports through a recording stand-in for the bus.
#include "tests/virtualbus/CommandReportFixture.h"
#include "virtualbus/VirtualDeviceRegistry.h"
#include "virtualbus/VirtualMouse.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace ravo::virt {
namespace {

using test_support::RecordingDevice;
using test_support::Report;
using test_support::Request;

class VirtualMouseTest : public ::testing::Test {
protected:
    std::shared_ptr<RecordingDevice> device = std::make_shared<RecordingDevice>();
    QTemporaryDir dir;

    // A null memory gives a fresh one; passing one lets two links work on the same memory.
    std::shared_ptr<VirtualMouse> Make(VirtualMouse::Link link,
                                       std::shared_ptr<VirtualMouseMemory> memory = nullptr) {
        auto mouse = std::make_shared<VirtualMouse>(
            link, memory ? memory : std::make_shared<VirtualMouseMemory>());
        mouse->OnAttached(device);
        return mouse;
    }
    // The answer to one request: code, status, data.
    std::vector<uint8_t> Send(VirtualMouse& mouse, const Report& r) {
        device->input.clear();
        mouse.OnOutputReport(*device, 0, r);
        return device->input.empty() ? std::vector<uint8_t>{} : device->input.back().second;
    }
};

TEST_F(VirtualMouseTest, ReportSizesFollowTheLink) {
    auto cable = Make(VirtualMouse::Link::Cable);
    // The receiver shares the cable's memory, so only the link differs.
    auto receiver = Make(VirtualMouse::Link::Receiver, cable->SharedMemory());
    // The lengths sit on both sides of each link's limit: both accept 24, the receiver refuses 25,
    // and the cable accepts 56 but refuses 57.
    for (uint8_t length : {24, 25, 56, 57}) {
        const auto c = Send(*cable, Request(0x05, length, 0));
        const auto r = Send(*receiver, Request(0x05, length, 0));
        EXPECT_EQ(c[7], length <= 56 ? VirtualMouse::kStatusOk : VirtualMouse::kStatusRejected)
            << int{length};
        EXPECT_EQ(r[7], length <= 24 ? VirtualMouse::kStatusOk : VirtualMouse::kStatusRejected)
            << int{length};
    }
}

TEST_F(VirtualMouseTest, ReceiverAnswersOffLineWhileTheMouseIsAway) {
    auto receiver = Make(VirtualMouse::Link::Receiver);
    receiver->SetOnline(false);
    // The offline answer carries kOfflineCode and the write is not carried out: byte 12 of record
    // 0 keeps its factory 1.
    const auto answer = Send(*receiver, Request(0x06, 1, 12, {3}));
    EXPECT_EQ(answer[3], VirtualMouse::kOfflineCode);
    EXPECT_EQ(receiver->Memory().Snapshot().Record(0)[12], 1) << "nothing was carried out";
    receiver->SetOnline(true);
    EXPECT_EQ(Send(*receiver, Request(0xAA, 1))[8], 0xFF);
}

TEST_F(VirtualMouseTest, StoresRecordsKeyTableMacrosAndShootingData) {
    auto mouse = Make(VirtualMouse::Link::Cable);
    // Offset 128 + 14 lands in Record(1)[14], so records are 128 bytes apart.
    EXPECT_EQ(Send(*mouse, Request(0x06, 2, 128 + 14, {1, 0}))[7], 0);
    // Three key-table bytes at offset 12 put the third, 4, at keyTable[14].
    EXPECT_EQ(Send(*mouse, Request(0x09, 3, 12, {0x20, 0, 4}))[7], 0);
    EXPECT_EQ(Send(*mouse, Request(0x15, 4, 100, {1, 2, 3, 4}))[7], 0);
    // Command 0x17 writes the shooting memory; the keyboard refuses it.
    EXPECT_EQ(Send(*mouse, Request(0x17, 4, 40, {9, 8, 7, 6}))[7], 0);
    const VirtualMouseState s = mouse->Memory().Snapshot();
    EXPECT_EQ(s.Record(1)[14], 1);
    EXPECT_EQ(s.keyTable[14], 4);
    EXPECT_EQ(s.macroMemory[103], 4);
    EXPECT_EQ(s.shootMemory[40], 9);
    // Past the key count and past the macro memory nothing is written.
    EXPECT_EQ(Send(*mouse, Request(0x09, 3, 16 * 3, {1, 1, 1}))[7], VirtualMouse::kStatusRejected);
    EXPECT_EQ(Send(*mouse, Request(0x15, 4, 16 * 128, {1, 1, 1, 1}))[7],
              VirtualMouse::kStatusRejected);
    // Command 0x12 is the light frame the keyboard and pad accept.
    EXPECT_EQ(Send(*mouse, Request(0x12, 3, 0, {1, 1, 1}))[7], VirtualMouse::kStatusRejected)
        << "the mouse takes no light frames";
}

TEST_F(VirtualMouseTest, StateFileKeepsWhatASettingsSequenceWrote) {
    const QString path = dir.filePath("virtual-mouse.json");
    {
        auto mouse = Make(VirtualMouse::Link::Cable, VirtualMouseMemory::FromStateFile(path));
        Send(*mouse, Request(0x01));
        Send(*mouse, Request(0x06, 1, 11, {2}));
        EXPECT_FALSE(QFile::exists(path)) << "flash is written when the sequence ends";
        EXPECT_EQ(Send(*mouse, Request(0x02))[7], 0);
        EXPECT_TRUE(QFile::exists(path));
    }
    // The value written inside the ended sequence is read back from a fresh load of the file.
    EXPECT_EQ(VirtualMouseMemory::FromStateFile(path)->Snapshot().Record(0)[11], 2);
    QFile broken(path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\"format\": 1, \"info\": \"00\"}");
    broken.close();
    // A malformed file loads as the factory state, where byte 11 of record 0 is 3.
    EXPECT_EQ(VirtualMouseMemory::FromStateFile(path)->Snapshot().Record(0)[11], 3)
        << "a malformed file gives the factory state";
}

TEST_F(VirtualMouseTest, FaultsAndProfileSwitch) {
    auto mouse = Make(VirtualMouse::Link::Cable);
    // The second 0x06 after the fault fails: the first writes 0, and the second's 1 is not stored.
    mouse->FailCommand(0x06, 1, VirtualMouse::kStatusFailed);
    EXPECT_EQ(Send(*mouse, Request(0x06, 1, 11, {0}))[7], 0);
    EXPECT_EQ(Send(*mouse, Request(0x06, 1, 11, {1}))[7], VirtualMouse::kStatusFailed);
    EXPECT_EQ(mouse->Memory().Snapshot().Record(0)[11], 0);
    mouse->DropAnswers(1);
    EXPECT_TRUE(Send(*mouse, Request(0x03, 8)).empty());
    // A profile switch is announced on collection 1 as bytes 0x02, 0x10, as on the keyboard, and
    // records[0] holds the active profile.
    ASSERT_TRUE(mouse->SwitchProfile(2));
    ASSERT_FALSE(device->input.empty());
    EXPECT_EQ(device->input.back().first, 1u) << "on the event collection";
    EXPECT_EQ(device->input.back().second[1], 0x02);
    EXPECT_EQ(device->input.back().second[2], 0x10);
    EXPECT_EQ(mouse->Memory().Snapshot().records[0], 2);
}

TEST_F(VirtualMouseTest, NamedDevicesAreOneMouseByTwoLinks) {
    std::vector<std::string> names;
    // Commas with or without a following space both separate names, and a null error pointer is
    // accepted.
    ASSERT_TRUE(ParseVirtualDeviceList("keyboard, mouse-receiver,mouse", &names, nullptr));
    EXPECT_EQ(names.size(), 3u);
    std::vector<VirtualInterfaceSpec> interfaces;
    // Null firmware and error pointers are accepted when only the interfaces are wanted.
    ASSERT_TRUE(MakeNamedVirtualDevice("mouse-receiver", &interfaces, nullptr, nullptr));
    ASSERT_EQ(interfaces.size(), 2u);
    EXPECT_EQ(interfaces[0].productId, kMouseReceiverProductId);
    EXPECT_EQ(interfaces[0].collectionNumber, 4);
}

}  // namespace
}  // namespace ravo::virt
