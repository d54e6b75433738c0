/*
 * Drives DeviceList through fake devices, items and a view, each of which records every call in
 * plain fields. This lets a test steer the list and then read back what it did. The fixture builds
 * the list over a copy of the support table and a FakeView, sets the online retry pause to zero,
 * and creates the initial entries, so each test starts with only the hidden keyboard entry. Plug
 * and Unplug edit the shared slot vector before notifying the list, and timers are fired by hand
 * through Fire. Entries for families other than the keyboard are made by the view when their first
 * slot arrives.
 */
#include "app/devicelist/DeviceList.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ravo {
namespace {

// Stands in for a listed device. Some fields steer the list (openFails, online, battery,
// wantsRepaint). The rest record or count what the list asked for.
struct FakeDevice : ListedDevice {
    DeviceSupportEntry identity;
    bool linkOpen = false;
    bool receiverMode = false;
    bool openFails = false;
    bool online = true;
    bool battery = false;
    bool wantsRepaint = false;
    // Indexed by the receiver flag: [0] is the cable-side event reader and [1] is the
    // receiver-side one.
    bool eventOpen[2] = {false, false};
    std::string eventPath[2];
    int eventKind[2] = {0, 0};
    std::string linkPath;
    int attached = 0;
    int frames = 0;
    int powerReads = 0;
    int onlineQueries = 0;
    int resyncs = 0;
    bool syncPossible = false;

    const DeviceSupportEntry& Identity() const override { return identity; }
    void SetIdentity(const DeviceSupportEntry& id) override { identity = id; }
    bool LinkOpen() const override { return linkOpen; }
    bool OnReceiver() const override { return receiverMode; }
    // The first argument is ignored. When openFails is set the call returns false and changes
    // nothing; otherwise it records the path.
    bool OpenLink(bool, const std::string& path) override {
        if (openFails)
            return false;
        linkOpen = true;
        linkPath = path;
        return true;
    }
    // The link is closed before the failure check, so a failed switch leaves the link closed
    // rather than still on the old path.
    bool SwitchLink(const std::string& path) override {
        linkOpen = false;
        if (openFails)
            return false;
        linkOpen = true;
        linkPath = path;
        return true;
    }
    // Only mode 2 counts as receiver mode; any other value means cable mode.
    void SetLinkMode(int mode) override { receiverMode = mode == 2; }
    void CloseLink(bool) override {
        linkOpen = false;
        linkPath.clear();
    }
    bool HasBattery() const override { return battery; }
    // Every call is counted, so a test can check how many times the list retried the online
    // question.
    bool QueryOnline() override {
        ++onlineQueries;
        return online;
    }
    void ReadPowerStatus() override { ++powerReads; }
    bool EventReaderOpen(bool receiver) const override { return eventOpen[receiver]; }
    void OpenEventReader(bool receiver, int interfaceKind, const std::string& path) override {
        eventOpen[receiver] = true;
        eventKind[receiver] = interfaceKind;
        eventPath[receiver] = path;
    }
    void CloseEventReader(bool receiver) override { eventOpen[receiver] = false; }
    void SetLightingSyncPossible(bool possible) override { syncPossible = possible; }
    void OnAttached() override { ++attached; }
    // The return value tells the list whether this frame needs the device page repainted.
    bool OutputFrame() override {
        ++frames;
        return wantsRepaint;
    }
    void OnResync() override { ++resyncs; }
    void OnSpareTimerA() override {}
    void OnSpareTimerB() override {}
};

// Stands in for a selector item. It records visibility, selection and the sync tick. The map holds
// the timers that are running.
struct FakeItem : SelectorItem {
    bool visible = false;
    bool selected = false;
    bool sync = false;
    int page = 0;
    int power = 0;
    int type = 0;
    int sub = 0;
    int repaints = 0;
    std::map<int, int> timers;  // running timers: id -> period

    void SetItemVisible(bool v) override { visible = v; }
    bool ItemVisible() const override { return visible; }
    void SetButtonSelected(bool s) override { selected = s; }
    bool ButtonSelected() const override { return selected; }
    int PageIndex() const override { return page; }
    int PowerIndex() const override { return power; }
    bool SyncChecked() const override { return sync; }
    void SetSyncChecked(bool c) override { sync = c; }
    int DeviceType() const override { return type; }
    int SubType() const override { return sub; }
    // Starting an id that is already running overwrites its period, so the map always holds the
    // latest period for each id.
    void StartTimer(int id, int ms) override { timers[id] = ms; }
    void StopTimer(int id) override { timers.erase(id); }
    void RepaintDevicePage() override { ++repaints; }
};

// Owns every device and item it creates. The list receives raw pointers into these vectors, and
// they stay valid because the unique_ptr targets do not move when a vector grows.
struct FakeView : DeviceListView {
    std::vector<std::unique_ptr<FakeDevice>> devices;
    std::vector<std::unique_ptr<FakeItem>> items;
    std::vector<int> createdKinds;
    int page = -1;
    int powerPage = -1;
    bool noDevice = true;
    int activations = 0;
    int lostWork = 0;

    // The kind is recorded, and the row picks the identity from SupportTable. Page and power index
    // both equal the item's position, so item i shows page i and power page i. The item's type is
    // copied from the identity and its subtype from the argument.
    Entry CreateEntry(int kind, int row, int sub) override {
        createdKinds.push_back(kind);
        auto d = std::make_unique<FakeDevice>();
        d->identity = SupportTable()[row];
        auto i = std::make_unique<FakeItem>();
        i->page = static_cast<int>(items.size());
        i->power = static_cast<int>(items.size());
        i->type = d->identity.deviceType;
        i->sub = sub;
        devices.push_back(std::move(d));
        items.push_back(std::move(i));
        return {devices.back().get(), items.back().get()};
    }
    void SelectDevicePage(int index) override { page = index; }
    void SelectPowerPage(int index) override { powerPage = index; }
    void SetNoDevicePanelVisible(bool v) override { noDevice = v; }
    void EndWorkOnLostDevice() override { ++lostWork; }
    void Activate() override { ++activations; }
};

constexpr int kKeyboard = 0;  // item index of the keyboard, whose entry exists from the start

class DeviceListTest : public ::testing::Test {
protected:
    // A zero retry pause keeps tests that repeat the online query from waiting.
    // CreateInitialEntries must run before any slot arrives.
    DeviceListTest() : slotList(SupportTable()), list(slotList, view) {
        list.SetOnlineRetryPause(std::chrono::milliseconds(0));
        list.CreateInitialEntries();
    }

    // The slot's inUse flag and path are set before OnSlotArrived, because the list reads them
    // from slotList.
    void Plug(int slot) {
        slotList[slot].inUse = 1;
        slotList[slot].path = "path" + std::to_string(slot);
        list.OnSlotArrived(slot);
    }
    // The slot is cleared before OnSlotRemoved, so the list sees it as gone while it handles the
    // removal.
    void Unplug(int slot) {
        slotList[slot].inUse = 0;
        slotList[slot].path.clear();
        list.OnSlotRemoved(slot);
    }
    FakeDevice& Kb() { return *view.devices[kKeyboard]; }
    FakeItem& KbItem() { return *view.items[kKeyboard]; }
    // The mouse's entry is made when the mouse first arrives.
    int MouseIndex() const {
        for (size_t i = 0; i < view.devices.size(); ++i) {
            if (FamilyOfType(static_cast<int>(view.devices[i]->identity.deviceType)) ==
                DeviceFamily::Mouse)
                return static_cast<int>(i);
        }
        // On failure this returns -1. Mouse() and MouseItem() then cast it to a huge size_t, and
        // at() throws instead of reading out of range.
        ADD_FAILURE() << "no mouse entry";
        return -1;
    }
    FakeDevice& Mouse() { return *view.devices.at(static_cast<size_t>(MouseIndex())); }
    FakeItem& MouseItem() { return *view.items.at(static_cast<size_t>(MouseIndex())); }
    // Fires a running timer of an item, as the toolkit would.
    void Fire(int item, int id) {
        // An ASSERT in a void helper returns only from Fire. A timer that is not running records a
        // failure and skips the call, and the test itself goes on.
        ASSERT_TRUE(view.items[item]->timers.count(id)) << "timer " << id << " not running";
        list.OnItemTimer(item, id);
    }

    // Members are built in declaration order, so slotList and view exist before list is
    // constructed from them.
    std::vector<DeviceSlot> slotList;
    FakeView view;
    DeviceList list;
};

// Only one entry exists at the start: kind 1 from support row 0. It stays hidden and unselected,
// with no current device, until a slot arrives.
TEST_F(DeviceListTest, StartsWithTheHiddenKeyboardOnly) {
    ASSERT_EQ(list.ItemCount(), 1);
    EXPECT_EQ(view.createdKinds, (std::vector<int>{1}));
    EXPECT_TRUE(SameEntry(Kb().identity, SupportTable()[0]));
    EXPECT_FALSE(KbItem().visible);
    EXPECT_EQ(list.Devices(DeviceFamily::Keyboard).size(), 1u);
    EXPECT_TRUE(list.Devices(DeviceFamily::Mouse).empty());
    EXPECT_EQ(list.CurrentDevice(), nullptr);
}

// Each case builds its own slots, view and list so the arrival orders cannot affect one another.
// In every order, one mouse entry of kind 0 from support row 4 is made. After all its slots leave,
// plugging slot 4 again reuses that entry, and ItemCount stays 2.
TEST_F(DeviceListTest, MouseEntryIsMadeOnFirstArrivalAndReused) {
    struct Case {
        const char* name;
        std::vector<int> arrival;  // slots plugged in this order
    };
    // Cable first, receiver first (served by the object of the wired mouse), both.
    for (const Case& c :
         {Case{"cable", {5, 4}}, Case{"receiver", {7, 6}}, Case{"receiver then cable", {6, 4}}}) {
        SCOPED_TRACE(c.name);
        std::vector<DeviceSlot> slots(SupportTable());
        FakeView v;
        DeviceList l(slots, v);
        l.SetOnlineRetryPause(std::chrono::milliseconds(0));
        l.CreateInitialEntries();
        for (int slot : c.arrival) {
            slots[slot].inUse = 1;
            slots[slot].path = "path" + std::to_string(slot);
            l.OnSlotArrived(slot);
        }
        ASSERT_EQ(l.ItemCount(), 2);
        EXPECT_EQ(v.createdKinds, (std::vector<int>{1, 0}));
        EXPECT_TRUE(SameEntry(v.devices[1]->identity, SupportTable()[4]));
        EXPECT_EQ(l.Devices(DeviceFamily::Mouse).size(), 1u);
        EXPECT_TRUE(v.devices[1]->linkOpen);
        for (int slot : c.arrival) {
            slots[slot].inUse = 0;
            l.OnSlotRemoved(slot);
        }
        EXPECT_FALSE(v.devices[1]->linkOpen);
        slots[4].inUse = 1;
        l.OnSlotArrived(4);
        EXPECT_EQ(l.ItemCount(), 2);  // the same entry again
        EXPECT_TRUE(v.devices[1]->linkOpen);
    }
}

TEST_F(DeviceListTest, WiredKeyboardShowsAndSelectsItsItem) {
    Plug(1);  // event collection first, as enumerated
    Plug(0);
    EXPECT_TRUE(Kb().linkOpen);
    EXPECT_EQ(Kb().linkPath, "path0");
    EXPECT_FALSE(Kb().receiverMode);
    EXPECT_TRUE(Kb().eventOpen[0]);
    EXPECT_EQ(Kb().eventPath[0], "path1");
    EXPECT_EQ(Kb().eventKind[0], 1);  // listener A
    EXPECT_TRUE(KbItem().visible);
    EXPECT_TRUE(KbItem().selected);
    EXPECT_EQ(view.page, KbItem().page);
    EXPECT_FALSE(view.noDevice);
    // Two plugs give two activations. The attach timer runs at 500 ms, and firing it calls
    // OnAttached once and starts the frame timer at 5 ms. On the cable, no online check timer
    // starts.
    EXPECT_EQ(view.activations, 2);
    EXPECT_EQ(KbItem().timers[kTimerAttach], 500);
    EXPECT_EQ(list.CurrentDevice(), &Kb());
    EXPECT_EQ(list.ItemCount(), 1);  // no new entry

    Fire(kKeyboard, kTimerAttach);
    EXPECT_EQ(Kb().attached, 1);
    EXPECT_EQ(KbItem().timers[kTimerFrame], 5);
    EXPECT_FALSE(KbItem().timers.count(kTimerOnlineCheck));
    Fire(kKeyboard, kTimerFrame);
    EXPECT_EQ(Kb().frames, 1);
    // A frame that returns false leaves the page alone. Once it returns true, the page is
    // repainted once and the frame timer keeps its 5 ms period.
    EXPECT_EQ(KbItem().repaints, 0);
    Kb().wantsRepaint = true;
    Fire(kKeyboard, kTimerFrame);
    EXPECT_EQ(KbItem().repaints, 1);
    EXPECT_EQ(KbItem().timers[kTimerFrame], 5);
}

TEST_F(DeviceListTest, ClickingAnItemShowsThatDevicesPageAndPower) {
    Plug(0);
    Plug(4);  // the mouse's command interface
    ASSERT_TRUE(MouseItem().visible);
    const int mouse = MouseIndex();
    // Each pass sets both items' selected flags as a click would, then calls OnSelectionChanged.
    // The device page, the power page and the current device must all follow the chosen item.
    // Because item i has page i and power i, the indices compare directly.
    for (int chosen : {mouse, kKeyboard}) {
        view.items[mouse]->selected = chosen == mouse;
        view.items[kKeyboard]->selected = chosen == kKeyboard;
        list.OnSelectionChanged();
        EXPECT_EQ(view.page, view.items[chosen]->page) << chosen;
        EXPECT_EQ(view.powerPage, view.items[chosen]->power) << chosen;
        EXPECT_EQ(list.CurrentDevice(), view.devices[chosen].get()) << chosen;
    }
}

TEST_F(DeviceListTest, UnpluggingTheOnlyDeviceShowsTheNoDevicePanel) {
    Plug(1);
    Plug(0);
    // A page of 7 shows that losing the last device resets both pages to 0, rather than leaving
    // them where they were.
    view.page = 7;
    Unplug(0);
    Unplug(1);
    EXPECT_FALSE(Kb().linkOpen);
    EXPECT_FALSE(Kb().eventOpen[0]);
    EXPECT_FALSE(KbItem().visible);
    EXPECT_FALSE(KbItem().selected);
    EXPECT_TRUE(view.noDevice);
    EXPECT_EQ(view.page, 0);
    EXPECT_EQ(view.powerPage, 0);
    EXPECT_EQ(list.CurrentDevice(), nullptr);
    // A frame timer still pending stops once the link is closed.
    KbItem().timers[kTimerFrame] = 5;
    list.OnItemTimer(kKeyboard, kTimerFrame);
    EXPECT_FALSE(KbItem().timers.count(kTimerFrame));
}

// Here slot 0 is the keyboard's cable and slot 2 its receiver. A receiver that arrives while the
// cable is in use is ignored. When the cable leaves, the link switches to path2 in receiver mode
// with a 2000 ms online check. When the cable returns, it goes back to path0 with a fresh 500 ms
// attach timer.
TEST_F(DeviceListTest, CableAndReceiverHandOver) {
    Plug(0);
    Plug(2);  // receiver while the cable is in use: nothing changes
    EXPECT_EQ(Kb().linkPath, "path0");
    EXPECT_FALSE(Kb().receiverMode);
    EXPECT_TRUE(KbItem().visible);

    Unplug(0);  // cable gone: the keyboard moves to the receiver, item stays
    EXPECT_TRUE(Kb().linkOpen);
    EXPECT_EQ(Kb().linkPath, "path2");
    EXPECT_TRUE(Kb().receiverMode);
    EXPECT_TRUE(KbItem().visible);
    EXPECT_EQ(KbItem().timers[kTimerOnlineCheck], 2000);
    EXPECT_TRUE(SameEntry(Kb().identity, SupportTable()[0]));

    Plug(0);  // cable back
    EXPECT_EQ(Kb().linkPath, "path0");
    EXPECT_FALSE(Kb().receiverMode);
    EXPECT_TRUE(KbItem().visible);
    EXPECT_EQ(KbItem().timers[kTimerAttach], 500);

    Unplug(2);  // receiver gone while on the cable: nothing changes
    EXPECT_TRUE(Kb().linkOpen);
    EXPECT_TRUE(KbItem().visible);
}

// While the keyboard reports off line, a receiver arrival opens the link but keeps the item
// hidden. The attach timer then re-arms at 3000 ms. Once the keyboard answers, the item shows and
// is selected, and the online check runs at 2000 ms. That check drops to 3000 ms after an off-line
// answer and shows the item again when the keyboard is back.
TEST_F(DeviceListTest, ReceiverShowsTheItemOnlyWhileTheKeyboardAnswers) {
    Kb().online = false;
    Plug(2);
    EXPECT_TRUE(Kb().linkOpen);
    EXPECT_TRUE(Kb().receiverMode);
    EXPECT_TRUE(SameEntry(Kb().identity, SupportTable()[0]));
    EXPECT_FALSE(KbItem().visible);
    EXPECT_TRUE(view.noDevice);

    Fire(kKeyboard, kTimerAttach);  // off line: stays hidden, asks again in 3 s
    EXPECT_FALSE(KbItem().visible);
    EXPECT_EQ(KbItem().timers[kTimerAttach], 3000);
    EXPECT_EQ(Kb().attached, 0);

    Kb().online = true;
    Fire(kKeyboard, kTimerAttach);
    EXPECT_TRUE(KbItem().visible);
    EXPECT_TRUE(KbItem().selected);
    EXPECT_EQ(Kb().attached, 1);
    EXPECT_EQ(KbItem().timers[kTimerFrame], 5);
    EXPECT_EQ(KbItem().timers[kTimerOnlineCheck], 2000);
    Fire(kKeyboard, kTimerFrame);
    // On the receiver, the frame period grows from 5 ms to 500 ms after the first frame. On the
    // cable, it stayed at 5 ms.
    EXPECT_EQ(KbItem().timers[kTimerFrame], 500);

    Kb().online = false;
    Fire(kKeyboard, kTimerOnlineCheck);
    EXPECT_FALSE(KbItem().visible);
    EXPECT_TRUE(view.noDevice);
    EXPECT_EQ(KbItem().timers[kTimerOnlineCheck], 3000);

    Kb().online = true;
    Fire(kKeyboard, kTimerOnlineCheck);
    EXPECT_TRUE(KbItem().visible);
    EXPECT_TRUE(KbItem().selected);
    EXPECT_FALSE(view.noDevice);
}

// Slot 3 is opened as the receiver-side reader, index 1, with kind 9 and its own path, while the
// cable-side reader stays closed. Unplugging slot 3 closes only that reader.
TEST_F(DeviceListTest, ReceiverEventInterfaceFollowsTheReceiver) {
    Plug(2);
    Plug(3);
    EXPECT_TRUE(Kb().eventOpen[1]);
    EXPECT_EQ(Kb().eventPath[1], "path3");
    EXPECT_EQ(Kb().eventKind[1], 9);  // listener B
    EXPECT_FALSE(Kb().eventOpen[0]);
    Unplug(3);
    EXPECT_FALSE(Kb().eventOpen[1]);
}

// The mouse, plugged first, keeps the selection. The keyboard's item comes before the mouse's, so
// SelectNext from the mouse stays put and SelectPrevious moves to the keyboard. With the keyboard
// selected and the mouse also visible, lighting sync is reported possible.
TEST_F(DeviceListTest, LosingTheSelectedDeviceSelectsAnother) {
    Plug(4);
    Plug(0);
    EXPECT_TRUE(MouseItem().selected);  // first visible stays selected
    EXPECT_FALSE(KbItem().selected);
    list.SelectNext();  // the mouse's item follows the keyboard's: nothing after it
    EXPECT_TRUE(MouseItem().selected);
    list.SelectPrevious();
    EXPECT_TRUE(KbItem().selected);
    EXPECT_EQ(list.CurrentDevice(), &Kb());
    EXPECT_TRUE(Kb().syncPossible);

    // Losing the selected keyboard calls EndWorkOnLostDevice once. The selection, the page and the
    // current device move to the mouse, which on its own is not given sync.
    Unplug(0);
    EXPECT_EQ(view.lostWork, 1);
    EXPECT_FALSE(KbItem().visible);
    EXPECT_TRUE(MouseItem().visible);
    EXPECT_TRUE(MouseItem().selected);
    EXPECT_EQ(view.page, MouseItem().page);
    EXPECT_EQ(list.CurrentDevice(), &Mouse());
    EXPECT_FALSE(Mouse().syncPossible);
    EXPECT_FALSE(view.noDevice);
}

// With both boxes ticked, showing the keyboard's item keeps the mouse's tick. Once the keyboard is
// unticked, the same call clears the mouse's tick, leaving no lone ticked device.
TEST_F(DeviceListTest, SyncBoxesNeedTwoTickedVisibleDevices) {
    Plug(4);
    Plug(0);
    MouseItem().sync = true;
    KbItem().sync = true;
    list.ShowDeviceItem(kKeyboard, true, false);
    EXPECT_TRUE(MouseItem().sync);
    KbItem().sync = false;
    list.ShowDeviceItem(kKeyboard, true, false);
    EXPECT_FALSE(MouseItem().sync);
}

// Slots 9 and 8 make one mouse-pad entry at index 1, with both its link and its event reader open.
// After both slots leave, plugging slot 8 shows the same entry again without creating another.
TEST_F(DeviceListTest, MousePadIsCreatedOnceAndReused) {
    Plug(9);
    Plug(8);
    ASSERT_EQ(list.ItemCount(), 2);
    FakeDevice& pad = *view.devices[1];
    EXPECT_TRUE(pad.linkOpen);
    EXPECT_TRUE(pad.eventOpen[0]);
    EXPECT_TRUE(view.items[1]->visible);
    Unplug(8);
    Unplug(9);
    EXPECT_FALSE(view.items[1]->visible);
    Plug(8);
    EXPECT_EQ(list.ItemCount(), 2);
    EXPECT_TRUE(view.items[1]->visible);
    EXPECT_EQ(list.Devices(DeviceFamily::MousePad).size(), 1u);
}

// A failed open shows nothing and starts no timer. After an unplug, the next arrival tries the
// open again and succeeds.
TEST_F(DeviceListTest, InterfaceThatCannotBeOpenedIsRetriedOnNextArrival) {
    Kb().openFails = true;
    Plug(0);
    EXPECT_FALSE(Kb().linkOpen);
    EXPECT_FALSE(KbItem().visible);
    EXPECT_TRUE(KbItem().timers.empty());
    Unplug(0);
    Kb().openFails = false;
    Plug(0);
    EXPECT_TRUE(Kb().linkOpen);
    EXPECT_TRUE(KbItem().visible);
}

TEST_F(DeviceListTest, DeviceGoneBeforeItsAttachTimerStaysHidden) {
    Plug(0);
    Unplug(0);
    // The timer was stopped by the unplug, so the call is made directly. The attach is skipped,
    // the item stays hidden, and no timer is restarted.
    list.OnItemTimer(kKeyboard, kTimerAttach);
    EXPECT_FALSE(KbItem().visible);
    EXPECT_EQ(Kb().attached, 0);
    EXPECT_TRUE(KbItem().timers.empty());
}

// The mouse starts on the cable (slot 4) with a battery, and then its receiver (slot 6) arrives.
// When the cable leaves while the mouse is off line, the list switches to receiver mode, asks
// online 26 times with the zero pause, and reads power once. The 2000 ms check later brings the
// item back once the mouse answers.
TEST_F(DeviceListTest, BatteryDeviceOnReceiverAsksOnlineAfterSwitch) {
    Plug(4);
    Mouse().battery = true;
    Plug(6);
    Mouse().online = false;
    Unplug(4);
    EXPECT_TRUE(Mouse().receiverMode);
    EXPECT_EQ(Mouse().onlineQueries, 26);
    EXPECT_EQ(Mouse().powerReads, 1);
    Mouse().online = true;
    Fire(MouseIndex(), kTimerOnlineCheck);
    EXPECT_TRUE(MouseItem().visible);
}

// Out-of-range slot indexes (-1, 11, 99) and item indexes (5, 7), and HideLostDevice(-1), are all
// ignored. Nothing activates, and FindFirstVisible reports a count of 0 with first set to -1.
TEST_F(DeviceListTest, IgnoresBadIndexes) {
    list.OnSlotArrived(-1);
    list.OnSlotArrived(11);
    list.OnSlotRemoved(99);
    list.OnLinkMode(5, true);
    list.HideLostDevice(-1);
    list.OnItemTimer(7, kTimerFrame);
    EXPECT_EQ(view.activations, 0);
    EXPECT_EQ(list.FindFirstVisible().count, 0);
    EXPECT_EQ(list.FindFirstVisible().first, -1);
}

// A link-mode message of false hides the item and shows the no-device panel. A message of true
// shows the item again and selects it.
TEST_F(DeviceListTest, LinkModeMessageShowsAndHides) {
    Plug(0);
    list.OnLinkMode(kKeyboard, false);
    EXPECT_FALSE(KbItem().visible);
    EXPECT_TRUE(view.noDevice);
    list.OnLinkMode(kKeyboard, true);
    EXPECT_TRUE(KbItem().visible);
    EXPECT_TRUE(KbItem().selected);  // nothing was visible before
}

}  // namespace
}  // namespace ravo
