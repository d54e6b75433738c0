/*
 * Runs the profile panel's commands on the current device's page. Each command looks up the device
 * and the panel afresh and returns quietly when either is gone. A change goes through the panel
 * first; when the panel fails, its last error is put into the "%1" slot of a prompt. Only after
 * the panel succeeds is the device reloaded, its page redrawn and its lights, macros and key table
 * written. Confirmation questions come before anything is changed, and objects found before a
 * modal question are looked up again after it.
 */
#include "app/actions/ProfileActions.h"

#include "app/shell/MainWnd.h"
#include "app/shell/NotifyRouter.h"
#include "app/toolkit/ControlOps.h"
#include "app/toolkit/ResourceManager.h"
#include "devices/common/page/NorvexUSBDevice.h"
#include "panels/DeviceProfileUI.h"
#include "panels/FileDialogs.h"
#include "panels/MsgWnd.h"
#include "profile/JsonFiles.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>

namespace ravo {

namespace {

Q_LOGGING_CATEGORY(lcProfileActions, "ravo.profile.actions")

}  // namespace

ProfileActions::ProfileActions(CMainWnd& window) : m_window(window) {}

void ProfileActions::Bind(NotifyRouter& router) {
    using A = NotifyAction;
    router.Bind(A::ProfileAdd, [this](const RoutedNotify&) { AddProfile(); });
    router.Bind(A::ProfileDelete, [this](const RoutedNotify&) { DeleteProfile(); });
    router.Bind(A::ProfileCopy, [this](const RoutedNotify&) { CopyProfile(); });
    router.Bind(A::ProfileImport, [this](const RoutedNotify&) { ImportProfile(); });
    router.Bind(A::ProfileExport, [this](const RoutedNotify&) { ExportProfile(); });
    router.Bind(A::ProfileReset, [this](const RoutedNotify&) { ResetProfile(); });
    router.Bind(A::ProfileRename, [this](const RoutedNotify&) { RenameProfile(); });
    router.Bind(A::RestoreDefaults, [this](const RoutedNotify&) { RestoreDefaults(); });
    router.Bind(A::ProfileMenuToggle, [this](const RoutedNotify&) { ToggleProfileMenu(); });
}

// Returns null when there is no current device or when its page is not a CNorvexUSBDevice.
CNorvexUSBDevice* ProfileActions::Device() const {
    MainDevice* current = m_window.CurrentDevice();
    return current != nullptr ? dynamic_cast<CNorvexUSBDevice*>(current->Page()) : nullptr;
}

CDeviceProfileUI* ProfileActions::Panel() const {
    CNorvexUSBDevice* device = Device();
    return device != nullptr ? ui::FindControlAs<CDeviceProfileUI>(device, "DeviceProfileItem")
                             : nullptr;
}

// With owned false the prompt gets no parent window. The result is the button the user pressed,
// and callers go on only when it is 1.
int ProfileActions::Prompt(const CDuiString& text, bool isKey, int buttons, bool owned) const {
    return ShowPrompt(owned ? &m_window : nullptr, CDuiString(), text, m_window.Dpi(), isKey,
                      buttons);
}

void ProfileActions::PromptWithDetail(const char* key, const QString& detail) const {
    QString text = CResourceManager::Instance().GetText(key).GetData();
    // Every "%1" is replaced, so a text that holds it twice shows the detail twice.
    text.replace(QLatin1String("%1"), detail);
    Prompt(text, false, CMsgWnd::kConfirmOnly);
}

void ProfileActions::AddProfile() {
    CDeviceProfileUI* panel = Panel();
    if (panel == nullptr)
        return;
    // The limit is checked before the panel is asked, so a full list gets the limit prompt rather
    // than a failure prompt.
    if (panel->ProfileCount() >= ProfileList::kAddLimit) {
        Prompt("message_text_profile_limit", true, CMsgWnd::kConfirmOnly);
        return;
    }
    if (!panel->AddProfileEntry())
        PromptWithDetail("message_text_profile_failed", panel->LastError());
}

void ProfileActions::DeleteProfile() {
    CDeviceProfileUI* panel = Panel();
    // With fewer than two profiles this returns at once, so the last profile can never be deleted.
    if (panel == nullptr || panel->CurrentProfileIndex() < 0 || panel->ProfileCount() < 2)
        return;
    QString question =
        CResourceManager::Instance().GetText("message_text_profile_delete").GetData();
    question.replace(QLatin1String("%1"),
                     panel->ProfileName(panel->CurrentProfileIndex()).GetData());
    if (Prompt(question, false, CMsgWnd::kConfirmAndCancel) != 1)
        return;
    // The panel may have gone with its device while the question was open.
    panel = Panel();
    if (panel == nullptr)
        return;
    if (!panel->DeleteProfileEntry()) {
        PromptWithDetail("message_text_profile_failed", panel->LastError());
        return;
    }
    // The device must never keep the deleted profile: the neighbour is applied at once.
    SwitchProfile();
}

void ProfileActions::CopyProfile() {
    CDeviceProfileUI* panel = Panel();
    if (panel == nullptr || panel->CurrentProfileIndex() < 0)
        return;
    // The copy is made from the saved file: what is shown is saved first.
    if (CNorvexUSBDevice* device = Device(); device != nullptr && !device->SaveProfile())
        return;
    // Reached only after the save succeeded; a failed save returns above without a prompt from
    // here.
    if (!panel->CopyProfileEntry())
        PromptWithDetail("message_text_profile_failed", panel->LastError());
}

void ProfileActions::ImportProfile() {
    CDeviceProfileUI* panel = Panel();
    if (panel == nullptr || panel->CurrentProfileIndex() < 0)
        return;
    QString path;
    if (!FileDialogs().OpenFileDialog(&m_window, FileKind::Profile, &path) || path.isEmpty())
        return;
    // The file is checked in two steps. A file that is not a JSON object gets one prompt, and an
    // object lacking "profilename" or "profileUUID" gets another. Only a file that passes both
    // checks reaches the panel.
    const Json::Value profile = LoadJsonFile(path);
    if (!profile.isObject()) {
        Prompt("message_text_profile_not_json", true, CMsgWnd::kConfirmOnly);
        return;
    }
    if (profile["profilename"].isNull() || profile["profileUUID"].isNull()) {
        Prompt("message_text_profile_not_profile", true, CMsgWnd::kConfirmOnly);
        return;
    }
    if (!panel->ImportProfileFile(path))
        PromptWithDetail("message_text_profile_failed", panel->LastError());
}

void ProfileActions::ExportProfile() {
    CDeviceProfileUI* panel = Panel();
    if (panel == nullptr || panel->CurrentProfileIndex() < 0)
        return;
    QString path;
    // The path is asked for before the save, so a cancelled dialog leaves the profile file
    // untouched.
    if (!FileDialogs().SaveFileDialog(&m_window, FileKind::Profile, &path) || path.isEmpty())
        return;
    // What is shown is what is exported.
    if (CNorvexUSBDevice* device = Device(); device != nullptr && !device->SaveProfile())
        return;
    if (!panel->ExportProfileFile(path))
        PromptWithDetail("message_text_profile_export_failed", panel->LastError());
}

void ProfileActions::WriteLightsForScreen(CNorvexUSBDevice& device) const {
    // Falls back to the primary screen when the window has none. With no screen at all, the size
    // is Qt's invalid QSize, so -1 by -1 is written.
    const QScreen* screen =
        m_window.screen() != nullptr ? m_window.screen() : QGuiApplication::primaryScreen();
    const QSize size = screen != nullptr ? screen->geometry().size() : QSize();
    device.WriteLightRecord(0, 0, 1, size.width(), size.height());
}

bool ProfileActions::WriteMacrosAndKeys(CNorvexUSBDevice& device) const {
    // A result of -1 shows a prompt but still goes on to the key table. The transfer-failure code
    // stops without a prompt here. Any other non-zero code is put into message 16 and stops. 0
    // goes on.
    const int r = device.WriteMacros(device.CollectAssignedMacros());
    if (r == -1) {
        Prompt("message_text_7", true, CMsgWnd::kConfirmOnly);
    } else if (r == CNorvexUSBDevice::kMacroTransferFailed) {
        return false;  // the device has told the user
    } else if (r != 0) {
        Prompt(FormatPromptText(m_window.FindControl("str_test"), "message_text_16", r), false,
               CMsgWnd::kConfirmOnly);
        return false;
    }
    // A failed key table has been told to the user by the device.
    return device.WriteCurrentKeyTable(0) == 1;
}

void ProfileActions::SwitchProfile() {
    CNorvexUSBDevice* device = Device();
    CDeviceProfileUI* panel = Panel();
    if (device == nullptr || panel == nullptr)
        return;
    // A negative index means no profile is chosen, so nothing is switched.
    const int index = panel->CurrentProfileIndex();
    if (index < 0)
        return;
    if (!panel->SelectProfile(index, false)) {
        PromptWithDetail("message_text_profile_failed", panel->LastError());
        return;
    }
    qCDebug(lcProfileActions) << "switching to" << panel->CurrentProfileId().GetData();
    // The order matters. The device takes the new profile's id and reloads it before its macro
    // assignments are repaired and the page is redrawn, so both work on the newly loaded profile
    // before lights, macros and keys are sent.
    device->SetProfileName(panel->CurrentProfileId());
    device->ReloadProfile();
    device->RepairMacroAssignments();
    device->RefreshPage();
    WriteLightsForScreen(*device);
    WriteMacrosAndKeys(*device);
}

void ProfileActions::RenameProfile() {
    CDeviceProfileUI* panel = Panel();
    if (panel == nullptr)
        return;
    const CDuiString name = panel->ProfileNameEditText();
    const int result = panel->RenameProfileEntry(name);
    // Result 1 is success. Results 2 and 0 each get their own prompt, shown without an owner
    // window, and a negative result shows the panel's error.
    if (result == 2)
        Prompt("message_text_25", true, CMsgWnd::kConfirmOnly, false);
    else if (result == 0)
        Prompt("message_text_5", true, CMsgWnd::kConfirmOnly, false);
    else if (result < 0)
        PromptWithDetail("message_text_profile_failed", panel->LastError());
    if (result != 1) {
        // The field shows the name the profile still has.
        panel->SetProfileNameEditText(panel->ProfileName(panel->CurrentProfileIndex()));
    }
}

void ProfileActions::ResetProfile() {
    // The question comes before the device and panel are looked up, so a device that left while
    // the question was open is noticed.
    if (Prompt("message_text_22", true, CMsgWnd::kConfirmAndCancel) != 1)
        return;
    CNorvexUSBDevice* device = Device();
    CDeviceProfileUI* panel = Panel();
    if (device == nullptr || panel == nullptr)
        return;
    if (!panel->ResetProfileFile()) {
        // The file and the device keep what they had.
        PromptWithDetail("message_text_profile_failed", panel->LastError());
        return;
    }
    // Only after the file reset succeeded are the audio file reset and the device reloaded and
    // redrawn.
    m_window.ResetAudioFile();
    device->ReloadProfile();
    device->RefreshPage();
    WriteLightsForScreen(*device);
    const int kind = device->GetDeviceKind();
    // Only these device kinds get their macros and key table written; for any other kind, the
    // lights are the last write.
    if (kind == 1 || kind == 9 || kind == 2 || kind == 6) {
        // A failed macro or key write returns before the key edit state is changed.
        if (!WriteMacrosAndKeys(*device))
            return;
    }
    m_window.SetKeyEditState(false, true);
}

void ProfileActions::RestoreDefaults() {
    if (Prompt("message_text_22", true, CMsgWnd::kConfirmAndCancel) != 1)
        return;
    CNorvexUSBDevice* device = Device();
    if (device == nullptr)
        return;
    // A restore that could not be saved keeps the profile as it was (the device said why).
    if (!device->RestoreDefaultProfile())
        return;
    // After a successful restore, the key table is written first and then the lights.
    device->WriteCurrentKeyTable(0);
    WriteLightsForScreen(*device);
}

void ProfileActions::ToggleProfileMenu() {
    // Flips the menu from whatever visibility the panel reports right now.
    if (CDeviceProfileUI* panel = Panel())
        panel->ShowProfileMenu(!panel->IsProfileMenuVisible());
}

}  // namespace ravo
