/*
 * Keeps the selector's device entries in step with the device slots as interfaces arrive and go.
 * An arriving slot is resolved to the identity its device object carries: a receiver or event
 * interface maps onto its command link and cable twin. An entry is created on first sight, and the
 * slot is attached as a command link or an event reader. A removal closes the link and hides the
 * item; for a keyboard or mouse whose other link remains, it switches the device over instead.
 * Per-item one-shot timers then drive attach, frame output, power reads and receiver online
 * checks, while ShowDeviceItem keeps selection, the no-device panel and the sync check boxes
 * consistent.
 */
#include "app/devicelist/DeviceList.h"

#include <QLoggingCategory>

#include <thread>

namespace ravo {

Q_LOGGING_CATEGORY(lcDeviceList, "ravo.devicelist", QtWarningMsg)

namespace {

// Caps the online queries made after moving a battery device onto its receiver. Together with the
// pause between tries, this bounds how long SwitchLinks blocks its thread.
constexpr int kMaxOnlineQueries = 26;
// offlineCount runs from 0 to 19 and returns to 0 on the twentieth consecutive failed query.
constexpr int kOfflineCountWrap = 20;

// Types 1 and 2 are the cable links of keyboard and mouse, and 9 and 6 are their receiver links;
// FamilyOfType groups 1 with 9 and 2 with 6.
bool IsCableType(int type) {
    return type == 1 || type == 2;
}
bool IsReceiverType(int type) {
    return type == 9 || type == 6;
}
// Role 0 marks a device's command interface and role 255 its event interface; other roles match
// neither.
bool IsCommandRole(const DeviceSupportEntry& e) {
    return e.role == 0;
}
bool IsEventRole(const DeviceSupportEntry& e) {
    return e.role == 255;
}
bool HasPath(const DeviceSupportEntry& e) {
    return !e.path.empty();
}

// Interface, role and path are not compared, so an event interface can find the device object
// serving the same product.
bool SameProduct(const DeviceSupportEntry& a, const DeviceSupportEntry& b) {
    return a.vendorId == b.vendorId && a.productId == b.productId && a.deviceType == b.deviceType;
}

}  // namespace

// Receiver types share the family of their cable type, so both links of one device land in one
// list. Any type not listed is None, which arrival and removal ignore.
DeviceFamily FamilyOfType(int type) {
    switch (type) {
        case 1:
        case 9:
            return DeviceFamily::Keyboard;
        case 2:
        case 6:
            return DeviceFamily::Mouse;
        case 3:
            return DeviceFamily::MousePad;
        case 7:
            return DeviceFamily::Headset;
        default:
            return DeviceFamily::None;
    }
}

DeviceList::DeviceList(const std::vector<DeviceSlot>& slotList, DeviceListView& view)
    : m_slots(slotList), m_view(view) {}

bool DeviceList::ValidSlot(int slot) const {
    return slot >= 0 && slot < static_cast<int>(m_slots.size());
}

// Returns null when the slot has no partner or its partner index lies outside the slot list.
// Whether the partner points back is left to the callers.
const DeviceSlot* DeviceList::Partner(int slot) const {
    const DeviceSlot& s = m_slots[slot];
    if (!s.hasPartner || s.partnerIndex >= m_slots.size())
        return nullptr;
    return &m_slots[s.partnerIndex];
}

// The other link of the same device is present and claimed, pointing back at this slot.
bool DeviceList::PartnerLinkConnected(int slot) const {
    const DeviceSlot* p = Partner(slot);
    return p && p->hasPartner && static_cast<int>(p->partnerIndex) == slot && p->inUse &&
           HasPath(*p);
}

// An unknown family gets the shared m_none list, cleared on every call. Callers can iterate it,
// but anything pushed into it is lost on the next call.
std::vector<ListedDevice*>& DeviceList::FamilyList(DeviceFamily family) {
    switch (family) {
        case DeviceFamily::Keyboard:
            return m_keyboards;
        case DeviceFamily::Mouse:
            return m_mice;
        case DeviceFamily::MousePad:
            return m_mousePads;
        case DeviceFamily::Headset:
            return m_headsets;
        case DeviceFamily::None:
            break;
    }
    m_none.clear();
    return m_none;
}

// Goes through FamilyList with a const_cast so the const and mutable lookups share one switch.
const std::vector<ListedDevice*>& DeviceList::Devices(DeviceFamily family) const {
    return const_cast<DeviceList*>(this)->FamilyList(family);
}

ListedDevice* DeviceList::FindByIdentity(DeviceFamily family,
                                         const DeviceSupportEntry& identity) const {
    for (ListedDevice* d : Devices(family)) {
        if (SameEntry(d->Identity(), identity))
            return d;
    }
    return nullptr;
}

bool DeviceList::EntryExists(const DeviceSupportEntry& identity) const {
    for (const Entry& e : m_entries) {
        if (SameEntry(e.device->Identity(), identity))
            return true;
    }
    return false;
}

// The identity a device object of this slot carries: a receiver stands in for its cable twin.
const DeviceSupportEntry& DeviceList::CommandIdentity(int slot) const {
    // A cable slot, or a receiver slot without a partner, keeps its own identity.
    const DeviceSlot* p = Partner(slot);
    if (IsReceiverType(m_slots[slot].deviceType) && p)
        return *p;
    return m_slots[slot];
}

// Out-of-range indexes, including the -1 that IndexOf returns, give null.
ListedDevice* DeviceList::DeviceAt(int item) const {
    return item >= 0 && item < ItemCount() ? m_entries[item].device : nullptr;
}

SelectorItem* DeviceList::ItemAt(int item) const {
    return item >= 0 && item < ItemCount() ? m_entries[item].item : nullptr;
}

int DeviceList::IndexOf(const ListedDevice* device) const {
    for (int i = 0; i < ItemCount(); ++i) {
        if (m_entries[i].device == device)
            return i;
    }
    return -1;
}

// A current index whose item has since been hidden counts as no current device.
ListedDevice* DeviceList::CurrentDevice() const {
    SelectorItem* item = ItemAt(m_current.index);
    return item && item->ItemVisible() ? m_entries[m_current.index].device : nullptr;
}

void DeviceList::CreateInitialEntries() {
    // Only the keyboard's: its page is what the window is for. Every other device's entry (the
    // mouse's too) is built when that device first arrives, so a program without it neither
    // spends its start-up building the page nor keeps it in memory.
    for (const DeviceKindRow& k : DeviceKindTable()) {
        // Only the first keyboard row in the kind table is built; the return stops the loop after
        // it.
        if (FamilyOfType(k.deviceType) == DeviceFamily::Keyboard) {
            CreateDeviceEntry(FindSupportRow(k.vendorId, k.productId, k.deviceType, k.role),
                              k.role);
            return;
        }
    }
}

// Returns false if the row is outside the support table, no device kind fits, or the view fails to
// build the device or its item. Only on success is the entry appended to m_entries and to its
// family list.
bool DeviceList::CreateDeviceEntry(int row, int sub) {
    if (row < 0 || row >= static_cast<int>(SupportTable().size()))
        return false;
    const DeviceSupportEntry* identity = &SupportTable()[row];
    // A mouse seen first through its receiver is served by the object of its wired kind.
    if (identity->deviceType == 6 && identity->hasPartner)
        identity = &SupportTable()[identity->partnerIndex];
    // The kind is looked up with the substituted identity, so a type-6 receiver row with a partner
    // gets the wired mouse's kind and row.
    const int kind =
        FindDeviceKind(identity->vendorId, identity->productId, identity->deviceType, sub);
    if (kind < 0)
        return false;
    // Pointer difference back into the table gives the row index of the possibly substituted
    // identity.
    const int identityRow = static_cast<int>(identity - SupportTable().data());
    const DeviceListView::Entry built = m_view.CreateEntry(kind, identityRow, sub);
    if (!built.device || !built.item)
        return false;
    const DeviceFamily family = FamilyOfType(identity->deviceType);
    m_entries.push_back({built.device, built.item, family, 0});
    FamilyList(family).push_back(built.device);
    return true;
}

// Runs for every arriving slot. Slots of no known family skip the entry work but still reach
// Activate.
void DeviceList::OnSlotArrived(int a) {
    if (!ValidSlot(a))
        return;
    const DeviceSlot& slot = m_slots[a];
    const int t = slot.deviceType;
    const DeviceFamily family = FamilyOfType(t);
    if (family != DeviceFamily::None) {
        // The entry is always built from the role-0 row of this product, whichever role arrived.
        const int primary = FindSupportRow(slot.vendorId, slot.productId, t, 0);
        // The identity an existing object of this interface would carry.
        const DeviceSupportEntry* r = &slot;
        // An event interface is resolved to the first command-role slot of the same product and
        // type. If that slot is a receiver with a partner, the partner is used, so the existence
        // check sees the identity the device object carries.
        if (IsEventRole(slot)) {
            for (int i = 0; i < static_cast<int>(m_slots.size()); ++i) {
                const DeviceSlot& s = m_slots[i];
                if (s.vendorId == slot.vendorId && s.productId == slot.productId &&
                    s.deviceType == t && IsCommandRole(s)) {
                    r = &s;
                    if (IsReceiverType(t) && Partner(i))
                        r = Partner(i);
                    break;
                }
            }
        } else if (IsReceiverType(t)) {
            const DeviceSlot* p = Partner(a);
            if (p && p->hasPartner && static_cast<int>(p->partnerIndex) == a)
                r = p;
        }
        if (family == DeviceFamily::Keyboard)
            qCDebug(lcDeviceList) << "添加一个键盘设备";
        else if (family == DeviceFamily::Mouse)
            qCDebug(lcDeviceList) << "添加一个鼠标设备";
        else if (family == DeviceFamily::MousePad)
            qCDebug(lcDeviceList) << "添加一个鼠标垫设备";
        // An entry made earlier, at start-up or through the other link, is reused. If creation
        // fails here, Attach finds no device and returns.
        if (!EntryExists(*r))
            CreateDeviceEntry(primary, 0);
        Attach(a, family);
    }
    m_view.Activate();
}

void DeviceList::Attach(int a, DeviceFamily family) {
    const DeviceSlot& slot = m_slots[a];
    const int t = slot.deviceType;
    if (IsEventRole(slot)) {
        AttachEventInterface(a, family);
        return;
    }
    // Only keyboards and mice have both a cable and a receiver link; every other family has one
    // link and its own slot identity.
    const bool twoLinks = family == DeviceFamily::Keyboard || family == DeviceFamily::Mouse;
    if (twoLinks && PartnerLinkConnected(a)) {
        // The device is already served over its other link: only a cable takes over.
        if (IsCableType(t))
            SwitchLinks(a);
        return;
    }
    const bool receiver = twoLinks && IsReceiverType(t);
    // Two-link devices are looked up under their command identity, so a receiver slot finds the
    // object made for its cable twin.
    const DeviceSupportEntry& target = twoLinks ? CommandIdentity(a) : slot;
    ListedDevice* device = FindByIdentity(family, target);
    if (!device)
        return;
    if (!device->LinkOpen()) {
        if (!device->OpenLink(receiver, slot.path))
            return;  // retried when the slot arrives again
        // Link mode 2 marks the receiver link and 1 the cable, matching what SwitchLinks sets.
        // Identity is set only when the link is newly opened.
        if (twoLinks)
            device->SetLinkMode(receiver ? 2 : 1);
        device->SetIdentity(target);
    }
    const int item = IndexOf(device);
    if (item < 0)
        return;
    // Behind a receiver the item waits until the device answers on line (timer 1001).
    if (!receiver)
        ShowDeviceItem(item, true, FindFirstVisible().count == 0);
    // The attach timer starts for both link kinds. A cable item was just shown, and it is selected
    // only when nothing else was visible.
    m_entries[item].item->StartTimer(kTimerAttach, 500);
}

// Opens the reader on the first device of the same product whose reader for this link kind is
// still closed. With two identical devices, each therefore gets one reader.
void DeviceList::AttachEventInterface(int a, DeviceFamily family) {
    const DeviceSlot& slot = m_slots[a];
    const bool receiver = IsReceiverType(slot.deviceType);
    const DeviceSupportEntry& match = CommandIdentity(a);
    for (ListedDevice* d : Devices(family)) {
        if (!d->EventReaderOpen(receiver) && SameProduct(d->Identity(), match)) {
            d->OpenEventReader(receiver, slot.deviceType, slot.path);
            return;
        }
    }
}

// Closes the reader, for this link kind, of the first device of the same product that has one
// open.
void DeviceList::DetachEventInterface(int a, DeviceFamily family) {
    const bool receiver = IsReceiverType(m_slots[a].deviceType);
    const DeviceSupportEntry& match = CommandIdentity(a);
    for (ListedDevice* d : Devices(family)) {
        if (d->EventReaderOpen(receiver) && SameProduct(d->Identity(), match)) {
            d->CloseEventReader(receiver);
            return;
        }
    }
}

void DeviceList::OnSlotRemoved(int a) {
    if (!ValidSlot(a))
        return;
    const DeviceSlot& slot = m_slots[a];
    const int t = slot.deviceType;
    const DeviceFamily family = FamilyOfType(t);
    if (family == DeviceFamily::None)
        return;
    if (IsEventRole(slot)) {
        DetachEventInterface(a, family);
        return;
    }
    const bool twoLinks = family == DeviceFamily::Keyboard || family == DeviceFamily::Mouse;
    if (family == DeviceFamily::Keyboard)
        qCDebug(lcDeviceList) << "删除一个键盘设备"
                              << "键盘设备丢失";
    else if (family == DeviceFamily::Mouse)
        qCDebug(lcDeviceList) << "删除一个鼠标设备"
                              << "鼠标设备丢失";
    else if (family == DeviceFamily::MousePad)
        qCDebug(lcDeviceList) << "删除一个鼠标垫设备";
    if (twoLinks && PartnerLinkConnected(a)) {
        // The other link is still there: a lost cable hands the device to the receiver.
        if (IsCableType(t))
            SwitchLinks(a);
        return;
    }
    ListedDevice* device = FindByIdentity(family, twoLinks ? CommandIdentity(a) : slot);
    if (!device)
        return;
    device->CloseLink(!twoLinks);
    // IndexOf gives -1 for a device without an entry, and HideLostDevice ignores that.
    HideLostDevice(IndexOf(device));
}

// Finds the entry whose identity matches this slot or its partner, then moves the device to its
// other link. A device on the receiver moves to this slot's cable; a device on the cable moves to
// the partner receiver. Cable arrival and cable loss both reach here.
void DeviceList::SwitchLinks(int a) {
    const DeviceSlot* partner = Partner(a);
    int item = -1;
    for (int i = 0; i < ItemCount() && item < 0; ++i) {
        const DeviceSupportEntry& id = m_entries[i].device->Identity();
        if (SameEntry(id, m_slots[a]) || (partner && SameEntry(id, *partner)))
            item = i;
    }
    if (item < 0)
        return;
    ListedDevice* device = m_entries[item].device;
    SelectorItem* selector = m_entries[item].item;
    const bool wasOnReceiver = device->OnReceiver();
    const DeviceSlot* target = wasOnReceiver ? &m_slots[a] : partner;
    // With no partner, or if the switch fails, the device stays on its current link and no timer
    // starts.
    if (!target || !device->SwitchLink(target->path))
        return;
    if (!wasOnReceiver) {
        device->SetLinkMode(2);
        if (device->HasBattery()) {
            // Makes up to 26 tries with m_retryPause after each failure. For example, a 100 ms
            // pause blocks about 2.6 s when the device never answers. Power status is read whether
            // or not a query succeeded.
            for (int attempt = 1; attempt <= kMaxOnlineQueries; ++attempt) {
                if (device->QueryOnline())
                    break;
                std::this_thread::sleep_for(m_retryPause);
                if (attempt < kMaxOnlineQueries)
                    qCDebug(lcDeviceList) << "获取2.4G模式失败";
            }
            qCDebug(lcDeviceList) << "获取2";
            device->ReadPowerStatus();
        }
        selector->StartTimer(kTimerOnlineCheck, 2000);
    } else {
        // Back on the cable, the item is shown at once through OnLinkMode, and the attach timer
        // re-runs the attach steps.
        device->SetLinkMode(1);
        selector->StartTimer(kTimerAttach, 500);
        OnLinkMode(item, true);
        if (device->HasBattery())
            device->ReadPowerStatus();
    }
}

// Selecting takes effect only for an item with a page index of 0 or more; otherwise the item is
// just made visible. Hiding clears the current device when it was this item. Visible and checked
// items are then recounted over all entries.
void DeviceList::ShowDeviceItem(int index, bool visible, bool select) {
    SelectorItem* item = ItemAt(index);
    if (!item)
        return;
    item->SetItemVisible(visible);
    if (select) {
        const int page = item->PageIndex();
        if (page >= 0) {
            m_view.SelectDevicePage(page);
            m_view.SelectPowerPage(item->PowerIndex());
            item->SetButtonSelected(true);
            m_current = {index, item->DeviceType(), item->SubType()};
        }
    } else {
        item->SetButtonSelected(false);
        if (m_current.index == index)
            m_current = {};
    }

    int visibleCount = 0;
    int syncCount = 0;
    for (const Entry& e : m_entries) {
        if (e.item->ItemVisible()) {
            ++visibleCount;
            if (e.item->SyncChecked())
                ++syncCount;
        }
    }
    // With nothing visible, the no-device panel shows and both the power and device pages go back
    // to page 0.
    if (visibleCount == 0) {
        m_view.SetNoDevicePanelVisible(true);
        m_view.SelectPowerPage(0);
        m_view.SelectDevicePage(0);
    } else {
        m_view.SetNoDevicePanelVisible(false);
    }
    // Lighting sync is offered only while two or more items are visible.
    for (const Entry& e : m_entries)
        e.device->SetLightingSyncPossible(visibleCount >= 2);
    // If fewer than two visible items are checked, every check is cleared, hidden items included,
    // so a single checked item never remains.
    if (syncCount < 2) {
        for (const Entry& e : m_entries)
            e.item->SetSyncChecked(false);
    }
}

// When the lost item was visible and selected, work on it ends, and the visible item with the
// lowest other index is selected after this one is hidden.
void DeviceList::HideLostDevice(int index) {
    SelectorItem* item = ItemAt(index);
    if (!item)
        return;
    int other = -1;
    if (item->ItemVisible() && item->ButtonSelected()) {
        m_view.EndWorkOnLostDevice();
        for (int i = 0; i < ItemCount(); ++i) {
            if (i != index && m_entries[i].item->ItemVisible()) {
                other = i;
                break;
            }
        }
    }
    ShowDeviceItem(index, false, false);
    if (other >= 0)
        ShowDeviceItem(other, true, true);
}

DeviceList::Visible DeviceList::FindFirstVisible() const {
    Visible v;
    for (int i = 0; i < ItemCount(); ++i) {
        if (m_entries[i].item->ItemVisible()) {
            if (v.first < 0)
                v.first = i;
            ++v.count;
        }
    }
    return v;
}

// Offline hides the item, moving the selection as HideLostDevice does. Online shows a hidden item
// and selects it only when no other item is visible.
void DeviceList::OnLinkMode(int index, bool online) {
    SelectorItem* item = ItemAt(index);
    if (!item)
        return;
    if (!online) {
        qCDebug(lcDeviceList) << "2.4gcesvdfherhue 1";
        HideLostDevice(index);
    } else if (!item->ItemVisible()) {
        ShowDeviceItem(index, true, FindFirstVisible().count == 0);
    }
}

// Adopts the first selected button as current. A page index below 0 leaves the device page
// unchanged, but the power page is always switched.
void DeviceList::OnSelectionChanged() {
    for (int i = 0; i < ItemCount(); ++i) {
        SelectorItem* item = m_entries[i].item;
        if (item->ButtonSelected()) {
            m_current = {i, item->DeviceType(), item->SubType()};
            if (item->PageIndex() >= 0)
                m_view.SelectDevicePage(item->PageIndex());
            m_view.SelectPowerPage(item->PowerIndex());
            return;
        }
    }
}

// Hidden items are skipped. With no visible item before the current one, nothing changes;
// SelectNext mirrors this going forward.
void DeviceList::SelectPrevious() {
    for (int i = m_current.index - 1; i >= 0; --i) {
        if (m_entries[i].item->ItemVisible()) {
            ShowDeviceItem(i, true, true);
            return;
        }
    }
}

void DeviceList::SelectNext() {
    for (int i = m_current.index + 1; i < ItemCount(); ++i) {
        if (m_entries[i].item->ItemVisible()) {
            ShowDeviceItem(i, true, true);
            return;
        }
    }
}

// Every timer is one-shot: it is stopped here and restarted by its case only when it should
// repeat.
void DeviceList::OnItemTimer(int index, int timerId) {
    if (index < 0 || index >= ItemCount())
        return;
    Entry& entry = m_entries[index];
    ListedDevice* device = entry.device;
    SelectorItem* item = entry.item;
    item->StopTimer(timerId);
    switch (timerId) {
        case kTimerAttach: {
            // A device whose link has been closed meanwhile is gone: it must not come back.
            if (!device->LinkOpen())
                return;
            // On a receiver, a device that does not answer is hidden if it was shown, and attach
            // is retried every 3 s.
            if (device->OnReceiver()) {
                if (!device->QueryOnline()) {
                    entry.offlineCount = (entry.offlineCount + 1) % kOfflineCountWrap;
                    if (item->ItemVisible())
                        OnLinkMode(index, false);
                    item->StartTimer(kTimerAttach, 3000);
                    return;
                }
            }
            // Once a device answers, its item is shown, frames start after 5 ms, power is read
            // after 50 ms for battery devices, and receiver devices get online checks.
            OnLinkMode(index, true);
            device->OnAttached();
            entry.offlineCount = 0;
            item->StartTimer(kTimerFrame, 5);
            if (device->HasBattery() && device->LinkOpen())
                item->StartTimer(kTimerPower, 50);
            if (device->OnReceiver())
                item->StartTimer(kTimerOnlineCheck, 2000);
            break;
        }
        case kTimerFrame:
            // Only the selected item repaints its page. The frame timer repeats every 5 ms on
            // cable and every 500 ms on a receiver, and it stops when the link closes or the
            // device writes its own frames.
            if (device->OutputFrame() && item->ButtonSelected())
                item->RepaintDevicePage();
            if (device->LinkOpen() && !device->WritesOwnFrames())
                item->StartTimer(kTimerFrame, device->OnReceiver() ? 500 : 5);
            break;
        case kTimerResync:
            device->OnResync();
            break;
        case kTimerSpareA:
            device->OnSpareTimerA();
            break;
        case kTimerSpareB:
            device->OnSpareTimerB();
            break;
        case kTimerPower:
            if (!device->LinkOpen())
                return;
            // Power is read again every 5 s for as long as the device reports a battery.
            device->ReadPowerStatus();
            if (device->HasBattery())
                item->StartTimer(kTimerPower, 5000);
            break;
        case kTimerOnlineCheck:
            if (!device->OnReceiver() || !device->LinkOpen())
                return;
            // Repeats every 3 s while on an open receiver link. A change in online state toggles
            // the item's visibility, and power is read on coming back.
            if (device->QueryOnline()) {
                if (!item->ItemVisible()) {
                    OnLinkMode(index, true);
                    if (device->HasBattery())
                        device->ReadPowerStatus();
                }
            } else if (item->ItemVisible()) {
                OnLinkMode(index, false);
            }
            item->StartTimer(kTimerOnlineCheck, 3000);
            break;
        default:
            break;
    }
}

}  // namespace ravo
