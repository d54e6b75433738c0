// ctest-labels: threads
// The keyboard device object's software lighting, end to end against the virtual keyboard:
// the light thread and the frame writer run from attachment, live frames in spectrum mode
// advance at the speed level's pace, a still effect is kept alive without flooding the link, a
// change reaches the keyboard at once, and listener codes reach the device.
#include "devices/effects/EffectTables.h"
#include "devices/keyboard/page/KeyboardLighting.h"
#include "devices/keyboard/page/NorvexKeyboardDevice.h"

#include "tests/devices/keyboard/page/CabledKeyboardFixture.h"
#include "tests/devices/workers/ThreadTestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace ravo {
namespace {

using virt::VirtualKeyboard;
using virt::VirtualKeyboardMemory;
using virt::VirtualKeyboardState;

class KeyboardLightingTest : public test::CabledKeyboardFixture {
protected:
    void SetUp() override {
        CabledKeyboardFixture::SetUp();
        Attach();
        device->OnAttached();
    }

    void UseSpectrum(uint8_t speed) {
        LightSettings s = device->GetLightSettings();
        s.mode = 4;
        s.speed = speed;
        s.brightness = 4;
        s.direction = 1;
        device->SetLightSettings(s);
        device->ApplyProfile();
    }

    // The wheel position the key shows in the keyboard's last live frame.
    int ShownPhase(int led, int previous) const {
        const auto frame = memory->Snapshot().liveFrame;
        const uint8_t r = frame[3 * led], g = frame[3 * led + 1], b = frame[3 * led + 2];
        int best = -1;
        for (int step = 0; step < 192; ++step) {
            const int p = (previous + step) % 192;
            const effects::Rgb w = effects::tables::kWheel[p];
            if (((w.r * 255) >> 8) == r && ((w.g * 255) >> 8) == g && ((w.b * 255) >> 8) == b) {
                best = p;
                break;
            }
        }
        return best;
    }

    // Mode 6 (one colour on every key) at full brightness.
    void UseStill(uint8_t red, uint8_t green, uint8_t blue) {
        LightSettings s = device->GetLightSettings();
        s.mode = 6;
        s.brightness = 4;
        s.multiColor = 0;
        s.red = red;
        s.green = green;
        s.blue = blue;
        device->SetLightSettings(s);
        device->ApplyProfile();
    }

    size_t FrameReports() const {
        size_t n = 0;
        for (const auto& r : firmware->Requests()) {
            n += r.report[3] == 0x12;
        }
        return n;
    }

    // Watches the keyboard's live frame every 5 ms for `span` (the frame writer sends it) and
    // returns how far the key's colour moved round the wheel per second.
    double WheelStepsPerSecond(std::chrono::milliseconds span) {
        const int led = device->LedMap().at(49);
        int previous = 0;
        long moved = 0;
        bool first = true;
        const auto start = std::chrono::steady_clock::now();
        auto next = start;
        while (std::chrono::steady_clock::now() - start < span) {
            next += 5ms;
            std::this_thread::sleep_until(next);
            const int shown = ShownPhase(led, previous);
            if (shown < 0) {
                continue;
            }
            if (!first) {
                moved += (shown - previous + 192) % 192;
            }
            first = false;
            previous = shown;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return moved / seconds;
    }
};

TEST_F(KeyboardLightingTest, SpectrumFramesAdvanceAtTheSpeedLevelsPace) {
    UseSpectrum(0);  // one wheel step per 5 ticks of 2 ms: 100 per second
    const double slow = WheelStepsPerSecond(1000ms);
    UseSpectrum(2);  // one per 3 ticks: 166 per second
    const double faster = WheelStepsPerSecond(1000ms);
    device->StopWorkerThreads();
    std::printf("wheel steps per second: speed 0 %.1f (100 due), speed 2 %.1f (166.7 due)\n", slow,
                faster);
    EXPECT_LT(slow, 100 * 2);
    EXPECT_GT(slow, 100 * 0.5);
    // Late wake-ups on a busy machine are caught up in bursts, so the upper bound is loose:
    // it still fails a pace that ignores the speed level (one step per tick is 500 per second).
    EXPECT_LT(faster, 500.0 / 3 * 2);
    EXPECT_GT(faster, slow * 1.3);

    // Frames stop moving when the light thread does (the first frame sent at once may still
    // carry a step the writer had skipped).
    device->OutputFrame();
    const auto before = memory->Snapshot().liveFrame;
    device->OutputFrame();
    EXPECT_EQ(memory->Snapshot().liveFrame, before);
}

TEST_F(KeyboardLightingTest, StillEffectIsKeptAliveWithoutFloodingTheLink) {
    UseStill(0x40, 0x50, 0x60);
    const size_t led = static_cast<size_t>(device->LedMap().at(49));
    ASSERT_TRUE(test::WaitUntil(
        [&] { return memory->Snapshot().liveFrame[3 * led] == 0x40 * 255 >> 8; }, 2000ms));
    firmware->ClearRequests();
    std::this_thread::sleep_for(FrameWriter::kKeepAlive * 5 / 2);
    const size_t frames = FrameReports() / 7;  // a live frame is 7 reports
    std::printf("frames sent in 2.5 keep-alive periods of a still effect: %zu\n", frames);
    EXPECT_GE(frames, 1u);  // kept alive
    EXPECT_LE(frames, 3u);  // but not sent again for nothing
    EXPECT_EQ(memory->Snapshot().liveFrame[3 * led], 0x40 * 255 >> 8);
}

TEST_F(KeyboardLightingTest, ChangeMadeOnThePageReachesTheKeyboardAtOnce) {
    UseStill(0x10, 0x10, 0x10);
    const size_t led = static_cast<size_t>(device->LedMap().at(49));
    ASSERT_TRUE(test::WaitUntil(
        [&] { return memory->Snapshot().liveFrame[3 * led] == 0x10 * 255 >> 8; }, 2000ms));
    std::vector<double> delays;
    for (uint8_t red : {0x20, 0x30, 0x40, 0x50, 0x60}) {
        std::this_thread::sleep_for(30ms);
        const auto changed = std::chrono::steady_clock::now();
        UseStill(red, 0x10, 0x10);
        ASSERT_TRUE(test::WaitUntil(
            [&] { return memory->Snapshot().liveFrame[3 * led] == red * 255 >> 8; }, 2000ms));
        delays.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - changed)
                .count());
    }
    std::sort(delays.begin(), delays.end());
    std::printf("change to keyboard: median %.1f ms\n", delays[2]);
    // Waiting for the keep-alive instead would take half a keep-alive period on the median.
    EXPECT_LT(delays[2], 35.0);
}

TEST_F(KeyboardLightingTest, SuspendedOutputLeavesTheBufferToTheSynchronisedWorker) {
    UseSpectrum(4);
    ASSERT_TRUE(test::WaitUntil([&] { return device->GetLight(49).brightness != 0; }, 2000ms));
    device->Link().SetLightingSync(true);
    std::this_thread::sleep_for(60ms);
    device->SetLight(49, LightEntry{1, 2, 3, 4});
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(device->GetLight(49), (LightEntry{1, 2, 3, 4}));
    device->Link().SetLightingSync(false);
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            return device->GetLight(49) != LightEntry{1, 2, 3, 4};
        },
        2000ms));
}

TEST_F(KeyboardLightingTest, ListenerCodesReachTheDevice) {
    ASSERT_TRUE(device->OpenListener(plugged->Path(virt::kKeyboardEventInterface), kListenerKindA));
    ASSERT_TRUE(firmware->Announce(0x1102));
    ASSERT_TRUE(test::WaitUntil([&] { return device->DeviceProfileNumber() == 2; }, 2000ms));
    ASSERT_TRUE(
        device->ReopenListener(plugged->Path(virt::kKeyboardEventInterface), kListenerKindB));
    ASSERT_TRUE(firmware->Announce(0x1005));
    ASSERT_TRUE(test::WaitUntil([&] { return device->DeviceProfileNumber() == 5; }, 2000ms));
    device->StopWorkerThreads();
    QCoreApplication::processEvents();  // the queued page refreshes run on this thread
}

}  // namespace
}  // namespace ravo
