/*
 * Drives the headset page: lighting, status and frames extend the pad lighting base, and the audio
 * side sits on top. Building the page loads or reuses one process-wide HeadsetAudio and picks
 * devices. It then writes a default for any property the library cannot read, and pulls the
 * current values into m_audioSettings. The volume, mute and voice actions write to the library
 * first, and only on success update m_audioSettings, store it in the profile and save. A failed
 * write shows a notice and redraws the page. Profile reloads refill the settings, the band cache
 * and the user preset names, and RefreshPage pushes them to both panels.
 */
#include "devices/headset/page/NorvexVA6533Device.h"

#include "app/toolkit/ControlOps.h"
#include "app/toolkit/ControlTimers.h"
#include "app/toolkit/WindowUI.h"
#include "device/protocol/KeyboardCommands.h"
#include "devices/common/model/LightChoice.h"
#include "devices/common/page/DeviceNotices.h"
#include "devices/common/page/PowerDisplay.h"
#include "devices/headset/page/Voice6533ControlUI.h"
#include "panels/DeviceKeyButtonUI.h"
#include "panels/DeviceProfileUI.h"
#include "panels/LightControlUI.h"
#include "profile/DataFolders.h"
#include "profile/JsonFiles.h"
#include "threads/ObjectThread.h"

#include <QLoggingCategory>

#include <algorithm>

namespace ravo {

Q_DECLARE_LOGGING_CATEGORY(lcDevices)

namespace {

using Flow = HeadsetAudio::Flow;

// These are text keys for failure notices. The reasons below are handed to the panels together
// with their availability flags.
constexpr char kNoticeAudioFailed[] = "message_text_audio_write_failed";
constexpr char kNoticeAudioInitFailed[] = "message_text_audio_init_failed";
constexpr char kNoticeAudioFeaturesFailed[] = "message_text_audio_features_failed";
constexpr char kReasonNoLibrary[] = "headset_audio_no_library";
constexpr char kReasonNoDevice[] = "headset_audio_no_device";
constexpr char kReasonNoVoiceChanger[] = "headset_voice_changer_unavailable";

// Zero-based band index to the library property name: band 0 becomes "EQ_Slider1" and band 9
// becomes "EQ_Slider10".
QByteArray BandName(int band) {
    return "EQ_Slider" + QByteArray::number(band + 1);
}

// The library stays loaded for the program's life; one headset at a time uses it.
HeadsetAudio& SharedAudio() {
    static HeadsetAudio audio;
    return audio;
}

}  // namespace

const CNorvexPadLightingDevice::Traits kHeadsetTraits{7, "va6533_device_key_light", "headset",
                                                      "ravo-hs-light",
                                                      effects::HeadsetEffects::kHeadsetWave};

CNorvexVA6533Device::CNorvexVA6533Device(QWidget* parent)
    : CNorvexPadLightingDevice(parent, kHeadsetTraits) {
    m_profile.SetDefaultPath(DefaultProfilePathFor("HD"));
}

// dynamic_cast yields null when the control was not found or is of another type, so every caller
// checks the pointer.
CVoice6533ControlUI* CNorvexVA6533Device::VoicePanel() const {
    return dynamic_cast<CVoice6533ControlUI*>(m_voicePanel.data());
}

CMagicControlUI* CNorvexVA6533Device::MagicPanel() const {
    return dynamic_cast<CMagicControlUI*>(m_magicPanel.data());
}

// --- Page -------------------------------------------------------------------------------------

int CNorvexVA6533Device::BuildPage() {
    // Audio setup follows the page build, so the panel lookups it shows availability on run
    // against a built page.
    const int built = CNorvexPadLightingDevice::BuildPage();
    InitAudio();
    return built;
}

int CNorvexVA6533Device::BuildDevicePage() {
    // With no layout, the plain USB page is built and the audio panels are not looked up here.
    if (m_pageLayout.IsEmpty())
        return CNorvexUSBDevice::BuildPage();
    if (CNorvexPadLightingDevice::BuildDevicePage() == 0)
        return 0;
    m_voicePanel = ui::FindControl(this, "Voice6533ControlItem");
    m_magicPanel = ui::FindControl(this, "MagicControlItem");
    return 1;
}

// --- Audio ------------------------------------------------------------------------------------

void CNorvexVA6533Device::InitAudio() {
    // All pages share one HeadsetAudio, so a later headset page reuses the loaded library and
    // skips Load and Initialise.
    m_audio = &SharedAudio();
    m_audioAvailable = false;
    m_voiceChangerAvailable = false;
    // The reason starts as no-library. It changes to no-device only once a load has succeeded.
    m_audioReason = kReasonNoLibrary;
    if (!m_audio->Loaded()) {
        if (!m_audio->Load(HeadsetAudio::LibraryPath())) {
            ShowAudioAvailability();
            return;
        }
        // A refused init is reported but is not fatal, and device selection is still attempted.
        if (!m_audio->Initialise())
            ReportFailure(kNoticeAudioInitFailed, "ConfLibInit called failed!");
    }
    bool featuresOk = true;
    // Audio counts as available only with a render device. A missing microphone turns off only the
    // voice changer.
    if (!m_audio->SelectDevices(&featuresOk) || !m_audio->DeviceOf(Flow::kRender).present) {
        m_audioReason = kReasonNoDevice;
        ShowAudioAvailability();
        return;
    }
    // A short feature answer is reported, but audio still counts as available.
    if (!featuresOk)
        ReportFailure(kNoticeAudioFeaturesFailed, "UpdateAPOAvailable failed!");
    m_audioAvailable = true;
    // The voice changer needs a capture device whose second feature word (item 4 of the answer)
    // carries the voice changer bit.
    m_voiceChangerAvailable =
        m_audio->DeviceOf(Flow::kCapture).present &&
        (m_audio->DeviceOf(Flow::kCapture).features[1] & OSCONF_FEATURE_VOICE_CHANGER) != 0;

    // Defaults for what the library does not know yet: read once, written once when unread.
    const auto ensure = [this](Flow flow, const char* name, auto write) {
        // No answer, whether the property is unset or the read failed, triggers exactly one write.
        // Its result is ignored.
        if (!m_audio->ReadText(flow, name))
            write(flow, name);
    };
    const auto zero = [this](Flow flow, const char* name) { m_audio->WriteInt(flow, name, 0); };
    ensure(Flow::kRender, "VirtualSurroundEffectControl", [this](Flow flow, const char* name) {
        const int32_t extra[3] = {4, -1, 0};
        m_audio->WriteIntWithExtra(flow, name, 0, extra, 3);
    });
    ensure(Flow::kCapture, "Enable_ENC_LFX", zero);
    ensure(Flow::kCapture, "VolumeControl", [this](Flow flow, const char* name) {
        const int32_t extra = -1;
        // Capture volume takes a float with a one-value extra block, the same shape SetMicVolume
        // writes.
        m_audio->WriteFloat(flow, name, 0.0f, &extra, 1);
    });
    ensure(Flow::kRender, "Enable_EQ_GFX", zero);
    // The temporary from BandName lives to the end of the full expression, so its constData stays
    // valid throughout the ensure call.
    for (int band = 0; band < kBandCount; ++band)
        ensure(Flow::kRender, BandName(band).constData(), zero);
    for (const char* name : {"Enable_RFX_GFX", "RFX_ENVIRONMENT", "RFX_ROOMSIZE"})
        ensure(Flow::kRender, name, zero);
    for (const char* name :
         {"MuteControl", "VolumeScalarControl", "AAVolumeControl", "AAMuteControl",
          "AAVolumeScalarControl", "Enable_MAGICVOICE", "MagicVoice_Selection"})
        ensure(Flow::kCapture, name, zero);
    // Availability is shown before the state is read. ReadAudioState changes only m_audioSettings,
    // so the panels show the new values at the next RefreshPage.
    ShowAudioAvailability();
    ReadAudioState();
}

void CNorvexVA6533Device::ShowAudioAvailability() {
    if (CVoice6533ControlUI* panel = VoicePanel())
        panel->SetAudioAvailable(m_audioAvailable, m_audioReason);
    if (CMagicControlUI* panel = MagicPanel())
        panel->SetAvailable(m_voiceChangerAvailable,
                            m_audioAvailable ? QString(kReasonNoVoiceChanger) : m_audioReason);
}

void CNorvexVA6533Device::ReadAudioState() {
    if (m_audio == nullptr || !m_audioAvailable)
        return;
    // The library reports mute while the panel stores on/off, so a mute of 0 becomes micInSelect
    // 1.
    if (auto muted = m_audio->ReadNumber(Flow::kCapture, "MuteControl"))
        m_audioSettings.micInSelect = *muted == 0 ? 1 : 0;
    // A scalar of 0.45 becomes 45 here.
    if (auto level = m_audio->ReadNumber(Flow::kCapture, "VolumeScalarControl"))
        m_audioSettings.micInValue = HeadsetAudio::ScalarToPercent(*level);
    // Monitor values are read only when GetAAMaxVol answers. Otherwise the profile's monitor
    // values stay.
    if (m_audio->ReadText(Flow::kCapture, "GetAAMaxVol")) {
        if (auto muted = m_audio->ReadNumber(Flow::kCapture, "AAMuteControl"))
            m_audioSettings.micMonitorSelect = *muted == 0 ? 1 : 0;
        if (auto level = m_audio->ReadNumber(Flow::kCapture, "AAVolumeScalarControl"))
            m_audioSettings.micMonitorValue = HeadsetAudio::ScalarToPercent(*level);
    }
    // The enable flag is read only when the voice changer exists. The selection below is read
    // regardless.
    if (m_voiceChangerAvailable) {
        if (auto enabled = m_audio->ReadNumber(Flow::kCapture, "Enable_MAGICVOICE"))
            m_audioSettings.magicEnable = static_cast<int32_t>(*enabled);
    }
    // Library voices 0..3 map to panel options 1..4, so 2 becomes 3. Any other value keeps the
    // profile's choice.
    if (auto voice = m_audio->ReadNumber(Flow::kCapture, "MagicVoice_Selection")) {
        if (*voice >= 0 && *voice <= 3)
            m_audioSettings.magicType = static_cast<int32_t>(*voice) + 1;
    }
}

// Callers follow this with SaveProfile to persist the stored settings.
void CNorvexVA6533Device::StoreAudioSettings() {
    m_profile.SetSystemSetStages(m_audioSettings);
}

void CNorvexVA6533Device::AudioWriteFailed(const char* what) {
    ReportFailure(kNoticeAudioFailed,
                  QStringLiteral("headset audio setting not taken: %1").arg(QLatin1String(what)));
    // The volume, mute and voice callers have not touched m_audioSettings before failing, so this
    // redraw puts their controls back to the last accepted values.
    RefreshPage();
}

bool CNorvexVA6533Device::ApplyBands(const std::vector<int32_t>& values) {
    if (m_audio == nullptr)
        return false;
    // The EQ enable is written first. If it fails, the failure is kept, but the bands are still
    // written.
    bool ok = m_audio->WriteInt(Flow::kRender, "Enable_EQ_GFX", 1);
    CVoice6533ControlUI* panel = VoicePanel();
    // An empty band list (no profile loaded yet) writes no band.
    const size_t count = std::min(values.size(), m_eqValues.size());
    // Only the shorter of the two lists is walked: with 10 cached bands and 12 values, 10 are
    // written. Bands beyond a shorter list keep their old values.
    for (size_t i = 0; i < count; ++i) {
        const int band = static_cast<int>(i);
        if (panel != nullptr)
            panel->SetBand(band, values[i]);
        m_eqValues[i] = values[i];
        // The write sits before `&& ok`, so every band is written even after a failure, and any
        // failure makes the result false.
        ok = m_audio->WriteInt(Flow::kRender, BandName(band).constData(), values[i]) && ok;
    }
    return ok;
}

void CNorvexVA6533Device::ShowBands() {
    if (CVoice6533ControlUI* panel = VoicePanel())
        for (size_t i = 0; i < m_eqValues.size(); ++i)
            panel->SetBand(static_cast<int>(i), m_eqValues[i]);
}

bool CNorvexVA6533Device::SelectEqType(int type) {
    CVoice6533ControlUI* panel = VoicePanel();
    // The user type and user area are set before the preset is applied, so they stay set even when
    // SelectUserEq fails.
    if (type == kUserEqType) {
        m_audioSettings.eqType = kUserEqType;
        if (panel != nullptr) {
            panel->SelectEqOption(kUserEqType);
            panel->SetUserEqArea(true);
        }
        return SelectUserEq();
    }
    // Types outside 1..12, other than the user type, are refused here rather than mapped to entry
    // 1 as GetEqValues would.
    if (type < 1 || type > 12)
        return false;
    const std::vector<int32_t> values = m_profile.GetEqValues(type);
    if (!ApplyBands(values)) {
        AudioWriteFailed("equaliser preset");
        return false;
    }
    m_audioSettings.eqType = type;
    if (panel != nullptr) {
        panel->SelectEqOption(type);
        panel->SetUserEqArea(false);
    }
    StoreAudioSettings();
    // The values just read are written back as GetEqValues returned them, including any zeros it
    // added for missing bands.
    m_profile.SetEqValues(type, values);
    return SaveProfile();
}

bool CNorvexVA6533Device::SetEqBand(int band) {
    CVoice6533ControlUI* panel = VoicePanel();
    if (panel == nullptr || band < 0 || band >= kBandCount)
        return false;
    // Moving a slider while a built-in type is shown switches to user mode with no preset selected
    // (-1). The edit belongs to no saved preset until SaveUserEq.
    if (m_audioSettings.eqType != kUserEqType) {
        m_audioSettings.eqType = kUserEqType;
        panel->SelectEqOption(kUserEqType);
        panel->SelectUserEq(-1);
        panel->SetUserEqArea(true);
    }
    const int value = panel->Band(band);
    // The cached band changes even if the write below fails. Nothing reaches the profile here.
    if (static_cast<size_t>(band) < m_eqValues.size())
        m_eqValues[static_cast<size_t>(band)] = value;
    if (m_audio == nullptr ||
        !m_audio->WriteInt(Flow::kRender, BandName(band).constData(), value)) {
        ReportFailure(kNoticeAudioFailed, "equaliser band not taken");
        return false;
    }
    return true;
}

bool CNorvexVA6533Device::SelectUserEq() {
    CVoice6533ControlUI* panel = VoicePanel();
    // Without a panel or a selection there is nothing to apply, though the caller may already have
    // set the user type.
    const int k = panel != nullptr ? panel->SelectedUserEq() : -1;
    if (k < 0)
        return false;
    if (!ApplyBands(m_profile.GetCustomEqValues(k))) {
        AudioWriteFailed("user equaliser");
        return false;
    }
    // The index is stored only after the bands were accepted.
    m_audioSettings.customEqSelectIndex = k;
    StoreAudioSettings();
    return SaveProfile();
}

int CNorvexVA6533Device::SaveUserEq() {
    CVoice6533ControlUI* panel = VoicePanel();
    if (panel == nullptr)
        return 0;
    // A preset always holds all ten bands, read back from the sliders.
    std::vector<int32_t> values(kBandCount, 0);
    for (int i = 0; i < kBandCount; ++i)
        values[static_cast<size_t>(i)] = panel->Band(i);
    const QString name = panel->NewEqName().trimmed();
    // An empty name overwrites the selected preset's bands, while a non-empty name creates a new
    // preset.
    if (name.isEmpty()) {
        const int k = panel->SelectedUserEq();
        if (k < 0)
            return 0;
        m_eqValues = values;
        m_audioSettings.customEqSelectIndex = k;
        StoreAudioSettings();
        m_profile.SetCustomEqValues(k, values);
        return SaveProfile() ? 1 : 0;
    }
    // A new name is refused when the list is full or the name matches an existing one ignoring
    // case ("Bass" against "bass"). Each refusal returns 0.
    if (static_cast<int>(m_userEqNames.size()) >= CVoice6533ControlUI::kMaxUserEqs)
        return 0;
    for (const QString& existing : m_userEqNames)
        if (existing.compare(name, Qt::CaseInsensitive) == 0)
            return 0;
    m_userEqNames.push_back(name);
    panel->AddUserEq(name);
    m_eqValues = values;
    // The new preset takes the last index. Its bands and the full name list both go into the
    // profile before the single save.
    const int k = static_cast<int>(m_userEqNames.size()) - 1;
    m_audioSettings.customEqSelectIndex = k;
    panel->SelectUserEq(k);
    panel->ClearNewEqName();
    StoreAudioSettings();
    m_profile.SetCustomEqValues(k, values);
    m_profile.SetCustomEqNames(m_userEqNames);
    return SaveProfile() ? 1 : 0;
}

bool CNorvexVA6533Device::DeleteUserEq() {
    CVoice6533ControlUI* panel = VoicePanel();
    const int k = panel != nullptr ? panel->SelectedUserEq() : -1;
    // k must name an existing preset. A null panel gives -1, which stops here before the panel is
    // used.
    if (k < 0 || static_cast<size_t>(k) >= m_userEqNames.size())
        return false;
    panel->RemoveUserEq(k);
    // Names and band values go together, so the presets after it keep their own bands.
    m_profile.RemoveCustomEq(k);
    // The cached names drop the same index as the profile, keeping both lists aligned.
    m_userEqNames.erase(m_userEqNames.begin() + k);
    std::vector<int32_t> shown;
    // With no preset left, the page falls back to type 1. Otherwise the first remaining preset
    // becomes the selection.
    if (m_userEqNames.empty()) {
        panel->SelectEqOption(1);
        m_audioSettings.eqType = 1;
        shown = m_profile.GetEqValues(1);
        panel->SetUserEqArea(false);
    } else {
        m_audioSettings.customEqSelectIndex = 0;
        panel->SelectUserEq(0);
        shown = m_profile.GetCustomEqValues(0);
    }
    // What the sliders show is what the headset plays.
    if (!ApplyBands(shown))
        ReportFailure(kNoticeAudioFailed, "equaliser after deleting a user preset not taken");
    // The deletion is saved even when the headset refused the new bands.
    StoreAudioSettings();
    m_profile.SetCustomEqNames(m_userEqNames);
    return SaveProfile();
}

bool CNorvexVA6533Device::SetMicVolume() {
    CVoice6533ControlUI* panel = VoicePanel();
    if (panel == nullptr)
        return false;
    // The level is clamped to 0..100 and sent as a 0..1 float, so 45 goes out as 0.45f and
    // ScalarToPercent reads it back as 45.
    const int v = std::clamp(panel->MicInLevel(), 0, 100);
    const int32_t extra = -1;
    if (m_audio == nullptr || !m_audio->WriteFloat(Flow::kCapture, "VolumeScalarControl",
                                                   static_cast<float>(v) / 100.0f, &extra, 1)) {
        AudioWriteFailed("microphone volume");
        return false;
    }
    m_audioSettings.micInValue = v;
    StoreAudioSettings();
    return SaveProfile();
}

bool CNorvexVA6533Device::SetMonitorVolume() {
    CVoice6533ControlUI* panel = VoicePanel();
    if (panel == nullptr)
        return false;
    const int v = std::clamp(panel->MonitorLevel(), 0, 100);
    const int32_t extra = -1;
    if (m_audio == nullptr || !m_audio->WriteFloat(Flow::kCapture, "AAVolumeScalarControl",
                                                   static_cast<float>(v) / 100.0f, &extra, 1)) {
        AudioWriteFailed("monitor volume");
        return false;
    }
    m_audioSettings.micMonitorValue = v;
    StoreAudioSettings();
    return SaveProfile();
}

bool CNorvexVA6533Device::ToggleMicMute() {
    CVoice6533ControlUI* panel = VoicePanel();
    if (panel == nullptr)
        return false;
    const bool on = panel->MicInOn();
    // The panel's on state is inverted for the mute property: on writes 0.
    if (m_audio == nullptr || !m_audio->WriteInt(Flow::kCapture, "MuteControl", on ? 0 : 1)) {
        AudioWriteFailed("microphone mute");
        return false;
    }
    m_audioSettings.micInSelect = on ? 1 : 0;
    StoreAudioSettings();
    return SaveProfile();
}

bool CNorvexVA6533Device::ToggleMonitorMute() {
    CVoice6533ControlUI* panel = VoicePanel();
    if (panel == nullptr)
        return false;
    const bool on = panel->MonitorOn();
    if (m_audio == nullptr || !m_audio->WriteInt(Flow::kCapture, "AAMuteControl", on ? 0 : 1)) {
        AudioWriteFailed("monitor mute");
        return false;
    }
    m_audioSettings.micMonitorSelect = on ? 1 : 0;
    StoreAudioSettings();
    return SaveProfile();
}

bool CNorvexVA6533Device::ToggleVoiceChanger() {
    CMagicControlUI* panel = MagicPanel();
    if (panel == nullptr)
        return false;
    const bool enabled = panel->IsEnabled();
    // The panel shows the requested state before the write. On failure, AudioWriteFailed redraws
    // it from the unchanged m_audioSettings.
    panel->ShowEnable(enabled);
    bool ok = m_audio != nullptr &&
              m_audio->WriteInt(Flow::kCapture, "Enable_MAGICVOICE", enabled ? 1 : 0);
    // Enabling also writes Enable_MICECHO 0, and both writes must succeed before the setting is
    // kept.
    if (ok && enabled)
        ok = m_audio->WriteInt(Flow::kCapture, "Enable_MICECHO", 0);
    if (!ok) {
        AudioWriteFailed("voice changer");
        return false;
    }
    m_audioSettings.magicEnable = enabled ? 1 : 0;
    StoreAudioSettings();
    return SaveProfile();
}

bool CNorvexVA6533Device::SelectVoice(int voice) {
    // Panel voices 1..4 go to the library as 0..3, so voice 4 writes 3.
    if (voice < 1 || voice > 4)
        return false;
    if (m_audio == nullptr ||
        !m_audio->WriteInt(Flow::kCapture, "MagicVoice_Selection", voice - 1)) {
        AudioWriteFailed("voice");
        return false;
    }
    m_audioSettings.magicType = voice;
    if (CMagicControlUI* panel = MagicPanel())
        panel->SelectOption(voice);
    StoreAudioSettings();
    return SaveProfile();
}

// --- The headset's record, status and frames ---------------------------------------------------

void CNorvexVA6533Device::PollStatus() {
    if (!m_link.IsOpen())
        return;
    std::array<uint8_t, 6> status{};
    if (ReadStatus(m_link, status, static_cast<uint8_t>(status.size()), 0) != kCommandOk)
        return;
    // Byte 3 of the answer is replaced with the link's receiver-mode flag before the status is
    // kept and shown.
    status[3] = m_link.IsReceiverMode() ? 1 : 0;
    m_status = status;
    if (auto* display = dynamic_cast<IPowerDisplay*>(m_powerDisplay.data()))
        display->SetPowerStatus(status.data(), static_cast<int>(status.size()));
}

void CNorvexVA6533Device::OutputFrame() {
    // No frames are built or sent while lighting control is off.
    if (m_lightingControl.load() == 0)
        return;
    const size_t count = CopyLightsAndPreview();
    effects::BuildHeadsetReports(std::span<const LightEntry>(m_frameLights.data(), count),
                                 m_reports);
    // A frame the headset already shows is not sent again.
    if (m_sentValid && m_reports == m_sentReports)
        return;
    const auto now = std::chrono::steady_clock::now();
    // After a failed send, frames are dropped until kFailedFrameRest has passed.
    if (now < m_framesRestUntil)
        return;
    bool sent = true;
    {
        // The status poll and the record commands share the handle.
        std::scoped_lock lock(m_link.IoLock());
        HidDevice& hid = m_link.CableLink();
        // Reports go out in order, and the loop stops at the first failure, leaving the rest of
        // that frame unsent.
        for (const effects::HeadsetReport& report : m_reports)
            if (!hid.SetOutputReport(report.data(), static_cast<uint32_t>(report.size()),
                                     kReportTimeoutMs)) {
                sent = false;
                break;
            }
    }
    // A failed frame clears m_sentValid, so the next frame is sent even if it matches the last
    // accepted one.
    m_sentValid = sent;
    if (sent) {
        m_sentReports = m_reports;
        ++m_framesSent;
    } else {
        m_framesRestUntil = now + kFailedFrameRest;
    }
}

// --- Attach, resync, profile ------------------------------------------------------------------

void CNorvexVA6533Device::OnAttached() {
    // ReloadProfile fills m_audioSettings from the profile, and ReadAudioState then overwrites it
    // with the library's live values before the page is drawn.
    ReadRecord();
    ReloadProfile();
    ReadAudioState();
    RefreshPage();
    // Forces the first frame after attach to be sent.
    m_sentValid = false;
    StartLightThread();
}

void CNorvexVA6533Device::ReapplyAfterResume() {
    if (!m_link.IsOpen())
        return;
    CNorvexPadLightingDevice::ReapplyAfterResume();
    // The headset may have lost its frame during suspend, so the next one is sent regardless of
    // the cache.
    m_sentValid = false;
}

int CNorvexVA6533Device::ReloadProfile() {
    CNorvexPadLightingDevice::ReloadProfile();
    m_audioSettings = m_profile.GetSystemSetStages();
    // The band cache follows the stored type: the selected user preset's values in user mode,
    // otherwise that type's own entry.
    m_eqValues = m_audioSettings.eqType == kUserEqType
                     ? m_profile.GetCustomEqValues(m_audioSettings.customEqSelectIndex)
                     : m_profile.GetEqValues(m_audioSettings.eqType);
    m_userEqNames = m_profile.GetCustomEqNames();
    return 1;
}

void CNorvexVA6533Device::RefreshPage() {
    CNorvexPadLightingDevice::RefreshPage();
    if (CMagicControlUI* panel = MagicPanel()) {
        panel->ShowEnable(m_audioSettings.magicEnable != 0);
        panel->SelectOption(m_audioSettings.magicType);
    }
    if (CVoice6533ControlUI* panel = VoicePanel()) {
        panel->ShowTexts();
        panel->SetMicInOn(m_audioSettings.micInSelect != 0);
        panel->SetMicInLevel(m_audioSettings.micInValue);
        panel->SetMonitorOn(m_audioSettings.micMonitorSelect != 0);
        panel->SetMonitorLevel(m_audioSettings.micMonitorValue);
        panel->SelectEqOption(m_audioSettings.eqType);
        // The user list is rebuilt from m_userEqNames before the stored index is selected, so the
        // index refers to the fresh list.
        panel->ClearUserEqs();
        for (const QString& name : m_userEqNames)
            panel->AddUserEq(name);
        panel->SelectUserEq(m_audioSettings.customEqSelectIndex);
        panel->SetUserEqArea(m_audioSettings.eqType == kUserEqType);
        ShowBands();
    }
    ShowAudioAvailability();
}

}  // namespace ravo
