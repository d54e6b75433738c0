/*
 * Keeps a device page's profile drop-down, name field and menu in step with a ProfileList.
 * EnsureControls looks the controls up by name and builds them from the panel's own layout file
 * when the page has none. InitProfilePanel then creates the list for a user folder and a default
 * profile, and LoadProfileList reads it, fills the combo, hides the tabs the device kind lacks and
 * selects the stored profile. Each menu action changes the list first and then refills the combo;
 * on failure, Failed records the list's error and reloads from disk so the combo matches the
 * files.
 */
#include "panels/DeviceProfileUI.h"

#include "app/toolkit/ControlOps.h"
#include "app/toolkit/LayoutLoader.h"
#include "app/toolkit/Notify.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <array>

namespace ravo {

namespace {

// Loaded into the panel only when the page gave it no control named device_profile_combo.
constexpr const char* kOwnLayout = "XML\\CustomControlXML\\DeviceProfile.xml";
// Minimum height in pixels of each row in the drop-down's item view.
constexpr int kItemHeight = 30;

// The function tabs of a device page, pages 1..8 in order.
constexpr std::array<const char*, 8> kTabs{"deng_Op_tab",   "key_Op_tab",       "macro_Op_tab",
                                           "system_Op_tab", "cursor_Op_tab",    "6533_voice_Op_tab",
                                           "magic_Op_tab",  "Virtual7.1_Op_tab"};

}  // namespace

CDeviceProfileUI::CDeviceProfileUI() {
    setObjectName("DeviceProfileItem");
}

CDeviceProfileUI::~CDeviceProfileUI() = default;

// The lookups below run until a combo is found; once m_combo is set, later calls return at once.
void CDeviceProfileUI::EnsureControls() {
    if (m_combo != nullptr)
        return;
    if (ui::FindControl(this, "device_profile_combo") == nullptr) {
        QString error;
        // The loaded content goes into the panel's horizontal layout, or a new margin-free one, so
        // it fills the panel; a failed load is only recorded in m_error, and the lookups below
        // then find nothing.
        if (QWidget* content = CLayoutLoader::Load(kOwnLayout, this, {}, &error)) {
            auto* layout = qobject_cast<QHBoxLayout*>(this->layout());
            if (layout == nullptr) {
                layout = new QHBoxLayout(this);
                layout->setContentsMargins(0, 0, 0, 0);
            }
            layout->addWidget(content);
        } else {
            m_error = "the profile panel's layout: " + error;
        }
    }
    m_combo = ui::FindControl(this, "device_profile_combo");
    m_nameEdit = ui::FindControl(this, "device_profile_name_edit");
    m_menu = ui::FindControl(this, "profile_menu_layout");
    // The item-height rule is appended to whatever style the layout already gave the combo, rather
    // than replacing it.
    if (auto* combo = qobject_cast<QComboBox*>(m_combo.data())) {
        combo->setStyleSheet(
            combo->styleSheet() +
            QString("QComboBox QAbstractItemView::item { min-height: %1px; }").arg(kItemHeight));
    }
}

// EnsureControls runs first so that later calls find the controls; the list object is replaced,
// and it holds no entries until LoadProfileList reads it.
void CDeviceProfileUI::InitProfilePanel(const CDuiString& userFolder,
                                        const CDuiString& defaultProfilePath) {
    EnsureControls();
    m_list = ProfileList(userFolder.GetData(), defaultProfilePath.GetData());
}

// Shared failure path. The error is copied before the reload so that it describes the step that
// failed. If the reload succeeds, the combo is refilled at the index it currently shows, which
// RefillCombo clamps. It always returns false, so callers can return its result directly.
bool CDeviceProfileUI::Failed() {
    m_error = m_list.LastError();
    // What is on disk is what the panel shows.
    if (m_list.Load())
        RefillCombo(CurrentProfileIndex());
    return false;
}

bool CDeviceProfileUI::LoadProfileList() {
    EnsureControls();
    if (!m_list.Load()) {
        m_error = m_list.LastError();
        return false;
    }
    // Passing -1 leaves nothing selected until SelectProfile picks the list's stored selection
    // without notifying.
    RefillCombo(-1);
    HideTabsOfKind();
    return SelectProfile(m_list.Selected(), false);
}

// Signals are blocked only while items are cleared and added, and the final SelectItem does not
// notify, so a refill never reports a user choice. An index past the end drops to the last entry:
// with 3 entries, 5 becomes 2, and an empty list gives -1.
void CDeviceProfileUI::RefillCombo(int selected) {
    auto* combo = qobject_cast<QComboBox*>(m_combo.data());
    if (combo == nullptr)
        return;
    {
        const QSignalBlocker quiet(combo);
        combo->clear();
        for (const ProfileEntry& entry : m_list.Entries())
            combo->addItem(entry.name, entry.name);
    }
    if (selected >= m_list.Count())
        selected = m_list.Count() - 1;
    ui::SelectItem(combo, selected, false);
}

// The device page the panel is on: its nearest ancestor that takes notifications.
QWidget* CDeviceProfileUI::Page() {
    // Walks up the parent chain; if no ancestor implements INotifyUI, the panel itself is
    // returned, and tab lookups then search only inside it.
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (dynamic_cast<INotifyUI*>(w) != nullptr)
            return w;
    }
    return this;
}

void CDeviceProfileUI::HideTabsOfKind() {
    QWidget* page = Page();
    auto set = [page](const char* name, bool visible) {
        ui::SetVisible(ui::FindControl(page, name), visible);
    };
    // Kind 1 loses the cursor tab. Kinds 3, 5 and 7 lose the cursor, macro, system and key tabs,
    // and kind 7 also shows the voice, magic and 7.1 tabs. Kind 4 loses the cursor, macro and key
    // tabs. Any other kind leaves the tabs as the layout has them.
    switch (m_deviceKind) {
        case 1:
            set("cursor_Op_tab", false);
            break;
        case 3:
        case 5:
        case 7:
            for (const char* tab : {"cursor_Op_tab", "macro_Op_tab", "system_Op_tab", "key_Op_tab"})
                set(tab, false);
            if (m_deviceKind == 7) {
                for (const char* tab : {"6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"})
                    set(tab, true);
            }
            break;
        case 4:
            for (const char* tab : {"cursor_Op_tab", "macro_Op_tab", "key_Op_tab"})
                set(tab, false);
            break;
        default:
            break;
    }
}

void CDeviceProfileUI::SelectFunctionTab(int page) {
    QWidget* root = Page();
    for (int i = 0; i < static_cast<int>(kTabs.size()); ++i)
        ui::SetSelected(ui::FindControl(root, kTabs[i]), i + 1 == page, false);
}

// The list records the selection first; if it refuses, the UI is left alone and Failed reloads.
// Entries()[index] is read only after the list has accepted index. Focus moves to the combo only
// on the quiet path.
bool CDeviceProfileUI::SelectProfile(int index, bool notify) {
    if (!m_list.Select(index))
        return Failed();
    ui::SelectItem(m_combo, index, notify);
    if (m_combo != nullptr && !notify)
        m_combo->setFocus();
    SetProfileNameEditText(m_list.Entries()[index].name);
    m_currentId = m_list.Entries()[index].id;
    return true;
}

// The combo's current row is the profile index; -1 when there is no combo or no selection.
int CDeviceProfileUI::CurrentProfileIndex() const {
    return m_combo != nullptr ? ui::GetCurSel(m_combo) : -1;
}

CDuiString CDeviceProfileUI::ProfileName(int index) const {
    if (index < 0 || index >= m_list.Count())
        return {};
    return m_list.Entries()[index].name;
}

CDuiString CDeviceProfileUI::ProfileNameEditText() const {
    return m_nameEdit != nullptr ? ui::GetText(m_nameEdit) : CDuiString();
}

// A name control that is not a QLineEdit is only cleared.
void CDeviceProfileUI::SetProfileNameEditText(const CDuiString& text) {
    // Shown literally: a profile may well be called "%[x]".
    ui::SetText(m_nameEdit, CDuiString());
    if (auto* edit = qobject_cast<QLineEdit*>(m_nameEdit.data()))
        edit->setText(text.GetData());
}

bool CDeviceProfileUI::AddProfileEntry() {
    // The shown index is taken before Add so that the refill keeps the profile the user is looking
    // at.
    const int current = CurrentProfileIndex();
    if (m_list.Add() < 0)
        return Failed();
    // The new profile is the list's selection from the next start; the shown one stays.
    RefillCombo(current);
    return true;
}

// Remove returns the index to show next, or a negative value on failure; SelectProfile then makes
// that index the list's selection and updates the name field and the id.
bool CDeviceProfileUI::DeleteProfileEntry() {
    const int selected = CurrentProfileIndex();
    if (selected < 0) {
        m_error = "no profile is selected";
        return false;
    }
    const int neighbour = m_list.Remove(selected);
    if (neighbour < 0)
        return Failed();
    RefillCombo(neighbour);
    return SelectProfile(neighbour, false);
}

// The copy is added to the list while the source profile stays selected in the combo.
bool CDeviceProfileUI::CopyProfileEntry() {
    const int selected = CurrentProfileIndex();
    if (selected < 0) {
        m_error = "no profile is selected";
        return false;
    }
    if (m_list.Copy(selected) < 0)
        return Failed();
    RefillCombo(selected);
    return true;
}

// 0 is also returned when there is no combo or no selection, the same value as a taken name. Only
// result 1 refreshes the combo and the name field; results 0 and 2 leave both as they are.
int CDeviceProfileUI::RenameProfileEntry(const CDuiString& name) {
    if (m_combo == nullptr)
        return 0;
    const int selected = CurrentProfileIndex();
    if (selected < 0)
        return 0;
    const int result = m_list.Rename(selected, name.GetData());
    if (result < 0) {
        Failed();
        return -1;
    }
    if (result == 1) {
        RefillCombo(selected);
        SetProfileNameEditText(name);
    }
    return result;
}

// A failed import only records the error and does not reload the combo; export and reset do the
// same.
bool CDeviceProfileUI::ImportProfileFile(const CDuiString& path) {
    const int current = CurrentProfileIndex();
    if (m_list.Import(path.GetData()) < 0) {
        m_error = m_list.LastError();
        return false;
    }
    RefillCombo(current);
    return true;
}

bool CDeviceProfileUI::ExportProfileFile(const CDuiString& path) {
    if (!m_list.Export(CurrentProfileIndex(), path.GetData())) {
        m_error = m_list.LastError();
        return false;
    }
    return true;
}

bool CDeviceProfileUI::ResetProfileFile() {
    if (!m_list.Reset(CurrentProfileIndex(), m_deviceKind)) {
        m_error = m_list.LastError();
        return false;
    }
    return true;
}

// m_closedHeight is the panel height without the menu; it is taken on the first call and again
// whenever the menu opens from closed. When the parent has no layout, the panel sizes itself:
// opening grows it to the larger of its layout's preferred height and the closed height and raises
// it above its siblings; closing returns it to the closed height. For example, closed 40 with a
// hint of 160 gives 160 open and 40 again when closed.
void CDeviceProfileUI::ShowProfileMenu(bool show) {
    if (m_menu == nullptr)
        return;
    if (m_closedHeight == 0 || (show && !IsProfileMenuVisible()))
        m_closedHeight = height();
    ui::SetVisible(m_menu, show);
    if (auto* spread =
            qobject_cast<QAbstractButton*>(ui::FindControl(this, "profile_fun_spread_btn")))
        spread->setChecked(show);
    // On a page laid out by position the open menu lies over what is below the panel.
    if (parentWidget() != nullptr && parentWidget()->layout() == nullptr) {
        const int open = layout() != nullptr ? layout()->sizeHint().height() : height();
        resize(width(), show ? std::max(open, m_closedHeight) : m_closedHeight);
        if (show)
            raise();
    }
}

bool CDeviceProfileUI::IsProfileMenuVisible() const {
    return ui::IsVisible(m_menu);
}

}  // namespace ravo
