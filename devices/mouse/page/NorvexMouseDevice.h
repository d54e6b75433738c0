#pragma once

#include "devices/common/page/NorvexUSBDevice.h"
#include "devices/effects/LightOverrides.h"
#include "devices/effects/LightSequencePlayer.h"
#include "devices/mouse/model/MouseEffects.h"
#include "devices/mouse/model/MouseProfiledata.h"
#include "devices/mouse/model/MouseSettings.h"
#include "devices/mouse/page/ShootControlUI.h"
#include "devices/workers/ListenerThread.h"
#include "threads/WorkerThread.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace ravo {

class CKeySetControlUI;

// The device object of the mouse, by cable or through its receiver: 11 buttons assigned through
// the key panel (macros through the macro panel), five DPI stages with their colours, the
// polling rate and pointer settings, and the lighting, all carried to the mouse in the 71-byte
// settings record of its on-board profile. The mouse runs its lighting itself: the light
// thread only previews it on the page.
//
// Threads: everything runs on the UI thread except the light thread (steps the preview into the
// light buffer) and the two listeners (hand sync codes and resync requests to the UI thread;
// a click reaction is triggered on the listener's thread under m_mouseLock). Lock order:
// m_mouseLock, then m_overrideLock or m_sequenceLock, then the base's m_lightLock.
class CNorvexMouseDevice : public CNorvexUSBDevice, public IShootWriter {
public:
    static constexpr int kMouseLights = 15;
    static constexpr int kResyncTimer = 1002;
    static constexpr int kResyncDelayMs = 50;
    static constexpr int kListenerKindCable = 2;
    static constexpr int kListenerKindReceiver = 6;
    static constexpr std::chrono::milliseconds kTick{2};
    static constexpr std::chrono::milliseconds kSuspendedWait{50};
    static constexpr std::chrono::milliseconds kStopLimit{1000};

    explicit CNorvexMouseDevice(QWidget* parent = nullptr);
    ~CNorvexMouseDevice() override;

    CDuiString GetClass() const override { return "NorvexMouseDevice"; }

    int BuildPage() override;
    int BuildDevicePage() override;
    int ApplyProfile() override;
    void OutputFrame() override;
    void OnAttached() override;
    void OnResync() override;
    void ReapplyAfterResume() override;
    int IsReceiverLinkOnline() override;
    int ReloadProfile() override;
    void RefreshPage() override;
    void ReloadPageTexts() override { RefreshPage(); }
    void RepairMacroAssignments() override;
    bool RestoreDefaultProfile() override;
    std::vector<int> CollectAssignedMacros() override;
    int WriteKeyTable(int profileNumber, std::vector<KeyListEntry> assignments) override;
    int WriteCurrentKeyTable(int profileNumber) override;
    int WriteMacros(const std::vector<int>& macroIndices) override;
    // 1 when the mouse took the record; otherwise the failed command's result, 0 when the link
    // is closed or the receiver reports the mouse off line (nothing is sent then).
    int WriteLightRecord(int profileNumber, int indexByte, int a, int b, int c) override;
    void ReloadNameLists() override;
    void SetFunctionPage(int page) override;
    void SetProfilePaths() override;
    CDuiString GetProfilePath() override;
    bool SaveProfile() override;
    void SetLightSettings(const LightSettings& settings) override;
    void SelectKey(int key) override;
    bool OpenListener(const std::string& path, int kind) override;
    void CloseListener(int kind) override;
    bool ReopenListener(const std::string& path, int kind);
    void OnMacroKeyEvent(HookPlace place, unsigned keyMessage, HookKeyRecord key) override;
    void OnMacroMouseEvent(HookPlace place, unsigned mouseMessage, HookMouseRecord mouse) override;

    // Reading the mouse.
    void ReadKeyTables();
    // The active record; the record block keeps its content when it cannot be read. Returns
    // the mouse's profile number.
    int ReadRecord();
    // An on-board profile (0x10nn) or profile and stage (0x11sn) change; from another thread
    // it is handed to the UI thread.
    void HandleSyncCode(uint32_t code);
    // Any thread: in the reactive mode every light flashes.
    void TriggerAllReactions();

    // DPI stages and the settings controls.
    void SelectDpiStage(int stage);
    std::vector<DpiStage> GetDpiStages() const { return m_dpiStages; }
    void SetDpiStages(const std::vector<DpiStage>& stages);
    uint32_t GetDpiColour(int stage) const;
    void SetDpiColour(int stage, uint32_t argb);
    void SetDpiStageEnabled(int stage, bool enabled);
    bool IsDpiStageEnabled(int stage) const;
    void SetDpiSlider(int stage, int position);
    int GetDpiSlider(int stage) const;
    // The slider position of the DPI typed in "DPI_edit_" stage; -1 while the mouse has not told
    // its DPI step, or without the edit.
    int DpiEditToSlider(int stage) const;
    void SelectPollingRateOption(int option);
    int SelectedPollingRateOption() const;
    void SetSystemWords(uint32_t w0, uint32_t w1, uint32_t w2);
    SystemWords GetSystemWords() const { return m_systemWords; }
    int GetPointerSpeed() const;
    int GetPointerPrecision() const;
    int GetScrollPage() const;
    int GetScrollSpeed() const;
    int GetDoubleClick() const;
    int GetDoubleClickMax() const;
    void SetScroll(int flag, int speed);
    void SelectSettingsPage(int page);

    // What the page's controls do (UI thread): each stores the change in the profile, saves it
    // and writes the record. True when all of that succeeded (failures reach the user).
    bool ApplyDpiSlider(int stage);
    bool ApplyDpiEdit(int stage);
    bool ApplyDpiStageEnabled(int stage);
    bool ApplyActiveStage(int stage);
    bool ApplyPollingRate(int option);
    bool ApplyPointerSettings();
    // A colour chosen for a stage: shown on "DPI_color_option_" stage, stored, written.
    bool ApplyDpiColour(int stage, uint32_t argb);
    // Opens the colour picker for "DPI_color_option_" stage; the picker's OK applies the colour
    // with ApplyDpiColour. False when no colour was chosen.
    bool PickDpiColour(int stage);
    // The record with the profile's settings, as the main window writes it (profile 0, the
    // screen size).
    int WriteSettings();
    // The four guns of the user folder as one shooting image, written with command 0x17: 1, the
    // failed command's result, or 0 when the guns' files make no image (`error` says why) or
    // the link is closed.
    int32_t WriteShootData(QString* error) override;

    // Buttons.
    void SetKeyTip(int key, const CDuiString& text);
    void RefreshKeyTexts();
    std::vector<KeyListEntry> GetAssignments() const { return m_assignments; }
    void SetAssignments(const std::vector<KeyListEntry>& list);
    void SetKeyAssignment(uint32_t word0, uint32_t word1, uint32_t word2);
    void SetSecondAssignments(const std::vector<KeyListEntry>& list);
    CKeySetControlUI* KeyPanel() const;
    CDuiString Translate(const CDuiString& key);
    CDuiString AssignmentText(const KeyCode& code);

    void SetLogoLight(int index) { m_logoLight = index; }
    void RefreshLogoTip();

    // State for callers and tests.
    mouse::SensorInfo Sensor() const { return mouse::SensorFromDeviceInfo(m_deviceInfo); }
    const mouse::ButtonMap& ButtonMap() const { return m_buttonMap; }
    mouse::Record RecordBlock() const { return m_record; }
    uint8_t DeviceProfileNumber() const { return m_deviceProfileNumber; }
    CMouseProfiledata& ProfileData() { return m_profile; }
    const std::vector<int>& ModeValues() const { return m_modeValues; }
    std::array<uint8_t, kMouseLights> Reactions() const;
    uint64_t Steps() const { return m_steps.load(std::memory_order_relaxed); }
    bool ListenerOpen(int kind) const;

    void StartLightThread();
    StopResult StopLightThread();

private:
    // Hands a listener's events to the device; one per listener.
    class ListenerAdapter : public ListenerHost {
    public:
        ListenerAdapter(CNorvexMouseDevice& device, bool reacts)
            : m_device(device), m_reacts(reacts) {}
        void RequestResync() override;
        void HandleSyncCode(uint16_t code) override;

    private:
        CNorvexMouseDevice& m_device;
        const bool m_reacts;
    };

    // A wireless link must be open and report the mouse on line; a cable link must be open.
    bool LinkUsable();
    // The shooting panel, where the page has one: the mouse's folders, its guns restored where
    // broken, gun 1 and bullet 1 shown, and this device as its writer.
    void BindShootPanel();
    void RunLightThread(StopEvent& stop);
    void SetLightCopy(const LightSettings& copy, bool restart);
    QWidget* Numbered(const char* prefix, int n) const;
    // Store the stages in the profile, save it and write the record.
    bool StoreStagesAndWrite();
    bool SaveAndWrite();
    static std::vector<KeyAssignmentPair> PairsOf(const std::vector<KeyListEntry>& list);

    CMouseProfiledata m_profile;
    KeyTableImage m_keyTableImage{};
    mouse::ButtonMap m_buttonMap{};
    uint8_t m_deviceProfileNumber = 0;
    mouse::Record m_record{};
    std::vector<KeyListEntry> m_assignments;
    std::vector<KeyListEntry> m_secondAssignments;
    std::vector<DpiStage> m_dpiStages;
    SystemWords m_systemWords{};
    uint8_t m_scrollPage = 0;
    uint8_t m_scrollSpeed = 0;
    int m_logoLight = -1;
    uint32_t m_logoColour = 0;  // shown on the logo control
    QPointer<QWidget> m_keyPanel;
    QPointer<QWidget> m_macroPanel;
    QPointer<QWidget> m_tipControl;
    QPointer<QWidget> m_shootPanel;
    QPointer<QWidget> m_logoControl;
    QPointer<QWidget> m_previewContainer;
    std::vector<QPointer<CDeviceKeyButtonUI>> m_areaLights;

    // Guarded by m_mouseLock: the light copy the light thread steps by and its effects.
    mutable std::mutex m_mouseLock;
    LightSettings m_lightCopy{};
    effects::MouseEffects m_effects;
    std::mutex m_overrideLock;
    std::vector<effects::LightOverride> m_overrides;  // guarded by m_overrideLock
    std::mutex m_sequenceLock;
    std::vector<effects::SequenceStep> m_sequence;  // guarded by m_sequenceLock
    int32_t m_sequenceCursor = 0;                   // guarded by m_sequenceLock
    std::atomic<uint64_t> m_steps{0};

    ListenerAdapter m_hostA{*this, true};
    ListenerAdapter m_hostB{*this, false};
    ListenerThread m_listenerA{kListenerKindB, m_hostA};
    ListenerThread m_listenerB{kListenerKindB, m_hostB};
    // Last member: stopped before anything it uses goes away.
    WorkerThread m_lightThread;
};

}  // namespace ravo
