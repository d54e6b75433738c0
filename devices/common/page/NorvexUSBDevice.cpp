/*
 * A device page widget. It passes its controls' notifications to registered targets and binds key
 * and light buttons found among its child controls. It also holds the light buffer that producers
 * fill through SetLight. OutputFrame copies that buffer under m_lightLock, previews it on the
 * light buttons and, by cable only, streams it to the keyboard. The page also resolves profile and
 * light-list file paths, loads the light names and mode values, selects function tabs, and reports
 * failures as notices through the main window. SetKeyCount and SetLightCount size the button
 * slots, so they must run before BindButton can fill them.
 */
#include "devices/common/page/NorvexUSBDevice.h"

#include "app/toolkit/ControlOps.h"
#include "device/protocol/KeyboardCommands.h"
#include "devices/common/page/DeviceNotices.h"
#include "devices/common/page/FunctionPageTabs.h"
#include "devices/common/page/PowerDisplay.h"
#include "devices/keyboard/model/KeyboardFrame.h"
#include "panels/DeviceKeyButtonUI.h"
#include "panels/DeviceProfileUI.h"
#include "panels/LightControlUI.h"
#include "panels/SelectPanelUI.h"
#include "profile/BasicProfiledata.h"
#include "profile/DataFolders.h"
#include "profile/JsonFiles.h"
#include "profile/ProfileList.h"
#include "profile/TextRoutines.h"

#include <QLoggingCategory>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace ravo {

Q_LOGGING_CATEGORY(lcDevices, "ravo.devices", QtWarningMsg)

namespace {

// Upper bound for both the key count and the light count.
constexpr int kMaxLights = 4096;
// Sleep on the calling thread after a frame the keyboard did not take, so a frame loop does not
// retry at full rate.
constexpr auto kFailedFramePause = std::chrono::milliseconds(200);

QString JsonText(const Json::Value& v) {
    return v.isString() ? QString::fromStdString(v.asString()) : QString();
}

// Missing or out-of-range lookups return one shared null value, so calls can be chained and loops
// over an absent list run zero times.
const Json::Value& Element(const Json::Value& v, int index) {
    static const Json::Value kNull;
    if (!v.isArray() || index < 0 || static_cast<Json::ArrayIndex>(index) >= v.size())
        return kNull;
    return v[static_cast<Json::ArrayIndex>(index)];
}

const Json::Value& Member(const Json::Value& v, const char* name) {
    static const Json::Value kNull;
    if (!v.isObject() || !v.isMember(name))
        return kNull;
    return v[name];
}

bool IsClass(QWidget* w, const char* className) {
    CControlUI* c = ui::AsControl(w);
    return c != nullptr && c->GetClass() == className;
}

}  // namespace

CNorvexUSBDevice::CNorvexUSBDevice(QWidget* parent) : CControlT<QWidget>(parent) {}

CNorvexUSBDevice::~CNorvexUSBDevice() = default;

void CNorvexUSBDevice::Notify(TNotifyUI& msg) {
    if (msg.pSender == nullptr) {
        return;
    }
    // Only messages from the control this page finds under the sender's name are passed on.
    // Messages whose sender is not that control are dropped.
    if (ui::FindControl(this, msg.SenderName()) != msg.pSender) {
        return;
    }
    qCDebug(lcDevices) << "page notification" << msg.sType.GetData() << msg.SenderName().GetData();
    for (INotifyUI* target : m_pumpTargets) {
        target->Notify(msg);
    }
}

// Null and duplicate targets are ignored, so each target gets each message once.
void CNorvexUSBDevice::AddPumpTarget(INotifyUI* target) {
    if (target != nullptr &&
        std::find(m_pumpTargets.begin(), m_pumpTargets.end(), target) == m_pumpTargets.end()) {
        m_pumpTargets.push_back(target);
    }
}

void CNorvexUSBDevice::RemovePumpTarget(INotifyUI* target) {
    m_pumpTargets.erase(std::remove(m_pumpTargets.begin(), m_pumpTargets.end(), target),
                        m_pumpTargets.end());
}

int CNorvexUSBDevice::BuildPage() {
    // An empty layout drops the key slots and resets the light count, which also clears the light
    // buffer.
    if (m_pageLayout.IsEmpty()) {
        m_keyCount = 0;
        SetLightCount(0);
        m_keyButtons.clear();
        return 0;
    }
    QWidget* container = nullptr;
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Only the first direct child that is a select panel is searched, and only its direct
        // children are bound.
        if (w != nullptr && IsClass(w, CSelectPanelUI::kClassName)) {
            container = w;
            break;
        }
    }
    if (container == nullptr) {
        return 0;
    }
    m_keyLightContainer = container;
    for (QObject* child : container->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w != nullptr && IsClass(w, CDeviceKeyButtonUI::kClassName)) {
            // Light buttons bind here only through their user data, never by name.
            BindButton(w, false);
        }
    }
    return 1;
}

int CNorvexUSBDevice::BuildDevicePage() {
    return 0;
}

void CNorvexUSBDevice::BindButton(QWidget* control, bool lightByName) {
    auto* button = dynamic_cast<CDeviceKeyButtonUI*>(control);
    if (button == nullptr) {
        return;
    }
    const NumberedName byName = SplitNumberedName(control->objectName());
    // "key_N" matches case-insensitively and needs N below the slot count set by SetKeyCount. For
    // example, with 87 slots, "key_12" fills slot 12 and "KEY_90" is skipped.
    if (byName.ok && byName.prefix.compare("key_", Qt::CaseInsensitive) == 0 &&
        byName.number >= 0 && static_cast<size_t>(byName.number) < m_keyButtons.size()) {
        m_keyButtons[static_cast<size_t>(byName.number)] = button;
    } else if (lightByName && byName.ok && byName.prefix == "light_" && byName.number >= 0 &&
               byName.number < m_lightCount &&
               static_cast<size_t>(byName.number) < m_lightButtons.size()) {
        m_lightButtons[static_cast<size_t>(byName.number)] = button;
        PaintButtonWhite(button);
    }
    // The user data can bind a light even when the name bound a key, and a later button with the
    // same number replaces an earlier one. Each light button bound is painted white at brightness
    // 255.
    const NumberedName byData = SplitNumberedName(ui::GetUserData(control).GetData());
    if (byData.ok && byData.prefix == "light_" && byData.number >= 0 &&
        static_cast<size_t>(byData.number) < m_lightButtons.size()) {
        m_lightButtons[static_cast<size_t>(byData.number)] = button;
        PaintButtonWhite(button);
    }
}

void CNorvexUSBDevice::PointProfileAtFiles(CBasicProfiledata& profile) {
    const QString folder = UserFolder().GetData();
    if (m_profileName.IsEmpty()) {
        // When no current profile exists, the failure is shown and the paths are still set from an
        // empty name. SaveProfileFile then refuses to save.
        const CurrentProfile current = EnsureCurrentProfile(folder, DefaultProfilePath().GetData());
        if (current.ok) {
            m_profileName = current.id;
        } else {
            ReportFailure(kNoticeProfileSaveFailed, current.errorText);
        }
    }
    profile.SetProfilePath(folder + m_profileName.GetData() + ".Json");
    profile.SetLightListPath(folder + m_configName.GetData() + ".config");
}

bool CNorvexUSBDevice::SaveProfileFile(CBasicProfiledata& profile) {
    if (m_profileName.IsEmpty()) {
        ReportFailure(kNoticeProfileSaveFailed, "no profile to save to");
        return false;
    }
    if (!profile.SaveProfile()) {
        ReportFailure(kNoticeProfileSaveFailed, profile.LastError());
        return false;
    }
    return true;
}

void CNorvexUSBDevice::ReportFailure(const char* languageKey, const QString& detail) {
    qCWarning(lcDevices).noquote() << languageKey << detail;
    // The detail goes only to the log. The user sees the language key's notice, and only when the
    // main window implements IDeviceNotices.
    if (auto* notices = dynamic_cast<IDeviceNotices*>(m_mainWindow.data())) {
        notices->ShowDeviceNotice(QString::fromLatin1(languageKey));
    }
}

void CNorvexUSBDevice::PaintButtonWhite(CDeviceKeyButtonUI* button) {
    button->SetLightColour(0xFFFFFF, 255, true);
}

CDeviceKeyButtonUI* CNorvexUSBDevice::KeyButton(int key) const {
    if (key < 0 || static_cast<size_t>(key) >= m_keyButtons.size()) {
        return nullptr;
    }
    return m_keyButtons[static_cast<size_t>(key)];
}

CDeviceKeyButtonUI* CNorvexUSBDevice::LightButton(int light) const {
    if (light < 0 || static_cast<size_t>(light) >= m_lightButtons.size()) {
        return nullptr;
    }
    return m_lightButtons[static_cast<size_t>(light)];
}

void CNorvexUSBDevice::StepOff() {
    std::lock_guard lock(m_lightLock);
    // Resets every entry under the lock so that no SetLight call lands halfway through.
    std::fill(m_lights.begin(), m_lights.end(), LightEntry{});
}

size_t CNorvexUSBDevice::CopyLightsAndPreview() {
    size_t count = 0;
    {
        // The lock covers only the copy. The button painting below works on m_frameLights, so
        // producers calling SetLight are not held up by the UI.
        std::lock_guard lock(m_lightLock);
        count = std::min(m_lights.size(), m_frameLights.size());
        std::copy_n(m_lights.begin(), count, m_frameLights.begin());
    }
    for (size_t i = 0; i < count && i < m_lightButtons.size(); ++i) {
        CDeviceKeyButtonUI* button = m_lightButtons[i];
        // Unbound slots and hidden buttons are skipped.
        if (button != nullptr && button->isVisible()) {
            const LightEntry& e = m_frameLights[i];
            button->SetLightColour(PackPreviewColour(e), e.brightness, true);
        }
    }
    return count;
}

void CNorvexUSBDevice::OutputFrame() {
    // Nothing, not even the preview, runs while lighting control is 0.
    if (m_lightingControl.load() == 0) {
        return;
    }
    const size_t count = CopyLightsAndPreview();
    LightPage frame;
    BuildLightIndexFrame(m_frameLights.data(), count, frame);
    // Through the receiver the preview is updated but nothing is sent.
    if (m_link.IsReceiverMode()) {
        return;
    }
    // Sends 3 bytes per light, never more than the frame holds. For example, 100 lights send 300
    // bytes.
    const size_t length = std::min(frame.size(), static_cast<size_t>(m_lightCount) * 3);
    if (StreamLighting(m_link, std::span<const uint8_t>(frame.data(), length)) != kCommandOk) {
        std::this_thread::sleep_for(kFailedFramePause);
    }
}

void CNorvexUSBDevice::SetLight(int index, LightEntry entry) {
    std::lock_guard lock(m_lightLock);
    // Out-of-range indexes are ignored on write and give a default entry on read.
    if (index < 0 || static_cast<size_t>(index) >= m_lights.size()) {
        return;
    }
    m_lights[static_cast<size_t>(index)] = entry;
}

LightEntry CNorvexUSBDevice::GetLight(int index) const {
    std::lock_guard lock(m_lightLock);
    if (index < 0 || static_cast<size_t>(index) >= m_lights.size()) {
        return {};
    }
    return m_lights[static_cast<size_t>(index)];
}

// These writes send nothing and report 0.
int CNorvexUSBDevice::WriteKeyTable(int, std::vector<KeyListEntry>) {
    return 0;
}

int CNorvexUSBDevice::WriteCurrentKeyTable(int) {
    return 0;
}

int CNorvexUSBDevice::WriteMacros(const std::vector<int>&) {
    return 0;
}

int CNorvexUSBDevice::WriteLightRecord(int, int, int, int, int) {
    return 0;
}

void CNorvexUSBDevice::SetKeyGroupMap(const std::map<int, int>& map) {
    m_keyGroupMap = map;
}

void CNorvexUSBDevice::FindTabs() {
    // The lookup runs once per object. Later calls keep what the first call found, null included,
    // so the tab controls must exist before the first SetFunctionPage.
    if (m_tabsLooked) {
        return;
    }
    m_tabsLooked = true;
    m_functionTabs = ui::FindControl(this, "device_function_switch");
    m_keyFunctionTabs = ui::FindControl(this, "device_key_function_switch");
}

void CNorvexUSBDevice::SetFunctionPage(int page) {
    // The page is recorded even when the tab controls are missing.
    m_functionPage = page;
    FindTabs();
    if (m_functionTabs == nullptr || m_keyFunctionTabs == nullptr) {
        return;
    }
    // For example, page 4 on device kind 1 selects function tab 3 and leaves the key function tabs
    // as they are.
    const FunctionPageTabs tabs = TabsForFunctionPage(page, m_deviceKind);
    if (tabs.functionTab >= 0) {
        ui::SelectTab(m_functionTabs, tabs.functionTab);
    }
    if (tabs.keyFunctionTab >= 0) {
        ui::SelectTab(m_keyFunctionTabs, tabs.keyFunctionTab);
    }
}

void CNorvexUSBDevice::SetLightSettings(const LightSettings& settings) {
    m_lightSettings = settings;
}

void CNorvexUSBDevice::SetAudioLightSettings(uint32_t word0, uint32_t word1, uint32_t word2) {
    // Only the low byte of the third word is kept.
    m_audioLightSettings = {word0, word1, word2 & 0xFF};
    if (CLightControlUI* panel = LightPanel())
        panel->ShowAudio(AudioLightSettingsFromWords(m_audioLightSettings));
}

AudioLightWords CNorvexUSBDevice::ReadAudioLightSettings(int reserved) {
    // Without a panel, the last stored words are returned unchanged. A non-zero `reserved` is
    // passed on as true.
    if (CLightControlUI* panel = LightPanel())
        m_audioLightSettings = AudioLightSettingsToWords(panel->ReadAudio(reserved != 0));
    return m_audioLightSettings;
}

CLightControlUI* CNorvexUSBDevice::LightPanel() const {
    return dynamic_cast<CLightControlUI*>(m_lightPanel.data());
}

void CNorvexUSBDevice::FeedAudioLevels(const int32_t*, int) {}

void CNorvexUSBDevice::FeedExternalColour(const int32_t*, int) {}

void CNorvexUSBDevice::SetKeyCount(int count) {
    count = std::clamp(count, 0, kMaxLights);
    if (count == m_keyCount) {
        return;
    }
    m_keyCount = count;
    // Slots that remain keep their bound buttons, and new slots start as null until BindButton
    // fills them.
    m_keyButtons.resize(static_cast<size_t>(count));
}

void CNorvexUSBDevice::SetLightCount(int count) {
    count = std::clamp(count, 0, kMaxLights);
    const size_t n = static_cast<size_t>(count);
    {
        // The buttons, lights and frame copy are resized together under the lock, so SetLight,
        // GetLight and CopyLightsAndPreview never see them at different sizes.
        std::lock_guard lock(m_lightLock);
        if (count != m_lightCount) {
            m_lightCount = count;
            m_lightButtons.resize(n);
            m_lights.resize(n);
            m_frameLights.resize(n);
        }
        // Lights are cleared even when the count is unchanged.
        std::fill(m_lights.begin(), m_lights.end(), LightEntry{});
    }
}

void CNorvexUSBDevice::SetPowerFlag(int flag) {
    // The flag is kept so a display attached later through SetPowerDisplay receives it at once.
    m_powerFlag = flag;
    if (auto* display = dynamic_cast<IPowerDisplay*>(m_powerDisplay.data())) {
        display->SetPowerFlag(flag);
    }
}

void CNorvexUSBDevice::SetPowerDisplay(QWidget* display) {
    m_powerDisplay = display;
    if (auto* d = dynamic_cast<IPowerDisplay*>(display)) {
        d->SetPowerFlag(m_powerFlag);
    }
}

void CNorvexUSBDevice::SetDeviceSlot(const DeviceSlot& slot) {
    m_deviceSlot = slot;
    SetDeviceKinds(slot.deviceType, slot.role);
}

void CNorvexUSBDevice::SetDeviceKinds(int kind, int subKind) {
    m_deviceKind = kind;
    m_deviceSubKind = 0;
    m_deviceSubKind = subKind;
}

void CNorvexUSBDevice::SetLightingControl(int flag) {
    m_lightingControl.store(flag);
    // Only flag 1 on device kind 1 sends ResumeLighting, and its result is not checked. Any other
    // value is only stored for OutputFrame.
    if (flag == 1 && m_deviceKind == 1) {
        ResumeLighting(m_link);
    }
}

void CNorvexUSBDevice::SetStatusPollSuspended(int flag) {
    // While the power flag is 0, the request is ignored.
    if (m_powerFlag != 0) {
        m_statusPollSuspended = flag;
    }
}

CDuiString CNorvexUSBDevice::DefaultDataFolder() const {
    return ProgramDataFolder();
}

CDuiString CNorvexUSBDevice::DefaultProfilePath() const {
    return DefaultProfilePathFor(m_folderName.GetData());
}

CDuiString CNorvexUSBDevice::UserFolder() const {
    return DeviceUserFolder(m_folderName.GetData());
}

void CNorvexUSBDevice::LoadLightNames(bool withAreas) {
    m_defaultLightNames.clear();
    m_defaultLightVisible.clear();
    m_modeValues.clear();
    m_areaLightNames.clear();
    const Json::Value names =
        LoadJsonFile(QString(DefaultDataFolder().GetData()) + "default_light.json");
    // Reads entry m_lightSetIndex of DefaultLightName. Names, visibility and mode values stay
    // parallel, so index i describes mode number i. A visibility flag may be a boolean or a
    // non-zero number, and a mode value that is not an integer is stored as 0. An absent member or
    // one of the wrong kind adds nothing, and an empty m_modeValues makes CanEncodeLightRecord
    // refuse.
    for (const Json::Value& e : Element(Member(names, "DefaultLightName"), m_lightSetIndex)) {
        m_defaultLightNames.push_back(JsonText(Member(e, "LightName")));
        const Json::Value& visible = Member(e, "visible");
        m_defaultLightVisible.push_back(
            visible.isBool() ? visible.asBool() : (visible.isNumeric() && visible.asDouble() != 0));
        const Json::Value& value = Member(e, "value");
        m_modeValues.push_back(value.isInt() ? value.asInt() : 0);
    }
    if (withAreas) {
        for (const Json::Value& e : Element(Member(names, "AreaLightName"), m_lightSetIndex))
            m_areaLightNames.push_back(JsonText(Member(e, "LightName")));
    }
    m_userLightNames.clear();
    const Json::Value lights = LoadJsonFile(QString(UserFolder().GetData()) + "veldo_light.config");
    for (const Json::Value& e : Element(Member(lights, "LightInfo"), m_lightSetIndex))
        m_userLightNames.push_back(JsonText(Member(e, "LightName")));
}

void CNorvexUSBDevice::BindProfilePanel(int profileKind) {
    auto* panel = dynamic_cast<CDeviceProfileUI*>(m_profilePanel.data());
    if (panel == nullptr)
        return;
    panel->SetDeviceKind(profileKind);
    panel->InitProfilePanel(UserFolder(), DefaultProfilePath());
    // When the list fails to load, the failure is reported and the previous profile name is kept.
    if (!panel->LoadProfileList()) {
        ReportFailure(kNoticeProfileSaveFailed, panel->LastError());
        return;
    }
    panel->SelectFunctionTab(1);
    m_profileName = panel->CurrentProfileId();
}

}  // namespace ravo
