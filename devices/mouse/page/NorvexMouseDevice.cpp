/*
 * Runs the mouse's device page. It builds the page from its layout, reads the key table and the
 * settings record from the mouse over m_link, keeps them beside the profile in m_profile, and
 * writes the record, button table and macros back. m_deviceInfo, m_keyTableImage, m_buttonMap and
 * m_record hold the last good read and feed the later writes. A light thread steps effects into
 * m_lights for the preview, sharing m_effects and m_lightCopy under m_mouseLock. Listener sync
 * codes are always handled on the UI thread.
 */
#include "devices/mouse/page/NorvexMouseDevice.h"

#include "app/toolkit/ControlOps.h"
#include "app/toolkit/ControlTimers.h"
#include "app/toolkit/ResourceManager.h"
#include "app/toolkit/WindowUI.h"
#include "device/protocol/KeyboardCommands.h"
#include "device/protocol/KeyboardSequences.h"
#include "devices/common/model/LightChoice.h"
#include "devices/common/page/DeviceNotices.h"
#include "devices/keyboard/model/KeyCodeTable.h"
#include "devices/keyboard/model/MacroAssignments.h"
#include "devices/keyboard/model/MacroImage.h"
#include "devices/keyboard/model/MacroSource.h"
#include "panels/DeviceKeyButtonUI.h"
#include "panels/DeviceProfileUI.h"
#include "panels/KeySetControlUI.h"
#include "panels/LightControlUI.h"
#include "panels/MacroControlUI.h"
#include "profile/DataFolders.h"
#include "profile/JsonFiles.h"
#include "threads/ObjectThread.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <cstring>

namespace ravo {

Q_DECLARE_LOGGING_CATEGORY(lcDevices)

namespace {

// The number of polling-rate options on the page; a value outside 0 to 4 selects option 0.
constexpr int kPollingOptions = 5;
// Settings tabs 0 to 3; option 3 is shown only when the layout has a shooting panel.
constexpr int kSettingsPages = 4;
// Stage colours are stored as RGB, and this opaque alpha is ORed on for the swatch controls.
constexpr uint32_t kStageColourAlpha = 0xFF000000;
// The active stage's slider thumb; every other stage uses kIdleThumb.
constexpr char kActiveThumb[] = "Control/SliderBar1_Thumb.png";
constexpr char kIdleThumb[] = "Control/SliderBar2_Thumb.png";

// The text key of each button's name.
constexpr const char* kButtonNames[mouse::kButtonCount] = {
    "mouse_key_left",  "mouse_key_right",   "mouse_key_middle",   "mouse_key_forward",
    "mouse_key_back",  "mouse_key_DPI_add", "mouse_key_DPI_sub",  "mouse_key_DPI_loop",
    "keyboard_key_GM", "mouse_key_M8_key",  "mouse_key_fire_key",
};

// Both structs keep their three code bytes in the same order.
KeyCodeBytes ToBytes(const KeyCode& c) {
    return {c.type, c.param1, c.param2};
}

KeyCode ToKeyCode(const KeyCodeBytes& c) {
    return {c.type, c.p1, c.p2};
}

bool ValidStage(int stage) {
    return stage >= 0 && stage < mouse::kStageCount;
}

}  // namespace

CNorvexMouseDevice::CNorvexMouseDevice(QWidget* parent) : CNorvexUSBDevice(parent) {
    // Until ReadKeyTables succeeds, every button counts as one the mouse does not have, so no
    // key-list row is shown.
    m_deviceKind = 2;
    m_profile.SetDefaultPath(DefaultProfilePathFor("mouse"));
    m_buttonMap.fill(mouse::kNoButton);
    m_effects.StartMode(0);
}

CNorvexMouseDevice::~CNorvexMouseDevice() {
    // The light thread is stopped first, because it reads m_link, m_effects and m_lights, which
    // are torn down with this object.
    StopLightThread();
    m_listenerA.Close();
    m_listenerB.Close();
    if (CWindowUI* window = ui::OwnerWindow(this))
        window->RemoveNotifier(this);
}

// --- The page ---------------------------------------------------------------------------------

int CNorvexMouseDevice::BuildPage() {
    // Registered with the owner window here and removed in the destructor.
    if (CWindowUI* window = ui::OwnerWindow(this))
        window->AddNotifier(this);
    return BuildDevicePage();
}

int CNorvexMouseDevice::BuildDevicePage() {
    // With no page layout, the generic device page is built instead.
    if (m_pageLayout.IsEmpty())
        return CNorvexUSBDevice::BuildPage();
    QWidget* settings = ui::FindControl(this, "mouse_device_seting_layout");
    if (settings == nullptr)
        return 0;
    // Every SelectPanel child is scanned. The first one found becomes the key-light container;
    // "light_0_<n>" buttons become preview lights at index n; every other key button is bound as a
    // button; a widget named "logo" is noted.
    for (QObject* child : settings->children()) {
        auto* panel = qobject_cast<QWidget*>(child);
        CControlUI* c = ui::AsControl(panel);
        if (c == nullptr || c->GetClass() != "SelectPanel")
            continue;
        if (m_keyLightContainer == nullptr)
            m_keyLightContainer = panel;
        for (QObject* inner : panel->children()) {
            auto* w = qobject_cast<QWidget*>(inner);
            auto* button = dynamic_cast<CDeviceKeyButtonUI*>(w);
            if (w != nullptr && w->objectName() == "logo")
                m_logoControl = w;
            if (button == nullptr)
                continue;
            const QString name = button->objectName();
            if (name.startsWith("light_0_")) {
                bool ok = false;
                // mid(8) skips "light_0_": "light_0_3" gives 3, and the vector grows to four
                // entries.
                const int n = name.mid(8).toInt(&ok);
                if (!ok || n < 0)
                    continue;
                // Each light at its number, whatever order the layout lists them in.
                if (static_cast<size_t>(n) >= m_areaLights.size())
                    m_areaLights.resize(static_cast<size_t>(n) + 1);
                m_areaLights[static_cast<size_t>(n)] = button;
                PaintButtonWhite(button);
                if (m_previewContainer == nullptr)
                    m_previewContainer = panel;
            } else {
                BindButton(w, true);
            }
        }
    }
    // Without any SelectPanel, the page is not built and 0 is returned.
    if (m_keyLightContainer == nullptr)
        return 0;
    m_profilePanel = ui::FindControl(this, "DeviceProfileItem");
    BindProfilePanel(2);
    m_lightPanel = ui::FindControl(this, "LightControlItem");
    if (CLightControlUI* panel = LightPanel()) {
        panel->SetLayoutStyle(CLightControlUI::kMousePadStyle);
        // The names are loaded first, so SetModes gets filled default-light lists.
        ReloadNameLists();
        panel->SetModes(m_defaultLightNames, m_defaultLightVisible, kTopLightLevel, kTopLightLevel);
    }
    m_macroPanel = ui::FindControl(this, "MacroControlItem");
    if (auto* macros = dynamic_cast<CMacroControlUI*>(m_macroPanel.data())) {
        macros->SetMacroFolder(UserFolder().GetData());
        macros->LoadMacroList();
    }
    m_keyPanel = ui::FindControl(this, "KeySetControlItem");
    if (auto* keys = dynamic_cast<CKeySetControlUI*>(m_keyPanel.data())) {
        keys->FindControls();
        ui::SetResourceText(ui::FindControl(keys, "key_butt_prosave"), "key_butt_prosave_mouse");
        // When there is no light panel, the names were not loaded above, and the macro names are
        // still needed.
        if (m_lightPanel == nullptr)
            ReloadNameLists();
        keys->SetMacroNames(m_macroNames);
        ui::SetVisible(keys, false);
    }
    m_tipControl = ui::FindControl(this, "device_tishi_info");
    m_shootPanel = ui::FindControl(this, "ShootControlItem");
    BindShootPanel();
    ui::SetVisible(Numbered("mouse_device_seting_option_", 3), m_shootPanel != nullptr);
    SelectSettingsPage(0);
    return 1;
}

void CNorvexMouseDevice::SetFunctionPage(int page) {
    CNorvexUSBDevice::SetFunctionPage(page);
    ui::SetVisible(m_tipControl, false);
}

void CNorvexMouseDevice::SelectSettingsPage(int page) {
    // An out-of-range page falls back to the first tab.
    if (page < 0 || page >= kSettingsPages)
        page = 0;
    ui::SelectTab(ui::FindControl(this, "mouse_device_seting_layout"), page);
    for (int i = 0; i < kSettingsPages; ++i)
        ui::SetSelected(Numbered("mouse_device_seting_option_", i), i == page, false);
}

QWidget* CNorvexMouseDevice::Numbered(const char* prefix, int n) const {
    // Builds the control name from the prefix and number: ("DPI_slider_", 2) finds "DPI_slider_2".
    return ui::FindControl(const_cast<CNorvexMouseDevice*>(this),
                           CDuiString::FormatText("%s%d", prefix, n));
}

// --- Links ------------------------------------------------------------------------------------

bool CNorvexMouseDevice::LinkUsable() {
    if (!m_link.IsOpen())
        return false;
    // A cable link needs only to be open; a receiver link also needs the mouse to answer as
    // online.
    return !m_link.IsReceiverMode() || keyboard::IsReceiverOnline(m_link);
}

int CNorvexMouseDevice::IsReceiverLinkOnline() {
    return keyboard::IsReceiverOnline(m_link) ? 1 : 0;
}

// Reads the device information and then the key table inside one settings session. On success it
// replaces the stored information, table and button map and sets the DPI slider and field ranges;
// on failure everything from the last good read stays.
void CNorvexMouseDevice::ReadKeyTables() {
    if (!LinkUsable())
        return;
    std::array<uint8_t, 34> info{};
    KeyTableImage table{};
    BeginSettings(m_link);
    int32_t r = ReadDeviceInfo(m_link, info);
    // The key table is read in three-byte entries, one per key: eleven keys, for example, set a
    // block size of 33 bytes.
    if (r == kCommandOk && !m_link.SetBlockSize(uint32_t{info[mouse::kInfoKeyCount]} * 3))
        r = keyboard::kBadDeviceData;
    if (r == kCommandOk)
        r = ReadKeyTable(m_link, table);
    // End follows Begin whatever failed in between.
    EndSettings(m_link, 1);
    if (r != kCommandOk) {
        // The maps and limits of the last good read stay.
        qCWarning(lcDevices) << "reading the mouse's key table failed:" << r;
        return;
    }
    m_deviceInfo = info;
    m_keyTableImage = table;
    // The key count comes from the information read in this session, not from the stored one.
    m_buttonMap = mouse::BuildButtonMap(m_keyTableImage, info[mouse::kInfoKeyCount]);
    m_keyPositionMap.clear();
    for (int b = 0; b < mouse::kButtonCount; ++b)
        m_keyPositionMap[b] = m_buttonMap[static_cast<size_t>(b)];
    const mouse::SensorInfo sensor = Sensor();
    for (int i = 0; i < mouse::kStageCount; ++i) {
        ui::SetRange(Numbered("DPI_slider_", i), 0, sensor.positions);
        // The field reaches the DPI the last position shows (past the fine positions of a
        // coarse-step sensor too).
        ui::SetEditRange(Numbered("DPI_edit_", i), 0, sensor.MaxDpi());
    }
}

// Byte 0 of the mouse's memory holds the current profile number, and that profile's record is read
// at 128 bytes per profile: profile 2 at 256. Without a usable link, the stored record is decoded
// again.
int CNorvexMouseDevice::ReadRecord() {
    m_link.SetLightingSync(false);
    if (m_modeValues.empty())
        ReloadNameLists();
    if (LinkUsable()) {
        std::array<uint8_t, 1> number{};
        mouse::Record read{};
        if (ReadMemory(m_link, number, 0) != kCommandOk ||
            ReadMemory(m_link, read, mouse::kRecordStride * number[0]) != kCommandOk) {
            qCWarning(lcDevices) << "mouse record not read; the last one is kept";
            // A failed read returns 0 and changes nothing, the profile included.
            return 0;
        }
        m_deviceProfileNumber = number[0];
        m_record = read;
    }
    m_record[mouse::kProfileByte] = m_deviceProfileNumber;
    // The record stores the mouse's own mode value, and the page uses its position in
    // m_modeValues: with values {0, 3, 5}, a byte of 5 becomes 2. A value not in the list is left
    // as read.
    const auto it =
        std::find(m_modeValues.begin(), m_modeValues.end(), int{m_record[mouse::kModeByte]});
    if (it != m_modeValues.end())
        m_record[mouse::kModeByte] = static_cast<uint8_t>(it - m_modeValues.begin());
    LightSettings copy = m_lightSettings;
    copy.mode = m_record[mouse::kModeByte];
    copy.brightness = m_record[mouse::kBrightnessByte];
    // The device's speed runs the other way from the page's: byte 1 shows as 3, and anything above
    // 4 counts as 4 and shows as 0.
    copy.speed = static_cast<uint8_t>(4 - std::min<uint8_t>(m_record[mouse::kSpeedByte], 4));
    copy.multiColor = m_record[mouse::kMultiColourByte];
    copy.red = m_record[mouse::kRedByte];
    copy.green = m_record[mouse::kGreenByte];
    copy.blue = m_record[mouse::kBlueByte];
    // The effect restarts only when the mode changed, so a record with the same mode does not
    // reset the animation.
    const bool restart = copy.mode != m_lightSettings.mode;
    m_lightSettings = copy;
    SetLightCopy(copy, restart);
    // A stage past the five is no stage: the profile keeps the one it has.
    if (ValidStage(m_record[mouse::kActiveStageByte]))
        m_profile.SetActiveStage(m_record[mouse::kActiveStageByte]);
    m_profile.SetLightInfo(m_lightSettings);
    SaveProfile();
    return m_deviceProfileNumber;
}

// Called from listener threads as well as the UI thread. The code packs a kind in bits 8 to 15, a
// stage in bits 4 to 7 and a profile in bits 0 to 3: 0x1123 is kind 0x11, stage 2 and profile 3.
// Only kinds 0x10 and 0x11 are handled, and only 0x11 carries a stage.
void CNorvexMouseDevice::HandleSyncCode(uint32_t code) {
    // The page and the profile belong to the UI thread: a listener's call is handed over.
    if (QThread::currentThread() != thread()) {
        PostToObjectThread(this, [this, code] { HandleSyncCode(code); });
        return;
    }
    if (!m_link.IsOpen())
        return;
    const uint32_t kind = (code >> 8) & 0xFF;
    if (kind != 0x10 && kind != 0x11)
        return;
    m_deviceProfileNumber = static_cast<uint8_t>(code & 0xF);
    if (kind == 0x11) {
        const int stage = static_cast<int>((code >> 4) & 0xF);
        if (ValidStage(stage)) {
            m_record[mouse::kActiveStageByte] = static_cast<uint8_t>(stage);
            m_profile.SetActiveStage(stage);
        }
    }
    RefreshPage();
}

void CNorvexMouseDevice::ListenerAdapter::RequestResync() {
    // Runs on the UI thread, arming the selector item's resync timer rather than reading at once.
    PostToObjectThread(&m_device, [device = &m_device] {
        if (QWidget* item = device->GetSelectorItem())
            ui::SetTimer(item, kResyncTimer, kResyncDelayMs);
    });
}

void CNorvexMouseDevice::ListenerAdapter::HandleSyncCode(uint16_t code) {
    // With reactions on, code 0x403 only fires the lighting reactions and is not treated as a sync
    // code.
    if (m_reacts && code == 0x403) {
        m_device.TriggerAllReactions();
        return;
    }
    m_device.HandleSyncCode(code);
}

bool CNorvexMouseDevice::OpenListener(const std::string& path, int kind) {
    // Receiver listeners use m_listenerB and cable listeners m_listenerA; any other kind is
    // refused before the listener is touched.
    ListenerThread& listener = kind == kListenerKindReceiver ? m_listenerB : m_listenerA;
    if (kind != kListenerKindCable && kind != kListenerKindReceiver)
        return false;
    // A listener that is already open counts as success and is not reopened.
    if (listener.IsOpen())
        return true;
    return listener.Open(path);
}

void CNorvexMouseDevice::CloseListener(int kind) {
    if (kind == kListenerKindCable)
        m_listenerA.Close();
    else if (kind == kListenerKindReceiver)
        m_listenerB.Close();
}

bool CNorvexMouseDevice::ReopenListener(const std::string& path, int kind) {
    if (kind == kListenerKindCable)
        return m_listenerA.Reopen(path);
    if (kind == kListenerKindReceiver)
        return m_listenerB.Reopen(path);
    return false;
}

bool CNorvexMouseDevice::ListenerOpen(int kind) const {
    // Any kind other than the receiver reports the cable listener.
    return kind == kListenerKindReceiver ? m_listenerB.IsOpen() : m_listenerA.IsOpen();
}

// --- Attach and profile -----------------------------------------------------------------------

void CNorvexMouseDevice::OnAttached() {
    // The key tables come first, so the button map and slider ranges exist before the profile is
    // applied and the page refreshed.
    ReadKeyTables();
    ReloadProfile();
    RefreshPage();
    StartLightThread();
}

void CNorvexMouseDevice::OnResync() {
    ReadRecord();
    RefreshPage();
}

void CNorvexMouseDevice::ReapplyAfterResume() {
    if (!m_link.IsOpen())
        return;
    // The profile's record is sent to the mouse first, and the profile is then applied to the
    // local preview.
    WriteSettings();
    ApplyProfile();
    RefreshPage();
}

void CNorvexMouseDevice::SetProfilePaths() {
    PointProfileAtFiles(m_profile);
}

CDuiString CNorvexMouseDevice::GetProfilePath() {
    return m_profile.GetProfilePath();
}

bool CNorvexMouseDevice::SaveProfile() {
    return SaveProfileFile(m_profile);
}

void CNorvexMouseDevice::SetLightSettings(const LightSettings& settings) {
    CNorvexUSBDevice::SetLightSettings(settings);
    m_profile.SetLightInfo(settings);
    // The engine's settings are read by the light thread, so they change only under m_mouseLock.
    std::scoped_lock lock(m_mouseLock);
    m_effects.Engine().Settings() = settings;
}

// Always returns 1; the key list, DPI stages and system words are copied out of the newly loaded
// section.
int CNorvexMouseDevice::ReloadProfile() {
    SetProfilePaths();
    m_profile.LoadSection(m_profile.GetProfilePath());
    m_assignments = m_profile.GetKeyList();
    ApplyProfile();
    m_dpiStages = m_profile.GetDpiStages();
    m_systemWords = m_profile.GetMouseSystemWords();
    return 1;
}

bool CNorvexMouseDevice::RestoreDefaultProfile() {
    if (!m_profile.LoadDefaultSection()) {
        ReportFailure(kNoticeProfileSaveFailed, "defaults not restored: " + m_profile.LastError());
        return false;
    }
    if (!m_profile.SaveProfile()) {
        ReportFailure(kNoticeProfileSaveFailed, "defaults not saved: " + m_profile.LastError());
        // A failed save reloads the profile file, so memory again matches what is on disk.
        ReloadProfile();
        return false;
    }
    m_assignments = m_profile.GetKeyList();
    ApplyProfile();
    m_dpiStages = m_profile.GetDpiStages();
    m_systemWords = m_profile.GetMouseSystemWords();
    RefreshPage();
    return true;
}

// m_lightCopy is what the light thread steps. The engine takes m_lightSettings, so callers set it
// first; both callers here do.
void CNorvexMouseDevice::SetLightCopy(const LightSettings& copy, bool restart) {
    std::scoped_lock lock(m_mouseLock);
    m_lightCopy = copy;
    m_effects.Engine().Settings() = m_lightSettings;
    if (restart)
        m_effects.StartMode(copy.mode);
}

int CNorvexMouseDevice::ApplyProfile() {
    m_lightSettings = m_profile.GetLightInfo();
    bool restart = false;
    {
        std::scoped_lock lock(m_mouseLock);
        // The restart compares against the thread's copy, read under its lock.
        restart = m_lightCopy.mode != m_lightSettings.mode;
    }
    SetLightCopy(m_lightSettings, restart);
    m_profile.LoadLightList(m_profile.GetLightListPath());
    std::vector<effects::LightOverride> overrides;
    for (const LightListEntry& e : m_profile.GetLightList())
        overrides.push_back({e.mode, e.brightness, e.speed, e.direction, e.multiColor, e.red,
                             e.green, e.blue, e.present});
    std::vector<effects::SequenceStep> steps;
    for (const LightStep& s : m_profile.GetLightSteps())
        steps.push_back({s.mode, s.brightness, s.speed, s.direction, s.multiColor, s.red, s.green,
                         s.blue, static_cast<uint32_t>(std::max(s.time, 0))});
    // m_mouseLock is held across both swaps, so the light thread, which steps under it, sees the
    // new overrides and sequence together.
    std::scoped_lock lock(m_mouseLock);
    {
        std::scoped_lock overrideLock(m_overrideLock);
        m_overrides = std::move(overrides);
        effects::LightOverrides::Restart(m_overrides);
        // Drawn once: the mouse's steps paint over them.
        if (!m_overrides.empty())
            effects::LightOverrides::Apply(m_overrides, m_effects.Engine().Lights(), 0);
    }
    std::scoped_lock sequenceLock(m_sequenceLock);
    m_sequence = std::move(steps);
    // The new sequence plays from its first step.
    m_sequenceCursor = 0;
    return 1;
}

// The system words pack the pointer settings: word 0 has the pointer speed high and the
// double-click time low, word 1 the scroll-page flag high and precision low, word 2 the polling
// option high and the scroll speed low. 0x00030005 in word 2 selects polling option 3 with scroll
// speed 5.
void CNorvexMouseDevice::RefreshPage() {
    ReloadNameLists();
    RefreshKeyTexts();
    if (CLightControlUI* panel = LightPanel())
        panel->Show(m_lightSettings);
    // At most five stages are shown; controls of stages the profile lacks keep their current
    // state.
    const size_t stages = std::min(m_dpiStages.size(), static_cast<size_t>(mouse::kStageCount));
    for (size_t i = 0; i < stages; ++i) {
        const DpiStage& s = m_dpiStages[i];
        const int stage = static_cast<int>(i);
        SetDpiStageEnabled(stage, s.active != 0);
        SetDpiSlider(stage, s.dpiX);
        // Red 0x12, green 0x34 and blue 0x56 give 0xFF123456.
        SetDpiColour(stage, kStageColourAlpha | uint32_t{s.red} << 16 | uint32_t{s.green} << 8 |
                                uint32_t{s.blue});
    }
    SelectPollingRateOption(static_cast<int>(m_systemWords[2] >> 16));
    ui::SetValue(ui::FindControl(this, "pointer_speed_slider"),
                 static_cast<int>(m_systemWords[0] >> 16));
    ui::SetValue(ui::FindControl(this, "double_click_slider"),
                 static_cast<int>(m_systemWords[0] & 0xFFFF));
    ui::SetSelected(ui::FindControl(this, "pointer_precision_check"),
                    (m_systemWords[1] & 0xFFFF) != 0, false);
    SetScroll(static_cast<int>(m_systemWords[1] >> 16),
              static_cast<int>(m_systemWords[2] & 0xFFFF));
    RefreshLogoTip();
}

void CNorvexMouseDevice::ReloadNameLists() {
    MacroSource macros(UserFolder().GetData());
    macros.Load();
    m_macroNames.assign(macros.Names().begin(), macros.Names().end());
    LoadLightNames(true);
}

// --- The settings record ----------------------------------------------------------------------

int CNorvexMouseDevice::WriteLightRecord(int profileNumber, int indexByte, int a, int b, int c) {
    // The mode list is needed to translate the page's mode position back to the mouse's value, so
    // a missing list stops the write before anything is sent.
    if (m_modeValues.empty())
        ReloadNameLists();
    if (m_modeValues.empty()) {
        ReportFailure(kNoticeLightModesMissing, "mouse record not written: no mode list in " +
                                                    QString(DefaultDataFolder().GetData()) +
                                                    "default_light.json");
        return 0;
    }
    // The record's address must fit 16 bits: profile 511 sits at 65408, while 512 would need 65536
    // and is refused.
    if (profileNumber < 0 || mouse::kRecordStride * static_cast<uint32_t>(profileNumber) > 0xFFFF)
        return 0;
    mouse::RecordSource source;
    source.light = m_profile.GetLightInfo();
    source.modeValues = m_modeValues;
    source.pollingOption = static_cast<int>(m_profile.GetMouseSystemWords()[2] >> 16);
    source.activeStage = m_profile.GetActiveStage();
    source.stages = m_profile.GetDpiStages();
    source.corrections = m_profile.GetCorrectList();
    // indexByte goes to byte 0, `a` is the screen flag, and b and c are the screen size, clamped
    // to 0 to 65535.
    source.profileByte = static_cast<uint8_t>(indexByte);
    source.screenFlag = static_cast<uint8_t>(a);
    source.screenWidth = static_cast<uint16_t>(std::clamp(b, 0, 0xFFFF));
    source.screenHeight = static_cast<uint16_t>(std::clamp(c, 0, 0xFFFF));
    // Bytes 66 to 70 come from the last record read, so the mouse's own bytes pass through
    // unchanged.
    const mouse::Record record = mouse::ComposeRecord(source, m_record);
    // Through the receiver the mouse must be on line: an off-line mouse gets no command.
    if (!LinkUsable())
        return 0;
    int32_t r = BeginSettings(m_link);
    if (r == kCommandOk)
        r = WriteMemory(m_link, std::span<const uint8_t>(record.data(), mouse::kRecordWriteLength),
                        mouse::kRecordStride * static_cast<uint32_t>(profileNumber));
    // End is sent only after a successful write; a failed Begin or write returns without it.
    const int32_t end = r == kCommandOk ? EndSettings(m_link, 1) : kCommandOk;
    if (r == kCommandOk)
        r = end;
    if (r != kCommandOk) {
        ReportFailure(kNoticeDeviceWriteFailed, QString("mouse record not written: %1").arg(r));
        return r;
    }
    // The stored record changes only after success, and only in the bytes that were written.
    std::copy_n(record.begin(), mouse::kRecordWriteLength, m_record.begin());
    return 1;
}

int CNorvexMouseDevice::WriteSettings() {
    QSize screen(0, 0);
    if (QScreen* s = QGuiApplication::primaryScreen())
        screen = s->geometry().size();
    // Profile 0 with the primary screen's size, or 0 by 0 when there is no screen.
    return WriteLightRecord(0, 0, 1, screen.width(), screen.height());
}

bool CNorvexMouseDevice::SaveAndWrite() {
    // The device is written only once the profile file is saved; success means the record write
    // returned 1.
    if (!SaveProfile())
        return false;
    return WriteSettings() == 1;
}

bool CNorvexMouseDevice::StoreStagesAndWrite() {
    m_profile.SetDpiStages(m_dpiStages);
    return SaveAndWrite();
}

// --- DPI stages -------------------------------------------------------------------------------

void CNorvexMouseDevice::SelectDpiStage(int stage) {
    // Only the profile and the select checks change; nothing is written to the mouse.
    m_profile.SetActiveStage(stage);
    for (int i = 0; i < mouse::kStageCount; ++i)
        ui::SetSelected(Numbered("DPI_select_check_", i), i == stage, false);
}

void CNorvexMouseDevice::SetDpiStages(const std::vector<DpiStage>& stages) {
    m_dpiStages = stages;
    m_profile.SetDpiStages(stages);
}

uint32_t CNorvexMouseDevice::GetDpiColour(int stage) const {
    return ui::GetBkColor(Numbered("DPI_color_option_", stage));
}

void CNorvexMouseDevice::SetDpiColour(int stage, uint32_t argb) {
    ui::SetBkColor(Numbered("DPI_color_option_", stage), argb);
}

void CNorvexMouseDevice::SetDpiStageEnabled(int stage, bool enabled) {
    ui::SetEnabled(Numbered("DPI_layout_", stage), enabled);
    QWidget* check = Numbered("DPI_enable_check_", stage);
    ui::SetSelected(check, enabled, false);
    // Enabling a stage re-enables every enable check except the active stage's.
    if (enabled) {
        // With two stages on, either may be turned off again (the active one never is).
        for (int i = 0; i < mouse::kStageCount; ++i)
            if (i != m_profile.GetActiveStage())
                ui::SetEnabled(Numbered("DPI_enable_check_", i), true);
        return;
    }
    // When the last-but-one stage is turned off, the one still checked is locked so that at least
    // one stays on: with stages 0 and 2 on, turning off 2 disables check 0.
    int selected = 0;
    QWidget* last = nullptr;
    for (int i = 0; i < mouse::kStageCount; ++i) {
        QWidget* c = Numbered("DPI_enable_check_", i);
        if (ui::IsSelected(c)) {
            ++selected;
            last = c;
        }
    }
    if (selected == 1)
        ui::SetEnabled(last, false);
}

bool CNorvexMouseDevice::IsDpiStageEnabled(int stage) const {
    return ui::IsSelected(Numbered("DPI_enable_check_", stage));
}

void CNorvexMouseDevice::SetDpiSlider(int stage, int position) {
    QWidget* slider = Numbered("DPI_slider_", stage);
    ui::SetValue(slider, position);
    QWidget* edit = Numbered("DPI_edit_", stage);
    if (edit == nullptr)
        return;
    // The active stage gets its own thumb, a locked enable check and a ticked select check.
    const bool active = stage == m_profile.GetActiveStage();
    ui::SetAttribute(slider, "thumbimage", active ? kActiveThumb : kIdleThumb);
    ui::SetEnabled(Numbered("DPI_enable_check_", stage), !active);
    ui::SetSelected(Numbered("DPI_select_check_", stage), active, false);
    const mouse::SensorInfo sensor = Sensor();
    // The field shows the DPI of the position, not the position itself.
    ui::SetText(edit, QString::number(mouse::PositionToDpi(sensor, position)));
}

int CNorvexMouseDevice::GetDpiSlider(int stage) const {
    return ui::GetValue(Numbered("DPI_slider_", stage));
}

int CNorvexMouseDevice::DpiEditToSlider(int stage) const {
    QWidget* edit = Numbered("DPI_edit_", stage);
    if (edit == nullptr)
        return -1;
    QString text = ui::GetText(edit).GetData().trimmed();
    // Empty or non-numeric text counts as 0, and DpiToPosition lifts values below the base to the
    // base position; the result is -1 while the sensor step is not known.
    if (text.isEmpty())
        text = "0";
    bool ok = false;
    const int dpi = text.toInt(&ok);
    return mouse::DpiToPosition(Sensor(), ok ? dpi : 0);
}

void CNorvexMouseDevice::SelectPollingRateOption(int option) {
    if (option < 0 || option >= kPollingOptions)
        option = 0;
    for (int i = 0; i < kPollingOptions; ++i)
        ui::SetSelected(Numbered("polling_rate_option_", i), i == option, false);
}

int CNorvexMouseDevice::SelectedPollingRateOption() const {
    for (int i = 0; i < kPollingOptions; ++i)
        if (ui::IsSelected(Numbered("polling_rate_option_", i)))
            return i;
    // When no option is ticked, option 0 is reported.
    return 0;
}

void CNorvexMouseDevice::SetSystemWords(uint32_t w0, uint32_t w1, uint32_t w2) {
    m_systemWords = {w0, w1, w2};
    m_profile.SetMouseSystemWords(m_systemWords);
}

int CNorvexMouseDevice::GetPointerSpeed() const {
    return ui::GetValue(
        ui::FindControl(const_cast<CNorvexMouseDevice*>(this), "pointer_speed_slider"));
}

int CNorvexMouseDevice::GetPointerPrecision() const {
    return ui::IsSelected(
               ui::FindControl(const_cast<CNorvexMouseDevice*>(this), "pointer_precision_check"))
               ? 1
               : 0;
}

int CNorvexMouseDevice::GetScrollPage() const {
    return ui::IsSelected(
               ui::FindControl(const_cast<CNorvexMouseDevice*>(this), "scrolls_page_check"))
               ? 1
               : 0;
}

int CNorvexMouseDevice::GetScrollSpeed() const {
    return ui::GetValue(
        ui::FindControl(const_cast<CNorvexMouseDevice*>(this), "scroll_speed_slider"));
}

int CNorvexMouseDevice::GetDoubleClick() const {
    return ui::GetValue(
        ui::FindControl(const_cast<CNorvexMouseDevice*>(this), "double_click_slider"));
}

int CNorvexMouseDevice::GetDoubleClickMax() const {
    return ui::GetMaxValue(
        ui::FindControl(const_cast<CNorvexMouseDevice*>(this), "double_click_slider"));
}

void CNorvexMouseDevice::SetScroll(int flag, int speed) {
    m_scrollPage = static_cast<uint8_t>(flag != 0);
    // The stored speed is clamped to one byte, while the slider is given the speed as passed.
    m_scrollSpeed = static_cast<uint8_t>(std::clamp(speed, 0, 255));
    ui::SetSelected(ui::FindControl(this, "scrolls_page_check"), flag != 0, false);
    ui::SetValue(ui::FindControl(this, "scroll_speed_slider"), speed);
}

bool CNorvexMouseDevice::ApplyDpiSlider(int stage) {
    // Nothing is stored before the sensor's step is known, because the slider range comes from it.
    if (!ValidStage(stage) || !Sensor().Known())
        return false;
    const int position = GetDpiSlider(stage);
    // Missing stages up to this one are added as default stages.
    if (m_dpiStages.size() <= static_cast<size_t>(stage))
        m_dpiStages.resize(static_cast<size_t>(stage) + 1);
    DpiStage& s = m_dpiStages[static_cast<size_t>(stage)];
    // Both axes get the same value, a slider position rather than a DPI.
    s.dpiX = s.dpiY = static_cast<uint16_t>(position);
    SetDpiSlider(stage, position);
    return StoreStagesAndWrite();
}

bool CNorvexMouseDevice::ApplyDpiEdit(int stage) {
    if (!ValidStage(stage))
        return false;
    // Until the mouse told its DPI step there is no position for a typed DPI.
    const int position = DpiEditToSlider(stage);
    if (position < 0) {
        ui::SetText(Numbered("DPI_edit_", stage), "");
        return false;
    }
    // The typed value is set on the slider and stored through ApplyDpiSlider, which rewrites the
    // field with the DPI of the chosen position.
    ui::SetValue(Numbered("DPI_slider_", stage), position);
    return ApplyDpiSlider(stage);
}

bool CNorvexMouseDevice::ApplyDpiStageEnabled(int stage) {
    if (!ValidStage(stage))
        return false;
    // The click has already changed the check; SetDpiStageEnabled then locks or unlocks the other
    // checks to match.
    const bool enabled = IsDpiStageEnabled(stage);
    SetDpiStageEnabled(stage, enabled);
    if (m_dpiStages.size() <= static_cast<size_t>(stage))
        m_dpiStages.resize(static_cast<size_t>(stage) + 1);
    m_dpiStages[static_cast<size_t>(stage)].active = enabled ? 1 : 0;
    return StoreStagesAndWrite();
}

bool CNorvexMouseDevice::ApplyActiveStage(int stage) {
    if (!ValidStage(stage))
        return false;
    // The profile's active stage must be set before SetDpiSlider reads it, so that thumbs and
    // locks follow the new stage.
    SelectDpiStage(stage);
    for (size_t i = 0; i < std::min(m_dpiStages.size(), static_cast<size_t>(mouse::kStageCount));
         ++i)
        SetDpiSlider(static_cast<int>(i), m_dpiStages[i].dpiX);
    return SaveAndWrite();
}

bool CNorvexMouseDevice::ApplyPollingRate(int option) {
    if (option < 0 || option >= kPollingOptions)
        return false;
    SelectPollingRateOption(option);
    // The option goes into the high half of word 2, and the scroll speed in the low half stays:
    // option 2 turns 0x00010007 into 0x00020007.
    SetSystemWords(m_systemWords[0], m_systemWords[1],
                   (m_systemWords[2] & 0xFFFF) | static_cast<uint32_t>(option) << 16);
    return SaveAndWrite();
}

bool CNorvexMouseDevice::ApplyPointerSettings() {
    // Pointer speed 10 and double-click time 500 give word 0 = 0x000A01F4; word 2 keeps its
    // polling option in the high half.
    const uint32_t w0 = static_cast<uint32_t>(GetDoubleClick() & 0xFFFF) |
                        static_cast<uint32_t>(GetPointerSpeed() & 0xFFFF) << 16;
    const uint32_t w1 =
        static_cast<uint32_t>(GetPointerPrecision()) | static_cast<uint32_t>(GetScrollPage()) << 16;
    const uint32_t w2 =
        static_cast<uint32_t>(GetScrollSpeed() & 0xFFFF) | (m_systemWords[2] & ~0xFFFFu);
    SetScroll(GetScrollPage(), GetScrollSpeed());
    SetSystemWords(w0, w1, w2);
    return SaveAndWrite();
}

bool CNorvexMouseDevice::ApplyDpiColour(int stage, uint32_t argb) {
    if (!ValidStage(stage))
        return false;
    SetDpiColour(stage, argb);
    // The profile's stages are the starting point, and m_dpiStages is then replaced by the result.
    std::vector<DpiStage> stages = m_profile.GetDpiStages();
    if (stages.size() <= static_cast<size_t>(stage))
        stages.resize(static_cast<size_t>(stage) + 1);
    DpiStage& s = stages[static_cast<size_t>(stage)];
    // 0xFF336699 gives red 0x33, green 0x66 and blue 0x99; alpha is dropped.
    s.red = static_cast<uint8_t>(argb >> 16);
    s.green = static_cast<uint8_t>(argb >> 8);
    s.blue = static_cast<uint8_t>(argb);
    m_dpiStages = stages;
    return StoreStagesAndWrite();
}

// --- Buttons and macros -----------------------------------------------------------------------

std::vector<KeyAssignmentPair> CNorvexMouseDevice::PairsOf(const std::vector<KeyListEntry>& list) {
    // One pair per entry, holding its current code and its default code.
    std::vector<KeyAssignmentPair> pairs;
    pairs.reserve(list.size());
    for (const KeyListEntry& e : list)
        pairs.push_back({ToBytes(e.current.code), ToBytes(e.defaults.code)});
    return pairs;
}

std::vector<int> CNorvexMouseDevice::CollectAssignedMacros() {
    MacroSource macros(UserFolder().GetData());
    macros.Load();
    // The macro count comes from the user's macro library as it is now.
    return mouse::CollectButtonMacros(PairsOf(m_assignments), m_buttonMap, macros.Count());
}

void CNorvexMouseDevice::RepairMacroAssignments() {
    ReloadNameLists();
    std::vector<KeyAssignmentPair> pairs = PairsOf(m_assignments);
    // Only current codes are copied back, and the profile is updated only when the repair changed
    // something.
    if (ravo::RepairMacroAssignments(pairs, static_cast<int>(m_macroNames.size()))) {
        for (size_t i = 0; i < pairs.size(); ++i)
            m_assignments[i].current.code = ToKeyCode(pairs[i].current);
        m_profile.SetKeyList(m_assignments);
        RefreshKeyTexts();
    }
}

int CNorvexMouseDevice::WriteKeyTable(int profileNumber, std::vector<KeyListEntry> assignments) {
    if (!LinkUsable())
        return 0;
    MacroSource macros(UserFolder().GetData());
    macros.Load();
    std::vector<KeyAssignmentPair> pairs = PairsOf(assignments);
    // WriteKeyTable supplies freshly read device information to the callback, which composes the
    // table from the last table read and the button map. A key count that does not fit gives 0
    // bytes, and the std::max keeps the size from going negative.
    const int32_t r = keyboard::WriteKeyTable(
        m_link, static_cast<uint32_t>(std::max(profileNumber, 0)),
        [&](std::span<const uint8_t, 34> info, std::span<uint8_t, 512> image) {
            KeyTableImage composed{};
            const int bytes =
                mouse::ComposeButtonTable(m_keyTableImage, info[mouse::kInfoKeyCount], m_buttonMap,
                                          pairs, macros.Count(), composed);
            std::copy(composed.begin(), composed.end(), image.begin());
            return static_cast<size_t>(std::max(bytes, 0));
        });
    if (r != kCommandOk) {
        ReportFailure(kNoticeDeviceWriteFailed, QString("mouse key table not written: %1").arg(r));
        return r;
    }
    return 1;
}

int CNorvexMouseDevice::WriteCurrentKeyTable(int profileNumber) {
    return WriteKeyTable(profileNumber, m_assignments);
}

int CNorvexMouseDevice::WriteMacros(const std::vector<int>& macroIndices) {
    // With no macros, nothing is sent and 0 is returned.
    if (macroIndices.empty())
        return 0;
    if (!LinkUsable())
        return kMacroTransferFailed;
    MacroSource macros(UserFolder().GetData());
    std::vector<std::vector<MacroEventBytes>> events;
    if (!macros.Load() || !macros.LoadEvents(macroIndices, events)) {
        ReportFailure(kNoticeDeviceWriteFailed, "macros not written: the library cannot be read");
        return kMacroTransferFailed;
    }
    std::vector<size_t> counts;
    for (const auto& m : events)
        counts.push_back(m.size());
    // Capacity is the device's macro unit count times the unit size; a positive overflow is
    // returned as is, and nothing is sent.
    const size_t capacity =
        size_t{m_deviceInfo[keyboard::kDeviceInfoMacroUnits]} * keyboard::kMacroUnitBytes;
    if (const int over = MacroOverflow(MacroImageSize(counts), capacity); over > 0)
        return over;
    std::vector<uint8_t> image;
    if (!BuildMacroImage(events, image))
        return -1;
    const int32_t r = keyboard::WriteMacros(m_link, image);
    // A positive result from the device write is passed on unchanged; any other non-zero result is
    // reported and becomes kMacroTransferFailed.
    if (r > 0)
        return r;
    if (r != 0) {
        ReportFailure(kNoticeDeviceWriteFailed, QString("macros not written: %1").arg(r));
        return kMacroTransferFailed;
    }
    return 0;
}

void CNorvexMouseDevice::OnMacroKeyEvent(HookPlace place, unsigned keyMessage, HookKeyRecord key) {
    // Hooked key and mouse events are recorded only when the page has a macro panel.
    if (auto* macros = dynamic_cast<CMacroControlUI*>(m_macroPanel.data()))
        macros->RecordKeyEvent(MacroPositionOf(place), keyMessage, key);
}

void CNorvexMouseDevice::OnMacroMouseEvent(HookPlace place, unsigned mouseMessage,
                                           HookMouseRecord mouse) {
    if (auto* macros = dynamic_cast<CMacroControlUI*>(m_macroPanel.data()))
        macros->RecordMouseEvent(MacroPositionOf(place), mouseMessage, mouse);
}

void CNorvexMouseDevice::SelectKey(int key) {
    CNorvexUSBDevice::SelectKey(key);
    auto* keys = KeyPanel();
    // The entry is shown only for a key inside the assignment list, but the key panel is made
    // visible in every case.
    if (keys != nullptr && key >= 0 && static_cast<size_t>(key) < m_assignments.size())
        keys->ShowEntry(m_assignments[static_cast<size_t>(key)]);
    ui::SetVisible(m_keyPanel, true);
}

CKeySetControlUI* CNorvexMouseDevice::KeyPanel() const {
    return dynamic_cast<CKeySetControlUI*>(m_keyPanel.data());
}

void CNorvexMouseDevice::SetKeyAssignment(uint32_t word0, uint32_t word1, uint32_t word2) {
    if (m_selectedKey < 0 || static_cast<size_t>(m_selectedKey) >= m_assignments.size())
        return;
    const uint32_t words[3] = {word0, word1, word2};
    // The three words are copied raw over the entry, so an entry must be exactly twelve bytes.
    static_assert(sizeof(words) == sizeof(KeyListEntry));
    std::memcpy(&m_assignments[static_cast<size_t>(m_selectedKey)], words, sizeof(words));
    m_profile.SetKeyList(m_assignments);
}

void CNorvexMouseDevice::SetAssignments(const std::vector<KeyListEntry>& list) {
    m_assignments = list;
    m_profile.SetKeyList(m_assignments);
}

void CNorvexMouseDevice::SetSecondAssignments(const std::vector<KeyListEntry>& list) {
    m_secondAssignments = list;
    m_profile.SetSecondKeyList(m_secondAssignments);
}

CDuiString CNorvexMouseDevice::Translate(const CDuiString& key) {
    // The probe control resolves "%[key]" through the page's own text lookup; without one, the
    // resource manager's text is used.
    if (QWidget* probe = ui::FindControl(this, "text_test")) {
        ui::SetText(probe, QString("%[") + key.GetData() + "]");
        return ui::GetText(probe);
    }
    return CResourceManager::Instance().GetText(key);
}

CDuiString CNorvexMouseDevice::AssignmentText(const KeyCode& code) {
    // The order matters: an empty type-0x20 code, then macros by index, then the buttons' factory
    // codes, then the key-code table, and last a combination of modifiers. A macro index past the
    // name list shows the "close" text.
    if (code.type == 0x20 && code.param1 == 0 && code.param2 == 0)
        return Translate("close_text");
    if (IsMacroCode(ToBytes(code)))
        return code.param1 < m_macroNames.size() ? CDuiString(m_macroNames[code.param1])
                                                 : Translate("close_text");
    for (int b = 0; b < mouse::kButtonCount; ++b)
        if (ToBytes(code) == mouse::ButtonDefaultCodes()[static_cast<size_t>(b)])
            return Translate(kButtonNames[b]);
    const int row = FindKeyCodeRow(code.type, code.param1, code.param2);
    if (row >= 0)
        return Translate(KeyCodeTableRow(row).name);
    if (code.type == 0x20) {
        CDuiString text;
        // Every modifier row whose bit is set in param1 adds "Name+", and the key in param2 is
        // searched only past the modifier rows; modifiers alone drop the trailing "+".
        for (int m = 0; m < kModifierRowCount; ++m) {
            const KeyCodeRow& mod = KeyCodeTableRow(m);
            if ((code.param1 & mod.p1) != 0)
                text += Translate(mod.name).GetData() + QStringLiteral("+");
        }
        const int key = FindKeyCodeRow(0x20, 0, code.param2, kModifierRowCount);
        if (key >= 0)
            return text + Translate(KeyCodeTableRow(key).name);
        if (!text.IsEmpty())
            return text.Left(text.GetLength() - 1);
    }
    return Translate("close_text");
}

void CNorvexMouseDevice::RefreshKeyTexts() {
    // Works on a copy, so a list replaced during the refresh does not invalidate the loop.
    const std::vector<KeyListEntry> list = m_assignments;
    for (size_t key = 0; key < list.size(); ++key)
        SetKeyTip(static_cast<int>(key), AssignmentText(list[key].current.code));
}

void CNorvexMouseDevice::SetKeyTip(int key, const CDuiString& text) {
    CDeviceKeyButtonUI* button = KeyButton(key);
    // Only the eleven buttons have tips.
    if (key < 0 || key >= mouse::kButtonCount || button == nullptr)
        return;
    const CDuiString title = Translate(kButtonNames[key]);
    // The button counts as remapped when its text differs, ignoring case, from the text of its
    // factory code.
    button->SetRemapped(
        AssignmentText(ToKeyCode(mouse::ButtonDefaultCodes()[static_cast<size_t>(key)]))
            .CompareNoCase(text) != 0);
    button->setToolTip(title.GetData() + "\n" + Translate("Key_Set").GetData() + text.GetData());
    QWidget* list = ui::FindControl(this, "device_setkeyinfo_list");
    if (list == nullptr)
        return;
    // List rows are created on demand, hidden and disabled, until row `key` exists.
    while (ui::GetCount(list) < key + 1) {
        auto* row = new QWidget;
        row->setFixedHeight(25);
        auto* name = new QLabel(row);
        name->setObjectName("device_setkeyinfo_name");
        name->setGeometry(0, 0, 200, 25);
        name->setStyleSheet("color: #FFFFFF;");
        auto* value = new QLabel(row);
        value->setObjectName("device_setkeyinfo_value");
        value->setGeometry(200, 0, 180, 25);
        value->setStyleSheet("color: #0099FF;");
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->setVisible(false);
        row->setEnabled(false);
        ui::Add(list, row);
    }
    QWidget* row = ui::GetItemAt(list, key);
    if (row == nullptr)
        return;
    ui::SetText(row->findChild<QWidget*>("device_setkeyinfo_name"), title);
    ui::SetText(row->findChild<QWidget*>("device_setkeyinfo_value"), text);
    // A button the mouse does not have gets no row.
    ui::SetVisible(
        row, button->isEnabled() && m_buttonMap[static_cast<size_t>(key)] != mouse::kNoButton);
}

void CNorvexMouseDevice::RefreshLogoTip() {
    if (m_logoControl == nullptr)
        return;
    QString text =
        Translate("Light_Set").GetData() + "\n" + Translate("Overall_Light_Set").GetData();
    const int mode = m_lightSettings.mode;
    // Modes from 10 upwards are user lights, so mode 12 is user light 2; lower modes use the
    // translated default names.
    if (mode >= 10) {
        if (static_cast<size_t>(mode - 10) < m_userLightNames.size())
            text += m_userLightNames[static_cast<size_t>(mode - 10)];
    } else if (static_cast<size_t>(mode) < m_defaultLightNames.size()) {
        text += Translate(m_defaultLightNames[static_cast<size_t>(mode)]).GetData();
    }
    m_logoControl->setToolTip("Logo\n" + text);
}

// --- Lighting preview -------------------------------------------------------------------------

void CNorvexMouseDevice::TriggerAllReactions() {
    std::scoped_lock lock(m_mouseLock);
    m_effects.TriggerAllReactions(m_lightCopy.mode);
}

std::array<uint8_t, CNorvexMouseDevice::kMouseLights> CNorvexMouseDevice::Reactions() const {
    std::scoped_lock lock(m_mouseLock);
    return m_effects.Reactions();
}

void CNorvexMouseDevice::OutputFrame() {
    // With lighting control off, the preview is not painted.
    if (m_lightingControl.load() == 0)
        return;
    const size_t count = CopyLightsAndPreview();
    for (size_t i = 0; i < m_areaLights.size() && i < count; ++i) {
        CDeviceKeyButtonUI* button = m_areaLights[i];
        if (button != nullptr && button->isVisible()) {
            const LightEntry& e = m_frameLights[i];
            button->SetLightColour(PackPreviewColour(e), e.brightness, true);
        }
    }
    // The buttons repaint themselves when their colour changed; so does the logo.
    if (m_logoControl != nullptr && m_logoLight >= 0 && static_cast<size_t>(m_logoLight) < count) {
        const LightEntry& e = m_frameLights[static_cast<size_t>(m_logoLight)];
        const uint32_t colour =
            0xFF000000u | uint32_t{e.c0} << 16 | uint32_t{e.c1} << 8 | uint32_t{e.c2};
        // The logo is repainted only when its colour changed.
        if (colour != m_logoColour) {
            m_logoColour = colour;
            ui::SetBkColor(m_logoControl, colour);
        }
    }
}

void CNorvexMouseDevice::StartLightThread() {
    m_lightThread.Start([this](StopEvent& stop) { RunLightThread(stop); }, "ravo-mouse-light");
}

// Waits at most kStopLimit for the thread to end.
StopResult CNorvexMouseDevice::StopLightThread() {
    return m_lightThread.Stop(kStopLimit);
}

// Steps the mouse's mode at its pace into the light buffer, for the page only; while the link
// is closed or the synchronised lighting drives the lights it leaves them alone.
void CNorvexMouseDevice::RunLightThread(StopEvent& stop) {
    std::chrono::milliseconds wait = kTick;
    const auto started = StopEvent::Clock::now();
    // While the link is closed or synchronised lighting runs, the thread only waits, at the longer
    // kSuspendedWait.
    while (!stop.WaitFor(wait)) {
        if (!m_link.IsOpen() || m_link.LightingSync()) {
            wait = kSuspendedWait;
            continue;
        }
        std::array<LightEntry, kMouseLights> lights;
        {
            std::scoped_lock lock(m_mouseLock);
            const int mode = m_lightCopy.mode;
            // `now` counts milliseconds since the thread started, so effects begin from the
            // thread's own start.
            const auto now =
                static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          StopEvent::Clock::now() - started)
                                          .count());
            if (effects::MouseEffects::PlaysSequence(mode)) {
                wait = kTick;
                effects::LightSequencePlayer::Play({m_sequenceLock, m_sequence, m_sequenceCursor},
                                                   m_effects.Engine().Lights(), m_lightCopy.speed,
                                                   now);
            } else {
                // Non-sequence modes step at a multiple of the tick that depends on speed.
                wait = kTick * effects::MouseEffects::Interval(m_lightCopy.speed);
                m_effects.Step(mode, now);
            }
            // Lights are copied out first, so m_lights is touched only under m_lightLock.
            std::copy_n(m_effects.Lights().begin(), kMouseLights, lights.begin());
            std::scoped_lock lightLock(m_lightLock);
            // Synchronised lighting may have started during the step; its lights are then left
            // alone, and the step is not counted.
            if (m_link.LightingSync())
                continue;
            std::copy_n(lights.begin(), std::min<size_t>(kMouseLights, m_lights.size()),
                        m_lights.begin());
        }
        m_steps.fetch_add(1, std::memory_order_relaxed);
    }
    qCDebug(lcDevices) << "MS灯光线程设定退出";
}

}  // namespace ravo
