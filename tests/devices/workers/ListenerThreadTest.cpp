// ctest-labels: threads
#include "devices/keyboard/model/KeyboardSyncCode.h"
#include "devices/workers/ListenerThread.h"
#include "devices/workers/SyncListeners.h"

#include "device/hid/HidBus.h"
#include "tests/devices/workers/ThreadTestSupport.h"
#include "virtualbus/KeyboardInterfaces.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <vector>

using namespace std::chrono_literals;

namespace ravo {
namespace {

// Accepts every output report and answers none, so the only input the listeners see is what
// Announce queues.
class SilentFirmware : public virt::VirtualFirmware {
public:
    bool OnOutputReport(virt::VirtualDevice&, size_t, std::span<const uint8_t>) override {
        return true;
    }
};

// Records what the listeners ask for; applies profile codes as the keyboard does.
class RecordingHost : public ListenerHost {
public:
    void RequestResync() override {
        std::scoped_lock lock(m_mutex);
        ++resyncs;
        // Notifying under the lock lets Wait recheck its predicate against the updated counters.
        m_changed.notify_all();
    }
    void HandleSyncCode(uint16_t code) override {
        std::scoped_lock lock(m_mutex);
        codes.push_back(code);
        // Every code is recorded, but only codes that InterpretSyncCode marks as applying change
        // the profile and count a refresh.
        const SyncCodeEffect effect = InterpretSyncCode(code);
        if (effect.applies) {
            profile = effect.profile;
            ++refreshes;
        }
        m_changed.notify_all();
    }
    // Waits (bounded) until `done` holds under the lock.
    template <class F>
    bool Wait(F done, std::chrono::milliseconds limit = 2000ms) {
        std::unique_lock lock(m_mutex);
        // The predicate runs under m_mutex, so callers may read the guarded fields directly. At
        // the limit it returns the predicate's last result.
        return m_changed.wait_for(lock, limit, [&] { return done(); });
    }
    template <class F>
    auto Read(F read) {
        std::scoped_lock lock(m_mutex);
        return read();
    }

    int resyncs = 0;              // guarded by m_mutex
    int refreshes = 0;            // guarded by m_mutex
    int profile = -1;             // guarded by m_mutex
    std::vector<uint16_t> codes;  // guarded by m_mutex

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

class ListenerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        bus = virt::VirtualHidBus::Create();
        // The virtual bus becomes the only backend of the HidBus singleton. TearDown empties the
        // backends so no later test inherits this bus.
        HidBus::Instance().SetBackends({bus});
        keyboard = bus->Plug(virt::KeyboardCableInterfaces(), std::make_shared<SilentFirmware>());
    }
    void TearDown() override { HidBus::Instance().SetBackends({}); }

    std::string EventPath() const { return keyboard->Path(virt::kKeyboardEventInterface); }
    void Announce(uint16_t code) {
        // The code travels low byte first after the report ID: 0x1102 becomes {ID, 0x02, 0x11}.
        const uint8_t report[] = {virt::kKeyboardEventReportId, static_cast<uint8_t>(code & 0xFF),
                                  static_cast<uint8_t>(code >> 8)};
        keyboard->QueueInput(virt::kKeyboardEventInterface, report);
    }

    std::shared_ptr<virt::VirtualHidBus> bus;
    std::shared_ptr<virt::VirtualDevice> keyboard;
    RecordingHost host;
};

TEST_F(ListenerFixture, CodesReachTheirHandlers) {
    struct Case {
        int kind;
        uint16_t code;
        int resyncs;
        std::vector<uint16_t> handled;
    };
    // Kind A turns 0x401 and 0x402 into resyncs without handling them and ignores 0x400. Kind B
    // resyncs only on 0x401 and hands 0x402 to the host.
    const Case cases[] = {
        {kListenerKindA, 0x401, 1, {}},
        {kListenerKindA, 0x402, 1, {}},
        {kListenerKindA, 0x1102, 0, {0x1102}},
        {kListenerKindA, 0x400, 0, {}},
        {kListenerKindB, 0x401, 1, {}},
        {kListenerKindB, 0x402, 0, {0x402}},  // HandleSyncCode ignores it
        {kListenerKindB, 0x1102, 0, {0x1102}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " code " << std::hex << c.code);
        // A fresh host per case keeps the resync counts and codes from adding up across cases.
        RecordingHost local;
        ListenerThread listener(c.kind, local);
        ASSERT_TRUE(listener.Open(EventPath()));
        Announce(c.code);
        // Reports are read in order, so once the marker is handled every earlier code has been
        // dealt with. It is then dropped from the handled list.
        Announce(0x1005);  // a marker: every code before it has been handled
        ASSERT_TRUE(
            local.Wait([&] { return !local.codes.empty() && local.codes.back() == 0x1005; }));
        local.Read([&] {
            EXPECT_EQ(local.resyncs, c.resyncs);
            std::vector<uint16_t> handled(local.codes.begin(), local.codes.end() - 1);
            EXPECT_EQ(handled, c.handled);
        });
        if (c.kind == kListenerKindA) {
            // The last code is checked only for kind A listeners.
            EXPECT_EQ(LastListenerCode(), 0x1005);
        }
        EXPECT_EQ(listener.StopThread(), StopResult::Ended);
    }
}

TEST_F(ListenerFixture, ProfileCodeFromEitherListenerSetsTheProfile) {
    // Both kinds report to the one host, so refreshes accumulate to 2. The profiles 2 and 3 come
    // from InterpretSyncCode applied to 0x1102 and 0x1103.
    SyncListeners listeners(host);
    ASSERT_TRUE(listeners.OpenListener(EventPath(), kListenerKindA));
    Announce(0x1102);
    ASSERT_TRUE(host.Wait([&] { return host.refreshes == 1; }));
    EXPECT_EQ(host.Read([&] { return host.profile; }), 2);
    listeners.CloseListener(kListenerKindA);

    ASSERT_TRUE(listeners.OpenListener(EventPath(), kListenerKindB));
    Announce(0x1103);
    ASSERT_TRUE(host.Wait([&] { return host.refreshes == 2; }));
    EXPECT_EQ(host.Read([&] { return host.profile; }), 3);
    listeners.StopAll();
}

TEST_F(ListenerFixture, ListenerAKeepsTheResyncCodeOverAKeyRelease) {
    test::ThreadLogCapture log;
    ListenerThread listener(kListenerKindA, host);
    ASSERT_TRUE(listener.Open(EventPath()));
    Announce(0x402);
    Announce(0);  // nothing on: a release, not a code
    Announce(0x1001);
    // This waits for the refresh from 0x1001, the last code sent, so the resync from 0x402 has
    // been requested by then.
    ASSERT_TRUE(host.Wait([&] { return host.refreshes == 1; }));
    EXPECT_EQ(host.Read([&] { return host.resyncs; }), 1);
    // Two codes were taken; the release in between was not (it would have replaced 0x402 as
    // the last code before OnResync could read it).
    EXPECT_EQ(log.Count(QString::fromUtf8("接收到自动添加设备的同步信息要求  TEST")), 2);
    listener.Close();
    EXPECT_FALSE(listener.IsOpen());
    EXPECT_FALSE(listener.IsRunning());
}

TEST_F(ListenerFixture, StopBreaksABlockedReadWithinTheLimit) {
    test::ThreadLogCapture log;
    ListenerThread listener(kListenerKindA, host);
    ASSERT_TRUE(listener.Open(EventPath()));
    // The listener is now blocked in a read without a timeout, and Stop must break it within 200
    // ms.
    std::this_thread::sleep_for(50ms);  // inside the read, which waits without limit
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(listener.StopThread(), StopResult::Ended);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms);
    EXPECT_TRUE(log.Contains(QString::fromUtf8("MS 设备同步线程设定退出")));
    // Reopen brings it back on the same interface.
    ASSERT_TRUE(listener.Reopen(EventPath()));
    Announce(0x401);
    ASSERT_TRUE(host.Wait([&] { return host.resyncs == 1; }));
}

TEST_F(ListenerFixture, ListenerWithoutAHandleEndsAtOnce) {
    ListenerThread listener(kListenerKindB, host);
    // No device on the bus has this path, so Open fails, yet the thread is running and must stop
    // at once. Close then has nothing open to close.
    EXPECT_FALSE(listener.Open("\\\\?\\hid#vid_320f&pid_9999&mi_01&col03#nothing"));
    EXPECT_TRUE(listener.IsRunning());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(listener.StopThread(), StopResult::Ended);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
    listener.Close();  // not open: nothing to do
}

TEST_F(ListenerFixture, UnpluggedInterfaceIsRetriedWithoutSpinning) {
    SyncListeners listeners(host);
    ASSERT_TRUE(listeners.OpenListener(EventPath(), kListenerKindA));
    // The listener's handle is left pointing at a gone interface, so each read fails and is
    // retried after kRetryWait.
    bus->Unplug(keyboard);
    ListenerThread* listener = listeners.Find(kListenerKindA);
    ASSERT_NE(listener, nullptr);
    std::this_thread::sleep_for(50ms);
    const uint64_t before = listener->ReadAttempts();
    std::this_thread::sleep_for(500ms);
    // One failed read per back-off, not a busy loop.
    const uint64_t reads = listener->ReadAttempts() - before;
    // The bound is one failed read per retry wait over the 500 ms, plus 2 for the edges. With a
    // 100 ms wait it would be 7.
    EXPECT_LE(reads, 500 / ListenerThread::kRetryWait.count() + 2) << reads;
    EXPECT_EQ(listeners.StopListenerThread(kListenerKindA), StopResult::Ended);
    // Kind 3 is neither listener kind: OpenListener refuses it, and stopping it reports
    // NotRunning.
    EXPECT_FALSE(listeners.OpenListener(EventPath(), 3));  // other kinds are ignored
    EXPECT_EQ(listeners.StopListenerThread(3), StopResult::NotRunning);
}

}  // namespace
}  // namespace ravo
