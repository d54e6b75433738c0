/*
 * Drives the mouse pad over its cable: reads its device info and active light record, keeps that
 * record and the software effects in step with the profile, writes the record back, and previews
 * the lighting on a light thread. OnAttached reads the record before loading the profile, so the
 * record's bytes past the light settings come from the pad. ApplyProfile then sets the settings
 * bytes from the profile and rebuilds the override and sequence lists. WriteLightRecord turns the
 * stored mode index and speed back into the pad's values. m_padLock guards the record and the
 * effect engine and is taken before the override, sequence and light locks.
 */
#include "devices/objects/NorvexMousePadDevice.h"

#include "app/toolkit/ControlOps.h"
#include "app/toolkit/ControlTimers.h"
#include "app/toolkit/WindowUI.h"
#include "device/protocol/KeyboardCommands.h"
#include "devices/keyboard/LightChoice.h"
#include "devices/objects/DeviceNotices.h"
#include "panels/DeviceKeyButtonUI.h"
#include "panels/DeviceProfileUI.h"
#include "panels/LightControlUI.h"
#include "profile/DataFolders.h"
#include "profile/JsonFiles.h"
#include "profile/ProfileList.h"
#include "threads/ObjectThread.h"

#include <QLoggingCategory>

#include <algorithm>

namespace ravo {

Q_DECLARE_LOGGING_CATEGORY(lcDevices)

namespace {

// Anything that is not a string reads as empty text.
QString JsonText(const Json::Value& v) {
    return v.isString() ? QString::fromStdString(v.asString()) : QString();
}

// Non-arrays and out-of-range indices give a shared null value, so ReloadNameLists can chain
// lookups on a missing or malformed file and simply iterate no entries.
const Json::Value& Element(const Json::Value& v, int index) {
    static const Json::Value kNull;
    if (!v.isArray() || index < 0 || static_cast<Json::ArrayIndex>(index) >= v.size())
        return kNull;
    return v[static_cast<Json::ArrayIndex>(index)];
}

// Works like Element, for object members.
const Json::Value& Member(const Json::Value& v, const char* name) {
    static const Json::Value kNull;
    if (!v.isObject() || !v.isMember(name))
        return kNull;
    return v[name];
}

uint8_t StoredSpeed(uint8_t speed) {
    // Speeds above 4 count as 4, then the scale is reversed: 0→4, 1→3, 4→0, 9→0. Within 0…4 it is
    // its own inverse, so a read of 1 is kept as 3 and written back as 1.
    return static_cast<uint8_t>(4 - std::min<uint8_t>(speed, 4));
}

}  // namespace

CNorvexMousePadDevice::CNorvexMousePadDevice(QWidget* parent) : CNorvexUSBDevice(parent) {
    // Kind 3 is the same value BindProfilePanel passes to the profile panel.
    m_deviceKind = 3;
    m_profile.SetDefaultPath(DefaultProfilePathFor("MousePad"));
    // The pad has its cable only: whole frames of its 15 lights go in one report.
    m_link.SetLinkMode(1);
}

CNorvexMousePadDevice::~CNorvexMousePadDevice() {
    // The light thread stops before the listener closes and the notifier goes away, so no step
    // runs against a closing device.
    StopLightThread();
    m_listener.Close();
    if (CWindowUI* window = ui::OwnerWindow(this))
        window->RemoveNotifier(this);
}

int CNorvexMousePadDevice::BuildPage() {
    // The notifier is registered here and removed in the destructor.
    if (CWindowUI* window = ui::OwnerWindow(this))
        window->AddNotifier(this);
    return BuildDevicePage();
}

int CNorvexMousePadDevice::BuildDevicePage() {
    // Without its own page layout, the pad gets the base page.
    if (m_pageLayout.IsEmpty())
        return CNorvexUSBDevice::BuildPage();
    QWidget* container = ui::FindControl(this, "mousepad_device_key_light");
    // 0 means the page was not built: without the key-light container there are no lights to bind.
    if (container == nullptr)
        return 0;
    // Only direct children of the key-button class are bound as lights.
    for (QObject* child : container->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        CControlUI* c = ui::AsControl(w);
        if (c != nullptr && c->GetClass() == CDeviceKeyButtonUI::kClassName)
            BindButton(w, true);
    }
    // The first container found is kept across rebuilds.
    if (m_keyLightContainer == nullptr)
        m_keyLightContainer = container;
    m_profilePanel = ui::FindControl(this, "DeviceProfileItem");
    BindProfilePanel();
    m_lightPanel = ui::FindControl(this, "LightControlItem");
    if (CLightControlUI* panel = LightPanel()) {
        panel->SetLayoutStyle(CLightControlUI::kMousePadStyle);
        // The name lists must be filled before the panel gets its modes.
        ReloadNameLists();
        panel->SetModes(m_defaultLightNames, m_defaultLightVisible, kTopLightLevel, kTopLightLevel);
    }
    return 1;
}

void CNorvexMousePadDevice::BindProfilePanel() {
    auto* panel = dynamic_cast<CDeviceProfileUI*>(m_profilePanel.data());
    // A page without a profile panel skips the binding.
    if (panel == nullptr)
        return;
    panel->SetDeviceKind(3);
    panel->InitProfilePanel(UserFolder(), DefaultProfilePath());
    if (!panel->LoadProfileList()) {
        // When the list fails to load, the current profile name stays as it was.
        ReportFailure(kNoticeProfileSaveFailed, panel->LastError());
        return;
    }
    panel->SelectFunctionTab(1);
    m_profileName = panel->CurrentProfileId();
}

// --- The pad ----------------------------------------------------------------------------------

void CNorvexMousePadDevice::ReadInfo() {
    if (!m_link.IsOpen())
        return;
    std::array<uint8_t, 34> info{};
    BeginSettings(m_link);
    // Info is read between BeginSettings and EndSettings, and EndSettings runs even after a failed
    // read.
    const int32_t r = ReadDeviceInfo(m_link, info);
    EndSettings(m_link, 1);
    // A failed read keeps the previous info.
    if (r == kCommandOk)
        m_deviceInfo = info;
}

bool CNorvexMousePadDevice::ReadRecordBytes(PadRecord& record) {
    if (!m_link.IsOpen())
        return false;
    std::array<uint8_t, 1> number{};
    std::array<uint8_t, kReadLength> buffer{};
    // A profile number past the pad's records is a bad answer: nothing there to read.
    if (ReadMemory(m_link, number, 0) != kCommandOk || number[0] >= kProfileCount ||
        ReadMemory(m_link, buffer, kRecordStride * number[0]) != kCommandOk) {
        qCWarning(lcDevices) << "mouse pad record not read; the last one is kept";
        return false;
    }
    std::copy_n(buffer.begin(), kRecordLength, record.begin());
    record[kProfileByte] = number[0];
    // The pad stores mode values, while the record keeps their index in m_modeValues. With a list
    // {5, 9, 12}, a read of 9 becomes 1. A value not in the list stays as read.
    const auto it = std::find(m_modeValues.begin(), m_modeValues.end(), int{record[kModeByte]});
    if (it != m_modeValues.end())
        record[kModeByte] = static_cast<uint8_t>(it - m_modeValues.begin());
    // The speed is kept on the reversed scale that StoredSpeed undoes on write.
    record[kSpeedByte] = StoredSpeed(record[kSpeedByte]);
    return true;
}

int CNorvexMousePadDevice::ReadRecord() {
    // Clearing the lighting sync lets the light thread step and fill the light buffer again.
    m_link.SetLightingSync(false);
    // The mode translation in ReadRecordBytes needs the mode list.
    if (m_modeValues.empty())
        ReloadNameLists();
    PadRecord read{};
    const bool ok = ReadRecordBytes(read);
    // The lock is taken only after the link I/O, so the light thread is not held up while the pad
    // answers.
    std::scoped_lock lock(m_padLock);
    if (ok) {
        m_recordRead = true;
        const bool modeChanged = read[kModeByte] != m_record[kModeByte];
        m_record = read;
        // Settings the record does not carry keep the engine's current values.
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
        // The mode restarts only when it changed, so a resync does not restart a running effect.
        if (modeChanged)
            m_effects.StartMode(read[kModeByte]);
    }
    // After a failed read, this is the previously held record's profile number.
    return m_record[kProfileByte];
}

bool CNorvexMousePadDevice::RecordRead() const {
    std::scoped_lock lock(m_padLock);
    return m_recordRead;
}

CNorvexMousePadDevice::PadRecord CNorvexMousePadDevice::Record() const {
    std::scoped_lock lock(m_padLock);
    return m_record;
}

int CNorvexMousePadDevice::WriteLightRecord(int profileNumber, int, int, int, int) {
    if (m_modeValues.empty())
        ReloadNameLists();
    // An empty mode list after reloading means the default data lacks it. Nothing is written,
    // because the mode byte could not be translated.
    if (m_modeValues.empty()) {
        ReportFailure(kNoticeLightModesMissing, "mouse pad record not written: no mode list in " +
                                                    QString(DefaultDataFolder().GetData()) +
                                                    "default_light.json");
        return 0;
    }
    // An out-of-range profile returns 0 without a notice.
    if (profileNumber < 0 || profileNumber >= kProfileCount)
        return 0;
    if (!m_link.IsOpen())
        return kCommandNoAnswer;
    if (!RecordRead()) {
        // The bytes past the settings are the pad's own: they go back only as read from it.
        PadRecord read{};
        if (!ReadRecordBytes(read)) {
            ReportFailure(kNoticeDeviceWriteFailed,
                          "mouse pad record not written: it could not be read first");
            return kCommandNoAnswer;
        }
        // Only the bytes past the blue byte and the profile byte come from the pad; the settings
        // bytes keep what the profile put there.
        std::scoped_lock lock(m_padLock);
        std::copy(read.begin() + kBlueByte + 1, read.end(), m_record.begin() + kBlueByte + 1);
        m_record[kProfileByte] = read[kProfileByte];
        m_recordRead = true;
    }
    PadRecord bytes = Record();
    // The mode index goes back to the pad's value. An index past the list or above 8 falls back to
    // the first value: with {5, 9, 12}, index 2 writes 12 and index 9 writes 5.
    const size_t mode = bytes[kModeByte];
    bytes[kModeByte] = static_cast<uint8_t>(
        mode < m_modeValues.size() && mode <= 8 ? m_modeValues[mode] : m_modeValues[0]);
    bytes[kSpeedByte] = StoredSpeed(bytes[kSpeedByte]);
    // The memory write runs only after BeginSettings succeeded.
    int32_t r = BeginSettings(m_link);
    if (r == kCommandOk)
        r = WriteMemory(m_link, bytes, kRecordStride * static_cast<uint32_t>(profileNumber));
    // The settings sequence is closed even after a failed write.
    const int32_t end = EndSettings(m_link, 1);
    // EndSettings' result counts only when everything before it succeeded, so the first failure is
    // the one reported.
    if (r == kCommandOk)
        r = end;
    if (r != kCommandOk) {
        ReportFailure(kNoticeDeviceWriteFailed, QString("mouse pad record not written: %1").arg(r));
        return r;
    }
    // Success is 1, not the command result.
    return 1;
}

// --- Attach, resync, profile ------------------------------------------------------------------

void CNorvexMousePadDevice::OnAttached() {
    ReadInfo();
    // The pad's record first: its bytes past the settings are written back as they are.
    ReadRecord();
    ReloadProfile();
    RefreshPage();
    // The light thread starts only once the record and profile are in place.
    StartLightThread();
}

void CNorvexMousePadDevice::OnResync() {
    // A resync rereads the record only; the profile is not reapplied.
    ReadRecord();
}

void CNorvexMousePadDevice::ReapplyAfterResume() {
    if (!m_link.IsOpen())
        return;
    // The record as it stands goes to profile slot 0, then the profile is applied to the record
    // and effects again.
    WriteLightRecord(0, 0, 0, 0, 0);
    ApplyProfile();
    RefreshPage();
}

void CNorvexMousePadDevice::SetProfilePaths() {
    PointProfileAtFiles(m_profile);
}

CDuiString CNorvexMousePadDevice::GetProfilePath() {
    return m_profile.GetProfilePath();
}

bool CNorvexMousePadDevice::SaveProfile() {
    return SaveProfileFile(m_profile);
}

void CNorvexMousePadDevice::SetLightSettings(const LightSettings& settings) {
    CNorvexUSBDevice::SetLightSettings(settings);
    // The profile takes the settings in memory; SaveProfile writes them to disk.
    m_profile.SetLightInfo(settings);
}

int CNorvexMousePadDevice::ReloadProfile() {
    SetProfilePaths();
    m_profile.LoadSection(m_profile.GetProfilePath());
    ApplyProfile();
    // Returns 1 whatever the load did.
    return 1;
}

bool CNorvexMousePadDevice::RestoreDefaultProfile() {
    if (!m_profile.LoadDefaultSection()) {
        ReportFailure(kNoticeProfileSaveFailed, "defaults not restored: " + m_profile.LastError());
        return false;
    }
    if (!m_profile.SaveProfile()) {
        ReportFailure(kNoticeProfileSaveFailed, "defaults not saved: " + m_profile.LastError());
        // After a failed save, the profile is reloaded from its file so memory matches what is on
        // disk.
        ReloadProfile();
        return false;
    }
    ApplyProfile();
    RefreshPage();
    return true;
}

int CNorvexMousePadDevice::ApplyProfile() {
    m_lightSettings = m_profile.GetLightInfo();
    std::scoped_lock lock(m_padLock);
    // The direction byte is not set from the profile here.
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
    // The mode also starts when the light thread has not yet produced a frame, so its first step
    // begins from a freshly started mode.
    if (modeChanged || m_steps.load(std::memory_order_relaxed) == 0)
        m_effects.StartMode(m_lightSettings.mode);
    // The override list is reread from its file on every apply.
    m_profile.LoadLightList(m_profile.GetLightListPath());
    std::vector<effects::LightOverride> overrides;
    for (const LightListEntry& e : m_profile.GetLightList()) {
        overrides.push_back({e.mode, e.brightness, e.speed, e.direction, e.multiColor, e.red,
                             e.green, e.blue, e.present});
    }
    {
        std::scoped_lock overrideLock(m_overrideLock);
        m_overrides = std::move(overrides);
        // Overrides are replaced and restarted under their lock, so the light thread never sees a
        // half-built list.
        effects::LightOverrides::Restart(m_overrides);
    }
    std::vector<effects::SequenceStep> steps;
    for (const LightStep& s : m_profile.GetLightSteps()) {
        steps.push_back({s.mode, s.brightness, s.speed, s.direction, s.multiColor, s.red, s.green,
                         s.blue, static_cast<uint32_t>(std::max(s.time, 0))});
    }
    std::scoped_lock sequenceLock(m_sequenceLock);
    m_sequence = std::move(steps);
    // A new sequence always plays from its first step.
    m_sequenceCursor = 0;
    return 1;
}

void CNorvexMousePadDevice::RefreshPage() {
    ReloadNameLists();
    // The panel shows the settings from the last ApplyProfile.
    if (CLightControlUI* panel = LightPanel())
        panel->Show(m_lightSettings);
}

void CNorvexMousePadDevice::ReloadNameLists() {
    // Every list is cleared first, so a missing or malformed file leaves them empty;
    // WriteLightRecord refuses to write with an empty mode list.
    m_defaultLightNames.clear();
    m_defaultLightVisible.clear();
    m_modeValues.clear();
    m_areaLightNames.clear();
    const Json::Value names =
        LoadJsonFile(QString(DefaultDataFolder().GetData()) + "default_light.json");
    for (const Json::Value& e : Element(Member(names, "DefaultLightName"), m_lightSetIndex)) {
        m_defaultLightNames.push_back(JsonText(Member(e, "LightName")));
        const Json::Value& visible = Member(e, "visible");
        // "visible" may be a bool or a number, where nonzero counts as visible. A "value" that is
        // not an int is taken as 0.
        m_defaultLightVisible.push_back(
            visible.isBool() ? visible.asBool() : (visible.isNumeric() && visible.asDouble() != 0));
        const Json::Value& value = Member(e, "value");
        m_modeValues.push_back(value.isInt() ? value.asInt() : 0);
    }
    m_userLightNames.clear();
    const Json::Value lights = LoadJsonFile(QString(UserFolder().GetData()) + "veldo_light.config");
    for (const Json::Value& e : Element(Member(lights, "LightInfo"), m_lightSetIndex))
        m_userLightNames.push_back(JsonText(Member(e, "LightName")));
}

// --- Threads --------------------------------------------------------------------------------

bool CNorvexMousePadDevice::OpenListener(const std::string& path, int) {
    // The kind is ignored because the pad has one listener; an open listener is kept rather than
    // reopened.
    if (m_listener.IsOpen())
        return true;
    return m_listener.Open(path);
}

void CNorvexMousePadDevice::CloseListener(int) {
    m_listener.Close();
}

void CNorvexMousePadDevice::RequestResync() {
    qCDebug(lcDevices) << "接收到自动添加设备的同步信息要求";
    // The selector item belongs to the UI thread.
    PostToObjectThread(this, [this] {
        if (QWidget* item = GetSelectorItem())
            ui::SetTimer(item, kResyncTimer, kResyncDelayMs);
    });
}

void CNorvexMousePadDevice::StartLightThread() {
    // The thread runs RunLightThread until StopLightThread signals it.
    m_lightThread.Start([this](StopEvent& stop) { RunLightThread(stop); }, "ravo-pad-light");
}

StopResult CNorvexMousePadDevice::StopLightThread() {
    // Waits at most kStopLimit for the thread to end.
    return m_lightThread.Stop(kStopLimit);
}

// Steps the record's mode at its pace; while the link is closed or the lights are driven from
// elsewhere (synchronised lighting) it neither steps nor touches the light buffer.
void CNorvexMousePadDevice::RunLightThread(StopEvent& stop) {
    std::chrono::milliseconds wait = kTick;
    const auto started = StopEvent::Clock::now();
    // WaitFor returns true once stop is signalled, which ends the loop; otherwise it waits the
    // current interval before the next step.
    while (!stop.WaitFor(wait)) {
        if (!m_link.IsOpen() || m_link.LightingSync()) {
            // While suspended, the thread checks at the longer kSuspendedWait instead of every
            // tick.
            wait = kSuspendedWait;
            continue;
        }
        std::array<LightEntry, kPadLights> lights;
        {
            std::scoped_lock lock(m_padLock);
            // The mode byte holds the index set by ReadRecord or ApplyProfile, not the pad's
            // value.
            const int mode = m_record[kModeByte];
            // Steps are timed in milliseconds since the thread started.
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
                // The next wait is Interval(speed) ticks, while a sequence is stepped on every
                // tick.
                wait = kTick * effects::MousePadEffects::Interval(m_record[kSpeedByte]);
                m_effects.Step(mode, now);
            }
            {
                // Overrides are applied on top of the mode's or sequence's lights.
                std::scoped_lock overrideLock(m_overrideLock);
                if (!m_overrides.empty())
                    effects::LightOverrides::Apply(m_overrides, m_effects.Engine().Lights(), now);
            }
            // The frame is copied out before the light lock is taken.
            std::copy_n(m_effects.Lights().begin(), kPadLights, lights.begin());
            std::scoped_lock lightLock(m_lightLock);
            // The synchronised lighting may have taken the lights over meanwhile.
            if (m_link.LightingSync())
                continue;
            // At most the light buffer's size is copied.
            std::copy_n(lights.begin(), std::min<size_t>(kPadLights, m_lights.size()),
                        m_lights.begin());
        }
        // Only frames that reached the light buffer are counted; ApplyProfile starts the mode
        // while this count is 0.
        m_steps.fetch_add(1, std::memory_order_relaxed);
    }
    qCDebug(lcDevices) << "MS灯光线程设定退出";
}

}  // namespace ravo
