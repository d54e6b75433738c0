// ctest-labels: threads
// The synchronised lighting: its five effects step by step, and the worker that paints every
// flagged device with one colour per step.
#include "app/actions/SyncLightingWorker.h"

#include "devices/effects/EffectTables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace ravo {
namespace {

using std::chrono::milliseconds;

// Every setting except effect, speed and multiColour is fixed: brightness 4, which the expected
// entries show as 255, direction 1 and colour 10, 20, 30.
SyncLightingSettings Settings(uint8_t effect, uint8_t speed = 4, uint8_t multiColour = 0) {
    SyncLightingSettings s;
    s.effect = effect;
    s.brightness = 4;
    s.speed = speed;
    s.direction = 1;
    s.multiColour = multiColour;
    s.red = 10;
    s.green = 20;
    s.blue = 30;
    return s;
}

TEST(SyncLightingEffects, FlashTogglesAtItsPaceAndItsColourStaysOnTheWheel) {
    SyncLightingEffects effects;
    // Effect 2 at speed 0 with multiColour on.
    const SyncLightingSettings s = Settings(2, 0, 1);
    std::vector<int> indexes;
    uint32_t now = 0;
    for (int toggle = 0; toggle < 16; ++toggle) {
        now += 5600;  // speed 0: 28 x 200 ms
        effects.Step(s, now);
        // Each toggle moves the colour index on by 14, and after 182 it comes back to 0.
        indexes.push_back(effects.FlashColourIndex());
        // Not yet due a moment later.
        effects.Step(s, now + 5599);
        EXPECT_EQ(effects.FlashColourIndex(), indexes.back());
    }
    EXPECT_EQ(indexes, (std::vector<int>{14, 28, 42, 56, 70, 84, 98, 112, 126, 140, 154, 168, 182,
                                         0, 14, 28}));
}

TEST(SyncLightingEffects, EachEffectPaintsItsColour) {
    struct Case {
        const char* name;
        SyncLightingSettings settings;
        int steps;
        LightEntry expected;
    };
    const auto wheel = [](size_t i, uint8_t b) {
        return LightEntry{effects::tables::kWheel[i].r, effects::tables::kWheel[i].g,
                          effects::tables::kWheel[i].b, b};
    };
    // Every case starts from fresh effects and steps at time 0. Breathe after 2 steps is at phase
    // 2, so its alpha is 255 times kBreath128[2], shifted right by 8. Spectrum after 3 steps is at
    // wheel index 3.
    const Case cases[] = {
        {"static", Settings(1), 1, LightEntry{10, 20, 30, 255}},
        {"off", Settings(4), 1, LightEntry{0, 0, 0, 0}},
        {"spectrum", Settings(3), 3, wheel(3, 255)},
        {"breathe", Settings(0), 2,
         LightEntry{10, 20, 30, static_cast<uint8_t>((255 * effects::tables::kBreath128[2]) >> 8)}},
        // The colour moves 16 on at phase 1 (the phase starts at 0 and rises).
        {"breathe multicolour", Settings(0, 4, 1), 1,
         wheel(16, static_cast<uint8_t>((255 * effects::tables::kBreath128[1]) >> 8))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncLightingEffects effects;
        std::optional<LightEntry> entry;
        for (int i = 0; i < c.steps; ++i)
            entry = effects.Step(c.settings, 0);
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(*entry, c.expected);
    }
    SyncLightingEffects effects;
    // Effect 5 gives no entry, and speed 9 gives an interval of 0.
    EXPECT_FALSE(effects.Step(Settings(5), 0).has_value());
    EXPECT_EQ(SyncLightingEffects::Interval(0), 28);
    EXPECT_EQ(SyncLightingEffects::Interval(4), 7);
    EXPECT_EQ(SyncLightingEffects::Interval(9), 0);
}

TEST(SyncLightingEffects, BreatheColourMovesAtPhaseZeroAndOne) {
    SyncLightingEffects effects;
    const SyncLightingSettings s = Settings(0, 4, 1);
    // One full breath is 128 steps. The colour moves 16 on at phase 1 and again at phases 0 and 1
    // of the next breath, going 16, 32, 48.
    effects.Step(s, 0);  // phase 1
    EXPECT_EQ(effects.BreathColourIndex(), 16);
    for (int i = 0; i < 126; ++i)
        effects.Step(s, 0);  // up to phase 127
    EXPECT_EQ(effects.BreathColourIndex(), 16);
    effects.Step(s, 0);  // phase 0
    effects.Step(s, 0);  // phase 1
    EXPECT_EQ(effects.BreathColourIndex(), 48);
}

// A device as the worker sees it; its lights are kept under a lock like a device's.
class FakeTarget : public SyncLightTarget {
public:
    // The fake records its id in the shared order when its light 0 is set, which shows which
    // device each step reached first.
    FakeTarget(int lights, std::vector<int>* order, std::mutex* orderLock, int id)
        : m_lights(static_cast<size_t>(lights)), m_order(order), m_orderLock(orderLock), m_id(id) {}
    // The flags are atomics, so the test can change them while the worker thread reads them.
    bool TakesPart() const override { return flagged.load(); }
    bool LinkOpen() const override { return open.load(); }
    int LightCount() const override { return static_cast<int>(m_lights.size()); }
    void SetLight(int index, LightEntry entry) override {
        std::scoped_lock lock(m_lock);
        m_lights[static_cast<size_t>(index)] = entry;
        ++m_calls;
        if (index == 0 && m_order != nullptr) {
            std::scoped_lock orderLock(*m_orderLock);
            m_order->push_back(m_id);
        }
    }
    uint64_t Calls() const {
        std::scoped_lock lock(m_lock);
        return m_calls;
    }
    std::vector<LightEntry> Lights() const {
        std::scoped_lock lock(m_lock);
        return m_lights;
    }

    std::atomic<bool> flagged{false};
    std::atomic<bool> open{true};

private:
    mutable std::mutex m_lock;
    std::vector<LightEntry> m_lights;  // guarded by m_lock
    uint64_t m_calls = 0;              // guarded by m_lock
    std::vector<int>* m_order;
    std::mutex* m_orderLock;
    int m_id;
};

class SyncLightingWorkerTest : public ::testing::Test {
protected:
    SyncLightingStore store;
    std::mutex orderLock;
    std::vector<int> order;  // guarded by orderLock

    // Polls every 5 ms until done holds, and returns false once limit has passed, 3 s by default.
    static bool WaitFor(const std::function<bool()>& done,
                        milliseconds limit = milliseconds(3000)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(milliseconds(5));
        }
        return true;
    }
};

TEST_F(SyncLightingWorkerTest, NothingFlaggedSleepsUntilWokenAndStopsAtOnce) {
    LightSettings from;
    from.brightness = 4;
    store.Store(1, from);
    FakeTarget keyboard(170, nullptr, nullptr, 1);
    SyncLightingWorker worker(store);
    worker.Add(&keyboard, 1);
    worker.Start();
    // The worker checks once, finds nothing flagged, and sleeps.
    ASSERT_TRUE(WaitFor([&] { return worker.IdleChecks() >= 1; }));
    // Longer than the idle wait of a flagged device: with none flagged nothing wakes it.
    std::this_thread::sleep_for(SyncLightingWorker::kIdleWait + milliseconds(300));
    EXPECT_EQ(keyboard.Calls(), 0u);
    EXPECT_EQ(worker.IdleChecks(), 1u) << "the idle worker polled";

    // Flagging a device and waking the worker paints at once.
    keyboard.flagged = true;
    const auto woken = std::chrono::steady_clock::now();
    worker.Wake();
    // 170 calls are one full paint of the keyboard, and it has to come within 500 ms of Wake.
    ASSERT_TRUE(WaitFor([&] { return keyboard.Calls() >= 170; }));
    EXPECT_LT(std::chrono::steady_clock::now() - woken, milliseconds(500));

    // Unflagged, it goes back to sleep; a stop still ends it at once.
    keyboard.flagged = false;
    // A second idle check shows that it noticed the unflagging.
    ASSERT_TRUE(WaitFor([&] { return worker.IdleChecks() >= 2; }));
    const auto before = std::chrono::steady_clock::now();
    worker.RequestStop();
    EXPECT_TRUE(worker.WaitStopped(milliseconds(1000)));
    EXPECT_LT(std::chrono::steady_clock::now() - before, milliseconds(500));
}

// The link of a flagged device may open again without anybody waking the worker.
TEST_F(SyncLightingWorkerTest, AFlaggedDeviceWhoseLinkOpensAgainIsPainted) {
    // Flagged but closed, so the first pass is idle. The link then opens with no Wake, and
    // painting must still start within 3 s.
    store.Store(1, LightSettings{});
    FakeTarget keyboard(170, nullptr, nullptr, 1);
    keyboard.flagged = true;
    keyboard.open = false;
    SyncLightingWorker worker(store);
    worker.Add(&keyboard, 1);
    worker.Start();
    ASSERT_TRUE(WaitFor([&] { return worker.IdleChecks() >= 1; }));
    keyboard.open = true;
    EXPECT_TRUE(WaitFor([&] { return keyboard.Calls() >= 170; }));
    worker.RequestStop();
    EXPECT_TRUE(worker.WaitStopped(milliseconds(1000)));
}

TEST_F(SyncLightingWorkerTest, FlaggedDevicesArePaintedAlikeInDeviceOrder) {
    LightSettings from;
    from.brightness = 4;
    from.red = 1;
    from.green = 2;
    from.blue = 3;
    store.Store(1, from);
    // The devices are added as kind 1, 3 and 2, while the check below expects the kind 3 pad
    // painted before the keyboard. So the painting order follows the kind passed to Add, not the
    // order of adding.
    FakeTarget keyboard(170, &order, &orderLock, 1);
    FakeTarget pad(15, &order, &orderLock, 3);
    FakeTarget idle(15, &order, &orderLock, 2);
    SyncLightingWorker worker(store);
    worker.Add(&keyboard, 1);
    worker.Add(&pad, 3);
    worker.Add(&idle, 2);
    worker.Start();
    keyboard.flagged = true;
    pad.flagged = true;
    worker.Wake();
    ASSERT_TRUE(WaitFor([&] { return keyboard.Calls() >= 170 && pad.Calls() >= 15; }));
    worker.RequestStop();
    ASSERT_TRUE(worker.WaitStopped(milliseconds(1000)));
    // The unflagged device is never painted, and both flagged devices get the same colour at
    // brightness 255.
    EXPECT_EQ(idle.Calls(), 0u);
    for (const LightEntry& e : keyboard.Lights())
        EXPECT_EQ(e, (LightEntry{1, 2, 3, 255}));
    EXPECT_EQ(pad.Lights(), std::vector<LightEntry>(15, LightEntry{1, 2, 3, 255}));
    // The worker has stopped, so the lock only keeps the read in line with the writes.
    std::scoped_lock lock(orderLock);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], 3) << "mouse pads before keyboards";
    EXPECT_EQ(order[1], 1);
}

TEST_F(SyncLightingWorkerTest, ClosedLinkIsPaintedOnlyBesideAnOpenOne) {
    store.Store(4, LightSettings{});
    // A closed link is only painted once some flagged device has an open one. The 100 ms wait
    // shows none before that.
    FakeTarget closed(15, nullptr, nullptr, 3);
    closed.flagged = true;
    closed.open = false;
    FakeTarget keyboard(170, nullptr, nullptr, 1);
    SyncLightingWorker worker(store);
    worker.Add(&closed, 3);
    worker.Add(&keyboard, 1);
    worker.Start();
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_EQ(closed.Calls(), 0u) << "the only flagged device has no open link";
    keyboard.flagged = true;
    worker.Wake();
    EXPECT_TRUE(WaitFor([&] { return closed.Calls() >= 15; }));
    worker.RequestStop();
    EXPECT_TRUE(worker.WaitStopped(milliseconds(1000)));
}

// Devices arriving while the worker paints (the lists grow on the UI thread).
TEST_F(SyncLightingWorkerTest, TargetsAddedWhilePaintingAreSafe) {
    store.Store(3, LightSettings{});
    std::vector<std::unique_ptr<FakeTarget>> targets;
    // 40 flagged pads. One is added before Start and the rest every 2 ms while painting,
    // alternating kinds 1 and 3, with the last one as kind 1.
    for (int i = 0; i < 40; ++i) {
        targets.push_back(std::make_unique<FakeTarget>(15, nullptr, nullptr, 3));
        targets.back()->flagged = true;
    }
    SyncLightingWorker worker(store);
    worker.Add(targets[0].get(), 3);
    worker.Start();
    for (size_t i = 1; i < targets.size(); ++i) {
        worker.Add(targets[i].get(), i % 2 ? 1 : 3);
        std::this_thread::sleep_for(milliseconds(2));
    }
    // The last added target must still be painted, one full pass of 15 lights.
    EXPECT_TRUE(WaitFor([&] { return targets.back()->Calls() >= 15; }));
    worker.RequestStop();
    EXPECT_TRUE(worker.WaitStopped(milliseconds(1000)));
}

}  // namespace
}  // namespace ravo
