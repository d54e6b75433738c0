/*
 * Provides the macro editor panel and its action rows. The panel lists the macros that
 * MacroLibrary keeps in m_folder, opening the library anew for each operation and mirroring its
 * names in m_names and in the name list, whose items carry each entry's guid. Each action row
 * keeps its event as JSON text in its user data and its pause in an editable field; RowEvents,
 * SetRowDelay and MoveSelectedTo fold that field back into the event. Recording takes hook key and
 * mouse messages, drops repeats and the stop-button click, and inserts events relative to the
 * selected row, with pauses from m_clock or the constant delay. The layout builds the children
 * after construction, so EnsureContent sets them up on first use.
 */
#include "panels/MacroControlUI.h"

#include "app/toolkit/ControlOps.h"
#include "app/toolkit/ControlTimers.h"
#include "app/toolkit/ResourceManager.h"
#include "devices/keyboard/model/KeyCodeTable.h"
#include "profile/JsonFiles.h"

#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <memory>

namespace ravo {

namespace {

// Message numbers compared with incoming mouse messages; forward and back share the two
// extra-button messages, and the extra value tells them apart.
constexpr unsigned kMouseMove = 0x200;
constexpr unsigned kExtraDown = 0x20B;
constexpr unsigned kExtraUp = 0x20C;
constexpr int kRowHeight = 30;

// A mouse button as hook messages name it (its down and up message), as events store it (button),
// and the resource key of its caption.
struct MouseRow {
    unsigned down;
    unsigned up;
    int extra;  // 0x20B / 0x20C only
    int button;
    const char* caption;
};
// Forward and back share one message pair, so lookups by message rely on extra to choose between
// them.
const MouseRow kMouseRows[] = {
    {0x201, 0x202, 0, 1, "mouse_key_left"},
    {0x204, 0x205, 0, 2, "mouse_key_right"},
    {0x207, 0x208, 0, 4, "mouse_key_middle"},
    {kExtraDown, kExtraUp, 2, 0x10, "mouse_key_forward"},
    {kExtraDown, kExtraUp, 1, 8, "mouse_key_back"},
};

const MouseRow* MouseRowOf(unsigned message, int extra) {
    for (const MouseRow& r : kMouseRows) {
        // A row with extra 0 matches any extra value. Example: kExtraUp with extra 1 skips the
        // first three rows by message and forward by extra, and returns back.
        if ((message == r.down || message == r.up) && (r.extra == 0 || r.extra == extra))
            return &r;
    }
    return nullptr;
}

const char* MoveCaption(int type, bool down) {
    // Any type other than kMacroTypeMoveX is captioned as vertical movement; down means left or
    // up.
    if (type == kMacroTypeMoveX)
        return down ? "mouse_move_to_left_text" : "mouse_move_to_right_text";
    return down ? "mouse_move_to_up_text" : "mouse_move_to_down_text";
}

// Row styles by name, as the layouts name them.
QString StyleSheetOf(const char* style) {
    const QString s = style;
    if (s == "macro_label_keyboard_style")
        return "color:#E8E8E8;";
    if (s == "macro_label_mouse_style")
        return "color:#7FC8FF;";
    if (s == "macro_label_down_style")
        return "color:#5FD35F;";
    if (s == "macro_label_up_style")
        return "color:#F0A040;";
    // Unknown style names, such as macro_label_text_style, get the default colour.
    return "color:#C8C8C8;";
}

void Style(QWidget* w, const char* style) {
    // The name is kept as a property as well as applied as a style sheet.
    w->setProperty("style", style);
    w->setStyleSheet(StyleSheetOf(style));
}

bool IsDown(const Json::Value& event) {
    // Only the string "down" counts as a press; a missing or different Action reads as a release.
    return event["Action"].isString() && event["Action"].asString() == "down";
}

}  // namespace

// --- Row --------------------------------------------------------------------------------------

CMacroActionRowUI::CMacroActionRowUI(QWidget* parent)
    : CControlT<QWidget>(parent),
      m_caption(new QLabel(this)),
      m_action(new QLabel(this)),
      m_delay(new QLineEdit(this)) {
    setObjectName("macro_action");
    setFixedHeight(kRowHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(6);
    m_caption->setMinimumWidth(120);
    m_action->setMinimumWidth(70);
    m_delay->setObjectName("macro_delay");
    m_delay->setFixedSize(70, 25);
    Style(m_delay, "macro_label_text_style");
    m_delay->setStyleSheet(m_delay->styleSheet() + "background-color:#444444;border:none;");
    // The field takes only digits, at most six, within 0..kMaxMacroDelay; RowEvents still rechecks
    // what it holds.
    ui::SetNumberOnly(m_delay, true);
    ui::SetMaxChar(m_delay, 6);
    ui::SetEditRange(m_delay, 0, static_cast<int>(kMaxMacroDelay));
    layout->addWidget(m_caption, 1, Qt::AlignVCenter);
    layout->addWidget(m_action, 1, Qt::AlignVCenter);
    layout->addWidget(m_delay, 0, Qt::AlignVCenter);
    // Clicks on the labels select the row in the list below them.
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_action->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CMacroActionRowUI::mouseDoubleClickEvent(QMouseEvent* event) {
    CControlT<QWidget>::mouseDoubleClickEvent(event);
    SendNotify("itemactivate");
}

void CMacroActionRowUI::contextMenuEvent(QContextMenuEvent* event) {
    // The event is accepted so it goes no further, and the row notifies itemactivate just as a
    // double click does.
    event->accept();
    SendNotify("itemactivate");
}

// --- Panel ------------------------------------------------------------------------------------

CMacroControlUI::CMacroControlUI(QWidget* parent) : CControlT<QWidget>(parent) {
    // The timer lives in a shared_ptr so the lambda stays copyable; it starts on the first call,
    // so readings are milliseconds since the first reading.
    m_clock = [timer = std::make_shared<QElapsedTimer>()] {
        if (!timer->isValid())
            timer->start();
        return timer->elapsed();
    };
}

void CMacroControlUI::EnsureContent() {
    // The layout builds the children after the panel; they are set up on first use.
    if (m_contentBuilt || Find("macro_name_list") == nullptr)
        return;
    m_contentBuilt = true;
    // Editing stays off until a macro is shown, and the stop button appears only while recording.
    SetEditingEnabled(false);
    ui::SetVisible(Find("macro_btn_stopredio"), false);
    ui::SetText(Find("macro_fixed_time_edit"), QString::number(m_constantDelay));
    // These fields take only digits, six at most; their values are still parsed and clamped where
    // they are read.
    for (const char* name : {"macro_fixed_time_edit", "mouse_x_left_edit", "mouse_x_right_edit",
                             "mouse_y_up_edit", "mouse_y_down_edit"}) {
        ui::SetNumberOnly(Find(name), true);
        ui::SetMaxChar(Find(name), 6);
    }
}

QWidget* CMacroControlUI::Find(const char* name) const {
    return ui::FindControl(const_cast<CMacroControlUI*>(this), name);
}

void CMacroControlUI::DoTimer(int id) {
    // The scroll timer fires once: it is killed before scrolling, and other ids go to the base
    // class.
    if (id == kScrollTimer) {
        ui::KillTimer(this, kScrollTimer);
        ScrollToSelected();
        return;
    }
    CControlT<QWidget>::DoTimer(id);
}

void CMacroControlUI::ScrollToSelected() {
    auto* list = qobject_cast<QListWidget*>(Find("macro_action_list"));
    if (list != nullptr && list->currentItem() != nullptr)
        list->scrollToItem(list->currentItem());
}

void CMacroControlUI::SetNote(const QString& key, int number) {
    QWidget* note = Find("macro_note_text");
    if (key.isEmpty()) {
        ui::SetText(note, "");
        return;
    }
    QString text = CResourceManager::Instance().GetText(key).GetData();
    // Every %d in the text is replaced by the number.
    if (text.contains("%d"))
        text.replace("%d", QString::number(number));
    ui::SetText(note, text);
}

QString CMacroControlUI::Note() const {
    return ui::GetText(Find("macro_note_text")).GetData();
}

// --- Library ----------------------------------------------------------------------------------

void CMacroControlUI::SetMacroFolder(const QString& folder) {
    m_folder = folder;
}

void CMacroControlUI::LoadMacroList() {
    EnsureContent();
    if (m_folder.isEmpty())
        return;
    auto* list = qobject_cast<QListWidget*>(Find("macro_name_list"));
    MacroLibrary library(m_folder);
    QString error;
    // A failed load only sets a note; whatever entries the library holds are still listed.
    if (!library.Load(&error))
        SetNote("message_text_macro_list_unreadable");
    m_names.clear();
    for (const MacroEntry& entry : library.Entries()) {
        m_names.push_back(entry.name);
        if (list != nullptr) {
            auto* item = new QListWidgetItem(entry.name);
            // The item carries the entry's guid, and its position is the macro index the library
            // uses.
            item->setData(Qt::UserRole, entry.guid);
            item->setSizeHint(QSize(0, kRowHeight));
            list->addItem(item);
        }
    }
    // Editing turns on only when the list already has a current row.
    SetEditingEnabled(list != nullptr && list->currentRow() >= 0);
}

int CMacroControlUI::SelectedMacroIndex() const {
    auto* list = qobject_cast<QListWidget*>(Find("macro_name_list"));
    // An empty list reads as no selection, whatever currentRow reports.
    if (list == nullptr || list->count() == 0)
        return -1;
    return list->currentRow();
}

void CMacroControlUI::SetEditingEnabled(bool enabled) {
    for (const char* name : {"macro_action_layout", "mouse_move_layout", "macro_btn_export",
                             "macro_btn_name_sub", "macro_btn_name_edit"})
        ui::SetEnabled(Find(name), enabled);
}

QString CMacroControlUI::CreateMacroEntry(QString* error) {
    auto* list = qobject_cast<QListWidget*>(Find("macro_name_list"));
    // At kMaxMacros entries nothing is created and an empty name is returned, with error left as
    // it was.
    if (list != nullptr && list->count() >= kMaxMacros)
        return {};
    MacroLibrary library(m_folder);
    QString name;
    if (library.Create(&name, error) != MacroLibrary::Result::Done)
        return {};
    m_names = library.Names();
    if (list != nullptr) {
        auto* item = new QListWidgetItem(name);
        // The new entry's guid is taken from the library's last entry.
        item->setData(Qt::UserRole, library.Entries().back().guid);
        item->setSizeHint(QSize(0, kRowHeight));
        list->addItem(item);
        // The new item is selected before ShowSelectedMacro, so the new macro is the one shown.
        ui::SelectItem(list, list->count() - 1, false);
    }
    ShowSelectedMacro();
    return name;
}

std::pair<QString, int> CMacroControlUI::RenameMacroEntry(const QString& newName, QString* error) {
    const int index = SelectedMacroIndex();
    if (index < 0)
        return {QString(), -1};
    MacroLibrary library(m_folder);
    // Done gives the new name and index; Blank gives the marker "IsEmpty" with -1; Duplicate gives
    // an empty name with the index; any other result gives an empty name with -1.
    switch (library.Rename(index, newName, error)) {
        case MacroLibrary::Result::Done:
            break;
        case MacroLibrary::Result::Blank:
            return {QStringLiteral("IsEmpty"), -1};
        case MacroLibrary::Result::Duplicate:
            return {QString(), index};
        default:
            return {QString(), -1};
    }
    m_names = library.Names();
    auto* list = qobject_cast<QListWidget*>(Find("macro_name_list"));
    if (list != nullptr && list->item(index) != nullptr)
        list->item(index)->setText(newName);
    ui::SetText(Find("macro_edit_macroname"), "");
    return {newName, index};
}

void CMacroControlUI::RemoveDeletedEntry(int index) {
    auto* list = qobject_cast<QListWidget*>(Find("macro_name_list"));
    if (list == nullptr || index < 0 || index >= list->count())
        return;
    // Only the list and m_names change here; the library is not touched.
    delete list->takeItem(index);
    if (index < m_names.size())
        m_names.removeAt(index);
    ui::RemoveAll(Find("macro_action_list"));
    // The first remaining macro is selected, or none when the list is empty, and its rows are
    // shown.
    ui::SelectItem(list, list->count() > 0 ? 0 : -1, false);
    ShowSelectedMacro();
    // ShowSelectedMacro returns early with no selection and leaves editing as it was, so an empty
    // list turns editing off here.
    if (list->count() == 0)
        SetEditingEnabled(false);
}

QString CMacroControlUI::ImportMacroFile(const QString& path, QString* error) {
    if (path.isEmpty())
        return {};
    MacroLibrary library(m_folder);
    QString name;
    // Unlike CreateMacroEntry, this has no kMaxMacros check.
    if (library.Import(path, &name, error) != MacroLibrary::Result::Done)
        return {};
    m_names = library.Names();
    if (auto* list = qobject_cast<QListWidget*>(Find("macro_name_list"))) {
        auto* item = new QListWidgetItem(name);
        item->setData(Qt::UserRole, library.Entries().back().guid);
        item->setSizeHint(QSize(0, kRowHeight));
        list->addItem(item);
        ui::SelectItem(list, list->count() - 1, false);
    }
    ShowSelectedMacro();
    return name;
}

bool CMacroControlUI::ExportMacroFile(const QString& path, QString* error) {
    const int index = SelectedMacroIndex();
    if (path.isEmpty() || index < 0)
        return false;
    MacroLibrary library(m_folder);
    // The library is loaded first so the index refers to its entries; a failed load stops the
    // export.
    if (!library.Load(error))
        return false;
    return library.Export(index, path, error) == MacroLibrary::Result::Done;
}

// --- Rows -------------------------------------------------------------------------------------

int CMacroControlUI::ActionCount() const {
    return ui::GetCount(Find("macro_action_list"));
}

int CMacroControlUI::SelectedAction() const {
    return ui::GetCurSel(Find("macro_action_list"));
}

void CMacroControlUI::SelectAction(int row) {
    ui::SelectItem(Find("macro_action_list"), row, false);
}

CMacroActionRowUI* CMacroControlUI::ActionRow(int row) const {
    // dynamic_cast gives null for an item that is not an action row.
    return dynamic_cast<CMacroActionRowUI*>(ui::GetItemAt(Find("macro_action_list"), row));
}

void CMacroControlUI::StoreRowEvent(CMacroActionRowUI* row, const Json::Value& event) {
    ui::SetUserData(row, QString::fromStdString(StyledJsonText(event)));
}

Json::Value CMacroControlUI::RowEvent(const CMacroActionRowUI* row) const {
    if (row == nullptr)
        return {};
    const std::string text =
        ui::GetUserData(const_cast<CMacroActionRowUI*>(row)).GetData().toStdString();
    // A row with no stored text yields a null value, which callers reject through isObject.
    return text.empty() ? Json::Value() : ParseJsonText(text);
}

void CMacroControlUI::SetRowDelay(CMacroActionRowUI* row, uint32_t delay) {
    if (row == nullptr)
        return;
    // The delay is clamped to kMaxMacroDelay; the event changes only if the row holds one, but the
    // field always shows the value.
    delay = std::min(delay, kMaxMacroDelay);
    Json::Value event = RowEvent(row);
    if (event.isObject()) {
        event["Delay"] = std::to_string(delay);
        StoreRowEvent(row, event);
    }
    row->DelayEdit()->setText(QString::number(delay));
}

CMacroActionRowUI* CMacroControlUI::BuildRow(const Json::Value& event) {
    auto* row = new CMacroActionRowUI;
    ApplyLook(row, event);
    StoreRowEvent(row, event);
    row->DelayEdit()->setText(QString::number(MacroEventDelay(event)));
    return row;
}

void CMacroControlUI::ApplyLook(CMacroActionRowUI* row, const Json::Value& event) {
    // A Type or Button that is not an integer reads as 0.
    const int type = event["Type"].isInt() ? event["Type"].asInt() : 0;
    const int button = event["Button"].isInt() ? event["Button"].asInt() : 0;
    const bool down = IsDown(event);
    QString caption;
    const char* captionStyle = "macro_label_mouse_style";
    const char* actionStyle = down ? "macro_label_down_style" : "macro_label_up_style";
    QString actionText = down ? "%[macro_action_down]" : "%[macro_action_up]";
    switch (type) {
        case kMacroTypeKey:
        case kMacroTypeModifier: {
            // Keys and modifiers are looked up in the key code table by different columns; a
            // failed lookup leaves the caption empty.
            const int r = type == kMacroTypeKey
                              ? FindKeyCodeRow(0x20, 0, static_cast<uint8_t>(button), 8)
                              : FindKeyCodeRow(0x20, static_cast<uint8_t>(button), 0, 0,
                                               kModifierRowCount - 1);
            if (r >= 0)
                caption = KeyCodeTableRow(r).name;
            captionStyle = "macro_label_keyboard_style";
            break;
        }
        case kMacroTypeMouseButton:
            // The caption comes from the first mouse row with this button value.
            for (const MouseRow& m : kMouseRows) {
                if (m.button == button) {
                    caption = m.caption;
                    break;
                }
            }
            break;
        case kMacroTypeMoveX:
        case kMacroTypeMoveY:
            caption = MoveCaption(type, down);
            // For movement, the Button field holds the distance, which is shown in place of down
            // or up.
            actionText = QString::number(button);
            actionStyle = "macro_label_text_style";
            break;
        // Types 2 and 3 show their caption with no action text.
        case 2:
        case 3:
            actionText.clear();
            actionStyle = "macro_label_text_style";
            break;
        default:
            captionStyle = "macro_label_text_style";
            break;
    }
    // The caption key is wrapped as %[key], the same form as the action texts.
    ui::SetText(row->Caption(), caption.isEmpty() ? QString() : "%[" + caption + "]");
    Style(row->Caption(), captionStyle);
    ui::SetText(row->ActionLabel(), actionText);
    Style(row->ActionLabel(), actionStyle);
}

std::vector<Json::Value> CMacroControlUI::RowEvents() {
    std::vector<Json::Value> events;
    for (int i = 0; i < ActionCount(); ++i) {
        CMacroActionRowUI* row = ActionRow(i);
        Json::Value event = RowEvent(row);
        if (!event.isObject())
            continue;  // a row that is no event is left out; the rest are kept
        // The pause field wins over the stored delay: it is trimmed, parsed and clamped, and a
        // field that failed to parse or was clamped is rewritten. Example: an empty field becomes
        // 0 and shows "0", while " 0042" gives 42 and is left as typed.
        const QString field = row->DelayEdit()->text().trimmed();
        bool ok = false;
        const qulonglong typed = field.toULongLong(&ok);
        const uint32_t delay =
            ok ? static_cast<uint32_t>(std::min<qulonglong>(typed, kMaxMacroDelay)) : 0;
        if (!ok || typed != delay)
            row->DelayEdit()->setText(QString::number(delay));
        event["Delay"] = std::to_string(delay);
        // The normalised delay is written back, so the row and the returned event agree.
        StoreRowEvent(row, event);
        events.push_back(std::move(event));
    }
    return events;
}

void CMacroControlUI::ShowSelectedMacro() {
    QWidget* actions = Find("macro_action_list");
    ui::RemoveAll(actions);
    // Rows and note are cleared first, so a selection that cannot be shown leaves an empty view.
    SetNote({});
    const int index = SelectedMacroIndex();
    if (index < 0)
        return;
    MacroLibrary library(m_folder);
    library.Load();
    // An index for which the library has no file shows nothing and leaves editing as it was.
    if (library.MacroFilePath(index).isEmpty())
        return;
    SetEditingEnabled(true);
    const MacroContent content = library.Read(index);
    for (const Json::Value& event : content.events)
        ui::Add(actions, BuildRow(event));
    // At most one note shows, in this order of precedence: clamped delays, skipped rows, then a
    // macro that is too long.
    if (content.delaysClamped > 0)
        SetNote("message_text_macro_delay_clamped", static_cast<int>(kMaxMacroDelay));
    else if (content.skipped > 0)
        SetNote("message_text_macro_rows_skipped", content.skipped);
    else if (content.truncated)
        SetNote("message_text_macro_too_long", kMaxMacroEvents);
}

bool CMacroControlUI::SaveSelectedMacro(QString* error) {
    const int index = SelectedMacroIndex();
    if (index < 0)
        return false;
    MacroLibrary library(m_folder);
    // RowEvents also normalises each row's pause field before the save.
    return library.Save(index, RowEvents(), error) == MacroLibrary::Result::Done;
}

// --- Recording --------------------------------------------------------------------------------

bool CMacroControlUI::IsConstantDelayChosen() const {
    return ui::IsSelected(Find("macro_check_time"));
}

void CMacroControlUI::SetLocked(bool locked) {
    // While locked, the name tab and action list ignore the mouse, the edit tabs are disabled and
    // only the stop button shows, with timer 1 running on it at 60.
    ui::SetMouseEnabled(Find("macro_name_tab"), !locked);
    ui::SetMouseEnabled(Find("macro_action_list"), !locked);
    ui::SetEnabled(Find("macro_tab_macroaction_edit"), !locked);
    ui::SetEnabled(Find("macro_tab_macrodelay_edit"), !locked);
    ui::SetVisible(Find("macro_btn_starredio"), !locked);
    QWidget* stop = Find("macro_btn_stopredio");
    ui::SetVisible(stop, locked);
    if (locked)
        ui::SetTimer(stop, 1, 60);
    else
        ui::KillTimer(stop, 1);
}

void CMacroControlUI::StartRecording(int recordMode) {
    m_recordMode = recordMode;
    // The first pause in mode 1 is measured from the start of the recording.
    m_lastEventMs = m_clock();
    m_keyHeld = false;
    m_lastMouseMessage = 0;
    // Mode 2 takes the constant delay from its field: a bad value keeps the previous constant and
    // a large one is clamped. The field is rewritten, cursor at its end, when the value differs
    // from what was typed or from the old constant. Example: "abc" with constant 50 shows "50",
    // and "70" sets the constant to 70.
    if (recordMode == 2) {
        QWidget* field = Find("macro_fixed_time_edit");
        bool ok = false;
        const qulonglong typed = ui::GetText(field).GetData().trimmed().toULongLong(&ok);
        const uint32_t value =
            ok ? static_cast<uint32_t>(std::min<qulonglong>(typed, kMaxMacroDelay))
               : m_constantDelay;
        if (!ok || typed != value || value != m_constantDelay) {
            ui::SetText(field, QString::number(value));
            if (auto* edit = qobject_cast<QLineEdit*>(field))
                edit->setCursorPosition(edit->text().size());
            m_constantDelay = value;
        }
    }
    m_recording = true;
    SetLocked(true);
}

void CMacroControlUI::StopRecording() {
    m_recording = false;
    SetLocked(false);
}

uint32_t CMacroControlUI::TakePause() {
    switch (m_recordMode) {
        // Mode 1 returns the milliseconds since the previous event, clamped to 0..kMaxMacroDelay,
        // and moves the baseline to now.
        case 1: {
            const qint64 now = m_clock();
            const qint64 elapsed = now - m_lastEventMs;
            m_lastEventMs = now;
            return static_cast<uint32_t>(std::clamp<qint64>(elapsed, 0, kMaxMacroDelay));
        }
        case 2:
            return m_constantDelay;
        default:
            return 0;
    }
}

void CMacroControlUI::AddRecorded(MacroPosition position, const Json::Value& recorded) {
    auto* list = Find("macro_action_list");
    const int count = ActionCount();
    const int s = SelectedAction();
    // Replace keeps the selected row's other fields, its action and delay among them, and takes
    // only Button and Type from the recording; a row without a stored event takes the recorded one
    // whole. No pause is taken.
    if (position == MacroPosition::Replace) {
        CMacroActionRowUI* row = ActionRow(s);
        if (row == nullptr)
            return;
        Json::Value event = RowEvent(row);
        if (!event.isObject())
            event = recorded;
        event["Button"] = recorded["Button"];
        event["Type"] = recorded["Type"];
        ApplyLook(row, event);
        StoreRowEvent(row, event);
        return;
    }
    if (count >= kMaxMacroEvents)
        return;
    // Before and After need a selected row; Append does not.
    if ((position == MacroPosition::Before || position == MacroPosition::After) && s < 0)
        return;
    const int at = position == MacroPosition::Append   ? count
                   : position == MacroPosition::Before ? s
                                                       : s + 1;
    // Taken before the insert, so in mode 1 the clock baseline moves even when the pause goes
    // unused.
    const uint32_t pause = TakePause();
    Json::Value event = recorded;
    // The new row's own delay is the gap after it: 0 in mode 1 until the next event arrives, the
    // constant in mode 2, and 0 for a first or top row.
    const uint32_t own = count == 0 || at == 0 ? 0 : (m_recordMode == 2 ? m_constantDelay : 0);
    event["Delay"] = std::to_string(own);
    ui::AddAt(list, BuildRow(event), at);
    // The pause is the gap since the previous event, so it goes on the row before the new one.
    // Example: with three rows, row 1 selected and After, the event goes in at 2, row 1 takes the
    // pause and row 2 is selected.
    if (count > 0 && m_continue && at > 0)
        SetRowDelay(ActionRow(at - 1), pause);
    m_continue = true;
    // After Before, the same row stays selected, now one lower, so later events keep going in
    // before it, in order.
    SelectAction(position == MacroPosition::Before ? s + 1 : at);
    // The scroll is left to kScrollTimer, which DoTimer handles once.
    ui::SetTimer(this, kScrollTimer, 50);
}

MacroPosition MacroPositionOf(HookPlace place) {
    switch (place) {
        case HookPlace::Before:
            return MacroPosition::Before;
        case HookPlace::After:
            return MacroPosition::After;
        case HookPlace::Replace:
            return MacroPosition::Replace;
        case HookPlace::Append:
            break;
    }
    // Append, and any value not listed, appends.
    return MacroPosition::Append;
}

void CMacroControlUI::RecordKeyEvent(MacroPosition position, unsigned keyMessage,
                                     const HookKeyRecord& key) {
    if (!m_recording)
        return;
    const bool press = IsHookKeyPress(keyMessage);
    const bool extended = key.Extended();
    if (press) {
        // A press of the key already held is auto-repeat and is dropped; only one held key is
        // tracked, and a release of another key leaves it held.
        if (m_keyHeld && m_heldScanCode == key.scanCode && m_heldExtended == extended)
            return;  // auto-repeat
        m_keyHeld = true;
        m_heldScanCode = key.scanCode;
        m_heldExtended = extended;
    } else if (m_keyHeld && m_heldScanCode == key.scanCode && m_heldExtended == extended) {
        m_keyHeld = false;
    }
    // The held-key state has already changed even when the scan code has no table row.
    const int r = FindScanCodeRow(static_cast<uint16_t>(key.scanCode), extended);
    if (r < 0)
        return;
    const KeyCodeRow& row = KeyCodeTableRow(r);
    int button = 0;
    int type = 0;
    // A table row with p2 records as a key, otherwise one with p1 records as a modifier; a row
    // with neither is ignored.
    if (row.p2 != 0) {
        button = row.p2;
        type = kMacroTypeKey;
    } else if (row.p1 != 0) {
        button = row.p1;
        type = kMacroTypeModifier;
    } else {
        return;
    }
    AddRecorded(position, MakeMacroEvent(press, button, type, 0));
}

void CMacroControlUI::RecordMouseEvent(MacroPosition position, unsigned mouseMessage,
                                       const HookMouseRecord& mouse) {
    if (!m_recording)
        return;
    const MouseRow* row = MouseRowOf(mouseMessage, mouse.ExtraButton());
    if (row == nullptr)
        return;
    // The same message twice in a row, such as two downs, is dropped; it is remembered before the
    // stop-button check below.
    if (mouseMessage == m_lastMouseMessage)
        return;
    m_lastMouseMessage = mouseMessage;
    // The click that stops the recording is not part of the macro. The point is mapped into
    // the button's own coordinates by the same window mapping that made it, which also holds
    // where the desktop does not tell the window's place on the screen.
    QWidget* stop = Find("macro_btn_stopredio");
    if ((mouseMessage == kHookLeftDown || mouseMessage == kHookLeftUp) && stop != nullptr &&
        stop->isVisible() && stop->rect().contains(stop->mapFromGlobal(QPoint(mouse.x, mouse.y))))
        return;
    // A message equal to the row's down message is a press; anything else is a release.
    const bool press = mouseMessage == row->down;
    AddRecorded(position, MakeMacroEvent(press, row->button, kMacroTypeMouseButton, 0));
}

bool CMacroControlUI::InsertMouseAction(unsigned message, int variant) {
    const int count = ActionCount();
    if (count >= kMaxMacroEvents)
        return false;
    Json::Value event;
    if (message == kMouseMove) {
        static const struct {
            int type;
            bool down;
            const char* field;
        } moves[] = {{kMacroTypeMoveX, true, "mouse_x_left_edit"},
                     {kMacroTypeMoveX, false, "mouse_x_right_edit"},
                     {kMacroTypeMoveY, true, "mouse_y_up_edit"},
                     {kMacroTypeMoveY, false, "mouse_y_down_edit"}};
        // Variants 0..3 are left, right, up and down, in the order of moves; any other variant is
        // refused.
        if (variant < 0 || variant > 3)
            return false;
        const auto& m = moves[variant];
        QWidget* field = Find(m.field);
        bool ok = false;
        const qulonglong typed = ui::GetText(field).GetData().trimmed().toULongLong(&ok);
        const int distance =
            ok ? static_cast<int>(std::min<qulonglong>(typed, kMaxMoveDistance)) : 0;
        // A bad or too large distance is clamped to 0..kMaxMoveDistance, written back to its field
        // and reported in the note.
        if (!ok || typed != static_cast<qulonglong>(distance)) {
            ui::SetText(field, QString::number(distance));
            SetNote("message_text_macro_move_clamped", kMaxMoveDistance);
        }
        event = MakeMacroEvent(m.down, distance, m.type, m_constantDelay);
    } else {
        // Variant 0 picks forward and any other picks back; rows with extra 0 ignore it.
        const int extra = variant == 0 ? 2 : 1;
        const MouseRow* row = MouseRowOf(message, extra);
        if (row == nullptr)
            return false;
        event = MakeMacroEvent(message == row->down, row->button, kMacroTypeMouseButton,
                               m_constantDelay);
    }
    const int s = std::max(SelectedAction(), 0);
    // The event goes after the selection, or at 0 in an empty list; with rows but none selected,
    // it goes at 1.
    const int at = count == 0 ? 0 : s + 1;
    ui::AddAt(Find("macro_action_list"), BuildRow(event), at);
    SelectAction(at);
    ScrollToSelected();
    return true;
}

// --- Moving and deleting ----------------------------------------------------------------------

void CMacroControlUI::MoveSelectedTo(int target) {
    const int s = SelectedAction();
    CMacroActionRowUI* row = ActionRow(s);
    if (row == nullptr)
        return;
    // The pause field may hold an edit not yet in the event.
    Json::Value event = RowEvent(row);
    if (!event.isObject())
        return;
    bool ok = false;
    // The field is parsed untrimmed; if it does not parse, the stored delay stays.
    const uint32_t typed = row->DelayEdit()->text().toUInt(&ok);
    if (ok)
        event["Delay"] = std::to_string(std::min(typed, kMaxMacroDelay));
    QWidget* list = Find("macro_action_list");
    // The row is removed and rebuilt at target, an index into the list after the removal, so
    // ActionCount() - 1 reaches the end.
    ui::Remove(list, row);
    ui::AddAt(list, BuildRow(event), target);
    SelectAction(target);
    ScrollToSelected();
}

void CMacroControlUI::MoveActionUp() {
    const int s = SelectedAction();
    // Each move does nothing without a selection or when the row is already at that end.
    if (s > 0)
        MoveSelectedTo(s - 1);
}

void CMacroControlUI::MoveActionDown() {
    const int s = SelectedAction();
    if (s >= 0 && s < ActionCount() - 1)
        MoveSelectedTo(s + 1);
}

void CMacroControlUI::MoveActionToTop() {
    const int s = SelectedAction();
    if (s > 0)
        MoveSelectedTo(0);
}

void CMacroControlUI::MoveActionToBottom() {
    const int s = SelectedAction();
    if (s >= 0 && s < ActionCount() - 1)
        MoveSelectedTo(ActionCount() - 1);
}

void CMacroControlUI::DeleteAction() {
    const int s = SelectedAction();
    if (CMacroActionRowUI* row = ActionRow(s)) {
        ui::Remove(Find("macro_action_list"), row);
        // The same position stays selected, or the last row if the deleted one was last; an
        // emptied list gives -1.
        SelectAction(std::min(s, ActionCount() - 1));
    }
}

void CMacroControlUI::DeleteAllActions() {
    ui::RemoveAll(Find("macro_action_list"));
    SelectAction(-1);
}

}  // namespace ravo
