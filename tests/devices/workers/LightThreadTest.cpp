// ctest-labels: threads
#include "devices/effects/EffectTables.h"
#include "devices/workers/LightThread.h"

#include "tests/devices/workers/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>

using namespace std::chrono_literals;

namespace ravo {
namespace {

using effects::LightBuffer;
using effects::LightSettings;
using effects::SoftwareLighting;

// Stands in for the host the light thread asks each pass. Its fields are atomics because the test
// thread flips them while the light thread reads them.
class FakeLink : public LightThreadHost {
public:
    bool IsLinkOpen() const override {
        // The exchange clears the flag as it reads it, so one setting of blockOnce makes exactly
        // one call stall. Its 1300 ms outlasts the 1000 ms that the blocked-stop test expects Stop
        // to wait.
        if (blockOnce.exchange(false)) {
            std::this_thread::sleep_for(1300ms);  // a host call that hangs past the limit
        }
        return open.load();
    }
    bool IsLightOutputSuspended() const override { return suspended.load(); }

    std::atomic<bool> open{true};
    std::atomic<bool> suspended{false};
    // This is mutable only so that the const IsLinkOpen can clear it.
    mutable std::atomic<bool> blockOnce{false};
};

class LightThreadFixture : public ::testing::Test {
protected:
    // Settings and the mode's light copy are installed before StartMode starts the mode. The red
    // of 200 is what FirstLightTurns watches for in the still-mode tests.
    void UseMode(uint8_t mode, uint8_t speed) {
        LightSettings s;
        s.mode = mode;
        s.speed = speed;
        s.brightness = 4;
        s.direction = 1;
        s.red = 200;
        lighting.SetSettings(s);
        lighting.SetLightCopy(effects::LightCopyOf(mode, speed));
        lighting.StartMode(mode);
    }
    uint8_t Phase() const {
        // The phase is read through lighting.Read rather than directly, so the test does not race
        // the light thread that advances it.
        return lighting.Read([](const effects::EffectEngine& e) { return e.State().phase; });
    }
    // Whether the first light's red reaches `red` within `limit`.
    bool FirstLightTurns(uint8_t red, std::chrono::milliseconds limit = 1000ms) {
        LightBuffer frame;
        return test::WaitUntil(
            [&] {
                // This takes a fresh copy on every 1 ms poll of WaitUntil and compares only the
                // red channel of light 0.
                lighting.CopyFrame(frame);
                return frame[0].c0 == red;
            },
            limit);
    }
    FakeLink link;
    SoftwareLighting lighting;
    LightThread thread{link, lighting};
};

TEST_F(LightThreadFixture, StepsAtTheSpeedLevelsPace) {
    struct Case {
        uint8_t speed;
        double stepsPerSecond;  // one step per interval x 2 ms
    };
    // Speed 4 steps each 2 ms tick, so 500 steps/s, and speed 0 steps every 5 ticks (10 ms), so
    // 100 steps/s. The bounds allow 10% to 110% of that rate; at 500/s that is 50 to 550 steps/s.
    for (const Case& c : {Case{4, 500.0}, Case{0, 100.0}}) {
        SCOPED_TRACE(int(c.speed));
        UseMode(4, c.speed);
        // The counters run across cases and Start follows the previous case's Stop, so only the
        // differences are compared.
        const uint64_t stepsBefore = thread.Steps();
        const uint64_t wakeUpsBefore = thread.WakeUps();
        thread.Start();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(400ms);
        const uint64_t steps = thread.Steps() - stepsBefore;
        const uint64_t wakeUps = thread.WakeUps() - wakeUpsBefore;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(thread.Stop(), StopResult::Ended);
        // Never faster than the cadence; slower only as far as a loaded machine delays us
        // (the exact cadence is LightCadenceTest's).
        const double rate = steps / seconds;
        EXPECT_GT(rate, c.stepsPerSecond * 0.1);
        EXPECT_LT(rate, c.stepsPerSecond * 1.1);
        // One wake-up per step (plus a few for scheduling jitter), never 1 ms polls.
        EXPECT_LE(wakeUps, steps * 1.3 + 10);
    }
}

TEST_F(LightThreadFixture, StillModeSleepsUntilSomethingChanges) {
    // Mode 6 paints red once and then should barely wake: no more than 5 wake-ups in 600 ms.
    UseMode(6, 4);
    thread.Start();
    ASSERT_TRUE(FirstLightTurns(200));
    const uint64_t before = thread.WakeUps();
    std::this_thread::sleep_for(600ms);
    EXPECT_LE(thread.WakeUps() - before, 5u);

    LightSettings s = lighting.Settings();
    s.red = 17;
    const auto changed = std::chrono::steady_clock::now();
    // The settings change alone must wake the sleeping thread and repaint within 100 ms.
    lighting.SetSettings(s);
    ASSERT_TRUE(FirstLightTurns(17));
    EXPECT_LT(std::chrono::steady_clock::now() - changed, 100ms);
}

// The synchronised lighting may paint a light once more just after it gave the lights back; a
// still mode asleep must still put its own frame back.
TEST_F(LightThreadFixture, StillModeRepaintsAFramePaintedOverByAnotherThread) {
    UseMode(6, 4);
    thread.Start();
    ASSERT_TRUE(FirstLightTurns(200));
    std::this_thread::sleep_for(50ms);  // asleep until something changes
    // Another writer overwrites light 0 behind the sleeping thread; the frame must be put back
    // within 300 ms although nothing in the settings changed.
    lighting.SetPublishedLight(0, effects::LightEntry{1, 2, 3, 4});
    const auto paintedOver = std::chrono::steady_clock::now();
    ASSERT_TRUE(FirstLightTurns(200, 2000ms));
    EXPECT_LT(std::chrono::steady_clock::now() - paintedOver, 300ms);
}

TEST_F(LightThreadFixture, SuspendedOutputFreezesAndResumesWhereItStopped) {
    UseMode(4, 4);
    thread.Start();
    ASSERT_TRUE(test::WaitUntil([&] { return Phase() > 5; }, 1000ms));
    link.suspended = true;
    // Both the phase and the frame generation must stay put while suspended, so a thread that
    // still publishes frames would fail even with a steady phase.
    std::this_thread::sleep_for(60ms);  // a tick in flight finishes
    const uint8_t frozen = Phase();
    const uint64_t generation = lighting.FrameGeneration();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(Phase(), frozen);
    EXPECT_EQ(lighting.FrameGeneration(), generation);

    link.suspended = false;
    ASSERT_TRUE(test::WaitUntil([&] { return Phase() != frozen; }, 1000ms));
    // It continues from the frozen phase, not from a restart.
    const uint8_t next = Phase();
    // A restart would begin low again, so the bound of 40 above the frozen phase tells
    // continuation from restart.
    EXPECT_TRUE(next > frozen && next < frozen + 40) << int(frozen) << " -> " << int(next);
}

TEST_F(LightThreadFixture, ClosedLinkParksTheThread) {
    // The link is closed before Start, so the thread parks from its first pass. Stop must still
    // end it cleanly.
    link.open = false;
    UseMode(4, 4);
    thread.Start();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(thread.Steps(), 0u);
    EXPECT_LE(thread.WakeUps(), 5u);
    EXPECT_EQ(thread.Stop(), StopResult::Ended);
}

TEST_F(LightThreadFixture, StopsWithinItsLimitAndRestarts) {
    // The capture is made first, so that it catches the exit lines logged by Stop.
    test::ThreadLogCapture log;
    UseMode(4, 2);
    // A Stop with no thread is answered NotRunning rather than waited on.
    EXPECT_EQ(thread.Stop(), StopResult::NotRunning);
    thread.Start();
    thread.Start();  // a second start replaces the first thread
    ASSERT_TRUE(test::WaitUntil([&] { return thread.Steps() > 2; }, 1000ms));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(thread.Stop(), StopResult::Ended);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
    EXPECT_FALSE(thread.IsRunning());
    // These two checks show that the thread logged its exit request and that the wait saw the
    // thread end.
    EXPECT_TRUE(log.Contains(QString::fromUtf8("KB灯光线程设定退出")));
    EXPECT_TRUE(log.Contains(QString::fromUtf8("线程退出：：对象处于激发状态")));
}

TEST_F(LightThreadFixture, AThreadBlockedPastTheLimitIsReportedAndWaitedFor) {
    test::ThreadLogCapture log;
    UseMode(4, 2);
    thread.Start();
    ASSERT_TRUE(test::WaitUntil([&] { return thread.Steps() > 0; }, 1000ms));
    link.blockOnce = true;
    std::this_thread::sleep_for(50ms);  // the thread is now inside the hanging call
    const auto start = std::chrono::steady_clock::now();
    // Stop reports TimedOut after at least the 1000 ms limit, yet IsRunning is false afterwards:
    // the thread is still waited for past the limit.
    EXPECT_EQ(thread.Stop(), StopResult::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1000ms);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(log.Contains(QString::fromUtf8("线程退出：：对象处于非激发状态，超时")));
}

TEST_F(LightThreadFixture, UiThreadChangesRaceFreeWithTheLightThread) {
    UseMode(4, 4);
    thread.Start();
    LightBuffer frame;
    // In 300 rounds the UI side cycles through modes 0 to 30 and speeds 0 to 4, and replaces 170
    // default overrides and a 2-step sequence while the thread runs. Passing needs only a clean
    // Stop.
    for (int i = 0; i < 300; ++i) {
        const uint8_t mode = static_cast<uint8_t>(i % 31);
        lighting.SetLightCopy(effects::LightCopyOf(mode, static_cast<uint8_t>(i % 5)));
        lighting.StartMode(mode);
        lighting.ReplaceOverrides(std::vector<effects::LightOverride>(170));
        lighting.ReplaceSequence(std::vector<effects::SequenceStep>(2));
        lighting.CopyFrame(frame);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(thread.Stop(), StopResult::Ended);
}

}  // namespace
}  // namespace ravo
