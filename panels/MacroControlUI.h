#pragma once

#include "app/toolkit/ControlUI.h"
#include "panels/DeviceHook.h"
#include "profile/MacroLibrary.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

class QLabel;
class QLineEdit;

namespace ravo {

class FileSteps;

// Where recorded input goes: appended, before or after the selected row, or over it.
enum class MacroPosition { Append = 4, Before = 8, After = 16, Replace = 32 };
MacroPosition MacroPositionOf(HookPlace place);

// One action row of the macro editor ("macro_action"): caption, action label and the pause
// field "macro_delay". Its user data is the event's JSON text. A double click or a context
// menu request raises "itemactivate", which opens the action menu.
class CMacroActionRowUI : public CControlT<QWidget> {
public:
    explicit CMacroActionRowUI(QWidget* parent = nullptr);
    CDuiString GetClass() const override { return "MacroActionRow"; }
    QLabel* Caption() const { return m_caption; }
    QLabel* ActionLabel() const { return m_action; }
    QLineEdit* DelayEdit() const { return m_delay; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QLabel* m_caption;
    QLabel* m_action;
    QLineEdit* m_delay;
};

// The macro panel of a keyboard page: the device's macro library in "macro_name_list", the
// selected macro's actions in "macro_action_list", recording, inserted mouse actions, moves,
// deletes and saving. UI thread only.
class CMacroControlUI : public CControlT<QWidget> {
public:
    static constexpr const char* kClassName = "MacroControl";
    static constexpr int kScrollTimer = 4101;
    static constexpr uint32_t kDefaultConstantDelay = 50;

    explicit CMacroControlUI(QWidget* parent = nullptr);
    CDuiString GetClass() const override { return kClassName; }
    void DoTimer(int id) override;

    // The library.
    void SetMacroFolder(const QString& folder);
    const QString& MacroFolder() const { return m_folder; }
    void LoadMacroList();
    QStringList GetMacroNames() const { return m_names; }
    // The new macro's name; empty when the library is full or could not be written (`error`).
    QString CreateMacroEntry(QString* error = nullptr);
    // (name, index): ("", -1) without a selection; ("IsEmpty", -1) for a blank name; ("", index)
    // when the name is taken; (name, index) when renamed.
    std::pair<QString, int> RenameMacroEntry(const QString& newName, QString* error = nullptr);
    int SelectedMacroIndex() const;
    // Takes out the list item of a macro the library has deleted: the actions are cleared and
    // item 0 is selected; the editing controls are disabled when no macro is left.
    void RemoveDeletedEntry(int index);
    QString ImportMacroFile(const QString& path, QString* error = nullptr);
    bool ExportMacroFile(const QString& path, QString* error = nullptr);

    // The editor.
    void ShowSelectedMacro();
    // Writes the selected macro from its rows; false with the reason when it was not written.
    bool SaveSelectedMacro(QString* error = nullptr);
    void StartRecording(int recordMode);
    void StopRecording();
    bool IsRecording() const { return m_recording; }
    bool IsConstantDelayChosen() const;
    // Input from the hook while recording (ignored otherwise). A left button press or release
    // on the Stop button, hit-tested in the button's own coordinates, is not recorded.
    void RecordKeyEvent(MacroPosition position, unsigned keyMessage, const HookKeyRecord& key);
    void RecordMouseEvent(MacroPosition position, unsigned mouseMessage,
                          const HookMouseRecord& mouse);
    // message 0x201 ... 0x208, 0x20B / 0x20C (variant 0 forward, 1 back) or 0x200 (a move:
    // variant 0 left, 1 right, 2 up, 3 down). False when the list is full.
    bool InsertMouseAction(unsigned message, int variant);
    void MoveActionUp();
    void MoveActionDown();
    void MoveActionToTop();
    void MoveActionToBottom();
    void DeleteAction();
    void DeleteAllActions();

    // For callers and tests.
    int ActionCount() const;
    int SelectedAction() const;
    void SelectAction(int row);
    CMacroActionRowUI* ActionRow(int row) const;
    // The rows' events in order, with each row's pause field as its "Delay" (rows whose text is
    // no event are left out). An empty or too large pause field is set to what is saved.
    std::vector<Json::Value> RowEvents();
    // The clock recorded pauses are measured by (milliseconds, never going back).
    void SetClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    // A note for the user, e.g. that a file held delays above the limit; empty when none.
    QString Note() const;

private:
    QWidget* Find(const char* name) const;
    void EnsureContent();
    void SetEditingEnabled(bool enabled);
    void SetLocked(bool locked);
    CMacroActionRowUI* BuildRow(const Json::Value& event);
    void ApplyLook(CMacroActionRowUI* row, const Json::Value& event);
    void StoreRowEvent(CMacroActionRowUI* row, const Json::Value& event);
    Json::Value RowEvent(const CMacroActionRowUI* row) const;
    void SetRowDelay(CMacroActionRowUI* row, uint32_t delay);
    uint32_t TakePause();
    // Adds a recorded event at the position; the shared part of key and mouse recording.
    void AddRecorded(MacroPosition position, const Json::Value& event);
    void MoveSelectedTo(int target);
    void SetNote(const QString& key, int number = 0);
    void ScrollToSelected();

    QString m_folder;
    QStringList m_names;
    int m_recordMode = 1;  // 1 recorded, 2 constant, 3 none
    bool m_continue = false;
    uint32_t m_constantDelay = kDefaultConstantDelay;
    std::function<qint64()> m_clock;  // milliseconds, monotonic
    qint64 m_lastEventMs = 0;
    bool m_recording = false;
    // Repeat suppression: the key held down, the last mouse message.
    uint32_t m_heldScanCode = 0;
    bool m_heldExtended = false;
    bool m_keyHeld = false;
    unsigned m_lastMouseMessage = 0;
    bool m_contentBuilt = false;
};

}  // namespace ravo
