#pragma once

#include "devices/common/model/LightRecord.h"
#include "devices/common/page/NorvexUSBDevice.h"
#include "devices/effects/EffectEngine.h"
#include "devices/keyboard/model/KeyAssignmentPair.h"
#include "devices/keyboard/model/KeyboardKeyMap.h"
#include "devices/keyboard/model/KeyboardProfiledata.h"

#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace ravo {

class CKeySetControlUI;
class KeyboardLighting;

// The device object of the 87-key RGB keyboard: its key table and LED map, the mapping of the
// program's 126 key numbers onto them, the lighting-and-system record of its on-board profiles,
// its settings, the download of key assignments and macros, its live frame and its page.
//
// Beyond the base's light lock (which here also guards the light record and the device profile
// number, written by the listener threads through HandleSyncCode), everything is used on the
// UI thread. The effect state and the keyboard light copy belong to the effect engine.
class CNorvexKeyboardDevice : public CNorvexUSBDevice {
public:
    static constexpr int kKeyNumbers = kKeyboardKeyNumbers;

    explicit CNorvexKeyboardDevice(QWidget* parent = nullptr);
    ~CNorvexKeyboardDevice() override;

    CDuiString GetClass() const override { return "NorvexKeyboardDevice"; }

    int BuildPage() override;
    int ApplyProfile() override;
    // Refreshes the picture and sends the current frame at once (the frame writer sends them
    // on its own otherwise).
    void OutputFrame() override;
    bool WritesOwnFrames() const override { return true; }
    // The lights of the current frame: while the light output is suspended, whoever drives the
    // lights sets them here; the light thread's next frame replaces them.
    void SetLight(int index, LightEntry entry) override;
    LightEntry GetLight(int index) const override;
    void OnAttached() override;
    void OnResync() override;
    // The profile's light record and its effect again; the key table is left as it is.
    void ReapplyAfterResume() override;
    void PollStatus() override;
    int IsReceiverLinkOnline() override;
    int ReloadProfile() override;
    void RefreshPage() override;
    void RepairMacroAssignments() override;
    bool RestoreDefaultProfile() override;
    std::vector<int> CollectAssignedMacros() override;
    int WriteKeyTable(int profileNumber, std::vector<KeyListEntry> assignments) override;
    int WriteCurrentKeyTable(int profileNumber) override;
    // 0 when sent, or when macro.config cannot be read or the list is empty; the number of
    // 4-byte events that do not fit plus one; -1 when the image cannot be made.
    int WriteMacros(const std::vector<int>& macroIndices) override;
    int WriteLightRecord(int profileNumber, int indexByte, int a, int b, int c) override;
    void ReloadNameLists() override;
    void SetFunctionPage(int page) override;
    void SetProfilePaths() override;
    CDuiString GetProfilePath() override;
    bool SaveProfile() override;
    void SetLightSetIndex(int index) override;
    void SetLightSettings(const LightSettings& settings) override;
    void SetAudioLightSettings(uint32_t word0, uint32_t word1, uint32_t word2) override;
    // Modes 29 and 30: the latest levels (the first 25 of `count`) and external colour.
    void FeedAudioLevels(const int32_t* levels, int count) override;
    void FeedExternalColour(const int32_t* values, int count) override;
    void SelectKey(int key) override;
    bool SelectCustomGroup(int group) override;
    bool FillCustomLights(int flag) override;
    bool PaintCustomKeys(const std::vector<int>& keys) override;
    int BuildDevicePage() override;
    // Recording: the hook's events go to the macro panel.
    void OnMacroKeyEvent(HookPlace place, unsigned keyMessage, HookKeyRecord key) override;
    void OnMacroMouseEvent(HookPlace place, unsigned mouseMessage, HookMouseRecord mouse) override;

    // The keyboard's own operations.
    void ReadKeyTables();
    void BuildKeyMaps();
    // Keeps the key map beside the profiles, for the next start to find remapped keys by.
    void RememberKeyPositions();
    int ReadLightRecord();
    // A code from a listener thread (any thread): on-board profile switches.
    void HandleSyncCode(uint32_t code);
    void SetLastListenerCode(uint32_t code) { m_lastListenerCode.store(code); }
    void RefreshKeyTexts();
    void ReloadPageTexts() override;
    void SetKeyTip(int key, const CDuiString& text);
    void SetKeyAssignment(uint32_t word0, uint32_t word1, uint32_t word2);
    void SetAssignments(const std::vector<KeyListEntry>& list);
    void SetSecondAssignments(const std::vector<KeyListEntry>& list);
    std::vector<KeyListEntry> GetAssignments() const { return m_assignments; }
    // The page's key assignment panel, or null.
    CKeySetControlUI* KeyPanel() const;
    // Takes the settings controls' states as the system settings, stores them in the profile,
    // saves it and writes the light record. 1 when all of it succeeded, else the failed step's
    // result (0 for the save); failures reach the user.
    int ApplySystemOptions();
    // Repeat rate and delay back to the shipped profile's values, then ApplySystemOptions.
    int ResetKeyRepeat();

    // Settings controls of the page.
    void SetPollingRateOption(int n);
    void SetRepeatDelayOption(int n);
    void SetWinLock(int flag);
    void SetWasd(int flag);
    void SetKey6(int flag);
    void SetRepeatRate(int value);
    void ClearRepeatInput();
    void SetRepeatInputTip();
    int GetPollingRateOption() const;
    int GetRepeatDelayOption() const;
    int GetWinLock() const;
    int GetWasd() const;
    int GetKey6() const;
    int GetRepeatRate() const;

    // State for callers and tests.
    const KeyboardKeyMap& KeyMap() const { return m_keyMap; }
    uint8_t DeviceProfileNumber() const;
    LightRecord LightRecordBlock() const;
    // The keyboard light copy: the values the light thread picks and paces its step by.
    LightSettings LightCopy() const;
    SystemStageWords SystemSettings() const { return m_system; }
    CKeyboardProfiledata& ProfileData() { return m_profile; }
    const std::vector<int>& ModeValues() const { return m_modeValues; }
    const std::vector<QString>& MacroNames() const { return m_macroNames; }
    // The language's text for a key, through the page's "text_test" label.
    CDuiString Translate(const CDuiString& key);
    // The caption of an assignment (key name, macro name, ...).
    CDuiString AssignmentText(const KeyCode& code);

    // The software lighting: effect engine, light thread and the two listeners.
    KeyboardLighting& Lighting() { return *m_lighting; }
    // The listeners by interface kind (1: listener A, 9: listener B; others are ignored).
    bool OpenListener(const std::string& path, int kind) override;
    void CloseListener(int kind) override;
    bool ReopenListener(const std::string& path, int kind);
    // Starts the light thread, stopping a running one first.
    void StartLightThread();
    // Stops the light thread, the frame writer and both listeners, each within its limit.
    void StopWorkerThreads();
    // Modes the keyboard draws itself: the frames then only update the page.
    static bool ModeIsDeviceDriven(int mode);

    // Brings the key picture up to the current frame: only keys whose colour changed are
    // repainted. The page does this itself while it is shown, at most once per screen refresh.
    void RefreshPicture();
    // Any thread: a frame was published; the shown picture follows it on the UI thread.
    void PictureFrameReady();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ShowNewFrame();
    void SelectNumberedOption(const char* prefix, int n);
    int SelectedNumberedOption(const char* prefix) const;
    static std::vector<KeyAssignmentPair> PairsOf(const std::vector<KeyListEntry>& list);

    KeyTableImage m_keyTableImage{};
    KeyTableImage m_ledMapImage{};
    KeyboardKeyMap m_keyMap;
    // Guarded by the light lock. The light copy itself lives in the effect engine.
    struct PreviousLightBlock {
        uint8_t profileNumber = 0;
        LightSettings copy;
    } m_previousLightBlock;
    uint8_t m_deviceProfileNumber = 0;
    LightRecord m_lightRecord{};

    std::vector<KeyListEntry> m_assignments;
    std::vector<KeyListEntry> m_secondAssignments;
    SystemStageWords m_system{};
    CKeyboardProfiledata m_profile;
    QPointer<QWidget> m_keyPanel;
    QPointer<QWidget> m_macroPanel;
    std::atomic<uint32_t> m_lastListenerCode{0};
    // The picture: follows published frames while the page is shown; the frame it last showed.
    // The timer holds a refresh back to the screen's pace.
    QTimer m_pictureTimer;
    QElapsedTimer m_pictureClock;
    int m_picturePeriodMs = 16;
    std::atomic<bool> m_pictureVisible{false};  // set on the UI thread, read by any
    // Set by the first frame after a refresh (which posts the one hand-over), cleared by the
    // refresh: frames published in between post nothing.
    std::atomic<bool> m_pictureRequested{false};
    effects::LightBuffer m_pictureLights{};
    uint64_t m_pictureGeneration = 0;
    bool m_pictureShown = false;
    // Last member: its threads stop before anything they use goes away.
    std::unique_ptr<KeyboardLighting> m_lighting;
};

}  // namespace ravo
