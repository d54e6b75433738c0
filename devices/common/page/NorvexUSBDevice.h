#pragma once

#include "app/toolkit/ControlUI.h"
#include "app/toolkit/DuiString.h"
#include "app/toolkit/Notify.h"
#include "device/discovery/DeviceCatalogue.h"
#include "device/protocol/CommandLink.h"
#include "devices/common/model/LightRecord.h"
#include "devices/effects/LightEntry.h"
#include "panels/DeviceHook.h"
#include "profile/ProfileRecords.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ravo {

class CBasicProfiledata;
class CDeviceKeyButtonUI;
class CLightControlUI;

// A connected device: at once its page (a container control of the main window's device area)
// and the owner of what the program knows about it - its command links, the run-time copy of
// its settings, the light buffer effects draw into, its profile data and the page controls.
// The operations are virtual with neutral base bodies, so callers never test the device kind.
//
// Threads: everything runs on the UI thread except the lighting, which the light thread runs.
// A device with software lighting keeps its effect state, overrides and sequence in its effect
// engine, which guards them itself; the light buffer here is handed over under m_lightLock:
// SetLight (light thread or synchronised lighting worker) holds it for each write, OutputFrame
// for each frame's copy. Nothing else is called while it is held.
class CNorvexUSBDevice : public CControlT<QWidget>, public INotifyUI {
public:
    explicit CNorvexUSBDevice(QWidget* parent = nullptr);
    ~CNorvexUSBDevice() override;

    CDuiString GetClass() const override { return "NorvexUSBDevice"; }

    // The toolkit's notifications of the window; only those of controls of this page are
    // handed to the notify pump.
    void Notify(TNotifyUI& msg) override;
    // Sub-notifiers of the pump (none by default).
    void AddPumpTarget(INotifyUI* target);
    void RemovePumpTarget(INotifyUI* target);

    // 1..46: the device operations.
    virtual int BuildPage();
    virtual int ApplyProfile() { return 0; }
    virtual void StepOff();
    virtual void OutputFrame();
    // True when a thread of the device's own sends its frames (OutputFrame is then only needed
    // for a frame at once).
    virtual bool WritesOwnFrames() const { return false; }
    virtual void SetLight(int index, LightEntry entry);
    virtual LightEntry GetLight(int index) const;
    virtual void OnAttached() {}
    // After the machine's sleep, on an open link: sends the current profile's settings again.
    virtual void ReapplyAfterResume() {}
    virtual void OnResync() {}
    virtual void OnSpareTimerA() {}
    virtual void OnSpareTimerB() {}
    virtual void PollStatus() {}
    virtual int IsReceiverLinkOnline() { return 1; }
    virtual int ReloadProfile() { return 0; }
    virtual void RefreshPage() {}
    // The language changed: texts the page builds itself are made again.
    virtual void ReloadPageTexts() {}
    virtual void RepairMacroAssignments() {}
    // False (the user told, the profile as it was) when the defaults could not be taken.
    virtual bool RestoreDefaultProfile() { return true; }
    virtual std::vector<int> CollectAssignedMacros() { return {}; }
    // The writes return their real result: 1 (0 for WriteMacros) when the device took it,
    // otherwise why not (a command result, or the values below); a failed transfer has been
    // reported to the user.
    virtual int WriteKeyTable(int profileNumber, std::vector<KeyListEntry> assignments);
    virtual int WriteCurrentKeyTable(int profileNumber);
    virtual int WriteMacros(const std::vector<int>& macroIndices);
    virtual int WriteLightRecord(int profileNumber, int indexByte, int a, int b, int c);
    // WriteMacros: the keyboard did not take the macro image (-1 means the image could not be
    // made, a positive count that the macros do not fit).
    static constexpr int kMacroTransferFailed = -2;
    virtual void ReloadNameLists() {}
    virtual void SetKeyGroupMap(const std::map<int, int>& map);
    virtual void SetFunctionPage(int page);
    virtual int GetFunctionPage() const { return m_functionPage; }
    virtual void SetProfilePaths() {}
    virtual CDuiString GetProfilePath() { return {}; }
    // False (and the user told) when the profile file could not be written.
    virtual bool SaveProfile() { return true; }
    virtual void SetLightSetIndex(int index) { m_lightSetIndex = index; }
    virtual int GetLightSetIndex() const { return m_lightSetIndex; }
    virtual void SetLightSettings(const LightSettings& settings);
    virtual void SetAudioLightSettings(uint32_t word0, uint32_t word1, uint32_t word2);
    virtual AudioLightWords ReadAudioLightSettings(int reserved);
    virtual void SelectKey(int key) { m_selectedKey = key; }
    // Custom per-key colours (devices that have them): the lighting panel's group chosen, every
    // light painted with the chosen colour (flag 1) or black (0), keys painted with it. False
    // when the device did not take the colours (the user has been told).
    virtual bool SelectCustomGroup(int group) {
        (void)group;
        return true;
    }
    virtual bool FillCustomLights(int flag) {
        (void)flag;
        return true;
    }
    virtual bool PaintCustomKeys(const std::vector<int>& keys) {
        (void)keys;
        return true;
    }
    // Hook messages of macro recording routed to this page (UI thread).
    virtual void OnMacroKeyEvent(HookPlace place, unsigned keyMessage, HookKeyRecord key) {
        (void)place;
        (void)keyMessage;
        (void)key;
    }
    virtual void OnMacroMouseEvent(HookPlace place, unsigned mouseMessage, HookMouseRecord mouse) {
        (void)place;
        (void)mouseMessage;
        (void)mouse;
    }
    virtual void FeedAudioLevels(const int32_t* levels, int count);
    virtual void FeedExternalColour(const int32_t* values, int count);

    // 47, 48: the class's own page binding, and the light settings.
    virtual int BuildDevicePage();
    // The device's event-interface listeners by interface kind; devices without them ignore
    // these.
    virtual bool OpenListener(const std::string& path, int kind) {
        (void)path;
        (void)kind;
        return false;
    }
    virtual void CloseListener(int kind) { (void)kind; }
    LightSettings GetLightSettings() const { return m_lightSettings; }

    // Setters the device list and the main window call while attaching and running.
    void SetPageLayout(const CDuiString& path) { m_pageLayout = path; }
    void SetMainWindow(QWidget* window) { m_mainWindow = window; }
    void SetKeyCount(int count);
    void SetLightCount(int count);
    void SetTypeRow(int row) { m_typeRow = row; }
    void SetPowerFlag(int flag);
    void SetProfileName(const CDuiString& name) { m_profileName = name; }
    void SetConfigName(const CDuiString& name) { m_configName = name; }
    void SetFolderName(const CDuiString& name) { m_folderName = name; }
    void SetPowerDisplay(QWidget* display);
    // Keeps a copy of the slot the device was attached to; the kind is its type code, the
    // sub-kind its interface role.
    void SetDeviceSlot(const DeviceSlot& slot);
    const DeviceSlot& GetDeviceSlot() const { return m_deviceSlot; }
    // The type code and second code directly (devices made without a slot, tests).
    void SetDeviceKinds(int kind, int subKind);
    void SetSelectorItem(QWidget* item) { m_selectorItem = item; }
    void SetSelectedKey(int key) { m_selectedKey = key; }
    void SetLightingControl(int flag);
    void SetWindowActive(int flag) { m_windowActive.store(flag); }
    void SetStatusPollSuspended(int flag);

    QWidget* GetMainWindow() const { return m_mainWindow; }
    QWidget* GetKeyLightContainer() const { return m_keyLightContainer; }
    QWidget* GetSelectorItem() const { return m_selectorItem; }
    QWidget* GetPowerDisplay() const { return m_powerDisplay; }
    int GetPowerFlag() const { return m_powerFlag; }
    int GetStatusPollSuspended() const { return m_statusPollSuspended; }
    int GetKeyCount() const { return m_keyCount; }
    int GetLightCount() const { return m_lightCount; }
    int GetTypeRow() const { return m_typeRow; }
    int GetDeviceKind() const { return m_deviceKind; }
    int GetDeviceSubKind() const { return m_deviceSubKind; }
    int GetLightingControl() const { return m_lightingControl.load(); }
    int GetWindowActive() const { return m_windowActive.load(); }
    int GetSelectedKey() const { return m_selectedKey; }
    CDuiString GetPageLayout() const { return m_pageLayout; }
    CDuiString GetProfileName() const { return m_profileName; }
    CDuiString GetConfigName() const { return m_configName; }
    CDuiString GetFolderName() const { return m_folderName; }

    // Folders and files of the device (paths end with "/").
    CDuiString DefaultDataFolder() const;
    CDuiString DefaultProfilePath() const;
    CDuiString UserFolder() const;

    CommandLink& Link() { return m_link; }
    CommandLink& ListenerLink() { return m_listenerLink; }
    const std::array<uint8_t, 34>& DeviceInfo() const { return m_deviceInfo; }

    // The page's lighting panel, or null.
    CLightControlUI* LightPanel() const;

    CDeviceKeyButtonUI* KeyButton(int key) const;
    CDeviceKeyButtonUI* LightButton(int light) const;
    std::map<int, int> KeyPositionMap() const { return m_keyPositionMap; }
    std::map<int, int> LedMap() const { return m_ledMap; }
    std::map<int, int> KeyGroupMap() const { return m_keyGroupMap; }

protected:
    // Tells the user through the main window (when it shows notices) and the debug stream.
    void ReportFailure(const char* languageKey, const QString& detail);
    // The profile file of the chosen profile (the list's selected one until the profile panel
    // names one) and the light-list file, in the user folder.
    void PointProfileAtFiles(CBasicProfiledata& profile);
    // Saves the profile file; a failure is told to the user.
    bool SaveProfileFile(CBasicProfiledata& profile);
    // Paints every bound light button white, as a page shows before the first frame.
    void PaintButtonWhite(CDeviceKeyButtonUI* button);
    // Binds a key or light button by its name and user data ("key_N", "light_N").
    void BindButton(QWidget* control, bool lightByName);
    // Copies the light buffer for a frame (UI thread; no allocation) and updates the page.
    // Returns the number of lights copied into m_frameLights.
    size_t CopyLightsAndPreview();
    // The tab layouts, looked up once.
    void FindTabs();
    // Fills the light name lists and mode values from the default and the user light files;
    // the area names only where the device has areas.
    void LoadLightNames(bool withAreas);
    // The profile panel (for profiles of the kind) names the profile the device uses: the
    // list's selected one.
    void BindProfilePanel(int profileKind);

    CommandLink m_link;
    CommandLink m_listenerLink;
    std::array<uint8_t, 34> m_deviceInfo{};
    QPointer<QWidget> m_lightPanel;
    QPointer<QWidget> m_profilePanel;
    QPointer<QWidget> m_keyLightContainer;
    QPointer<QWidget> m_selectorItem;
    QPointer<QWidget> m_powerDisplay;
    QPointer<QWidget> m_functionTabs;
    QPointer<QWidget> m_keyFunctionTabs;
    CDuiString m_pageLayout;
    QPointer<QWidget> m_mainWindow;
    CDuiString m_profileName;
    CDuiString m_configName;
    CDuiString m_folderName;
    int m_deviceKind = 0;
    int m_deviceSubKind = 0;
    int m_keyCount = 0;
    int m_lightCount = 0;
    int m_typeRow = -1;
    int m_selectedKey = -1;
    int m_functionPage = 1;
    bool m_tabsLooked = false;
    std::vector<QPointer<CDeviceKeyButtonUI>> m_keyButtons;
    std::vector<QPointer<CDeviceKeyButtonUI>> m_lightButtons;
    std::map<int, int> m_keyPositionMap;
    std::map<int, int> m_ledMap;
    std::map<int, int> m_keyGroupMap;

    // Guarded by m_lightLock: the light buffer.
    mutable std::mutex m_lightLock;
    std::vector<LightEntry> m_lights;

    // UI thread only: the copy a frame is built from (sized with the light count).
    std::vector<LightEntry> m_frameLights;

    LightSettings m_lightSettings{};
    AudioLightWords m_audioLightSettings{};

    std::atomic<int> m_lightingControl{1};
    std::atomic<int> m_windowActive{1};

    // Name lists (ReloadNameLists).
    std::vector<QString> m_areaLightNames;
    std::vector<QString> m_defaultLightNames;
    std::vector<int> m_defaultLightVisible;
    std::vector<QString> m_userLightNames;
    std::vector<QString> m_macroNames;
    std::vector<int> m_modeValues;

    int m_powerFlag = 0;
    int m_statusPollSuspended = 0;
    DeviceSlot m_deviceSlot;
    int m_lightSetIndex = 0;

private:
    std::vector<INotifyUI*> m_pumpTargets;
};

}  // namespace ravo
