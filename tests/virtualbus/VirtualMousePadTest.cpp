// ctest-labels: asan
// The mouse pad's firmware model on its own: its answers, its record memory, its state file
// and its faults, driven by hand-made reports through a recording stand-in for the bus.
#include "tests/virtualbus/CommandReportFixture.h"
#include "virtualbus/VirtualDeviceRegistry.h"
#include "virtualbus/VirtualMousePad.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace ravo::virt {
namespace {

using test_support::RecordingDevice;
using test_support::Report;
using test_support::Request;

// Each pad starts from the factory state, with the given state file; the temporary folder belongs
// to the fixture and goes with it.
class VirtualMousePadTest : public ::testing::Test {
protected:
    std::shared_ptr<RecordingDevice> device = std::make_shared<RecordingDevice>();
    QTemporaryDir dir;

    std::shared_ptr<VirtualMousePad> Make(const QString& stateFile = {}) {
        auto pad = std::make_shared<VirtualMousePad>(VirtualMousePadState::Defaults(), stateFile);
        pad->OnAttached(device);
        return pad;
    }
    // The one answer to a report, or an empty vector when none came.
    std::vector<uint8_t> Send(VirtualMousePad& pad, const Report& report) {
        device->input.clear();
        EXPECT_TRUE(pad.OnOutputReport(*device, 0, report));
        if (device->input.empty())
            return {};
        EXPECT_EQ(device->input.size(), 1u);
        return device->input.front().second;
    }
};

TEST_F(VirtualMousePadTest, CommandsAnswerWithStatusAndData) {
    auto pad = Make();
    const VirtualMousePadState factory = VirtualMousePadState::Defaults();
    // The first 26 bytes of factory record 1 are the expected data for a read at offset 64, so
    // record 1 starts at offset 64 of the pad's memory.
    std::vector<uint8_t> record1(factory.Record(1), factory.Record(1) + 26);
    std::vector<uint8_t> frame(45, 0x11);
    struct Case {
        const char* name;
        Report request;
        uint8_t status;
        std::vector<uint8_t> data;  // expected from byte 8
    };
    // The cases cover accepted commands, a read that runs past memory, one longer than a report,
    // an over-long frame, and the key table and macro commands the pad lacks.
    const Case cases[] = {
        {"begin settings", Request(0x01), 0x00, {}},
        {"end settings", Request(0x02, 0, 1), 0x00, {}},
        {"information", Request(0x03, 6), 0x00, {0x03, 0x02, 0x01, 0, 0, 15}},
        {"profile number", Request(0x05, 1), 0x00, {0}},
        {"record 1 at 64", Request(0x05, 26, 64), 0x00, record1},
        {"read past memory", Request(0x05, 26, 250), 0xFF, {}},
        {"read longer than a report", Request(0x05, 57, 0), 0xFF, {}},
        {"whole frame", Request(0x12, 45, 0, frame), 0x00, {}},
        {"frame past the lights", Request(0x12, 48, 0, std::vector<uint8_t>(48)), 0xFF, {}},
        {"key table is not the pad's", Request(0x07, 8), 0xFF, {}},
        {"macros are not the pad's", Request(0x15, 8), 0xFF, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = Send(*pad, c.request);
        ASSERT_EQ(answer.size(), 64u);
        EXPECT_EQ(answer[3], c.request[3]);
        EXPECT_EQ(answer[7], c.status);
        for (size_t i = 0; i < c.data.size(); ++i)
            EXPECT_EQ(answer[8 + i], c.data[i]) << "byte " << i;
        // The checksum is the 16-bit little-endian sum of bytes 3 to 63. For example, a sum of
        // 0x1234 is stored as 0x34 in byte 1 and 0x12 in byte 2.
        uint32_t sum = 0;
        for (size_t i = 3; i < 64; ++i)
            sum += answer[i];
        EXPECT_EQ(answer[1] | answer[2] << 8, static_cast<int>(sum & 0xFFFF));
    }
    // Only the accepted 45-byte frame is counted; the refused 48-byte frame leaves no length.
    EXPECT_EQ(pad->FrameLengths(), std::vector<size_t>{45});
    EXPECT_EQ(pad->Snapshot().liveFrame[44], 0x11);
}

TEST_F(VirtualMousePadTest, BadChecksumIsRefusedAndChangesNothing) {
    auto pad = Make();
    Report write = Request(0x06, 1, 65, {0x42});
    // A bit flipped in the checksum's low byte gets kStatusRejected, and byte 1 of record 1
    // (offset 65) keeps its factory value.
    write[1] ^= 1;
    const auto answer = Send(*pad, write);
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer[7], VirtualMousePad::kStatusRejected);
    EXPECT_EQ(pad->Snapshot().Record(1)[1], VirtualMousePadState::Defaults().Record(1)[1]);
}

TEST_F(VirtualMousePadTest, RecordWriteLastsInTheStateFileAfterTheSettingsEnd) {
    const QString path = dir.path() + "/state/pad.json";
    // Bytes 1 to 21 are written at offset 64, the start of record 1.
    std::vector<uint8_t> record(21);
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<uint8_t>(i + 1);
    {
        auto pad = Make(path);
        Send(*pad, Request(0x01));
        EXPECT_EQ(Send(*pad, Request(0x06, 21, 64, record))[7], 0x00);
        EXPECT_FALSE(QFile::exists(path)) << "kept before the settings ended";
        EXPECT_EQ(Send(*pad, Request(0x02, 0, 1))[7], 0x00);
        EXPECT_TRUE(QFile::exists(path));
    }
    auto again = VirtualMousePad::FromStateFile(path);
    const auto s = again->Snapshot();
    EXPECT_TRUE(std::equal(record.begin(), record.end(), s.Record(1)));
    // Bytes past the 21 written are the pad's own and stay.
    EXPECT_EQ(s.Record(1)[21], VirtualMousePadState::Defaults().Record(1)[21]);
}

TEST_F(VirtualMousePadTest, UnwritableStateFileIsTheFailureStatus) {
    QFile blocker(dir.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A write outside a sequence is saved at once, so a state path under a plain file makes this
    // write report kStatusFailed.
    auto pad = Make(dir.path() + "/file/pad.json");
    EXPECT_EQ(Send(*pad, Request(0x06, 1, 1, {3}))[7], VirtualMousePad::kStatusFailed);
}

TEST_F(VirtualMousePadTest, MalformedStateFileGivesTheFactoryStateAndIsLeftAlone) {
    const QString path = dir.path() + "/pad.json";
    // The inputs are an unclosed brace, memories too short, an unknown format 2, and an array.
    // Each must give the factory lights, and the file bytes must be unchanged, so loading does not
    // rewrite a bad file.
    for (const QByteArray& content :
         {QByteArray("{"), QByteArray(R"({"format":1,"info":"00","lightMemory":"00"})"),
          QByteArray(R"({"format":2})"), QByteArray("[]")}) {
        SCOPED_TRACE(content.constData());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        {
            auto pad = VirtualMousePad::FromStateFile(path);
            EXPECT_EQ(pad->Snapshot().lightMemory, VirtualMousePadState::Defaults().lightMemory);
        }
        QFile check(path);
        ASSERT_TRUE(check.open(QIODevice::ReadOnly));
        EXPECT_EQ(check.readAll(), content);
    }
}

TEST_F(VirtualMousePadTest, FaultsAffectTheRequestsAfterThem) {
    auto pad = Make();
    pad->DropAnswers(1);
    EXPECT_TRUE(Send(*pad, Request(0x05, 1)).empty());
    EXPECT_FALSE(Send(*pad, Request(0x05, 1)).empty());

    // Counting from 0, the fault hits the second 0x05 after it. The first still answers 0x00, the
    // second fails, and the third is normal again.
    pad->FailCommand(0x05, 1, VirtualMousePad::kStatusFailed);
    EXPECT_EQ(Send(*pad, Request(0x05, 1))[7], 0x00);
    const auto failed = Send(*pad, Request(0x05, 26, 0));
    EXPECT_EQ(failed[7], VirtualMousePad::kStatusFailed);
    EXPECT_EQ(failed[9], 0) << "a failed read carries no data";
    EXPECT_EQ(Send(*pad, Request(0x05, 1))[7], 0x00);
}

TEST_F(VirtualMousePadTest, ChangeOnThePadIsKeptAndAnnounced) {
    const QString path = dir.path() + "/pad.json";
    auto pad = Make(path);
    device->input.clear();
    // A change made on the pad is saved to the state file at once and announced as 0x401 on
    // collection 1.
    EXPECT_TRUE(pad->ChangeOnPad([](VirtualMousePadState& s) { s.Record(0)[1] = 4; }));
    ASSERT_EQ(device->input.size(), 1u);
    EXPECT_EQ(device->input[0].first, 1u);
    EXPECT_EQ(device->input[0].second, (std::vector<uint8_t>{3, 0x01, 0x04}));
    EXPECT_EQ(VirtualMousePad::FromStateFile(path)->Snapshot().Record(0)[1], 4);

    // A default-built pad is never attached, so it has nothing to announce through.
    auto loose = std::make_shared<VirtualMousePad>();
    EXPECT_FALSE(loose->Announce(0x401)) << "not attached";
}

TEST(VirtualMousePadRegistry, PadIsANamedDeviceBesideTheKeyboard) {
    std::vector<std::string> names;
    std::string error;
    // Spaces after commas are dropped from the names.
    ASSERT_TRUE(ParseVirtualDeviceList("keyboard, pad", &names, &error)) << error;
    EXPECT_EQ(names, (std::vector<std::string>{"keyboard", "pad"}));
    std::vector<VirtualInterfaceSpec> interfaces;
    std::shared_ptr<VirtualFirmware> firmware;
    QTemporaryDir dir;
    // The variable points the pad's state file into the temporary folder, for the
    // MakeNamedVirtualDevice call only.
    qputenv("RAVO_TKL_VIRTUAL_PAD_STATE", (dir.path() + "/pad.json").toUtf8());
    ASSERT_TRUE(MakeNamedVirtualDevice("pad", &interfaces, &firmware, &error)) << error;
    qunsetenv("RAVO_TKL_VIRTUAL_PAD_STATE");
    // The pad has two interfaces, collection 4 listed before collection 3.
    ASSERT_EQ(interfaces.size(), 2u);
    EXPECT_EQ(interfaces[0].productId, 0x1004);
    EXPECT_EQ(interfaces[0].collectionNumber, 4);
    EXPECT_EQ(interfaces[1].collectionNumber, 3);
    EXPECT_NE(dynamic_cast<VirtualMousePad*>(firmware.get()), nullptr);
}

}  // namespace
}  // namespace ravo::virt
