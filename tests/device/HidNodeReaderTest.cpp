// ctest-labels: asan threads
#include "device/hid/HidBus.h"
#include "device/hid/HidDevice.h"
#include "virtualbus/KeyboardInterfaces.h"
#include "virtualbus/VirtualHidBus.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <vector>

namespace ravo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Answers every command with its own bytes, as the keyboard echoes the command code.
class EchoFirmware : public virt::VirtualFirmware {
public:
    bool OnOutputReport(virt::VirtualDevice& device, size_t index,
                        std::span<const uint8_t> report) override {
        device.QueueInput(index, report);
        return true;
    }
};

// Times the thread `tid` went to sleep and was woken.
uint64_t WakeUpsOf(pid_t tid) {
    std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            return std::stoull(line.substr(line.find(':') + 1));
    return 0;
}

// The keyboard's command collection and its consumer collection: one node, as by cable.
class HidNodeReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        bus = virt::VirtualHidBus::Create();
        HidBus::Instance().SetBackends({bus});
        device = bus->Plug(virt::KeyboardCableInterfaces(), std::make_shared<EchoFirmware>());
        ASSERT_TRUE(
            command.Open(device->Path(virt::kKeyboardCommandInterface), true, true, true, false));
        ASSERT_TRUE(
            events.Open(device->Path(virt::kKeyboardEventInterface), true, false, true, false));
    }
    void TearDown() override {
        command.Close();
        events.Close();
        HidBus::Instance().SetBackends({});
    }

    // One request and its answer, as the command link exchanges them.
    bool Exchange(uint8_t code) {
        uint8_t request[64] = {virt::kKeyboardCommandReportId, 0, 0, code};
        uint32_t bytes = 0;
        if (!command.WriteReport(request, 64, &bytes, 1000))
            return false;
        uint8_t answer[64] = {};
        return command.ReadReport(answer, 64, &bytes, 1000) && bytes == 64 &&
               answer[0] == virt::kKeyboardCommandReportId && answer[3] == code;
    }

    // The listener: reads codes without a deadline until closed; counts what it got.
    std::future<std::vector<uint8_t>> StartListener(std::atomic<pid_t>& tid) {
        return std::async(std::launch::async, [&] {
            tid = static_cast<pid_t>(syscall(SYS_gettid));
            std::vector<uint8_t> codes;
            uint8_t report[3];
            uint32_t bytes = 0;
            while (events.ReadReport(report, 3, &bytes, kInfiniteTimeout))
                if (bytes == 3 && report[0] == virt::kKeyboardEventReportId) {
                    codes.push_back(report[2]);
                    ++received;
                }
            return codes;
        });
    }

    // Waits (bounded) until the listener has received `count` codes in all.
    bool Received(int count) {
        const auto deadline = Clock::now() + 3s;
        while (received.load() < count && Clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        return received.load() >= count;
    }

    void QueueCode(uint8_t code) {
        const uint8_t report[3] = {virt::kKeyboardEventReportId, 0, code};
        device->QueueInput(virt::kKeyboardEventInterface, report);
    }

    std::shared_ptr<virt::VirtualHidBus> bus;
    std::shared_ptr<virt::VirtualDevice> device;
    HidDevice command;
    HidDevice events;
    std::atomic<int> received{0};
};

TEST_F(HidNodeReaderTest, AListenerSleepsThroughTheAnswersOfAnotherCollection) {
    std::atomic<pid_t> tid{0};
    auto listener = StartListener(tid);
    std::this_thread::sleep_for(150ms);  // the listener is the node's reader now
    ASSERT_NE(tid.load(), 0);

    const uint64_t before = WakeUpsOf(tid);
    int answered = 0;
    for (int i = 0; i < 300; ++i)
        answered += Exchange(static_cast<uint8_t>(i)) ? 1 : 0;
    const uint64_t wakeUps = WakeUpsOf(tid) - before;
    EXPECT_EQ(answered, 300);
    // One file per collection would wake the listener once per answer.
    EXPECT_LT(wakeUps, 60u) << "listener woke " << wakeUps << " times for 300 answers";

    // Its own report still reaches it.
    QueueCode(0x21);
    EXPECT_TRUE(Received(1));
    events.Close();
    ASSERT_EQ(listener.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(listener.get(), std::vector<uint8_t>{0x21});
}

// Frames streaming to the keyboard: a burst of exchanges every 33 ms for two seconds. The
// listener sleeps through all of it, takes the node back once the stream ends, and still gets
// a report that comes in the middle of the stream at the next exchange.
TEST_F(HidNodeReaderTest, AListenerSleepsThroughAStreamOfCommands) {
    std::atomic<pid_t> tid{0};
    auto listener = StartListener(tid);
    std::this_thread::sleep_for(150ms);  // the listener is the node's reader now
    ASSERT_NE(tid.load(), 0);

    const uint64_t before = WakeUpsOf(tid);
    const auto start = Clock::now();
    for (int frame = 0; frame < 60; ++frame) {
        for (int report = 0; report < 7; ++report)
            ASSERT_TRUE(Exchange(static_cast<uint8_t>(report)));
        if (frame == 15) {
            QueueCode(0x31);
            ASSERT_TRUE(Exchange(0x7F));
            EXPECT_TRUE(Received(1));
        }
        std::this_thread::sleep_until(start + (frame + 1) * 33ms);
    }
    const uint64_t wakeUps = WakeUpsOf(tid) - before;
    // Its own report, the first answer it read for the stream, and no more than a few (a
    // listener that checks back every hand-over wakes about 20 times).
    EXPECT_LE(wakeUps, 8u) << "listener woke " << wakeUps << " times in two seconds of frames";

    // After the stream it reads the node itself again.
    std::this_thread::sleep_for(150ms);
    QueueCode(0x32);
    EXPECT_TRUE(Received(2));
    events.Close();
    ASSERT_EQ(listener.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(listener.get(), (std::vector<uint8_t>{0x31, 0x32}));
}

// A still effect's keep-alive: a burst of exchanges at intervals longer than the hand-over.
// Taking the node over in every pause would wake the listener twice per burst; it learns to
// leave the node to the bursts, and its report still comes with the next burst.
TEST_F(HidNodeReaderTest, AListenerLeavesTheNodeToRegularBursts) {
    std::atomic<pid_t> tid{0};
    auto listener = StartListener(tid);
    std::this_thread::sleep_for(150ms);
    ASSERT_NE(tid.load(), 0);

    constexpr auto kInterval = 250ms;
    const uint64_t before = WakeUpsOf(tid);
    const auto start = Clock::now();
    Clock::time_point queued{};
    Clock::duration latency{};
    for (int burst = 0; burst < 12; ++burst) {
        for (int report = 0; report < 7; ++report)
            ASSERT_TRUE(Exchange(static_cast<uint8_t>(report)));
        if (burst == 10)
            latency = Clock::now() - queued;
        std::this_thread::sleep_until(start + (burst + 1) * kInterval - 100ms);
        if (burst == 9) {
            QueueCode(0x41);
            queued = Clock::now();
        }
        std::this_thread::sleep_until(start + (burst + 1) * kInterval);
    }
    const uint64_t wakeUps = WakeUpsOf(tid) - before;
    EXPECT_TRUE(Received(1));
    EXPECT_LT(latency, kInterval) << "the report waits for the next burst at most";
    // Two per pause until the hand-over outgrows the interval, then its own report only.
    EXPECT_LE(wakeUps, 8u) << "listener woke " << wakeUps << " times in 12 bursts";

    // Once the bursts stop it reads the node itself again.
    QueueCode(0x42);
    EXPECT_TRUE(Received(2));
    events.Close();
    ASSERT_EQ(listener.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(listener.get(), (std::vector<uint8_t>{0x41, 0x42}));
}

TEST_F(HidNodeReaderTest, EachCollectionGetsItsReportsWhileTheOtherReads) {
    std::atomic<pid_t> tid{0};
    auto listener = StartListener(tid);
    int answered = 0;
    for (int i = 0; i < 200; ++i) {
        if (i % 20 == 0)
            QueueCode(static_cast<uint8_t>(i / 20));
        answered += Exchange(static_cast<uint8_t>(0x80 + i % 64)) ? 1 : 0;
    }
    EXPECT_EQ(answered, 200);
    // After the stream the listener reads the node itself again.
    std::this_thread::sleep_for(150ms);
    QueueCode(10);
    EXPECT_TRUE(Received(11));
    events.Close();
    ASSERT_EQ(listener.wait_for(2s), std::future_status::ready);
    const std::vector<uint8_t> codes = listener.get();
    const std::vector<uint8_t> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(codes, expected);
}

TEST_F(HidNodeReaderTest, ClosingTheListenerThatReadsTheNodeLeavesTheOthersReading) {
    std::atomic<pid_t> tid{0};
    auto listener = StartListener(tid);
    std::this_thread::sleep_for(150ms);  // the listener is inside the node's read
    const auto closed = Clock::now();
    events.Close();
    ASSERT_EQ(listener.wait_for(500ms), std::future_status::ready);
    EXPECT_LT(Clock::now() - closed, 500ms);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Exchange(static_cast<uint8_t>(i)));

    // The listener comes back and shares the node again.
    ASSERT_TRUE(events.Open(device->Path(virt::kKeyboardEventInterface), true, false, true, false));
    auto again = StartListener(tid);
    QueueCode(7);
    EXPECT_TRUE(Exchange(0x33));
    EXPECT_TRUE(Received(1));
    events.Close();
    ASSERT_EQ(again.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(again.get(), std::vector<uint8_t>{7});
}

TEST_F(HidNodeReaderTest, APulledCableFailsEveryReader) {
    std::atomic<pid_t> tid{0};
    auto listener = StartListener(tid);
    std::this_thread::sleep_for(50ms);
    bus->Unplug(device);
    ASSERT_EQ(listener.wait_for(2s), std::future_status::ready);
    EXPECT_FALSE(Exchange(1));
    uint8_t answer[64];
    uint32_t bytes = 0;
    EXPECT_FALSE(command.ReadReport(answer, 64, &bytes, 0));
}

TEST_F(HidNodeReaderTest, AFullQueueDropsTheNewestReportsOfThatCollectionOnly) {
    // Nobody reads the listener's collection while the commands drain the node: its queue
    // fills as a hidraw file's does, and the commands go on.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 40; ++i)
            QueueCode(static_cast<uint8_t>(round * 40 + i));
        EXPECT_TRUE(Exchange(static_cast<uint8_t>(0x44 + round)));
    }
    uint8_t report[3];
    uint32_t bytes = 0;
    int codes = 0;
    while (events.ReadReport(report, 3, &bytes, 0))
        EXPECT_EQ(report[2], codes++);
    EXPECT_EQ(codes, 63);
}

}  // namespace
}  // namespace ravo
