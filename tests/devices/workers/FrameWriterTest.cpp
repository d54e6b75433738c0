// ctest-labels: threads
// The frame writer: what it sends, when, and how fast, against a host that records each write.
#include "devices/workers/FrameWriter.h"

#include "tests/devices/workers/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace ravo {
namespace {

using Clock = FrameWriter::Clock;

class RecordingHost : public FrameWriterHost {
public:
    struct Write {
        Clock::time_point at;
        uint64_t generation;
    };

    bool FrameOutputWanted() const override { return wanted.load(); }
    uint64_t CurrentFrameGeneration() const override { return generation.load(); }
    bool SendFrame(uint64_t& sent) override {
        sent = generation.load();
        {
            std::scoped_lock lock(m_mutex);
            m_writes.push_back({Clock::now(), sent});
        }
        // The link's time for the frame's reports.
        std::this_thread::sleep_for(sendTime.load());
        return !failing.load();
    }

    std::vector<Write> Writes() const {
        std::scoped_lock lock(m_mutex);
        return m_writes;
    }
    size_t Count() const { return Writes().size(); }

    std::atomic<bool> wanted{true};
    std::atomic<bool> failing{false};
    std::atomic<uint64_t> generation{1};
    std::atomic<std::chrono::milliseconds> sendTime{0ms};

private:
    mutable std::mutex m_mutex;
    std::vector<Write> m_writes;
};

constexpr auto kLinkTime = 7ms;
constexpr auto kKeepAlive = 100ms;  // shorter than the program's, to keep the tests short

class FrameWriterTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_NE(writer.Stop(), StopResult::TimedOut); }

    void WaitForWrites(size_t n) {
        ASSERT_TRUE(test::WaitUntil([&] { return host.Count() >= n; }, 2000ms)) << host.Count();
    }

    RecordingHost host;
    FrameWriter writer{host, kLinkTime, kKeepAlive};
};

TEST_F(FrameWriterTest, AnUnchangedFrameIsSentAgainOnlyAsAKeepAlive) {
    writer.Start();
    WaitForWrites(1);
    std::this_thread::sleep_for(450ms);
    const auto writes = host.Writes();
    // Kept alive...
    EXPECT_GE(writes.size(), 3u);
    EXPECT_GE(writer.KeepAlivesSent(), 2u);
    // ...but never sooner than the keep-alive period.
    for (size_t i = 1; i < writes.size(); ++i) {
        EXPECT_GE(writes[i].at - writes[i - 1].at, kKeepAlive) << i;
    }
}

TEST_F(FrameWriterTest, ChangedFramesGoOutNoFasterThanTheLinkAndTheNewestLast) {
    writer.Start();
    WaitForWrites(1);
    // A new frame every millisecond: far more than the link carries.
    const auto end = Clock::now() + 300ms;
    while (Clock::now() < end) {
        host.generation.fetch_add(1);
        writer.FrameChanged();
        std::this_thread::sleep_for(1ms);
    }
    const uint64_t last = host.generation.load();
    ASSERT_TRUE(test::WaitUntil([&] { return host.Writes().back().generation == last; }, 1000ms));
    const auto writes = host.Writes();
    EXPECT_GE(writes.size(), 10u);
    // The writer paces the starts of its sends; the host notes each a moment later.
    for (size_t i = 1; i < writes.size(); ++i) {
        EXPECT_GE(writes[i].at - writes[i - 1].at, kLinkTime - 500us) << i;
    }
}

// Frames published at the light thread's pace, each taking the link a while: every one goes
// out as it is published. Pacing from the end of the last send would make the interval the
// limit plus the link's time, so frames would wait and some be skipped.
TEST_F(FrameWriterTest, FramesAtTheLightThreadsPaceGoOutAsTheyArePublished) {
    host.sendTime = 8ms;
    FrameWriter paced{host, 30ms, 1000ms};
    paced.Start();
    WaitForWrites(1);
    std::vector<Clock::time_point> published;
    const auto start = Clock::now() + 10ms;
    for (int frame = 0; frame < 40; ++frame) {
        std::this_thread::sleep_until(start + frame * 33ms);
        published.push_back(Clock::now());
        host.generation.fetch_add(1);
        paced.FrameChanged();
    }
    const uint64_t last = host.generation.load();
    ASSERT_TRUE(test::WaitUntil([&] { return host.Writes().back().generation == last; }, 1000ms));
    EXPECT_EQ(paced.Stop(), StopResult::Ended);

    const uint64_t first = last - published.size() + 1;
    std::vector<Clock::duration> latencies;
    for (const auto& write : host.Writes())
        if (write.generation >= first)
            latencies.push_back(write.at - published[write.generation - first]);
    EXPECT_GE(latencies.size(), published.size() - 2) << "frames were skipped";
    std::sort(latencies.begin(), latencies.end());
    ASSERT_FALSE(latencies.empty());
    EXPECT_LT(latencies[latencies.size() / 2], 3ms) << "frames waited for the writer";
}

TEST_F(FrameWriterTest, AChangeIsSentWithoutWaitingForTheKeepAlive) {
    writer.Start();
    WaitForWrites(1);
    for (int round = 0; round < 3; ++round) {
        const size_t before = host.Count();
        std::this_thread::sleep_for(20ms);
        host.generation.fetch_add(1);
        writer.FrameChanged();
        const uint64_t wanted = host.generation.load();
        ASSERT_TRUE(
            test::WaitUntil([&] { return host.Writes().back().generation == wanted; }, 1000ms));
        const auto writes = host.Writes();
        // The write that carried the change came before the keep-alive was due.
        EXPECT_LT(writes.back().at - writes[before - 1].at, kKeepAlive) << round;
    }
}

TEST_F(FrameWriterTest, NothingIsSentWhileOutputIsNotWantedAndTheFrameFollowsAtOnce) {
    host.wanted = false;
    writer.Start();
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(host.Count(), 0u);
    host.wanted = true;
    const auto asked = Clock::now();
    writer.FrameChanged();
    WaitForWrites(1);
    EXPECT_LT(host.Writes().front().at - asked, kKeepAlive);
}

TEST_F(FrameWriterTest, AFailedWritePausesTheWriter) {
    host.failing = true;
    writer.Start();
    WaitForWrites(1);
    std::this_thread::sleep_for(120ms);
    EXPECT_EQ(host.Count(), 1u);  // no retry storm on a link that fails
    host.failing = false;
    WaitForWrites(2);
    const auto writes = host.Writes();
    EXPECT_GE(writes[1].at - writes[0].at, FrameWriter::kFailedWritePause);
}

}  // namespace
}  // namespace ravo
