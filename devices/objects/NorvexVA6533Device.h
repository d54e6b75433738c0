#pragma once

#include "devices/effects/HeadsetLighting.h"
#include "devices/effects/LightOverrides.h"
#include "devices/effects/LightSequencePlayer.h"
#include "devices/objects/HeadsetAudio.h"
#include "devices/objects/NorvexUSBDevice.h"
#include "devices/workers/ListenerThread.h"
#include "profile/Va6533Profiledata.h"
#include "threads/WorkerThread.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace ravo {

class CVoice6533ControlUI;
class CMagicControlUI;

// The device object of the USB headset: 13 lights driven with the mouse pad's effects and sent
// as HID output reports, a lighting record and status on the headset, and its audio settings
// (microphone and monitor, a ten-band equaliser with presets and user presets, the voice
// changer) through the audio library loaded at run time.
//
// Threads: everything runs on the UI thread (audio included) except the light thread, which
// steps the effects into the light buffer. Lock order: m_recordLock, then m_overrideLock or
// m_sequenceLock, then the base's m_lightLock; the link's I/O lock is taken alone.
class CNorvexVA6533Device : public CNorvexUSBDevice, private ListenerHost {
public:
    static constexpr int kHeadsetLights = 13;
    static constexpr size_t kRecordLength = 21;
    static constexpr size_t kReadLength = 26;
    static constexpr uint32_t kRecordStride = 64;
    static constexpr int kProfileCount = 4;
    static constexpr int kResyncTimer = 1002;
    static constexpr int kResyncDelayMs = 500;
    static constexpr int kUserEqType = 13;
    static constexpr int kBandCount = 10;
    // A light report the headset does not take within this ends the frame; frames then rest
    // for kFailedFrameRest, so a stalled headset does not hold the UI thread every tick.
    static constexpr uint32_t kReportTimeoutMs = 20;
    static constexpr std::chrono::milliseconds kFailedFrameRest{500};
    static constexpr std::chrono::milliseconds kTick{2};
    static constexpr std::chrono::milliseconds kSuspendedWait{50};
    static constexpr std::chrono::milliseconds kStopLimit{1000};

    using Record = std::array<uint8_t, kRecordLength>;
    enum RecordByte : size_t {
        kProfileByte = 0,
        kModeByte = 1,
        kBrightnessByte = 2,
        kSpeedByte = 3,
        kDirectionByte = 4,
        kMultiColourByte = 5,
        kRedByte = 6,
        kGreenByte = 7,
        kBlueByte = 8,
    };

    explicit CNorvexVA6533Device(QWidget* parent = nullptr);
    ~CNorvexVA6533Device() override;

    CDuiString GetClass() const override { return "NorvexVA6533Device"; }

    int BuildPage() override;
    int BuildDevicePage() override;
    int ApplyProfile() override;
    void OutputFrame() override;
    void OnAttached() override;
    void OnResync() override;
    void ReapplyAfterResume() override;
    void PollStatus() override;
    int ReloadProfile() override;
    void RefreshPage() override;
    void ReloadPageTexts() override { RefreshPage(); }
    bool RestoreDefaultProfile() override;
    int WriteLightRecord(int profileNumber, int indexByte, int a, int b, int c) override;
    void ReloadNameLists() override;
    void SetProfilePaths() override;
    CDuiString GetProfilePath() override;
    bool SaveProfile() override;
    void SetLightSettings(const LightSettings& settings) override;
    bool OpenListener(const std::string& path, int kind) override;
    void CloseListener(int kind) override;

    // Audio: each writes through the library and stores and saves only what it took.
    void InitAudio();
    void ReadAudioState();
    bool SelectEqType(int type);
    bool SetEqBand(int band);
    bool SelectUserEq();
    // 1 when saved, 0 when refused (no name and no selection, a 21st name, a name in use).
    int SaveUserEq();
    bool DeleteUserEq();
    bool SetMicVolume();
    bool ToggleMicMute();
    bool SetMonitorVolume();
    bool ToggleMonitorMute();
    bool ToggleVoiceChanger();
    bool SelectVoice(int voice);
    bool AudioAvailable() const { return m_audioAvailable; }
    bool VoiceChangerAvailable() const { return m_voiceChangerAvailable; }

    int ReadRecord();
    void StartLightThread();
    StopResult StopLightThread();

    Record CurrentRecord() const;
    HeadsetAudioSettings AudioSettings() const { return m_audioSettings; }
    const std::vector<int32_t>& EqValues() const { return m_eqValues; }
    const std::vector<QString>& UserEqNames() const { return m_userEqNames; }
    CVa6533Profiledata& ProfileData() { return m_profile; }
    CVoice6533ControlUI* VoicePanel() const;
    CMagicControlUI* MagicPanel() const;
    const std::array<uint8_t, 6>& Status() const { return m_status; }
    uint64_t Steps() const { return m_steps.load(std::memory_order_relaxed); }
    uint64_t FramesSent() const { return m_framesSent; }

private:
    bool ReadRecordBytes(Record& record);
    void RunLightThread(StopEvent& stop);
    void BindProfilePanel();
    void ShowAudioAvailability();
    // Writes "Enable_EQ_GFX" = 1 and the band values (sliders follow); false when any failed.
    bool ApplyBands(const std::vector<int32_t>& values);
    void ShowBands();
    void StoreAudioSettings();
    // A failed audio write: the user is told, the panel shows the stored settings again.
    void AudioWriteFailed(const char* what);
    // ListenerHost
    void RequestResync() override;
    void HandleSyncCode(uint16_t code) override { (void)code; }

    CVa6533Profiledata m_profile;
    QPointer<QWidget> m_voicePanel;
    QPointer<QWidget> m_magicPanel;
    HeadsetAudioSettings m_audioSettings{};
    std::vector<int32_t> m_eqValues;
    std::vector<QString> m_userEqNames;
    HeadsetAudio* m_audio = nullptr;  // program-wide, loaded once
    bool m_audioAvailable = false;
    bool m_voiceChangerAvailable = false;
    QString m_audioReason;
    std::array<uint8_t, 6> m_status{};

    // UI thread: the frame being sent and the last one the headset took.
    effects::HeadsetReports m_reports{};
    effects::HeadsetReports m_sentReports{};
    bool m_sentValid = false;
    uint64_t m_framesSent = 0;
    std::chrono::steady_clock::time_point m_framesRestUntil{};

    // Guarded by m_recordLock: the record and the effects the light thread steps.
    mutable std::mutex m_recordLock;
    Record m_record{};
    bool m_recordRead = false;
    std::mutex m_overrideLock;
    std::vector<effects::LightOverride> m_overrides;  // guarded by m_overrideLock
    std::mutex m_sequenceLock;
    std::vector<effects::SequenceStep> m_sequence;  // guarded by m_sequenceLock
    int32_t m_sequenceCursor = 0;                   // guarded by m_sequenceLock
    effects::HeadsetEffects m_effects;
    std::atomic<uint64_t> m_steps{0};
    ListenerThread m_listener{kListenerKindB, *this};
    // Last member: stopped before anything it uses goes away.
    WorkerThread m_lightThread;
};

}  // namespace ravo
