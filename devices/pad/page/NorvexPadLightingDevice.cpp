/*
 * Shared device object for the pad-style lit devices. It reads and writes the active lighting
 * record in device memory and keeps that record, the effect engine's settings and the profile's
 * overrides and sequence in step. A light thread paints the shared light buffer from them.
 * ReadRecord fills the record from the device, ApplyProfile overwrites its settings bytes from the
 * profile, and WriteLightRecord sends it back, converting mode index and speed level in both
 * directions. The UI thread and the light thread share the record under m_recordLock.
 */
#include "devices/pad/page/NorvexPadLightingDevice.h"

#include "app/toolkit/ControlOps.h"
#include "app/toolkit/ControlTimers.h"
#include "app/toolkit/WindowUI.h"
#include "device/protocol/KeyboardCommands.h"
#include "devices/common/model/LightChoice.h"
#include "devices/common/page/DeviceNotices.h"
#include "panels/DeviceKeyButtonUI.h"
#include "panels/LightControlUI.h"
#include "profile/DataFolders.h"
#include "threads/ObjectThread.h"

#include <QLoggingCategory>

#include <algorithm>

namespace ravo {

Q_DECLARE_LOGGING_CATEGORY(lcDevices)

namespace {

// Flips a speed level between the device's order and the page's as 4 - min(speed, 4), so 1 becomes
// 3, 3 becomes 1 and anything above 4 becomes 0; used once on reading and once on writing, it
// undoes itself for levels 0 to 4.
uint8_t StoredSpeed(uint8_t speed) {
    return static_cast<uint8_t>(4 - std::min<uint8_t>(speed, 4));
}

}  // namespace

// The traits' wave shape goes to the effects, so each derived device runs the pad's wave over its
// own light count.
CNorvexPadLightingDevice::CNorvexPadLightingDevice(QWidget* parent, const Traits& traits)
    : CNorvexUSBDevice(parent), m_traits(traits), m_effects(traits.wave) {
    m_deviceKind = traits.deviceKind;
    // The cable only: whole frames of the lights go in one report.
    m_link.SetLinkMode(1);
}

// The light thread is stopped first, before the listener it shares the object with is closed.
CNorvexPadLightingDevice::~CNorvexPadLightingDevice() {
    StopLightThread();
    m_listener.Close();
    if (CWindowUI* window = ui::OwnerWindow(this))
        window->RemoveNotifier(this);
}

int CNorvexPadLightingDevice::BuildPage() {
    // Registers for window notifications before building; the destructor removes the same
    // registration.
    if (CWindowUI* window = ui::OwnerWindow(this))
        window->AddNotifier(this);
    return BuildDevicePage();
}

int CNorvexPadLightingDevice::BuildDevicePage() {
    // Without a page layout the base page is built instead; a missing container returns 0 and
    // leaves the panels unbound.
    if (m_pageLayout.IsEmpty())
        return CNorvexUSBDevice::BuildPage();
    QWidget* container = ui::FindControl(this, m_traits.pageContainer);
    if (container == nullptr)
        return 0;
    // Only direct children of the container with the light-button class are bound.
    for (QObject* child : container->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        CControlUI* c = ui::AsControl(w);
        if (c != nullptr && c->GetClass() == CDeviceKeyButtonUI::kClassName)
            BindButton(w, true);
    }
    // A container set earlier is kept.
    if (m_keyLightContainer == nullptr)
        m_keyLightContainer = container;
    m_profilePanel = ui::FindControl(this, "DeviceProfileItem");
    BindProfilePanel(m_traits.deviceKind);
    m_lightPanel = ui::FindControl(this, "LightControlItem");
    // The name lists are reloaded before the panel gets its modes, with kTopLightLevel as both top
    // levels.
    if (CLightControlUI* panel = LightPanel()) {
        panel->SetLayoutStyle(CLightControlUI::kMousePadStyle);
        ReloadNameLists();
        panel->SetModes(m_defaultLightNames, m_defaultLightVisible, kTopLightLevel, kTopLightLevel);
    }
    return 1;
}

// --- The record -------------------------------------------------------------------------------

bool CNorvexPadLightingDevice::ReadRecordBytes(LightRecord& record) {
    if (!m_link.IsOpen())
        return false;
    // Reads the profile number at address 0, then kReadLength bytes of that record at
    // kRecordStride times the number (profile 2 at 128); only the first kRecordLength bytes are
    // kept.
    std::array<uint8_t, 1> number{};
    std::array<uint8_t, kReadLength> buffer{};
    // A profile number past the device's records is a bad answer: nothing there to read.
    if (ReadMemory(m_link, number, 0) != kCommandOk || number[0] >= kProfileCount ||
        ReadMemory(m_link, buffer, kRecordStride * number[0]) != kCommandOk) {
        qCWarning(lcDevices) << m_traits.recordName << "record not read; the last one is kept";
        return false;
    }
    std::copy_n(buffer.begin(), kRecordLength, record.begin());
    // The profile byte is overwritten with the number read from address 0.
    record[kProfileByte] = number[0];
    // The device's mode value becomes its index in m_modeValues; a value not in the list stays as
    // read.
    const auto it = std::find(m_modeValues.begin(), m_modeValues.end(), int{record[kModeByte]});
    if (it != m_modeValues.end())
        record[kModeByte] = static_cast<uint8_t>(it - m_modeValues.begin());
    record[kSpeedByte] = StoredSpeed(record[kSpeedByte]);
    return true;
}

int CNorvexPadLightingDevice::ReadRecord() {
    // Lighting sync is cleared before the read; while it is set the light thread neither steps nor
    // paints.
    m_link.SetLightingSync(false);
    // The mode list is needed to map the device's mode value to an index.
    if (m_modeValues.empty())
        ReloadNameLists();
    LightRecord read{};
    // The device is read before m_recordLock is taken, so the light thread is not held up by the
    // link.
    const bool ok = ReadRecordBytes(read);
    std::scoped_lock lock(m_recordLock);
    if (ok) {
        m_recordRead = true;
        // Restarting only on a mode change keeps a running effect's state when the same mode is
        // read again.
        const bool modeChanged = read[kModeByte] != m_record[kModeByte];
        m_record = read;
        // The engine's settings are copied, patched with the record's bytes and stored back, so
        // settings fields outside the record keep their values.
        LightSettings settings = m_effects.Engine().Settings();
        settings.mode = read[kModeByte];
        settings.brightness = read[kBrightnessByte];
        settings.speed = read[kSpeedByte];
        settings.direction = read[kDirectionByte];
        settings.multiColor = read[kMultiColourByte];
        settings.red = read[kRedByte];
        settings.green = read[kGreenByte];
        settings.blue = read[kBlueByte];
        m_effects.Engine().Settings() = settings;
        if (modeChanged)
            m_effects.StartMode(read[kModeByte]);
    }
    // After a failed read this is the profile number of the record kept from before.
    return m_record[kProfileByte];
}

bool CNorvexPadLightingDevice::RecordRead() const {
    std::scoped_lock lock(m_recordLock);
    return m_recordRead;
}

CNorvexPadLightingDevice::LightRecord CNorvexPadLightingDevice::CurrentRecord() const {
    std::scoped_lock lock(m_recordLock);
    return m_record;
}

// The index byte and the three trailing arguments are not used.
int CNorvexPadLightingDevice::WriteLightRecord(int profileNumber, int, int, int, int) {
    const QString name(m_traits.recordName);
    if (m_modeValues.empty())
        ReloadNameLists();
    // Without a mode list no index can be turned back into a device mode value, so nothing is
    // written and 0 is returned.
    if (m_modeValues.empty()) {
        ReportFailure(kNoticeLightModesMissing, name + " record not written: no mode list in " +
                                                    QString(DefaultDataFolder().GetData()) +
                                                    "default_light.json");
        return 0;
    }
    // Profile numbers outside 0 to kProfileCount - 1 return 0 without touching the link; a closed
    // link returns kCommandNoAnswer.
    if (profileNumber < 0 || profileNumber >= kProfileCount)
        return 0;
    if (!m_link.IsOpen())
        return kCommandNoAnswer;
    if (!RecordRead()) {
        // The bytes past the settings are the device's own: they go back only as read from it.
        LightRecord read{};
        if (!ReadRecordBytes(read)) {
            ReportFailure(kNoticeDeviceWriteFailed,
                          name + " record not written: it could not be read first");
            return kCommandNoAnswer;
        }
        std::scoped_lock lock(m_recordLock);
        // Only the bytes after kBlueByte and the profile byte come from this read; the settings
        // bytes already set from the profile stay.
        std::copy(read.begin() + kBlueByte + 1, read.end(), m_record.begin() + kBlueByte + 1);
        m_record[kProfileByte] = read[kProfileByte];
        m_recordRead = true;
    }
    LightRecord bytes = CurrentRecord();
    // The index goes back to the device's mode value; an index past the list or above 8 falls back
    // to the list's first value.
    const size_t mode = bytes[kModeByte];
    bytes[kModeByte] = static_cast<uint8_t>(
        mode < m_modeValues.size() && mode <= 8 ? m_modeValues[mode] : m_modeValues[0]);
    // The same conversion as on reading turns the page's level back into the device's.
    bytes[kSpeedByte] = StoredSpeed(bytes[kSpeedByte]);
    // Written at kRecordStride times the requested number, which need not be the profile the
    // device reported as active.
    int32_t r = BeginSettings(m_link);
    if (r == kCommandOk)
        r = WriteMemory(m_link, bytes, kRecordStride * static_cast<uint32_t>(profileNumber));
    // The settings sequence is closed even after a failed write.
    const int32_t end = EndSettings(m_link, 1);
    // A failed write's result wins over the end's; a good write still fails if ending the settings
    // failed.
    if (r == kCommandOk)
        r = end;
    if (r != kCommandOk) {
        ReportFailure(kNoticeDeviceWriteFailed, name + QString(" record not written: %1").arg(r));
        return r;
    }
    return 1;
}

// --- Resync, profile ------------------------------------------------------------------------

void CNorvexPadLightingDevice::OnResync() {
    ReadRecord();
}

void CNorvexPadLightingDevice::ReapplyAfterResume() {
    if (!m_link.IsOpen())
        return;
    // After resume the current record is written to profile 0 before the profile is applied again.
    WriteLightRecord(0, 0, 0, 0, 0);
    ApplyProfile();
    RefreshPage();
}

void CNorvexPadLightingDevice::SetProfilePaths() {
    PointProfileAtFiles(LightingProfile());
}

CDuiString CNorvexPadLightingDevice::GetProfilePath() {
    return LightingProfile().GetProfilePath();
}

bool CNorvexPadLightingDevice::SaveProfile() {
    return SaveProfileFile(LightingProfile());
}

void CNorvexPadLightingDevice::SetLightSettings(const LightSettings& settings) {
    CNorvexUSBDevice::SetLightSettings(settings);
    LightingProfile().SetLightInfo(settings);
}

int CNorvexPadLightingDevice::ReloadProfile() {
    SetProfilePaths();
    CBasicProfiledata& profile = LightingProfile();
    profile.LoadSection(profile.GetProfilePath());
    ApplyProfile();
    return 1;
}

bool CNorvexPadLightingDevice::RestoreDefaultProfile() {
    CBasicProfiledata& profile = LightingProfile();
    if (!profile.LoadDefaultSection()) {
        ReportFailure(kNoticeProfileSaveFailed, "defaults not restored: " + profile.LastError());
        return false;
    }
    // When the defaults cannot be saved, the profile is reloaded from its file, so page and device
    // do not keep the unsaved defaults.
    if (!profile.SaveProfile()) {
        ReportFailure(kNoticeProfileSaveFailed, "defaults not saved: " + profile.LastError());
        ReloadProfile();
        return false;
    }
    ApplyRestoredDefaults();
    RefreshPage();
    return true;
}

int CNorvexPadLightingDevice::ApplyProfile() {
    CBasicProfiledata& profile = LightingProfile();
    m_lightSettings = profile.GetLightInfo();
    std::scoped_lock lock(m_recordLock);
    const bool modeChanged = m_record[kModeByte] != m_lightSettings.mode;
    m_record[kModeByte] = m_lightSettings.mode;
    m_record[kBrightnessByte] = m_lightSettings.brightness;
    m_record[kSpeedByte] = m_lightSettings.speed;
    m_record[kMultiColourByte] = m_lightSettings.multiColor;
    m_record[kRedByte] = m_lightSettings.red;
    m_record[kGreenByte] = m_lightSettings.green;
    m_record[kBlueByte] = m_lightSettings.blue;
    // The steps read colour and direction from the settings.
    m_effects.Engine().Settings() = m_lightSettings;
    // A zero step count means the light thread has not stepped yet, so the mode is started even
    // when unchanged, giving the chases their first light.
    if (modeChanged || m_steps.load(std::memory_order_relaxed) == 0)
        m_effects.StartMode(m_lightSettings.mode);
    profile.LoadLightList(profile.GetLightListPath());
    std::vector<effects::LightOverride> overrides;
    // The overrides and the sequence are rebuilt while m_recordLock is still held, taking their
    // own locks after it as the lock order requires.
    for (const LightListEntry& e : profile.GetLightList()) {
        overrides.push_back({e.mode, e.brightness, e.speed, e.direction, e.multiColor, e.red,
                             e.green, e.blue, e.present});
    }
    {
        std::scoped_lock overrideLock(m_overrideLock);
        m_overrides = std::move(overrides);
        effects::LightOverrides::Restart(m_overrides);
    }
    std::vector<effects::SequenceStep> steps;
    for (const LightStep& s : profile.GetLightSteps()) {
        // Negative step times become 0 before the cast to unsigned.
        steps.push_back({s.mode, s.brightness, s.speed, s.direction, s.multiColor, s.red, s.green,
                         s.blue, static_cast<uint32_t>(std::max(s.time, 0))});
    }
    std::scoped_lock sequenceLock(m_sequenceLock);
    m_sequence = std::move(steps);
    // A new sequence plays from its first step.
    m_sequenceCursor = 0;
    return 1;
}

void CNorvexPadLightingDevice::RefreshPage() {
    ReloadNameLists();
    if (CLightControlUI* panel = LightPanel())
        panel->Show(m_lightSettings);
}

void CNorvexPadLightingDevice::ReloadNameLists() {
    LoadLightNames(false);
}

// --- Threads --------------------------------------------------------------------------------

bool CNorvexPadLightingDevice::OpenListener(const std::string& path, int) {
    // An open listener is left as it is and reports success.
    if (m_listener.IsOpen())
        return true;
    return m_listener.Open(path);
}

void CNorvexPadLightingDevice::CloseListener(int) {
    m_listener.Close();
}

void CNorvexPadLightingDevice::RequestResync() {
    qCDebug(lcDevices) << "接收到自动添加设备的同步信息要求";
    // The selector item belongs to the UI thread.
    PostToObjectThread(this, [this] {
        // Runs on the UI thread: arms the resync timer on the selector item kResyncDelayMs later;
        // without a selector item nothing is armed.
        if (QWidget* item = GetSelectorItem())
            ui::SetTimer(item, kResyncTimer, kResyncDelayMs);
    });
}

void CNorvexPadLightingDevice::StartLightThread() {
    m_lightThread.Start([this](StopEvent& stop) { RunLightThread(stop); }, m_traits.threadName);
}

StopResult CNorvexPadLightingDevice::StopLightThread() {
    return m_lightThread.Stop(kStopLimit);
}

// Steps the record's mode at its pace; while the link is closed or the lights are driven from
// elsewhere (synchronised lighting) it neither steps nor touches the light buffer.
void CNorvexPadLightingDevice::RunLightThread(StopEvent& stop) {
    // Only as many lights as the wave shape has, and at most 15, are copied into the shared
    // buffer.
    const size_t count = std::min(m_traits.wave.lights, effects::MousePadEffects::kPadLights);
    std::chrono::milliseconds wait = kTick;
    const auto started = StopEvent::Clock::now();
    // WaitFor returns true on stop, which ends the loop; otherwise wait holds the pause chosen by
    // the previous pass.
    while (!stop.WaitFor(wait)) {
        if (!m_link.IsOpen() || m_link.LightingSync()) {
            // While suspended, the loop only polls, every kSuspendedWait.
            wait = kSuspendedWait;
            continue;
        }
        std::array<LightEntry, effects::MousePadEffects::kPadLights> lights;
        {
            std::scoped_lock lock(m_recordLock);
            const int mode = m_record[kModeByte];
            // Effect time is milliseconds since the thread started, cut to 32 bits, so it wraps
            // after about 49.7 days.
            const auto now =
                static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          StopEvent::Clock::now() - started)
                                          .count());
            if (effects::MousePadEffects::PlaysSequence(mode)) {
                // The light sequence plays on every tick.
                wait = kTick;
                effects::LightSequencePlayer::Play({m_sequenceLock, m_sequence, m_sequenceCursor},
                                                   m_effects.Engine().Lights(),
                                                   m_record[kSpeedByte], now);
            } else {
                // Step modes wait Interval(speed) ticks of kTick, so an interval of 5 gives 10 ms
                // between steps.
                wait = kTick * effects::MousePadEffects::Interval(m_record[kSpeedByte]);
                m_effects.Step(mode, now);
            }
            {
                // Overrides are applied after the step or sequence, so they win over it for their
                // lights.
                std::scoped_lock overrideLock(m_overrideLock);
                if (!m_overrides.empty())
                    effects::LightOverrides::Apply(m_overrides, m_effects.Engine().Lights(), now);
            }
            // Copied to a local array first, so m_lightLock is held only for the copy into the
            // shared buffer.
            std::copy_n(m_effects.Engine().Lights().begin(), count, lights.begin());
            std::scoped_lock lightLock(m_lightLock);
            // The synchronised lighting may have taken the lights over meanwhile.
            if (m_link.LightingSync())
                continue;
            // The shared buffer may be shorter than count; only the common part is written.
            std::copy_n(lights.begin(), std::min(count, m_lights.size()), m_lights.begin());
        }
        // Counts finished passes; a pass ended early by suspension or sync is not counted.
        m_steps.fetch_add(1, std::memory_order_relaxed);
    }
    qCDebug(lcDevices) << "MS灯光线程设定退出";
}

}  // namespace ravo
