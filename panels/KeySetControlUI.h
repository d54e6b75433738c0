#pragma once

#include "app/toolkit/ControlUI.h"
#include "devices/keyboard/model/KeyFunctionForm.h"
#include "panels/DeviceHook.h"
#include "profile/ProfileRecords.h"

#include <QPointer>
#include <QString>

#include <array>
#include <vector>

class QComboBox;
class QLineEdit;
class QStackedWidget;

namespace ravo {

// The key assignment panel of a device page ("KeySetControlItem"): shows the function of the
// key being edited as one page per function kind and builds the KeyCode back from the page's
// controls. It never talks to a device; the main window hands the result to the device object.
// UI thread only.
class CKeySetControlUI : public CControlT<QWidget> {
public:
    static constexpr const char* kClassName = "KeySetControl";
    // Layout styles: the keyboard hides the DPI and gun key kinds.
    static constexpr int kKeyboardStyle = 1;

    explicit CKeySetControlUI(QWidget* parent = nullptr);
    CDuiString GetClass() const override { return kClassName; }

    // Looks up the controls by name and fills the fixed lists; run once the children exist.
    void FindControls();
    void SetLayoutStyle(int style);
    int LayoutStyle() const { return m_style; }

    void SetMacroNames(const std::vector<QString>& names);
    void AddMacroName(const QString& name);
    void RenameMacroName(int index, const QString& name);
    void RemoveMacroName(int index);
    int MacroCount() const;

    void ShowEntry(const KeyListEntry& entry);
    void ShowDefaultHalf();
    void ShowCurrentHalf();
    // Reads the controls of the selected kind into the current half and returns the entry.
    // Numeric fields out of range are clamped, and show the clamped value.
    KeyListEntry Build();
    const KeyListEntry& Entry() const { return m_entry; }

    void SetKeyText(const CDuiString& textKey);
    QString KeyText() const;
    void SelectModifier(int option);
    int SelectedModifier() const;
    void SetCaptured(const KeyCode& code);
    void SetButtonsEnabled(bool enabled);

    // Selects function kind `kind` and its page; for the keyboard key kind the key field is
    // emptied and no modifier is selected, as a fresh choice of that kind starts empty.
    void ChooseKind(int kind);
    int SelectedKind() const;
    // The play mode list changed: the repeat count row shows for "repeat count" only.
    void OnPlayModeChosen();

    // A key event of key capture. Returns true when the edited key changed (the caller then
    // applies the edit). Releases only update which modifiers are held.
    bool CaptureKey(unsigned keyMessage, const HookKeyRecord& key);

private:
    KeyFunctionForm ReadForm() const;
    void ShowForm(const KeyFunctionForm& form);
    void Show(const KeyAssignment& half);
    int FunctionItemOfKind(int kind) const;
    QWidget* Find(const char* name) const;

    QPointer<QWidget> m_layout;
    QPointer<QComboBox> m_function;
    QPointer<QWidget> m_defaultButton;
    QPointer<QWidget> m_saveButton;
    QPointer<QWidget> m_cancelButton;
    QPointer<QWidget> m_writeButton;
    QPointer<QStackedWidget> m_pages;
    QPointer<QComboBox> m_mouseKey;
    QPointer<QComboBox> m_swingDirection;
    QPointer<QLineEdit> m_swingCount;
    QPointer<QLineEdit> m_swingDelay;
    QPointer<QLineEdit> m_swingSpeed;
    QPointer<QComboBox> m_wheelDirection;
    QPointer<QLineEdit> m_wheelCount;
    QPointer<QLineEdit> m_wheelDelay;
    QPointer<QLineEdit> m_wheelSpeed;
    QPointer<QComboBox> m_dpi;
    QPointer<QLineEdit> m_fireInterval;
    QPointer<QLineEdit> m_fireCount;
    QPointer<QLineEdit> m_keyText;
    std::array<QPointer<QWidget>, 5> m_modifiers;
    QPointer<QComboBox> m_media;
    QPointer<QComboBox> m_system;
    QPointer<QComboBox> m_macro;
    QPointer<QComboBox> m_playMode;
    QPointer<QWidget> m_repeatRow;
    QPointer<QLineEdit> m_repeatCount;
    QPointer<QComboBox> m_gunKey;
    QPointer<QComboBox> m_combination;

    KeyListEntry m_entry{};
    int m_keyRow = -1;            // the key code table row named in the key field
    uint8_t m_heldModifiers = 0;  // modifier bits held down during capture
    int m_style = 0;
};

}  // namespace ravo
