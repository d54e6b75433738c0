#pragma once

#include "app/toolkit/DuiString.h"

#include <QPointer>
#include <QWidget>

namespace ravo {

class CDeviceProfileUI;
class CMainWnd;
class CNorvexUSBDevice;
class NotifyRouter;

// The main window's profile actions: the profile panel's buttons and drop-down list, import and
// export through the file dialogs, reset and restore with their confirmation, switching the
// device to the chosen profile, and the key edit state that locks the page while edits are
// pending. Every prompt goes through ShowPrompt over the main window. UI thread only.
class ProfileActions {
public:
    explicit ProfileActions(CMainWnd& window);

    // Binds the profile rows of the window's routes to these actions.
    void Bind(NotifyRouter& router);

    void AddProfile();
    void DeleteProfile();
    void CopyProfile();
    void ImportProfile();
    void ExportProfile();
    // Timer 1055: the entry chosen in "device_profile_combo" becomes the device's profile and
    // its light record, macros and key table go to the device.
    void SwitchProfile();
    void RenameProfile();
    void ResetProfile();
    void RestoreDefaults();
    void ToggleProfileMenu();

private:
    CNorvexUSBDevice* Device() const;
    CDeviceProfileUI* Panel() const;
    int Prompt(const CDuiString& text, bool isKey, int buttons, bool owned = true) const;
    // Shows the language text for `key` with `detail` in its "%1".
    void PromptWithDetail(const char* key, const QString& detail) const;
    // Macros, then the key table, as the profile needs them; false when stopped.
    bool WriteMacrosAndKeys(CNorvexUSBDevice& device) const;
    void WriteLightsForScreen(CNorvexUSBDevice& device) const;

    CMainWnd& m_window;
};

}  // namespace ravo
