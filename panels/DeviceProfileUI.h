#pragma once

#include "app/toolkit/ControlUI.h"
#include "profile/ProfileList.h"

#include <QPointer>
#include <QWidget>

namespace ravo {

// The profile panel of a device page ("DeviceProfileItem"): the device's profiles in
// "device_profile_combo", the selected one's name in "device_profile_name_edit", and the menu
// ("profile_menu_layout") that adds, deletes, copies, imports, exports and resets them. The
// files are the ProfileList's; the panel keeps the drop-down list in step with it. Built from
// its own layout when the page gives it no controls. UI thread only.
class CDeviceProfileUI : public CControlT<QWidget> {
public:
    static constexpr const char* kClassName = "DeviceProfile";

    CDeviceProfileUI();
    ~CDeviceProfileUI() override;

    CDuiString GetClass() const override { return kClassName; }

    // Page build order: SetDeviceKind, InitProfilePanel, LoadProfileList, SelectFunctionTab(1),
    // then the device takes CurrentProfileId.
    void SetDeviceKind(int kind) { m_deviceKind = kind; }
    int DeviceKind() const { return m_deviceKind; }
    void InitProfilePanel(const CDuiString& userFolder, const CDuiString& defaultProfilePath);
    // False (LastError says why) when no list could be made.
    bool LoadProfileList();
    // Pages 1..8: the tab options of the page; any other number deselects them all.
    void SelectFunctionTab(int page);

    CDuiString CurrentProfileId() const { return m_currentId; }
    // Selects entry `index` in the drop-down list (notifying only when asked), shows its name
    // and records it as the list's selection. False when the list could not be written.
    bool SelectProfile(int index, bool notify);
    int CurrentProfileIndex() const;
    int ProfileCount() const { return m_list.Count(); }
    CDuiString ProfileName(int index) const;
    CDuiString ProfileFilePath(int index) const { return m_list.FilePath(index); }
    CDuiString ProfileNameEditText() const;
    void SetProfileNameEditText(const CDuiString& text);

    // The menu's actions. Each returns false, with LastError, when it did not happen; the
    // drop-down list then shows the list as it is on disk.
    bool AddProfileEntry();
    // Deletes the selected profile and selects its neighbour (without notification: the caller
    // switches the device to CurrentProfileId).
    bool DeleteProfileEntry();
    bool CopyProfileEntry();
    // 1 renamed, 2 blank name, 0 taken by another profile, -1 not written.
    int RenameProfileEntry(const CDuiString& name);
    bool ImportProfileFile(const CDuiString& path);
    bool ExportProfileFile(const CDuiString& path);
    bool ResetProfileFile();

    void ShowProfileMenu(bool show);
    bool IsProfileMenuVisible() const;

    const QString& LastError() const { return m_error; }
    const ProfileList& List() const { return m_list; }

private:
    void EnsureControls();
    // Fills the drop-down list from the list as read, keeping `selected` selected.
    void RefillCombo(int selected);
    void HideTabsOfKind();
    QWidget* Page();
    bool Failed();

    int m_deviceKind = 0;
    ProfileList m_list{QString(), QString()};
    CDuiString m_currentId;
    QString m_error;
    QPointer<QWidget> m_combo;
    QPointer<QWidget> m_nameEdit;
    QPointer<QWidget> m_menu;
    int m_closedHeight = 0;
};

}  // namespace ravo
