// ctest-labels: asan
// The keyboard's firmware model on its own: its memory, its answers and its faults, driven by
// hand-made reports through a recording stand-in for the bus.
#include "tests/virtualbus/CommandReportFixture.h"
#include "virtualbus/VirtualKeyboard.h"

#include "tests/support/TempXdgDirs.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

namespace ravo::virt {
namespace {

using test_support::RecordingDevice;
using test_support::Report;
using test_support::Request;

// Each keyboard is attached to a RecordingDevice, which keeps every input report it receives as a
// pair of collection index and bytes in device->input.
class VirtualKeyboardTest : public ::testing::Test {
protected:
    std::shared_ptr<RecordingDevice> device = std::make_shared<RecordingDevice>();

    // Each keyboard gets its own memory, seeded from the given state or the factory defaults. It
    // is attached before it is returned, so it can answer and announce at once.
    std::shared_ptr<VirtualKeyboard> Make(
        VirtualKeyboard::Link link, VirtualKeyboardState state = VirtualKeyboardState::Defaults()) {
        auto keyboard =
            std::make_shared<VirtualKeyboard>(link, std::make_shared<VirtualKeyboardMemory>(state));
        keyboard->OnAttached(device);
        return keyboard;
    }
    // Sends one report and returns the answers it produced on the command collection.
    std::vector<std::vector<uint8_t>> Send(VirtualKeyboard& keyboard, const Report& report,
                                           bool* accepted = nullptr) {
        // Earlier input is cleared, so only the answers to this report are returned.
        device->input.clear();
        // The report goes to collection 0, the command collection; the returned flag is
        // OnOutputReport's result, which turns false once the keyboard has vanished.
        const bool ok = keyboard.OnOutputReport(*device, 0, report);
        if (accepted != nullptr)
            *accepted = ok;
        std::vector<std::vector<uint8_t>> answers;
        for (auto& [index, bytes] : device->input) {
            // Every answer to a command must arrive on collection 0; an announcement on another
            // collection fails here.
            EXPECT_EQ(index, 0u);
            answers.push_back(bytes);
        }
        return answers;
    }
};

TEST_F(VirtualKeyboardTest, FactoryBoardHasEveryKeyOnceInItsOwnMatrixOrder) {
    const VirtualKeyboardState s = VirtualKeyboardState::Defaults();
    // The keyboard has 126 key positions, while only 87 keys are checked below.
    EXPECT_EQ(s.KeyCount(), 126);
    EXPECT_EQ(s.MacroCapacity(), 4096u);
    EXPECT_EQ(s.ActiveRecord(), 0);

    // The list skips numbers, such as 16 to 20 and 38 to 41.
    const std::vector<int> keys = {
        0,  1,  2,  3,  4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14, 15, 21, 22,
        23, 24, 25, 26, 27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37, 42, 43, 44,
        45, 46, 47, 48, 49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  63, 64, 65, 66,
        67, 68, 69, 70, 71,  72,  73,  74,  75,  84,  85,  86,  87,  88,  89, 90, 91, 92,
        93, 94, 95, 96, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115};
    ASSERT_EQ(keys.size(), 87u);
    std::set<int> positions;
    std::set<int> leds;
    int samePlace = 0;
    for (int key : keys) {
        // Each key's three-byte factory code is looked up in the matrix; a negative position means
        // the code was not found, and the assertion names the key.
        const auto code = FactoryKeyCode(key);
        const int p = s.PositionOfCode(code[0], code[1], code[2]);
        ASSERT_GE(p, 0) << "key " << key;
        // Sets catch duplicates: 87 distinct positions and 87 distinct LEDs mean no two keys share
        // either.
        positions.insert(p);
        leds.insert(s.ledMap[p]);
        samePlace += (p == key);
    }
    EXPECT_EQ(positions.size(), 87u);
    EXPECT_EQ(leds.size(), 87u);
    // With 87 distinct LED numbers and the largest at 86, the LEDs fill 0 to 86 if none is
    // negative.
    EXPECT_EQ(*leds.rbegin(), 86);
    // The matrix is not the program's numbering, so a wrong mapping shows.
    EXPECT_LT(samePlace, 5);
    // Spot checks of the factory codes: Esc, F1, W, Fn, left shift.
    EXPECT_EQ(FactoryKeyCode(0), (std::array<uint8_t, 3>{0x20, 0x00, 0x29}));
    EXPECT_EQ(FactoryKeyCode(1), (std::array<uint8_t, 3>{0x20, 0x00, 0x3A}));
    EXPECT_EQ(FactoryKeyCode(44), (std::array<uint8_t, 3>{0x20, 0x00, 0x1A}));
    EXPECT_EQ(FactoryKeyCode(110), (std::array<uint8_t, 3>{0xA0, 0x01, 0x00}));
    EXPECT_EQ(FactoryKeyCode(84), (std::array<uint8_t, 3>{0x20, 0x02, 0x00}));
    // Key 124 is not in the 87 checked above, yet it has a factory code too.
    EXPECT_EQ(FactoryKeyCode(124), (std::array<uint8_t, 3>{0xD0, 0xA2, 0x05}));
}

TEST_F(VirtualKeyboardTest, AnswersEchoTheCommandAndCarryAValidChecksum) {
    auto keyboard = Make(VirtualKeyboard::Link::Cable);
    // A bare request is command 0x01 with no data; bytes 1 and 2 hold the checksum the keyboard
    // checks, as the flipped bit below shows.
    const Report begin = Request(0x01);
    EXPECT_EQ(begin[0], 4);
    EXPECT_EQ(begin[1], 1);
    EXPECT_EQ(begin[2], 0);
    EXPECT_EQ(begin[3], 1);
    const auto answers = Send(*keyboard, begin);
    ASSERT_EQ(answers.size(), 1u);
    // Byte 3 of an answer echoes the command and byte 7 carries the status.
    EXPECT_EQ(answers[0][3], 0x01);
    EXPECT_EQ(answers[0][7], VirtualKeyboard::kStatusOk);

    Report bad = Request(0x03, 34);
    // A bit flipped in the checksum still gets an answer, echoing 0x03, but with kStatusRejected
    // instead of silence.
    bad[1] ^= 0x10;
    const auto rejected = Send(*keyboard, bad);
    ASSERT_EQ(rejected.size(), 1u);
    EXPECT_EQ(rejected[0][3], 0x03);
    EXPECT_EQ(rejected[0][7], VirtualKeyboard::kStatusRejected);
}

// Each case is one command with a length and an offset on one link, and whether the keyboard
// accepts it.
struct RangeCase {
    const char* name;
    VirtualKeyboard::Link link;
    uint8_t code;
    uint8_t length;
    uint16_t offset;
    bool accepted;
};

class VirtualKeyboardRangeTest : public VirtualKeyboardTest,
                                 public ::testing::WithParamInterface<RangeCase> {};

TEST_P(VirtualKeyboardRangeTest, RefusesRangesPastItsMemoryAndChunksPastItsLink) {
    const RangeCase& c = GetParam();
    auto keyboard = Make(c.link);
    const VirtualKeyboardState before = keyboard->Memory().Snapshot();
    std::vector<uint8_t> payload(c.length, 0x5A);
    // The payload is capped at 56 bytes while the length field keeps c.length, so the 57-byte case
    // claims more than is sent.
    payload.resize(std::min<size_t>(payload.size(), 56));
    const auto answers = Send(*keyboard, Request(c.code, c.length, c.offset, payload));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0][7] == VirtualKeyboard::kStatusOk, c.accepted) << c.name;
    if (!c.accepted) {  // a refused chunk changes nothing
        const VirtualKeyboardState after = keyboard->Memory().Snapshot();
        EXPECT_EQ(after.lightMemory, before.lightMemory) << c.name;
        EXPECT_EQ(after.macroMemory, before.macroMemory) << c.name;
        EXPECT_EQ(after.keyTable, before.keyTable) << c.name;
    }
}

constexpr auto kCable = VirtualKeyboard::Link::Cable;
constexpr auto kReceiver = VirtualKeyboard::Link::Receiver;

// Most limits are paired with the first value past them. Info: 34 bytes at offset 0 pass, but 10
// at offset 30 end at 40. Records: 26 at 375 end at 401 and pass, while 376 does not. Key table:
// 56 at 456 end at 512, and command 0x09 at 512 is refused. Macros: offsets 4040 and 4041 with 56
// bytes. Power: 6 bytes pass, 7 do not. Command 0x17 is refused outright. On the receiver, 24-byte
// chunks pass and 25 or 56 do not.
INSTANTIATE_TEST_SUITE_P(
    Ranges, VirtualKeyboardRangeTest,
    ::testing::Values(RangeCase{"info whole", kCable, 0x03, 34, 0, true},
                      RangeCase{"info past end", kCable, 0x03, 10, 30, false},
                      RangeCase{"last record", kCable, 0x05, 26, 375, true},
                      RangeCase{"past last record", kCable, 0x05, 26, 376, false},
                      RangeCase{"payload too long", kCable, 0x05, 57, 0, false},
                      RangeCase{"key table end", kCable, 0x07, 56, 456, true},
                      RangeCase{"key table page 1", kCable, 0x09, 8, 512, false},
                      RangeCase{"macro end", kCable, 0x15, 56, 4096 - 56, true},
                      RangeCase{"macro past memory", kCable, 0x15, 56, 4096 - 55, false},
                      RangeCase{"power", kCable, 0x1A, 6, 0, true},
                      RangeCase{"power past end", kCable, 0x1A, 7, 0, false},
                      RangeCase{"mouse block", kCable, 0x17, 8, 0, false},
                      // The receiver carries 24-byte chunks; the cable's 56 do not pass it.
                      RangeCase{"receiver info chunk", kReceiver, 0x03, 24, 0, true},
                      RangeCase{"receiver info cable chunk", kReceiver, 0x03, 34, 0, false},
                      RangeCase{"receiver read 25", kReceiver, 0x05, 25, 0, false},
                      RangeCase{"receiver key table chunk", kReceiver, 0x07, 24, 48, true},
                      RangeCase{"receiver key table 56", kReceiver, 0x07, 56, 0, false},
                      RangeCase{"receiver record write", kReceiver, 0x06, 24, 1, true},
                      RangeCase{"receiver record write 25", kReceiver, 0x06, 25, 1, false},
                      RangeCase{"receiver macro write 56", kReceiver, 0x15, 56, 0, false},
                      RangeCase{"receiver key write 56", kReceiver, 0x09, 56, 0, false}),
    [](const ::testing::TestParamInfo<RangeCase>& param) {
        // Test names come from the case names with spaces turned into underscores, since gtest
        // names allow no spaces.
        std::string name = param.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// Three bytes are written at offset 51 (25 * 2 + 1) with 0x06, then four are read from 50 with
// 0x05. Answer data starts at byte 8, so answer bytes 9 to 11 are offsets 51 to 53. This shows
// that both commands address lightMemory at the same offsets.
TEST_F(VirtualKeyboardTest, WritesLandInMemoryAndReadsReturnThem) {
    auto keyboard = Make(VirtualKeyboard::Link::Cable);
    Send(*keyboard, Request(0x06, 3, 25 * 2 + 1, {0x07, 0x02, 0x01}));
    const auto answers = Send(*keyboard, Request(0x05, 4, 25 * 2, {}));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0][8 + 1], 0x07);
    EXPECT_EQ(answers[0][8 + 2], 0x02);
    EXPECT_EQ(answers[0][8 + 3], 0x01);
    EXPECT_EQ(keyboard->Memory().Snapshot().lightMemory[51], 0x07);
}

// Twice the log limit plus five frames are sent. Each frame's first payload byte is i modulo 256,
// and offsets cycle from 0 to 297 in steps of 3, so every frame stays in range. The log may be
// trimmed by more than one entry at a time, down to half the limit.
TEST_F(VirtualKeyboardTest, TheRequestLogStaysBoundedWhileFramesStream) {
    auto keyboard = Make(VirtualKeyboard::Link::Cable);
    const size_t sent = VirtualKeyboard::kMaxLoggedRequests * 2 + 5;
    for (size_t i = 0; i < sent; ++i) {
        Send(*keyboard, Request(0x12, 3, static_cast<uint16_t>(3 * (i % 100)),
                                {static_cast<uint8_t>(i), 0, 0}));
    }
    const auto log = keyboard->Requests();
    EXPECT_LE(log.size(), VirtualKeyboard::kMaxLoggedRequests);
    EXPECT_GE(log.size(), VirtualKeyboard::kMaxLoggedRequests / 2);
    // The newest are kept, in order.
    EXPECT_EQ(log.back().report[8], static_cast<uint8_t>(sent - 1));
    EXPECT_EQ(log[log.size() - 2].report[8], static_cast<uint8_t>(sent - 2));
}

TEST_F(VirtualKeyboardTest, ReceiverOffLineAnswersAaButTheCableNeverDoes) {
    auto receiver = Make(VirtualKeyboard::Link::Receiver);
    receiver->SetOnline(false);
    // An offline receiver answers a command with code 0xAA instead of echoing it.
    auto answers = Send(*receiver, Request(0x05, 1, 0));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0][3], 0xAA);
    answers = Send(*receiver, Request(0xAA));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0][3], 0xAA);
    // A 0xAA query answers something other than 0xFF at byte 8 while offline, and 0xFF once
    // online.
    EXPECT_NE(answers[0][8], 0xFF);
    receiver->SetOnline(true);
    answers = Send(*receiver, Request(0xAA));
    EXPECT_EQ(answers[0][8], 0xFF);

    auto cable = Make(VirtualKeyboard::Link::Cable);
    // The cable link ignores SetOnline(false) and still echoes the command.
    cable->SetOnline(false);
    answers = Send(*cable, Request(0x01));
    EXPECT_EQ(answers[0][3], 0x01);
}

TEST_F(VirtualKeyboardTest, FaultsOnRequest) {
    auto keyboard = Make(VirtualKeyboard::Link::Cable);
    // A settings sequence is opened first, so the faults below act inside one.
    Send(*keyboard, Request(0x01));

    // Two stale answers come before the real one: three answers in all, and only the last echoes
    // 0x03. The next identical request gets one answer.
    keyboard->StaleAnswersBeforeNext(2);
    auto answers = Send(*keyboard, Request(0x03, 34));
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_NE(answers[0][3], 0x03);
    EXPECT_NE(answers[1][3], 0x03);
    EXPECT_EQ(answers[2][3], 0x03);
    EXPECT_EQ(Send(*keyboard, Request(0x03, 34)).size(), 1u);  // one-shot

    // The next request gets no answer at all, and the one after it is answered normally.
    keyboard->DropAnswers(1);
    EXPECT_TRUE(Send(*keyboard, Request(0x01)).empty());
    EXPECT_EQ(Send(*keyboard, Request(0x01)).size(), 1u);

    // 0xFE on the second macro chunk: the first is stored, the second is not.
    keyboard->FailChunk(0x15, 1, 0xFE);
    // The first 0x15 chunk writes offsets 0 and 1 and succeeds; the second, at offset 2, carries
    // the injected status.
    answers = Send(*keyboard, Request(0x15, 2, 0, {0x11, 0x22}));
    EXPECT_EQ(answers[0][7], 0x00);
    answers = Send(*keyboard, Request(0x15, 2, 2, {0x33, 0x44}));
    EXPECT_EQ(answers[0][7], 0xFE);
    const auto s = keyboard->Memory().Snapshot();
    EXPECT_EQ(s.macroMemory[0], 0x11);
    // macroMemory[2] must still be 0x00: the failed chunk's 0x33 was not stored.
    EXPECT_EQ(s.macroMemory[2], 0x00);

    int vanished = 0;
    // The first 0x06 chunk gets no answer, OnOutputReport returns false, and the callback runs
    // once.
    keyboard->VanishAtChunk(0x06, 0, [&] { ++vanished; });
    bool accepted = true;
    EXPECT_TRUE(Send(*keyboard, Request(0x06, 1, 1, {9}), &accepted).empty());
    EXPECT_FALSE(accepted);
    EXPECT_EQ(vanished, 1);
    // After vanishing, the keyboard stays gone until ClearFaults: it refuses further reports and
    // Announce fails.
    Send(*keyboard, Request(0x01), &accepted);
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(keyboard->Announce(0x401));
    keyboard->ClearFaults();
    EXPECT_EQ(Send(*keyboard, Request(0x01), &accepted).size(), 1u);
    EXPECT_TRUE(accepted);
}

TEST_F(VirtualKeyboardTest, AnnouncesKeyboardSideChangesOnTheConsumerCollection) {
    auto keyboard = Make(VirtualKeyboard::Link::Cable);
    ASSERT_TRUE(keyboard->SwitchProfile(3));
    // One report arrives on collection 1: {3, 0x03, 0x10} is a leading 3 followed by code 0x1003
    // in little-endian order, so the profile number sits in the low byte.
    ASSERT_EQ(device->input.size(), 1u);
    EXPECT_EQ(device->input[0].first, 1u);
    EXPECT_EQ(device->input[0].second, (std::vector<uint8_t>{3, 0x03, 0x10}));
    EXPECT_EQ(keyboard->Memory().Snapshot().ActiveRecord(), 3);
    // Profile 3 is accepted and profile 16 is refused.
    EXPECT_FALSE(keyboard->SwitchProfile(16));

    device->input.clear();
    ASSERT_TRUE(keyboard->ChangeOnKeyboard([](VirtualKeyboardState& s) { s.Record(3)[2] = 1; }));
    ASSERT_EQ(device->input.size(), 1u);
    // A change made on the keyboard is announced as 0x401.
    EXPECT_EQ(device->input[0].second, (std::vector<uint8_t>{3, 0x01, 0x04}));
    device->input.clear();
    ASSERT_TRUE(keyboard->Announce(0x1123));
    // Announce sends the given code unchanged: 0x1123 goes out as 0x23, 0x11.
    EXPECT_EQ(device->input[0].second, (std::vector<uint8_t>{3, 0x23, 0x11}));
}

TEST_F(VirtualKeyboardTest, StateRoundTripsAndRefusesMalformedText) {
    VirtualKeyboardState s = VirtualKeyboardState::Defaults();
    s.macroMemory[4095] = 0x5A;
    s.Record(4)[1] = 9;
    VirtualKeyboardState back = VirtualKeyboardState::Defaults();
    // A changed macro byte and a changed record must survive serializing and parsing into a fresh
    // default state.
    ASSERT_TRUE(back.Parse(s.Serialize()));
    EXPECT_EQ(back.macroMemory, s.macroMemory);
    EXPECT_EQ(back.lightMemory, s.lightMemory);

    const QByteArray good = s.Serialize();
    QByteArray truncated = good;
    // The first edit drops the first two hex digits of info, and the second puts non-hex
    // characters in their place.
    truncated.replace("\"info\": \"01", "\"info\": \"");
    QByteArray notHex = good;
    notHex.replace("\"info\": \"01", "\"info\": \"zz");
    // The inputs are empty text, an unclosed brace, an array, a short info, non-hex info and a
    // format with no data. Each must fail and leave target as it was: info[0], preset to 0x77,
    // must survive, so Parse does not apply half a state.
    for (const QByteArray& bad : {QByteArray(), QByteArray("{"), QByteArray("[]"), truncated,
                                  notHex, QByteArray("{\"format\": 1}")}) {
        VirtualKeyboardState target = VirtualKeyboardState::Defaults();
        target.info[0] = 0x77;
        EXPECT_FALSE(target.Parse(bad)) << bad.left(40).toStdString();
        EXPECT_EQ(target.info[0], 0x77);
    }
}

TEST_F(VirtualKeyboardTest, StateFileKeepsWhatTheKeyboardApplied) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The sub folder does not exist yet, so saving must create it.
    const QString path = dir.filePath("sub/state.json");
    {
        // Loading a missing file still gives a working memory.
        auto memory = VirtualKeyboardMemory::FromStateFile(path);
        auto keyboard = std::make_shared<VirtualKeyboard>(VirtualKeyboard::Link::Cable, memory);
        keyboard->OnAttached(device);
        Send(*keyboard, Request(0x01));
        Send(*keyboard, Request(0x06, 2, 1, {0x04, 0x03}));
        EXPECT_FALSE(QFile::exists(path));  // not applied before the end of the sequence
        // 0x02 ends the sequence, and only then is the file written.
        Send(*keyboard, Request(0x02));
        EXPECT_TRUE(QFile::exists(path));
        // Outside a sequence a change is kept at once; the live frame is not kept at all.
        Send(*keyboard, Request(0x12, 3, 0, {1, 2, 3}));
    }
    // The file is read again after the keyboard and its memory from the block are gone.
    auto reread = VirtualKeyboardMemory::FromStateFile(path);
    const auto s = reread->Snapshot();
    EXPECT_EQ(s.lightMemory[1], 0x04);
    EXPECT_EQ(s.lightMemory[2], 0x03);
    EXPECT_EQ(s.liveFrame[0], 0);

    // A file with a format but no memories loads as the factory state.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{\"format\": 1, \"info\": \"00\"}");
    file.close();
    EXPECT_EQ(VirtualKeyboardMemory::FromStateFile(path)->Snapshot().lightMemory,
              VirtualKeyboardState::Defaults().lightMemory);
}

TEST_F(VirtualKeyboardTest, StateFileThatCannotBeSavedIsReported) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The state file's folder cannot be made: a plain file stands in its place.
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folder part of this path is the plain file made above, so no save can succeed.
    const QString path = dir.filePath("blocked/state.json");
    auto memory = VirtualKeyboardMemory::FromStateFile(path);
    auto keyboard = std::make_shared<VirtualKeyboard>(VirtualKeyboard::Link::Cable, memory);
    keyboard->OnAttached(device);

    // A settings sequence: the end, which applies the changes, reports that they were lost.
    EXPECT_EQ(Send(*keyboard, Request(0x01))[0][7], VirtualKeyboard::kStatusOk);
    // Inside a sequence the write is only held, so its status is still OK.
    EXPECT_EQ(Send(*keyboard, Request(0x06, 2, 1, {0x04, 0x03}))[0][7], VirtualKeyboard::kStatusOk);
    EXPECT_EQ(Send(*keyboard, Request(0x02))[0][7], VirtualKeyboard::kStatusFailed);
    // A lasting change outside a sequence, and one made on the keyboard itself.
    EXPECT_EQ(Send(*keyboard, Request(0x15, 2, 0, {1, 2}))[0][7], VirtualKeyboard::kStatusFailed);
    // Profile switches and keyboard-side changes return false when they cannot be saved.
    EXPECT_FALSE(keyboard->SwitchProfile(2));
    EXPECT_FALSE(keyboard->ChangeOnKeyboard([](VirtualKeyboardState& s) { s.Record(2)[2] = 1; }));
    // Nothing lasting was asked for: nothing to report.
    EXPECT_EQ(Send(*keyboard, Request(0x12, 3, 0, {1, 2, 3}))[0][7], VirtualKeyboard::kStatusOk);
    QString error;
    // Flush tries the save again and fills in error text on failure.
    EXPECT_FALSE(memory->Flush(&error));
    EXPECT_FALSE(error.isEmpty());

    // Once the folder can be made, what was kept in memory is saved.
    ASSERT_TRUE(QFile::remove(dir.filePath("blocked")));
    // Once the blocker is gone, the 0x04 held in memory since the failed sequence end is saved.
    EXPECT_TRUE(memory->Flush(&error)) << error.toStdString();
    EXPECT_EQ(VirtualKeyboardMemory::FromStateFile(path)->Snapshot().lightMemory[1], 0x04);
}

TEST_F(VirtualKeyboardTest, StateFileFollowsTheEnvironment) {
    test::TempXdgDirs xdg;
    EXPECT_EQ(VirtualKeyboardMemory::DefaultStateFilePath(),
              xdg.stateHome() + "/RAVO TKL RGB/virtual-keyboard.json");
    // The variable overrides the XDG path; it is unset afterwards, so later tests in the process
    // see the default.
    qputenv("RAVO_TKL_VIRTUAL_STATE", "/tmp/x/state.json");
    EXPECT_EQ(VirtualKeyboardMemory::DefaultStateFilePath(), QString("/tmp/x/state.json"));
    qunsetenv("RAVO_TKL_VIRTUAL_STATE");
}

}  // namespace
}  // namespace ravo::virt
