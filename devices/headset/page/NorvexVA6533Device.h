#pragma once

#include "devices/headset/model/HeadsetLighting.h"
#include "devices/headset/model/Va6533Profiledata.h"
#include "devices/headset/page/HeadsetAudio.h"
#include "devices/pad/page/NorvexPadLightingDevice.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

namespace ravo {

class CVoice6533ControlUI;
class CMagicControlUI;

// The device object of the USB headset: 13 lights driven with the mouse pad's lighting (its own
// wave) and sent as HID output reports, status on the headset, and its audio settings
// (microphone and monitor, a ten-band equaliser with presets and user presets, the voice
// changer) through the audio library loaded at run time.
//
// Threads: everything runs on the UI thread (audio included) except the shared lighting's
// threads; the link's I/O lock is taken alone.
class CNorvexVA6533Device : public CNorvexPadLightingDevice {
public:
    static constexpr int kHeadsetLights = 13;
    static constexpr int kUserEqType = 13;
    static constexpr int kBandCount = 10;
    // A light report the headset does not take within this ends the frame; frames then rest
    // for kFailedFrameRest, so a stalled headset does not hold the UI thread every tick.
    static constexpr uint32_t kReportTimeoutMs = 20;
    static constexpr std::chrono::milliseconds kFailedFrameRest{500};

    using Record = LightRecord;

    explicit CNorvexVA6533Device(QWidget* parent = nullptr);

    CDuiString GetClass() const override { return "NorvexVA6533Device"; }

    int BuildPage() override;
    int BuildDevicePage() override;
    void OutputFrame() override;
    void OnAttached() override;
    void ReapplyAfterResume() override;
    void PollStatus() override;
    int ReloadProfile() override;
    void RefreshPage() override;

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

    HeadsetAudioSettings AudioSettings() const { return m_audioSettings; }
    const std::vector<int32_t>& EqValues() const { return m_eqValues; }
    const std::vector<QString>& UserEqNames() const { return m_userEqNames; }
    CVa6533Profiledata& ProfileData() { return m_profile; }
    CVoice6533ControlUI* VoicePanel() const;
    CMagicControlUI* MagicPanel() const;
    const std::array<uint8_t, 6>& Status() const { return m_status; }
    uint64_t FramesSent() const { return m_framesSent; }

protected:
    CBasicProfiledata& LightingProfile() override { return m_profile; }
    // The audio settings come from the restored file too.
    void ApplyRestoredDefaults() override { ReloadProfile(); }

private:
    void ShowAudioAvailability();
    // Writes "Enable_EQ_GFX" = 1 and the band values (sliders follow); false when any failed.
    bool ApplyBands(const std::vector<int32_t>& values);
    void ShowBands();
    void StoreAudioSettings();
    // A failed audio write: the user is told, the panel shows the stored settings again.
    void AudioWriteFailed(const char* what);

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
};

}  // namespace ravo
