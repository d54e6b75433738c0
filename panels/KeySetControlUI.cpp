/*
 * Drives the key-assignment form. A function drop-down picks a kind, a stacked widget shows that
 * kind's page, and the page's fields show or collect one key code. ShowEntry stores a KeyListEntry
 * and shows its current half through ShowKeyCode and ShowForm. Build reads the fields back with
 * ReadForm, clamps them, writes the clamped numbers back and encodes the result with BuildKeyCode
 * into m_entry.current. CaptureKey fills the keyboard page from hooked key events, tracking held
 * modifier bits in m_heldModifiers; FindControls must run first, since every field is looked up
 * there.
 */
#include "panels/KeySetControlUI.h"

#include "app/toolkit/ControlOps.h"
#include "app/toolkit/ResourceManager.h"
#include "devices/keyboard/model/KeyCodeTable.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStringList>

#include <bit>

namespace ravo {
namespace {

// Converts between KeyCode and the byte triple used by ShowKeyCode and BuildKeyCode: type to type,
// param1 to p1, param2 to p2.
KeyCodeBytes Bytes(const KeyCode& c) {
    return {c.type, c.param1, c.param2};
}
KeyCode Code(const KeyCodeBytes& b) {
    return {b.type, b.p1, b.p2};
}

// Fills a list with resource texts "<prefix><n>" for n in 0..count-1 (kept when filled).
void FillList(QComboBox* combo, const char* prefix, int count) {
    // A list that already has items is left as it is, so calling FindControls again adds no
    // duplicates; new items are resource texts, and nothing ends up selected.
    if (combo == nullptr || combo->count() > 0)
        return;
    const QSignalBlocker quiet(combo);
    for (int i = 0; i < count; ++i)
        ui::AddItem(combo, QString::fromLatin1(prefix) + QString::number(i), true);
    combo->setCurrentIndex(-1);
}

// An out-of-range index, including any index into an empty list, clears the selection; signals are
// blocked so that showing a value never looks like a user choice.
void Select(QComboBox* combo, int index) {
    if (combo == nullptr)
        return;
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

int Selected(const QComboBox* combo) {
    return combo ? combo->currentIndex() : -1;
}

void SetNumber(QLineEdit* edit, int value) {
    if (edit)
        edit->setText(QString::number(value));
}

// Empty or non-numeric text reads as 0, and surrounding spaces are ignored; for example, "
// 5000000" becomes 1000000.
int ReadNumber(const QLineEdit* edit) {
    if (edit == nullptr)
        return 0;
    bool ok = false;
    const long long value = edit->text().trimmed().toLongLong(&ok);
    if (!ok)
        return 0;
    // Far-out values are clamped by the field's range later; keep them within int.
    return static_cast<int>(std::clamp<long long>(value, -1'000'000, 1'000'000));
}

// The modifier option that shows modifier bits `p1` (a single modifier's option, else 0).
int OptionOfBits(uint8_t p1) {
    // Searches the modifier rows 0..kModifierRowCount-1 for type 0x20 with p1; when no row
    // matches, option 0 is used.
    const int row = FindKeyCodeRow(0x20, p1, 0, 0, kModifierRowCount - 1);
    return row >= 0 ? ModifierOptionOfRow(row) : 0;
}

// "Left Ctrl+Left Shift+A": the modifiers and the key of a code with several modifiers.
QString CombinationText(uint8_t modifiers, int keyRow) {
    // Adds, in table order, the name of each modifier row whose p1 bit is set in modifiers, then
    // the key's name; a keyRow of -1 gives only the modifiers.
    QStringList parts;
    for (int m = 0; m < kModifierRowCount; ++m) {
        if (modifiers & KeyCodeTableRow(m).p1)
            parts << CResourceManager::Instance().GetText(KeyCodeTableRow(m).name).GetData();
    }
    if (keyRow >= 0)
        parts << CResourceManager::Instance().GetText(KeyCodeTableRow(keyRow).name).GetData();
    return parts.join(QLatin1Char('+'));
}

}  // namespace

CKeySetControlUI::CKeySetControlUI(QWidget* parent) : CControlT<QWidget>(parent) {}

QWidget* CKeySetControlUI::Find(const char* name) const {
    return ui::FindControl(const_cast<CKeySetControlUI*>(this), name);
}

void CKeySetControlUI::FindControls() {
    auto combo = [this](const char* name) { return qobject_cast<QComboBox*>(Find(name)); };
    auto edit = [this](const char* name) { return qobject_cast<QLineEdit*>(Find(name)); };
    m_layout = Find("keyset_layout");
    m_function = combo("keyset_function_combo");
    m_defaultButton = Find("key_butt_keydefalut");
    m_saveButton = Find("key_butt_keysave");
    m_cancelButton = Find("key_butt_keycancel");
    m_writeButton = Find("key_butt_prosave");
    m_pages = qobject_cast<QStackedWidget*>(Find("function_switch_tablayout"));
    m_mouseKey = combo("keyset_mousekey_combo");
    m_swingDirection = combo("keyset_mouseswing_combo");
    m_swingCount = edit("keyset_mouseswing_num_edit");
    m_swingDelay = edit("keyset_mouseswing_delay_edit");
    m_swingSpeed = edit("keyset_mouseswing_speed_edit");
    m_wheelDirection = combo("keyset_mousewheel_combo");
    m_wheelCount = edit("keyset_mousewheel_num_edit");
    m_wheelDelay = edit("keyset_mousewheel_delay_edit");
    m_wheelSpeed = edit("keyset_mousewheel_speed_edit");
    m_dpi = combo("keyset_mousedpi_combo");
    m_fireInterval = edit("keyset_mousefire_interval_edit");
    m_fireCount = edit("keyset_mousefire_num_edit");
    m_keyText = edit("keyset_keyboard_text_edit");
    // The five modifier options are the controls key_ComBox_check_0..4; SelectModifier and
    // SelectedModifier index them by option number.
    for (int i = 0; i < 5; ++i)
        m_modifiers[static_cast<size_t>(i)] =
            Find(QStringLiteral("key_ComBox_check_%1").arg(i).toLatin1().constData());
    m_media = combo("keyset_media_combo");
    m_system = combo("keyset_system_combo");
    m_macro = combo("keyset_macro_combo");
    m_playMode = combo("keyset_macro_over_combo");
    m_repeatRow = Find("keyset_macro_cycle_layout");
    m_repeatCount = edit("keyset_macro_cycle_edit");
    m_gunKey = combo("keyset_gunkey_combo");
    m_combination = combo("keyset_combokey_combo");

    // Each item stores its kind number as text, so that after items are removed FunctionItemOfKind
    // can still map a kind to its row; kinds are added in order 0..kCount-1 and nothing is
    // selected.
    if (m_function && m_function->count() == 0) {
        const QSignalBlocker quiet(m_function.data());
        for (int kind = 0; kind < keykind::kCount; ++kind) {
            ui::AddItem(m_function, QStringLiteral("keyset_kind_%1").arg(kind), true);
            m_function->setItemData(kind, QString::number(kind));
        }
        m_function->setCurrentIndex(-1);
    }
    FillList(m_mouseKey, "keyset_mouse_", kMouseButtonCount);
    FillList(m_swingDirection, "keyset_swing_direction_", 2);
    FillList(m_wheelDirection, "keyset_wheel_direction_", 2);
    FillList(m_dpi, "keyset_dpi_", kDpiFunctionCount);
    FillList(m_media, "keyset_media_", kMediaKeyCount);
    FillList(m_system, "keyset_system_", kSystemFunctionCount);
    // Play modes run 0..kMacroRepeatCountMode, so the repeat-count mode is the last item.
    FillList(m_playMode, "keyset_playmode_", kMacroRepeatCountMode + 1);
    FillList(m_combination, "keyset_combo_", kCombinationKeyCount);
    for (QLineEdit* field : {m_swingCount.data(), m_swingDelay.data(), m_swingSpeed.data(),
                             m_wheelCount.data(), m_wheelDelay.data(), m_wheelSpeed.data(),
                             m_fireInterval.data(), m_fireCount.data(), m_repeatCount.data()}) {
        ui::SetNumberOnly(field, true);
    }
    if (m_keyText)
        m_keyText->setReadOnly(true);  // it takes key presses, not typing
    // Save, cancel and write start disabled.
    SetButtonsEnabled(false);
}

// Keyboard style removes the gun-key and DPI items, which shifts later rows; this is why every
// lookup goes through FunctionItemOfKind and never uses the kind as a row. A second call finds
// neither item and removes nothing.
void CKeySetControlUI::SetLayoutStyle(int style) {
    m_style = style;
    if (style != kKeyboardStyle || m_function == nullptr)
        return;
    const QSignalBlocker quiet(m_function.data());
    for (int kind : {keykind::kGunKey, keykind::kDpi}) {
        const int item = FunctionItemOfKind(kind);
        if (item >= 0)
            m_function->removeItem(item);
    }
}

void CKeySetControlUI::SetMacroNames(const std::vector<QString>& names) {
    if (m_macro == nullptr)
        return;
    const QSignalBlocker quiet(m_macro.data());
    m_macro->clear();
    for (const QString& name : names)
        m_macro->addItem(name);
    m_macro->setCurrentIndex(-1);
}

void CKeySetControlUI::AddMacroName(const QString& name) {
    if (m_macro == nullptr)
        return;
    const QSignalBlocker quiet(m_macro.data());
    // Restoring the index matters when the list was empty: the first added item would otherwise
    // become the selection.
    const int selected = m_macro->currentIndex();
    m_macro->addItem(name);
    m_macro->setCurrentIndex(selected);
}

void CKeySetControlUI::RenameMacroName(int index, const QString& name) {
    // Empty names and out-of-range indexes are ignored.
    if (m_macro == nullptr || index < 0 || index >= m_macro->count() || name.isEmpty())
        return;
    m_macro->setItemText(index, name);
}

void CKeySetControlUI::RemoveMacroName(int index) {
    if (m_macro == nullptr || index < 0 || index >= m_macro->count())
        return;
    const QSignalBlocker quiet(m_macro.data());
    m_macro->removeItem(index);
}

int CKeySetControlUI::MacroCount() const {
    return m_macro ? m_macro->count() : 0;
}

// Linear search over the items' data; -1 when the kind has been removed or there is no drop-down.
int CKeySetControlUI::FunctionItemOfKind(int kind) const {
    if (m_function == nullptr)
        return -1;
    for (int i = 0; i < m_function->count(); ++i) {
        if (m_function->itemData(i).toString().toInt() == kind)
            return i;
    }
    return -1;
}

// Also -1 when the selected item's data is not a number.
int CKeySetControlUI::SelectedKind() const {
    if (m_function == nullptr || m_function->currentIndex() < 0)
        return -1;
    bool ok = false;
    const int kind = m_function->currentData().toString().toInt(&ok);
    return ok ? kind : -1;
}

void CKeySetControlUI::ShowEntry(const KeyListEntry& entry) {
    m_entry = entry;
    // Held modifiers are cleared so that keys held while switching entries do not carry into the
    // next capture.
    m_heldModifiers = 0;
    ShowCurrentHalf();
}

void CKeySetControlUI::ShowDefaultHalf() {
    Show(m_entry.defaults);
}

void CKeySetControlUI::ShowCurrentHalf() {
    Show(m_entry.current);
}

// ShowKeyCode decodes the half's code, with the default code and the macro count, into form values
// and an adjusted code. Only the current half, recognised by address, takes the adjusted code
// back, so showing the defaults never changes them and a later Build starts from the adjusted
// code. When param1 has more than one modifier bit, the key text is replaced by the full
// combination, such as "Left Ctrl+Left Shift+A".
void CKeySetControlUI::Show(const KeyAssignment& half) {
    KeyCodeBytes adjusted;
    const KeyFunctionForm form =
        ShowKeyCode(Bytes(half.code), Bytes(m_entry.defaults.code), MacroCount(), &adjusted);
    if (&half == &m_entry.current)
        m_entry.current.code = Code(adjusted);
    ShowForm(form);
    if (form.kind == keykind::kKeyboardKey && std::popcount(half.code.param1) > 1 &&
        form.keyRow >= 0 && m_keyText) {
        m_keyText->setText(CombinationText(half.code.param1, form.keyRow));
    }
}

void CKeySetControlUI::ShowForm(const KeyFunctionForm& form) {
    using namespace keykind;
    switch (form.kind) {
        case kMouseButton:
            Select(m_mouseKey, form.position);
            break;
        case kMouseSwing:
        case kMouseWheel: {
            const bool swing = form.kind == kMouseSwing;
            SetNumber(swing ? m_swingDelay : m_wheelDelay, form.delay);
            SetNumber(swing ? m_swingSpeed : m_wheelSpeed, form.speed);
            SetNumber(swing ? m_swingCount : m_wheelCount, form.count);
            Select(swing ? m_swingDirection : m_wheelDirection, form.direction);
            break;
        }
        case kDpi:
            Select(m_dpi, form.position);
            break;
        case kFire:
            SetNumber(m_fireInterval, form.interval);
            SetNumber(m_fireCount, form.count);
            break;
        case kKeyboardKey:
            SelectModifier(form.modifier);
            m_keyRow = form.keyRow;
            SetKeyText(form.keyRow >= 0 ? KeyCodeTableRow(form.keyRow).name : "");
            break;
        case kMedia:
            Select(m_media, form.position);
            break;
        case kSystem:
            Select(m_system, form.position);
            break;
        case kMacro:
            Select(m_macro, form.macro);
            Select(m_playMode, form.playMode);
            // The repeat count is written only when its row is shown; a hidden row keeps its old
            // text.
            if (form.repeatRowShown)
                SetNumber(m_repeatCount, form.repeat);
            ui::SetVisible(m_repeatRow, form.repeatRowShown);
            break;
        case kGunKey:
            Select(m_gunKey, form.position);
            break;
        case kCombination:
            Select(m_combination, form.position);
            break;
        default:
            break;
    }
    // A kind with no item in the drop-down, whether removed by SetLayoutStyle or unknown, hides
    // the whole form. Otherwise the stacked page index is the kind itself, so the pages must be in
    // kind order.
    const int item = FunctionItemOfKind(form.kind);
    if (item < 0) {
        ui::SetVisible(m_layout, false);
        return;
    }
    ui::SetVisible(m_layout, true);
    Select(m_function, item);
    if (m_pages)
        m_pages->setCurrentIndex(form.kind);
}

// Choosing the keyboard kind starts a fresh capture: the key text, key row, held modifiers and
// modifier option are all cleared. Other kinds keep their fields, and unknown or removed kinds
// change nothing.
void CKeySetControlUI::ChooseKind(int kind) {
    const int item = FunctionItemOfKind(kind);
    if (item < 0)
        return;
    Select(m_function, item);
    if (m_pages)
        m_pages->setCurrentIndex(kind);
    if (kind == keykind::kKeyboardKey) {
        SetKeyText("");
        m_keyRow = -1;
        m_heldModifiers = 0;
        SelectModifier(-1);
    }
}

void CKeySetControlUI::OnPlayModeChosen() {
    // The repeat row is shown only for the repeat-count play mode.
    ui::SetVisible(m_repeatRow, Selected(m_playMode) == kMacroRepeatCountMode);
}

KeyFunctionForm CKeySetControlUI::ReadForm() const {
    using namespace keykind;
    KeyFunctionForm form;
    form.kind = SelectedKind();
    switch (form.kind) {
        case kMouseButton:
            form.position = Selected(m_mouseKey);
            break;
        case kMouseSwing:
        case kMouseWheel: {
            const bool swing = form.kind == kMouseSwing;
            form.direction = Selected(swing ? m_swingDirection : m_wheelDirection);
            form.count = ReadNumber(swing ? m_swingCount : m_wheelCount);
            form.delay = ReadNumber(swing ? m_swingDelay : m_wheelDelay);
            form.speed = ReadNumber(swing ? m_swingSpeed : m_wheelSpeed);
            break;
        }
        case kDpi:
            form.position = Selected(m_dpi);
            break;
        case kFire:
            form.interval = ReadNumber(m_fireInterval);
            form.count = ReadNumber(m_fireCount);
            break;
        case kKeyboardKey:
            form.modifier = SelectedModifier();
            // Cleared key text means no key, even if m_keyRow still holds an earlier row.
            form.keyRow = KeyText().isEmpty() ? -1 : m_keyRow;
            break;
        case kMedia:
            form.position = Selected(m_media);
            break;
        case kSystem:
            form.position = Selected(m_system);
            break;
        case kMacro:
            form.macro = Selected(m_macro);
            form.playMode = Selected(m_playMode);
            // The repeat count is read whatever the play mode.
            form.repeat = ReadNumber(m_repeatCount);
            break;
        case kGunKey:
            form.position = Selected(m_gunKey);
            break;
        case kCombination:
            form.position = Selected(m_combination);
            break;
        default:
            break;
    }
    return form;
}

// Only numeric fields are rewritten after clamping; selections are left as chosen. The encoded
// code replaces the current half, and a copy of the whole entry is returned.
KeyListEntry CKeySetControlUI::Build() {
    KeyFunctionForm form = ReadForm();
    ClampForm(form);
    // The fields show what is stored.
    switch (form.kind) {
        case keykind::kMouseSwing:
        case keykind::kMouseWheel: {
            const bool swing = form.kind == keykind::kMouseSwing;
            SetNumber(swing ? m_swingDelay : m_wheelDelay, form.delay);
            SetNumber(swing ? m_swingSpeed : m_wheelSpeed, form.speed);
            SetNumber(swing ? m_swingCount : m_wheelCount, form.count);
            break;
        }
        case keykind::kFire:
            SetNumber(m_fireInterval, form.interval);
            SetNumber(m_fireCount, form.count);
            break;
        case keykind::kMacro:
            if (form.playMode == kMacroRepeatCountMode)
                SetNumber(m_repeatCount, form.repeat);
            break;
        default:
            break;
    }
    const KeyCodeBytes built =
        BuildKeyCode(form, Bytes(m_entry.current.code), Bytes(m_entry.defaults.code), MacroCount());
    m_entry.current.code = Code(built);
    return m_entry;
}

void CKeySetControlUI::SetKeyText(const CDuiString& textKey) {
    if (m_keyText == nullptr)
        return;
    // An empty key clears the field; any other value is looked up as a resource text key rather
    // than shown as given.
    if (textKey.IsEmpty())
        ui::SetText(m_keyText, "");
    else
        ui::SetResourceText(m_keyText, textKey);
}

QString CKeySetControlUI::KeyText() const {
    return m_keyText ? m_keyText->text() : QString();
}

// Option -1 unchecks all five. Controls that are not buttons are set through ui::SetSelected
// without notification.
void CKeySetControlUI::SelectModifier(int option) {
    for (int i = 0; i < 5; ++i) {
        QWidget* w = m_modifiers[static_cast<size_t>(i)];
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (button == nullptr) {
            ui::SetSelected(w, i == option, false);
            continue;
        }
        // A radio button of an exclusive set does not let go of its check otherwise.
        const QSignalBlocker quiet(button);
        const bool exclusive = button->autoExclusive();
        button->setAutoExclusive(false);
        button->setChecked(i == option);
        button->setAutoExclusive(exclusive);
    }
}

// The first selected option wins; -1 when none is selected.
int CKeySetControlUI::SelectedModifier() const {
    for (int i = 0; i < 5; ++i) {
        if (ui::IsSelected(m_modifiers[static_cast<size_t>(i)]))
            return i;
    }
    return -1;
}

// Only the stored code changes; the fields are not updated.
void CKeySetControlUI::SetCaptured(const KeyCode& code) {
    m_entry.current.code = code;
}

void CKeySetControlUI::SetButtonsEnabled(bool enabled) {
    ui::SetEnabled(m_saveButton, enabled);
    ui::SetEnabled(m_cancelButton, enabled);
    ui::SetEnabled(m_writeButton, enabled);
}

// Unknown scan codes are ignored and return false. Presses and releases of modifier rows, those
// below kModifierRowCount, set and clear their bit in m_heldModifiers. A modifier press on its own
// selects that option and stores a modifier-only code of type 0x20 with no key.
bool CKeySetControlUI::CaptureKey(unsigned keyMessage, const HookKeyRecord& key) {
    const int row = FindScanCodeRow(static_cast<uint16_t>(key.scanCode), key.Extended());
    if (row < 0)
        return false;
    const KeyCodeRow& r = KeyCodeTableRow(row);
    const bool press = IsHookKeyPress(keyMessage);
    if (row < kModifierRowCount) {
        m_heldModifiers = press ? (m_heldModifiers | r.p1) : (m_heldModifiers & ~r.p1);
    }
    // Releases return false after updating the held modifiers.
    if (!press)
        return false;  // a release would undo the key just shown
    if (row < kModifierRowCount) {
        SelectModifier(ModifierOptionOfRow(row));
        m_keyRow = -1;
        SetKeyText("");
        SetCaptured({0x20, r.p1, 0});
        return true;
    }
    // For any other key, the held modifiers are used when present; otherwise the option chosen in
    // the form supplies the bits, and option 0 is chosen first if none is. For example, holding
    // Left Ctrl and Left Shift and then pressing A stores type 0x20 with both bits and A's p2, and
    // shows the combination text.
    uint8_t modifiers = 0;
    if (m_heldModifiers != 0) {
        // Keys pressed together: Ctrl+Shift+A keeps both modifiers.
        modifiers = m_heldModifiers;
        SelectModifier(OptionOfBits(modifiers));
    } else {
        if (SelectedModifier() < 0)
            SelectModifier(0);
        modifiers = ModifierBitsOfOption(SelectedModifier());
    }
    m_keyRow = row;
    SetKeyText(r.name);
    if (std::popcount(modifiers) > 1 && m_keyText)
        m_keyText->setText(CombinationText(modifiers, row));
    SetCaptured({0x20, modifiers, r.p2});
    return true;
}

}  // namespace ravo
