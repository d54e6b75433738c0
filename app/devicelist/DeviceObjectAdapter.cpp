/*
 * Adapts a device page object to the MainDevice interface, so that the device list and the main
 * window can drive its command link, event listeners, timers and lighting through virtual calls.
 * AdoptDeviceObject first checks that the widget is that device class and that the kind and row
 * indexes fit their tables. It then configures the page from the kind and page rows, stores a copy
 * of the support row with `setup.sub` as its role as the adapter's identity, and builds the page
 * last. Opening, switching and reopening the link hold the link's I/O lock; closing it does not.
 * The adapter records, for each of the two links, which event interface it has taken.
 */
#include "app/devicelist/DeviceOptionUI.h"
#include "app/devicelist/MpDevicePowerUI.h"
#include "app/shell/MainDevice.h"
#include "device/discovery/DeviceCatalogue.h"
#include "devices/common/page/NorvexUSBDevice.h"
#include "services/FirmwareVersions.h"

#include <mutex>

namespace ravo {

namespace {

// A CNorvexUSBDevice as the main window and its device list use it. The identity is the
// supported-device row the object serves (its DeviceSlot copy).
class DeviceObjectAdapter : public MainDevice {
public:
    // m_device is never null in practice, because AdoptDeviceObject creates the adapter only after
    // its dynamic_cast has succeeded.
    explicit DeviceObjectAdapter(CNorvexUSBDevice* device) : m_device(device) {}

    const DeviceSupportEntry& Identity() const override { return m_identity; }
    // Besides storing its own copy, this passes the row's device type and role to the device
    // object.
    void SetIdentity(const DeviceSupportEntry& identity) override {
        m_identity = identity;
        m_device->SetDeviceKinds(identity.deviceType, identity.role);
    }

    bool LinkOpen() const override { return m_device->Link().IsOpen(); }
    uint32_t FirmwareVersion() const override { return LinkFirmwareVersion(m_device->Link()); }
    bool OnReceiver() const override { return m_device->Link().IsReceiverMode(); }

    // On failure the open flag keeps its previous value. Only success sets it.
    bool OpenLink(bool receiver, const std::string& path) override {
        CommandLink& link = m_device->Link();
        std::lock_guard lock(link.IoLock());
        HidDevice& hid = receiver ? link.ReceiverLink() : link.CableLink();
        if (!hid.Open(path, true, true, true, false))
            return false;
        link.SetOpen(true);
        return true;
    }

    // The open flag is cleared before anything else, so a failed reopen leaves the link reading as
    // closed. The receiver mode itself is not changed here: the caller sets it through
    // SetLinkMode.
    bool SwitchLink(const std::string& path) override {
        CommandLink& link = m_device->Link();
        std::lock_guard lock(link.IoLock());
        link.SetOpen(false);
        HidDevice& hid = link.IsReceiverMode() ? link.CableLink() : link.ReceiverLink();
        hid.Close();
        if (!hid.Open(path, true, true, true, false))
            return false;
        link.SetOpen(true);
        return true;
    }

    void SetLinkMode(int mode) override { m_device->Link().SetLinkMode(mode); }

    void CloseLink(bool cableOnly) override {
        // Close breaks a transfer blocked on another thread; no lock is waited for.
        CommandLink& link = m_device->Link();
        // The flag drops before the handles close, so LinkOpen already reports false while they
        // are being closed.
        link.SetOpen(false);
        link.CableLink().Close();
        if (!cableOnly)
            link.ReceiverLink().Close();
    }

    // The power flag is the page row's hasBattery value, set in AdoptDeviceObject.
    bool HasBattery() const override { return m_device->GetPowerFlag() != 0; }
    bool QueryOnline() override { return m_device->IsReceiverLinkOnline() != 0; }
    void ReadPowerStatus() override { m_device->PollStatus(); }

    // The device's listener threads read the event interfaces. An interface counts as taken
    // even when the device has no listener for it, so it is not offered again.
    bool EventReaderOpen(bool receiver) const override { return m_eventKind[receiver] != 0; }
    // Index 0 is the cable link and index 1 the receiver. An interface kind of 0 is stored as -1.
    // That keeps EventReaderOpen true, but CloseEventReader only passes positive kinds to
    // CloseListener. For example, kind 0 is stored as -1, the open check reports true, and closing
    // resets the slot to 0 without calling CloseListener.
    void OpenEventReader(bool receiver, int interfaceKind, const std::string& path) override {
        m_eventKind[receiver] = interfaceKind != 0 ? interfaceKind : -1;
        m_device->OpenListener(path, interfaceKind);
    }
    void CloseEventReader(bool receiver) override {
        if (m_eventKind[receiver] > 0)
            m_device->CloseListener(m_eventKind[receiver]);
        m_eventKind[receiver] = 0;
    }

    // Only false has an effect, switching lighting sync off. True leaves the link's sync state as
    // it is.
    void SetLightingSyncPossible(bool possible) override {
        if (!possible)
            m_device->Link().SetLightingSync(false);
    }

    void OnAttached() override { m_device->OnAttached(); }
    // This always returns false, so the device list never repaints the page because of a frame.
    bool OutputFrame() override {
        // The device repaints the key buttons it lights itself.
        m_device->OutputFrame();
        return false;
    }
    bool WritesOwnFrames() const override { return m_device->WritesOwnFrames(); }
    void OnResync() override { m_device->OnResync(); }
    void OnSpareTimerA() override { m_device->OnSpareTimerA(); }
    void OnSpareTimerB() override { m_device->OnSpareTimerB(); }

    // GameLightingDevice
    void ResumeLightOutput() override { m_device->Link().SetLightingSync(false); }
    // The mode is ignored.
    void SelectPanelMode(int /*mode*/) override {}
    LightSettings GetLightSettings() const override { return m_device->GetLightSettings(); }
    void SetLightSettings(const LightSettings& settings) override {
        m_device->SetLightSettings(settings);
    }
    void SaveProfile() override { m_device->SaveProfile(); }
    // The profile is applied before the page is refreshed, so the refresh shows the applied
    // settings.
    void PushLighting() override {
        m_device->ApplyProfile();
        m_device->RefreshPage();
    }

    // MainDevice
    QWidget* Page() const override { return m_device; }
    void SetLightingControl(int status) override { m_device->SetLightingControl(status); }
    void SetWindowActive(int active) override { m_device->SetWindowActive(active); }
    void SetFunctionPage(int page) override { m_device->SetFunctionPage(page); }
    void ReloadPageTexts() override { m_device->ReloadPageTexts(); }
    QWidget* RepaintControl() const override { return m_device->GetKeyLightContainer(); }
    // Nothing happens when the link is closed. The lock covers only the reopen of the handle of
    // the current mode. The device object's own reapply runs after the lock has been released, and
    // only when the reopen succeeded.
    void ReapplyAfterResume() override {
        CommandLink& link = m_device->Link();
        if (!link.IsOpen())
            return;
        {
            std::lock_guard lock(link.IoLock());
            HidDevice& hid = link.IsReceiverMode() ? link.ReceiverLink() : link.CableLink();
            // A node the system made anew during the sleep leaves the old file dead.
            const std::string path = hid.OpenedPath();
            if (path.empty() || !hid.Open(path, true, true, true, false)) {
                link.SetOpen(false);
                return;  // gone: the watcher's next pass drops the device
            }
        }
        m_device->ReapplyAfterResume();
    }

private:
    CNorvexUSBDevice* m_device;
    DeviceSupportEntry m_identity;
    // A value of -1 means the interface is taken without a listener. A positive value is the kind
    // that was given to OpenListener.
    int m_eventKind[2] = {0, 0};  // 0: no event interface taken
};

}  // namespace

// Returns null when the widget is not the device class, when `setup.kind` is outside the page
// table, or when `setup.row` is outside the support table. The kind index also selects the row of
// the kind table.
std::unique_ptr<MainDevice> AdoptDeviceObject(QWidget* page, const DeviceSetup& setup) {
    auto* device = dynamic_cast<CNorvexUSBDevice*>(page);
    if (!device || setup.kind < 0 || setup.kind >= static_cast<int>(DevicePageTable().size()) ||
        setup.row < 0 || setup.row >= static_cast<int>(SupportTable().size()))
        return nullptr;
    const DeviceKindRow& kind = DeviceKindTable()[setup.kind];
    const DevicePageRow& pageRow = DevicePageTable()[setup.kind];
    auto adapter = std::make_unique<DeviceObjectAdapter>(device);
    device->SetPageLayout(QString::fromStdString(pageRow.pageLayoutFile));
    device->SetMainWindow(setup.mainWindow);
    device->SetKeyCount(static_cast<int>(pageRow.keyCount));
    device->SetLightCount(static_cast<int>(pageRow.lightCount));
    device->SetTypeRow(setup.kind);
    device->SetPowerFlag(static_cast<int>(pageRow.hasBattery));
    device->SetFolderName(QString::fromStdString(kind.kindName));
    device->SetPowerDisplay(setup.power);
    // The row is copied and only its role is replaced. For example, row 4 with sub 2 gives support
    // row 4 with role 2.
    DeviceSupportEntry identity = SupportTable()[setup.row];
    identity.role = static_cast<uint16_t>(setup.sub);
    adapter->SetIdentity(identity);
    device->SetLightSetIndex(kind.category);
    device->SetConfigName(QString::fromStdString(pageRow.presetBaseName));
    device->SetSelectorItem(setup.item);
    // BuildPage runs after every setter above.
    device->BuildPage();
    return adapter;
}

}  // namespace ravo
