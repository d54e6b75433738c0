// ctest-labels: threads
#include "device/discovery/DeviceWatcher.h"
#include "device/discovery/QtDeviceWatcherSink.h"
#include "device/hid/HidBus.h"
#include "threads/ObjectThread.h"
#include "virtualbus/KeyboardInterfaces.h"
#include "virtualbus/VirtualHidBus.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ravo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// One sink report, together with the watcher pass during which it came. Defaulted equality lets a
// test compare kind, slot and pass in one check.
struct Event {
    enum Kind { Arrived, Removed, Activation } kind;
    int slot;
    uint64_t pass;
    bool operator==(const Event&) const = default;
};

// Records the watcher's reports with the pass they came in.
class RecordingSink : public DeviceWatcherSink {
public:
    void OnDeviceArrived(int slot) override { Add({Event::Arrived, slot, Pass()}); }
    void OnDeviceRemoved(int slot) override { Add({Event::Removed, slot, Pass()}); }
    void OnFirstScanDone() override { Add({Event::Activation, -1, Pass()}); }
    void OnRefusedInterfacesChanged(const std::vector<std::string>& paths) override {
        std::lock_guard lock(m_mutex);
        m_refusals.push_back(paths);
    }
    std::vector<std::vector<std::string>> Refusals() {
        std::lock_guard lock(m_mutex);
        return m_refusals;
    }
    void OnPassDone() override {
        std::lock_guard lock(m_mutex);
        ++m_passesDone;
        m_changed.notify_all();
    }

    // Pass() reads m_watcher outside the lock from whichever thread reports, so tests change it
    // only while no watcher using this sink is running.
    void Watch(const DeviceWatcher* watcher) { m_watcher = watcher; }
    // Waits (bounded) until at least `count` events were recorded.
    bool WaitForEvents(size_t count, std::chrono::milliseconds limit = 3s) {
        std::unique_lock lock(m_mutex);
        // Both Add and OnPassDone notify m_changed, so this predicate is also rechecked after
        // every pass.
        return m_changed.wait_for(lock, limit, [&] { return m_events.size() >= count; });
    }
    // Waits (bounded) until `count` more passes have ended.
    bool WaitForPasses(uint64_t count, std::chrono::milliseconds limit = 3s) {
        std::unique_lock lock(m_mutex);
        // The target counts from the passes ended so far, so only passes that end after this call
        // count; Clear does not reset m_passesDone.
        const uint64_t target = m_passesDone + count;
        return m_changed.wait_for(lock, limit, [&] { return m_passesDone >= target; });
    }
    std::vector<Event> Events() {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_events.clear();
    }

private:
    // Gives 0 before Watch is called; otherwise it gives the pass count read at report time, which
    // the tests treat as the number of the reporting pass.
    uint64_t Pass() const { return m_watcher ? m_watcher->PassCount() : 0; }
    void Add(Event e) {
        std::lock_guard lock(m_mutex);
        m_events.push_back(e);
        m_changed.notify_all();
    }

    const DeviceWatcher* m_watcher = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Event> m_events;                       // guarded by m_mutex
    uint64_t m_passesDone = 0;                         // guarded by m_mutex
    std::vector<std::vector<std::string>> m_refusals;  // guarded by m_mutex
};

// Fails its first listings, for the retry after a failed enumeration.
// Fails its first listings, then lists what `inner` lists (nothing without one).
class FlakyBackend : public HidBackend {
public:
    explicit FlakyBackend(int failures, std::shared_ptr<HidBackend> inner = nullptr)
        : m_failures(failures), m_inner(std::move(inner)) {}
    bool Enumerate(std::vector<std::string>& paths) override {
        // fetch_sub returns the old value. With failures set to 3, the first three listings see 3,
        // 2 and 1 and fail, and the fourth sees 0 and goes on; after that the counter keeps
        // falling below zero.
        if (m_failures.fetch_sub(1) > 0)
            return false;
        // Without an inner backend, a successful listing adds no paths.
        return !m_inner || m_inner->Enumerate(paths);
    }
    bool Owns(const std::string& path) const override { return m_inner && m_inner->Owns(path); }
    std::unique_ptr<HidConnection> Open(const std::string& path,
                                        const HidOpenOptions& options) override {
        return m_inner ? m_inner->Open(path, options) : nullptr;
    }
    std::atomic<int> m_failures;
    const std::shared_ptr<HidBackend> m_inner;
};

// Gives every interface spec the new vendor and product while keeping the rest of the layout; the
// specs are taken by value, so the caller's copy stays unchanged.
std::vector<virt::VirtualInterfaceSpec> WithProduct(std::vector<virt::VirtualInterfaceSpec> specs,
                                                    uint16_t vendor, uint16_t product) {
    for (auto& spec : specs) {
        spec.vendorId = vendor;
        spec.productId = product;
    }
    return specs;
}

// A single interface numbered 3, with the vendor and product that the catalogue's lookup cases map
// to support row 10; WithEverySlotClaimed expects slot 10 to hold it.
std::vector<virt::VirtualInterfaceSpec> HeadsetInterfaces() {
    virt::VirtualInterfaceSpec spec;
    spec.vendorId = 0x0C76;
    spec.productId = 0x1630;
    spec.interfaceNumber = 3;
    // The bytes are given as they are: the interface's report descriptor for the bus to serve.
    spec.reportDescriptor = {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x25,
                             0x01, 0x09, 0xE9, 0x09, 0xEA, 0x75, 0x01, 0x95, 0x02,
                             0x81, 0x02, 0x95, 0x06, 0x81, 0x01, 0xC0};
    return {spec};
}

class DeviceWatcherTest : public ::testing::Test {
protected:
    // The virtual bus is the only backend, so listings see just the devices a test plugs. The sink
    // takes pass numbers from the fixture's watcher unless a test points it at its own.
    void SetUp() override {
        bus = virt::VirtualHidBus::Create();
        HidBus::Instance().SetBackends({bus});
        sink.Watch(&watcher);
    }
    // Stop must succeed in every test, including those whose watcher never started. Clearing the
    // backends keeps this bus out of later tests.
    void TearDown() override {
        EXPECT_TRUE(watcher.Stop());
        HidBus::Instance().SetBackends({});
    }

    // Members are destroyed in reverse order, so the watcher, declared last, goes before the slot
    // list and sink it was given.
    std::shared_ptr<virt::VirtualHidBus> bus;
    DeviceSlotList slotList;
    RecordingSink sink;
    // Passes as often as without change reports, for the tests that count passes.
    DeviceWatcher watcher{slotList, sink, std::make_shared<StopEvent>(), DeviceWatcher::kPeriod};
};

TEST_F(DeviceWatcherTest, AnIdleWatcherWaitsForTheBusToReportAChange) {
    // This watcher is built without the fixture's period argument, so it waits for change reports.
    // It shares the fixture's slot list and sink, and the sink is pointed at it for pass numbers.
    DeviceWatcher reporting{slotList, sink};
    sink.Watch(&reporting);
    ASSERT_TRUE(reporting.Start());
    ASSERT_TRUE(sink.WaitForEvents(1));  // the activation after the first pass
    // For 600 ms with nothing plugged in, the pass count must stay at the first pass.
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(reporting.PassCount(), 1u) << "no pass without a change";

    // A plugged device is claimed at once, not at the next safety pass.
    const auto start = Clock::now();
    auto keyboard = bus->Plug(virt::KeyboardCableInterfaces(), nullptr);
    ASSERT_TRUE(sink.WaitForEvents(3));
    EXPECT_LT(Clock::now() - start, 5 * DeviceWatcher::kPeriod);
    // Event 0 is the activation from pass 1; the plug starts pass 2, which claims slot 0.
    EXPECT_EQ(sink.Events()[1], (Event{Event::Arrived, 0, 2}));

    // So is an unplugged one.
    sink.Clear();
    const auto unplugged = Clock::now();
    bus->Unplug(keyboard);
    ASSERT_TRUE(sink.WaitForEvents(2));
    EXPECT_LT(Clock::now() - unplugged, 5 * DeviceWatcher::kPeriod);
    EXPECT_TRUE(reporting.Stop());
    // Points the sink back at the fixture's watcher before `reporting` is destroyed at the end of
    // this body, so no later report reads a destroyed watcher.
    sink.Watch(&watcher);
}

TEST_F(DeviceWatcherTest, ABackendThatCannotReportChangesIsListedEveryPeriod) {
    // The first backend never fails a listing and lists nothing; going by the test name, it cannot
    // report changes, so listing must run every period.
    HidBus::Instance().SetBackends({std::make_shared<FlakyBackend>(0), bus});
    DeviceWatcher reporting{slotList, sink};
    sink.Watch(&reporting);
    ASSERT_TRUE(reporting.Start());
    // Four passes within two thirds of kSafetyPeriod can only happen if passes follow kPeriod and
    // not the safety period.
    ASSERT_TRUE(sink.WaitForPasses(4, 2 * DeviceWatcher::kSafetyPeriod / 3));
    EXPECT_TRUE(reporting.Stop());
    sink.Watch(&watcher);
}

TEST_F(DeviceWatcherTest, WiredKeyboardClaimsBothRowsInOnePassThenActivation) {
    auto keyboard = bus->Plug(virt::KeyboardCableInterfaces(), nullptr);
    ASSERT_TRUE(watcher.Start());
    // Two arrivals and the activation, all from pass 1: both rows are claimed before the first
    // scan is reported as done.
    ASSERT_TRUE(sink.WaitForEvents(3));
    const auto events = sink.Events();
    EXPECT_EQ(events[0], (Event{Event::Arrived, 0, 1}));
    EXPECT_EQ(events[1], (Event{Event::Arrived, 1, 1}));
    EXPECT_EQ(events[2], (Event{Event::Activation, -1, 1}));
    EXPECT_EQ(slotList.At(0).path, keyboard->Path(virt::kKeyboardCommandInterface));
    EXPECT_EQ(slotList.At(1).path, keyboard->Path(virt::kKeyboardEventInterface));
    EXPECT_EQ(slotList.At(0).inUse, 1);
    EXPECT_TRUE(slotList.At(2).IsFree());
    EXPECT_EQ(keyboard->OpenCount(0), 0u) << "the scanning device is closed again";
    EXPECT_FALSE(watcher.Start()) << "already running";
}

TEST_F(DeviceWatcherTest, UnplugFreesBothSlotsInSlotOrderWithinOnePass) {
    auto keyboard = bus->Plug(virt::KeyboardCableInterfaces(), nullptr);
    ASSERT_TRUE(watcher.Start());
    ASSERT_TRUE(sink.WaitForEvents(3));
    sink.Clear();
    const auto start = Clock::now();
    bus->Unplug(keyboard);
    ASSERT_TRUE(sink.WaitForEvents(2));
    EXPECT_LT(Clock::now() - start, 400ms);
    const auto events = sink.Events();
    EXPECT_EQ(events[0].kind, Event::Removed);
    EXPECT_EQ(events[1].kind, Event::Removed);
    // The unplug may land between the checks of one pass; the pass that sees both gone
    // reports them in slot order.
    if (events[0].pass == events[1].pass) {
        EXPECT_EQ(events[0].slot, 0);
        EXPECT_EQ(events[1].slot, 1);
    } else {
        // When the removals are split over two passes, the second one comes in the very next pass.
        EXPECT_EQ(events[1].pass, events[0].pass + 1);
    }
    EXPECT_TRUE(slotList.At(0).IsFree());
    EXPECT_TRUE(slotList.At(1).IsFree());

    // Back again: claimed again.
    sink.Clear();
    bus->Replug(keyboard);
    ASSERT_TRUE(sink.WaitForEvents(2));
    // Only the slot of the first re-arrival is pinned; its pass depends on when the replug is
    // noticed, so the expected event copies it.
    EXPECT_EQ(sink.Events()[0], (Event{Event::Arrived, 0, sink.Events()[0].pass}));
}

TEST_F(DeviceWatcherTest, ARefusingInterfaceIsNeverClaimed) {
    auto keyboard = bus->Plug(virt::KeyboardCableInterfaces(), nullptr);
    // The command interface refuses read access, so it must stay unclaimed; the event interface is
    // unaffected.
    keyboard->SetFault(virt::kKeyboardCommandInterface, virt::InterfaceFault::NoReadAccess);
    ASSERT_TRUE(watcher.Start());
    // Over five passes a repeated refusal report would show; the checks below expect only one
    // arrival and the activation.
    ASSERT_TRUE(sink.WaitForPasses(5));
    const auto events = sink.Events();
    ASSERT_EQ(events.size(), 2u);
    // Slot 1, the event interface, is still claimed in pass 1 while slot 0 stays free.
    EXPECT_EQ(events[0], (Event{Event::Arrived, 1, 1}));
    EXPECT_EQ(events[1].kind, Event::Activation);
    EXPECT_TRUE(slotList.At(0).IsFree());
    // Told once, not on every pass, so the window can say which device refuses.
    const std::string path = keyboard->Path(virt::kKeyboardCommandInterface);
    EXPECT_EQ(sink.Refusals(), (std::vector<std::vector<std::string>>{{path}}));

    // Once it stops refusing it is claimed on a later pass.
    keyboard->SetFault(virt::kKeyboardCommandInterface, virt::InterfaceFault::None);
    ASSERT_TRUE(sink.WaitForEvents(3));
    EXPECT_EQ(sink.Events()[2].slot, 0);
    // Waits one more pass so that the now empty refusal list has been reported.
    ASSERT_TRUE(sink.WaitForPasses(1));
    EXPECT_EQ(sink.Refusals(), (std::vector<std::vector<std::string>>{{path}, {}}));
}

TEST_F(DeviceWatcherTest, WithEverySlotClaimedNoListingYetRemovalIsSeen) {
    // Six devices are plugged: the keyboard over cable and over receiver, three products reusing
    // the cable layout, and the headset. The test expects kSupportRowCount arrivals plus the
    // activation, so every slot ends up filled.
    bus->Plug(virt::KeyboardCableInterfaces(), nullptr);
    bus->Plug(virt::KeyboardReceiverInterfaces(), nullptr);
    const auto mouseSpecs = virt::KeyboardCableInterfaces();
    bus->Plug(WithProduct(mouseSpecs, 0x320F, 0x221C), nullptr);
    bus->Plug(WithProduct(mouseSpecs, 0x320F, 0x221D), nullptr);
    bus->Plug(WithProduct(mouseSpecs, 0x320F, 0x1004), nullptr);
    auto headset = bus->Plug(HeadsetInterfaces(), nullptr);
    ASSERT_TRUE(watcher.Start());
    ASSERT_TRUE(sink.WaitForEvents(kSupportRowCount + 1));
    EXPECT_FALSE(slotList.AnyFree());
    EXPECT_EQ(slotList.At(10).path, headset->Path(0));

    // Waiting one more pass first lets any listing started before the last claim finish before the
    // count is read.
    ASSERT_TRUE(sink.WaitForPasses(1));
    const uint64_t listings = bus->EnumerationCount();
    ASSERT_TRUE(sink.WaitForPasses(3));
    EXPECT_EQ(bus->EnumerationCount(), listings) << "no listing while every slot is claimed";

    sink.Clear();
    const auto start = Clock::now();
    bus->Unplug(headset);
    ASSERT_TRUE(sink.WaitForEvents(1));
    // The removal must still be seen within 250 ms, even though no listing runs while every slot
    // is claimed.
    EXPECT_LT(Clock::now() - start, 250ms);
    EXPECT_EQ(sink.Events()[0].kind, Event::Removed);
    EXPECT_EQ(sink.Events()[0].slot, 10);
    // A freed slot makes the following passes list the bus again.
    ASSERT_TRUE(sink.WaitForPasses(2));
    EXPECT_GT(bus->EnumerationCount(), listings) << "a free slot brings the listing back";
}

TEST_F(DeviceWatcherTest, ActivationIsPostedOnceEvenWithoutDevices) {
    ASSERT_TRUE(watcher.Start());
    ASSERT_TRUE(sink.WaitForPasses(4));
    const auto events = sink.Events();
    // With no devices plugged, the activation is the only event over four passes.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (Event{Event::Activation, -1, 1}));

    // A new run posts it again, once.
    ASSERT_TRUE(watcher.Stop());
    sink.Clear();
    ASSERT_TRUE(watcher.Start());
    ASSERT_TRUE(sink.WaitForPasses(3));
    EXPECT_EQ(sink.Events().size(), 1u);
}

TEST_F(DeviceWatcherTest, AFailedListingIsRetriedOnTheNextPass) {
    // FlakyBackend wraps the bus and fails three listings, so passes 1 to 3 list nothing and pass
    // 4 finds the keyboard. That is why both arrivals carry pass 4, after the activation from pass
    // 1.
    HidBus::Instance().SetBackends({std::make_shared<FlakyBackend>(3, bus)});
    bus->Plug(virt::KeyboardCableInterfaces(), nullptr);
    ASSERT_TRUE(watcher.Start());
    ASSERT_TRUE(sink.WaitForEvents(3));
    const auto events = sink.Events();
    EXPECT_EQ(events[0].kind, Event::Activation) << "the window shows even when listing fails";
    EXPECT_EQ(events[1], (Event{Event::Arrived, 0, 4}));
    EXPECT_EQ(events[2], (Event{Event::Arrived, 1, 4}));
}

TEST_F(DeviceWatcherTest, AFailingBackendDoesNotHideTheOthersDevices) {
    // This backend fails every listing the test makes; the bus after it in the list still lists
    // the keyboard in pass 1.
    HidBus::Instance().SetBackends({std::make_shared<FlakyBackend>(1000), bus});
    bus->Plug(virt::KeyboardCableInterfaces(), nullptr);
    ASSERT_TRUE(watcher.Start());
    ASSERT_TRUE(sink.WaitForEvents(3));
    const auto events = sink.Events();
    EXPECT_EQ(events[0], (Event{Event::Arrived, 0, 1}));
    EXPECT_EQ(events[1], (Event{Event::Arrived, 1, 1}));
    EXPECT_EQ(events[2].kind, Event::Activation);
}

TEST_F(DeviceWatcherTest, StopEndsPromptlyAndStopBeforeTheFirstPassIsKept) {
    ASSERT_TRUE(watcher.Start());
    // The stop is requested right after Start, possibly before the first pass; the watcher must
    // still end and stay stopped.
    watcher.RequestStop();
    EXPECT_TRUE(watcher.WaitStopped(1000ms));
    EXPECT_FALSE(watcher.IsRunning());
    EXPECT_TRUE(watcher.Stop()) << "stopping a stopped watcher";

    ASSERT_TRUE(watcher.Start());
    // Stop after a pass must cut short the wait for the next pass and return within 200 ms.
    ASSERT_TRUE(sink.WaitForPasses(1));
    const auto start = Clock::now();
    EXPECT_TRUE(watcher.Stop());
    EXPECT_LT(Clock::now() - start, 200ms);
}

// The Qt sink delivers on the UI thread and gives up when the UI thread stops the watcher.
class QtSinkTest : public ::testing::Test {
protected:
    // Same bus setup as the watcher fixture but without a shared watcher: each test builds its own
    // sink, stop event and watcher so that they share one StopEvent.
    void SetUp() override {
        bus = virt::VirtualHidBus::Create();
        HidBus::Instance().SetBackends({bus});
    }
    void TearDown() override { HidBus::Instance().SetBackends({}); }
    std::shared_ptr<virt::VirtualHidBus> bus;
};

TEST_F(QtSinkTest, ArrivalsRunOnTheUiThreadWithTheSlotAlreadyClaimed) {
    QObject window;
    DeviceSlotList slotList;
    auto stop = std::make_shared<StopEvent>();
    std::vector<std::pair<int, std::string>> arrived;  // UI thread only
    int activations = 0;
    bool onUiThread = true;
    // The handlers are arrival, removal and first scan done, with a fourth left empty. The stop
    // event is shared with the watcher, so stopping it cancels deliveries still waiting.
    QtDeviceWatcherSink sink(&window,
                             {[&](int slot) {
                                  // The &= keeps the flag false once any call has run off the
                                  // window's thread.
                                  onUiThread &= QThread::currentThread() == window.thread();
                                  // Reading the slot's path here checks that the claim is already
                                  // in place when the UI sees the arrival.
                                  arrived.emplace_back(slot, slotList.Slots()[slot].path);
                              },
                              [&](int) {},
                              [&] { ++activations; },
                              {}},
                             stop);
    DeviceWatcher watcher(slotList, sink, stop);
    auto keyboard = bus->Plug(virt::KeyboardCableInterfaces(), nullptr);
    ASSERT_TRUE(watcher.Start());
    // QTRY_VERIFY_WITH_TIMEOUT processes events on this thread while it waits, and that is what
    // runs the posted deliveries.
    QTRY_VERIFY_WITH_TIMEOUT(arrived.size() == 2 && activations == 1, 3000);
    EXPECT_TRUE(onUiThread);
    EXPECT_EQ(arrived[0].first, 0);
    EXPECT_EQ(arrived[0].second, keyboard->Path(0));
    EXPECT_TRUE(watcher.Stop());
}

TEST_F(QtSinkTest, StoppingFromTheUiThreadWhileADeliveryWaitsDoesNotDeadlock) {
    QObject window;
    DeviceSlotList slotList;
    auto stop = std::make_shared<StopEvent>();
    std::atomic<int> handled{0};
    // Arrival and removal both count, because no delivery may run at all.
    QtDeviceWatcherSink sink(&window, {[&](int) { ++handled; }, [&](int) { ++handled; }, {}, {}},
                             stop);
    DeviceWatcher watcher(slotList, sink, stop);
    bus->Plug(virt::KeyboardCableInterfaces(), nullptr);
    ASSERT_TRUE(watcher.Start());
    // The UI thread does not run its event loop: the watcher's first arrival waits for it.
    std::this_thread::sleep_for(150ms);
    const auto start = Clock::now();
    // Stop sets the shared stop event, which releases the blocked delivery, so Stop returns long
    // before its 1000 ms limit.
    EXPECT_TRUE(watcher.Stop(1000ms));
    EXPECT_LT(Clock::now() - start, 200ms);
    // The abandoned delivery never runs later.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(handled.load(), 0);
}

// Called from the target's own thread, the function runs at once and returns true; with a null
// target it returns false.
TEST(UiThreadCallTest, CallsFromTheTargetThreadRunDirectly) {
    QObject target;
    auto cancel = std::make_shared<StopEvent>();
    bool ran = false;
    EXPECT_TRUE(CallOnObjectThread(
        &target, [&] { ran = true; }, cancel));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(CallOnObjectThread(
        nullptr, [] {}, cancel));
}

}  // namespace
}  // namespace ravo
