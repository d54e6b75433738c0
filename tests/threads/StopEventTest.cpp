// ctest-labels: threads
#include "threads/StopEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace ravo {
namespace {

TEST(StopEvent, ManualResetAndWake) {
    StopEvent event;
    EXPECT_FALSE(event.WaitFor(1ms));
    event.Set();
    EXPECT_TRUE(event.WaitFor(0ms));
    EXPECT_TRUE(event.WaitFor(10s));  // stays set: no wait at all
    event.Reset();
    EXPECT_FALSE(event.IsSet());

    // A wake that comes before the wait is not lost, and it does not set the event.
    event.Wake();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(event.WaitFor(10s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_FALSE(event.WaitFor(1ms));  // consumed
}

TEST(StopEvent, SetFromAnotherThreadEndsTheWait) {
    StopEvent event;
    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        event.Set();
    });
    EXPECT_TRUE(event.WaitFor(10s));
    setter.join();
}

TEST(StopEvent, WaitForWakeEndsOnlyByWakeOrSet) {
    StopEvent event;
    event.Wake();  // not lost when it comes first
    EXPECT_FALSE(event.WaitForWake());

    std::atomic<int> step{0};
    std::thread waker([&] {
        std::this_thread::sleep_for(50ms);
        step = 1;
        event.Wake();
        std::this_thread::sleep_for(50ms);
        step = 2;
        event.Set();
    });
    EXPECT_FALSE(event.WaitForWake());
    EXPECT_EQ(step.load(), 1);
    EXPECT_TRUE(event.WaitForWake());
    EXPECT_EQ(step.load(), 2);
    waker.join();
}

}  // namespace
}  // namespace ravo
