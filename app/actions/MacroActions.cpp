/*
 * Carries out the macro panel's actions for the keyboard page shown in the main window: new,
 * rename, delete, import, export, action edits and recording through the host's input hook. The
 * panel and keyboard are looked up from the host's current device at each call, so a page change
 * is followed. Edits that change a macro end in SaveMacro. File failures become device notices,
 * and questions go through MacroDialogs, which SetDialogs can replace. Recording state stays in
 * m_recordingPanel and m_recordPosition from StartRecordingFromMain until StopRecording.
 */
#include "app/actions/MacroActions.h"

#include "app/shell/MainDevice.h"
#include "app/shell/MainWnd.h"
#include "app/shell/NotifyRouter.h"
#include "app/toolkit/ControlOps.h"
#include "app/toolkit/MenuUI.h"
#include "app/toolkit/ResourceManager.h"
#include "app/toolkit/WindowUI.h"
#include "devices/common/page/DeviceNotices.h"
#include "devices/keyboard/page/NorvexKeyboardDevice.h"
#include "panels/FileDialogs.h"
#include "panels/KeySetControlUI.h"
#include "panels/MsgWnd.h"
#include "profile/MacroDeletion.h"

#include <QCursor>
#include <QLoggingCategory>

namespace ravo {

Q_LOGGING_CATEGORY(lcMacros, "ravo.macros", QtWarningMsg)

namespace {

constexpr char kActionMenu[] = "XML\\Menus\\macro_action_menu.xml";

// Language keys of what the macro actions tell the user.
constexpr char kPromptNameTaken[] = "message_text_5";
constexpr char kPromptDeleteMacro[] = "message_text_4";
constexpr char kPromptMacroInUse[] = "message_text_2";
constexpr char kPromptNoMacroMemory[] = "message_text_7";
constexpr char kPromptMacrosTooLarge[] = "message_text_16";
constexpr char kNoticeLibraryFull[] = "message_text_macro_library_full";
constexpr char kNoticeImportRefused[] = "message_text_macro_import_refused";
constexpr char kNoticeMacroFileFailed[] = "message_text_macro_file_failed";

// The program's message window and file dialogs.
class WindowMacroDialogs : public MacroDialogs {
public:
    // The dpi function may be empty; Dpi() then uses 96.
    WindowMacroDialogs(QWidget* window, std::function<int()> dpi)
        : m_window(window), m_dpi(std::move(dpi)) {}
    bool Prompt(const QString& key, bool withCancel) override {
        // Only a return of 1 from the message window counts as yes.
        return ShowPrompt(m_window, "", key, Dpi(), true, withCancel ? 1 : 0) == 1;
    }
    void ShowText(const QString& text) override { ShowPrompt(m_window, "", text, Dpi(), false, 0); }
    QString OpenMacroFile() override {
        QString path;
        // A cancelled dialog gives an empty path, which the callers treat as no choice.
        return FileDialogs().OpenFileDialog(m_window, FileKind::Macro, &path) ? path : QString();
    }
    QString SaveMacroFile() override {
        QString path;
        return FileDialogs().SaveFileDialog(m_window, FileKind::Macro, &path) ? path : QString();
    }

private:
    int Dpi() const { return m_dpi ? m_dpi() : 96; }
    QWidget* m_window;
    std::function<int()> m_dpi;
};

}  // namespace

MacroActions::MacroActions(Host host)
    : m_host(std::move(host)),
      m_dialogs(std::make_unique<WindowMacroDialogs>(m_host.window, m_host.dpi)) {}

MacroActions::~MacroActions() = default;

void MacroActions::SetDialogs(std::unique_ptr<MacroDialogs> dialogs) {
    m_dialogs = std::move(dialogs);
}

CNorvexKeyboardDevice* MacroActions::Keyboard() const {
    MainDevice* device = m_host.currentDevice ? m_host.currentDevice() : nullptr;
    // The cast gives null when the shown page is not a keyboard page, which stops keyboard-only
    // actions.
    return device ? dynamic_cast<CNorvexKeyboardDevice*>(device->Page()) : nullptr;
}

CMacroControlUI* MacroActions::Panel() const {
    MainDevice* device = m_host.currentDevice ? m_host.currentDevice() : nullptr;
    return device ? ui::FindControlAs<CMacroControlUI>(device->Page(), "MacroControlItem")
                  : nullptr;
}

void MacroActions::Notice(const char* key) {
    // Without a notices host, failures are only logged.
    if (m_host.notices)
        m_host.notices->ShowDeviceNotice(key);
}

void MacroActions::Bind(NotifyRouter& router) {
    using A = NotifyAction;
    // Builds a handler that runs one panel member and, when save is set, saves the selected macro,
    // looking the panel up again for the save.
    auto withPanel = [this](void (CMacroControlUI::*op)(), bool save) {
        return [this, op, save](const RoutedNotify&) {
            if (CMacroControlUI* panel = Panel()) {
                (panel->*op)();
                if (save)
                    SaveMacro(Panel());
            }
        };
    };
    router.Bind(A::MacroNew, [this](const RoutedNotify&) { NewMacro(); });
    router.Bind(A::MacroRename, [this](const RoutedNotify&) { RenameMacro(); });
    router.Bind(A::MacroDelete, [this](const RoutedNotify&) { DeleteMacro(); });
    router.Bind(A::MacroImport, [this](const RoutedNotify&) { ImportMacro(); });
    router.Bind(A::MacroExport, [this](const RoutedNotify&) { ExportMacro(); });
    router.Bind(A::MacroSave, [this](const RoutedNotify&) {
        // Saving while recording is refused; StopRecording saves when the recording ends.
        if (!IsRecording())
            SaveMacro(Panel());
    });
    // Cancel reuses ShowSelectedMacro, as list selection does, and saves nothing.
    router.Bind(A::MacroCancel, withPanel(&CMacroControlUI::ShowSelectedMacro, false));
    router.Bind(A::MacroListSelected, withPanel(&CMacroControlUI::ShowSelectedMacro, false));
    router.Bind(A::MacroActionUp, withPanel(&CMacroControlUI::MoveActionUp, true));
    router.Bind(A::MacroActionDown, withPanel(&CMacroControlUI::MoveActionDown, true));
    router.Bind(A::MacroActionToTop, withPanel(&CMacroControlUI::MoveActionToTop, true));
    router.Bind(A::MacroActionToBottom, withPanel(&CMacroControlUI::MoveActionToBottom, true));
    router.Bind(A::MacroActionDelete, withPanel(&CMacroControlUI::DeleteAction, true));
    router.Bind(A::MacroActionDeleteAll, withPanel(&CMacroControlUI::DeleteAllActions, true));
    router.Bind(A::MacroRecordStart, [this](const RoutedNotify&) {
        if (CMacroControlUI* panel = Panel())
            StartRecordingFromMain(panel->IsConstantDelayChosen() ? 2 : 1, 4);
    });
    router.Bind(A::MacroRecordStop, [this](const RoutedNotify&) { StopRecording(); });
    auto recordWithChoice = [this](const RoutedNotify& n) {
        if (CMacroControlUI* panel = Panel())
            StartRecordingFromMain(panel->IsConstantDelayChosen() ? 2 : 1, n.arg2);
    };
    router.Bind(A::MacroDelayBeforeRecorded, recordWithChoice);
    router.Bind(A::MacroDelayAfterRecorded, recordWithChoice);
    router.Bind(A::MacroRecordingMode,
                [this](const RoutedNotify& n) { StartRecordingFromMain(n.arg1, n.arg2); });
    router.Bind(A::MacroInsertMove, [this](const RoutedNotify& n) {
        if (CMacroControlUI* panel = Panel()) {
            // arg1 1 gives variant 0 and any other value variant 1. The second pair uses variants
            // 2 and 3.
            panel->InsertMouseAction(0x200, n.arg1 == 1 ? 0 : 1);
            SaveMacro(Panel());
        }
    });
    router.Bind(A::MacroInsertMoveSecond, [this](const RoutedNotify& n) {
        if (CMacroControlUI* panel = Panel()) {
            panel->InsertMouseAction(0x200, n.arg1 == 1 ? 2 : 3);
            SaveMacro(Panel());
        }
    });
    router.Bind(A::MacroInsertMouseButton, [this](const RoutedNotify& n) {
        CMacroControlUI* panel = Panel();
        // arg1 is checked against 0 to 4 before indexing the five-entry table.
        if (panel == nullptr || n.arg1 < 0 || n.arg1 > 4)
            return;
        // Buttons in menu order: left, middle, right, forward, back.
        static const unsigned downs[] = {0x201, 0x207, 0x204, 0x20B, 0x20B};
        const unsigned down = downs[n.arg1];
        // The up code is the down code plus one, except that 0x20B pairs with 0x20C. For example,
        // arg1 2 gives 0x204 and 0x205, and arg1 4 gives 0x20B and 0x20C with variant 1, which
        // tells back from forward.
        const unsigned up = down == 0x20B ? 0x20C : down + 1;
        const int variant = n.arg1 == 4 ? 1 : 0;
        // arg2 0 inserts only the down, 1 only the up and 2 both, down first. Other values insert
        // nothing but still save.
        if (n.arg2 == 0 || n.arg2 == 2)
            panel->InsertMouseAction(down, variant);
        if (n.arg2 == 1 || n.arg2 == 2)
            panel->InsertMouseAction(up, variant);
        SaveMacro(Panel());
    });
    router.Bind(A::OpenMacroActionMenu, [this](const RoutedNotify&) {
        if (Panel() == nullptr || IsRecording())
            return;
        // The menu needs a CWindowUI owner; with any other window it silently does not open.
        auto* owner = dynamic_cast<CWindowUI*>(m_host.window);
        QString error;
        if (owner && !CMenuUI::Popup(owner, kActionMenu, QCursor::pos(),
                                     CMenuUI::kLeft | CMenuUI::kTop, &error))
            qCWarning(lcMacros) << "action menu:" << error;
    });
}

CKeySetControlUI* MacroActions::KeyPanel() const {
    MainDevice* device = m_host.currentDevice ? m_host.currentDevice() : nullptr;
    return device ? KeyPanelOf(device->Page()) : nullptr;
}

void MacroActions::LibraryChanged() {
    MainDevice* device = m_host.currentDevice ? m_host.currentDevice() : nullptr;
    // The page reloads its name lists so its other controls show the changed library.
    if (auto* page = device ? dynamic_cast<CNorvexUSBDevice*>(device->Page()) : nullptr)
        page->ReloadNameLists();
}

void MacroActions::SaveMacro(CMacroControlUI* panel) {
    if (panel == nullptr || panel->SelectedMacroIndex() < 0)
        return;
    QString error;
    if (!panel->SaveSelectedMacro(&error)) {
        qCWarning(lcMacros) << "macro not saved:" << error;
        Notice(kNoticeMacroFileFailed);
    }
}

void MacroActions::NewMacro() {
    CMacroControlUI* panel = Panel();
    if (panel == nullptr || IsRecording())
        return;
    QString error;
    const QString name = panel->CreateMacroEntry(&error);
    // An empty name with an error is a file failure; an empty name with no error means the library
    // is full.
    if (name.isEmpty()) {
        if (!error.isEmpty()) {
            qCWarning(lcMacros) << "no new macro:" << error;
            Notice(kNoticeMacroFileFailed);
        } else {
            Notice(kNoticeLibraryFull);
        }
        return;
    }
    if (CKeySetControlUI* keys = KeyPanel())
        keys->AddMacroName(name);
    LibraryChanged();
}

void MacroActions::RenameMacro() {
    CMacroControlUI* panel = Panel();
    if (panel == nullptr || IsRecording())
        return;
    const QString typed = ui::GetText(ui::FindControl(panel, "macro_edit_macroname")).GetData();
    QString error;
    const auto [name, index] = panel->RenameMacroEntry(typed, &error);
    // A negative index means nothing was renamed, and a notice appears only with an error. A valid
    // index with an empty name means the name is taken.
    if (index < 0) {
        if (!error.isEmpty())
            Notice(kNoticeMacroFileFailed);
        return;
    }
    if (name.isEmpty()) {
        m_dialogs->Prompt(kPromptNameTaken, false);
        return;
    }
    if (CKeySetControlUI* keys = KeyPanel())
        keys->RenameMacroName(index, name);
    LibraryChanged();
    // The keys are redrawn because their texts can show macro names.
    if (CNorvexKeyboardDevice* keyboard = Keyboard())
        keyboard->RefreshKeyTexts();
}

void MacroActions::DeleteMacro() {
    CMacroControlUI* panel = Panel();
    CNorvexKeyboardDevice* keyboard = Keyboard();
    if (panel == nullptr || keyboard == nullptr || IsRecording())
        return;
    // Confirmation is asked before the selected index is checked.
    if (!m_dialogs->Prompt(kPromptDeleteMacro, true))
        return;
    const int m = panel->SelectedMacroIndex();
    if (m < 0)
        return;
    std::vector<KeyListEntry> list = keyboard->GetAssignments();
    // The second confirmation appears only when a key is assigned this macro.
    if (KeyListUsesMacro(list, m) && !m_dialogs->Prompt(kPromptMacroInUse, true))
        return;

    MacroLibrary library(panel->MacroFolder());
    QString error;
    MacroDeletionPlan plan;
    // If either the library load or the plan fails, no plan is committed and the files stay as
    // they were.
    if (!library.Load(&error) ||
        !PrepareMacroDeletion(library, m, ProfileFilesOfList(panel->MacroFolder()),
                              keyboard->ProfileData().GetDeviceIndex(), plan, &error)) {
        qCWarning(lcMacros) << "macro not deleted:" << error;
        Notice(kNoticeMacroFileFailed);
        return;
    }
    FileSteps defaultSteps;
    // Uses the injected file steps when set, otherwise a default FileSteps.
    const bool committed = plan.files.Commit(m_steps ? *m_steps : defaultSteps, &error);
    if (!committed) {
        qCWarning(lcMacros) << "macro not deleted:" << error;
        Notice(kNoticeMacroFileFailed);
        return;
    }
    // A commit can succeed and still leave a message in error; it is only logged.
    if (!error.isEmpty())
        qCWarning(lcMacros) << "macro deleted, but" << error;

    // The key list is repaired after the files are committed. The keys are rewritten to the device
    // only when the repair changed something.
    const bool changed = RepairKeyListForDeletedMacro(list, m);
    if (changed)
        keyboard->SetAssignments(list);
    panel->RemoveDeletedEntry(m);
    if (CKeySetControlUI* keys = KeyPanel())
        keys->RemoveMacroName(m);
    LibraryChanged();
    if (changed) {
        keyboard->RefreshKeyTexts();
        WriteKeysToDevice();
    }
}

void MacroActions::ImportMacro() {
    CMacroControlUI* panel = Panel();
    if (panel == nullptr || IsRecording())
        return;
    const QString path = m_dialogs->OpenMacroFile();
    if (path.isEmpty())
        return;
    // The limit is checked after the user picks a file, against kMaxMacros.
    if (panel->GetMacroNames().size() >= kMaxMacros) {
        Notice(kNoticeLibraryFull);
        return;
    }
    QString error;
    const QString name = panel->ImportMacroFile(path, &error);
    if (name.isEmpty()) {
        qCWarning(lcMacros) << "import refused:" << error;
        // A failed import with no error text is taken as a full library.
        Notice(error.isEmpty() ? kNoticeLibraryFull : kNoticeImportRefused);
        return;
    }
    if (CKeySetControlUI* keys = KeyPanel())
        keys->AddMacroName(name);
    LibraryChanged();
}

void MacroActions::ExportMacro() {
    CMacroControlUI* panel = Panel();
    if (panel == nullptr || panel->SelectedMacroIndex() < 0 || IsRecording())
        return;
    const QString path = m_dialogs->SaveMacroFile();
    if (path.isEmpty())
        return;
    QString error;
    if (!panel->ExportMacroFile(path, &error)) {
        qCWarning(lcMacros) << "export failed:" << error;
        Notice(kNoticeMacroFileFailed);
    }
}

bool MacroActions::IsRecording() const {
    // Recording counts only while a panel is remembered and that panel still reports recording.
    return m_recordingPanel != nullptr && m_recordingPanel->IsRecording();
}

void MacroActions::StartRecordingFromMain(int recordMode, int hookMode) {
    CMacroControlUI* panel = Panel();
    if (panel == nullptr || panel->SelectedMacroIndex() < 0 || IsRecording())
        return;
    // The panel starts recording before the hook is set, so a refused hook can undo it. Without a
    // setInputHook host, recording goes on with no hook.
    panel->StartRecording(recordMode);
    if (m_host.setInputHook && m_host.setInputHook(hookMode, true) == 0) {
        panel->StopRecording();  // nothing could be recorded; the user was told
        return;
    }
    m_recordingPanel = panel;
    // The hook mode is kept so the same value is passed when the hook is removed.
    m_recordPosition = static_cast<MacroPosition>(hookMode);
}

void MacroActions::StopRecording() {
    if (!IsRecording())
        return;
    // Stops the panel that started recording, not the current Panel(), so after a page switch the
    // right macro is still saved.
    CMacroControlUI* panel = m_recordingPanel;
    panel->StopRecording();
    // Clearing before the hook is removed makes IsRecording false, so a repeated stop returns
    // early.
    m_recordingPanel = nullptr;
    if (m_host.setInputHook)
        m_host.setInputHook(static_cast<int>(m_recordPosition), false);
    SaveMacro(panel);
}

void MacroActions::EndRecordingForLostDevice() {
    // Stopping also saves what was recorded so far.
    StopRecording();
}

bool MacroActions::WriteKeysToDevice() {
    CNorvexKeyboardDevice* keyboard = Keyboard();
    if (keyboard == nullptr)
        return false;
    const int r = keyboard->WriteMacros(keyboard->CollectAssignedMacros());
    // -1 raises the no-memory prompt and still writes the key table. Any other nonzero result is
    // shown in the too-large text and stops before the keys are written.
    if (r == -1) {
        m_dialogs->Prompt(kPromptNoMacroMemory, false);
    } else if (r != 0) {
        m_dialogs->ShowText(FormatPromptText(nullptr, kPromptMacrosTooLarge, r).GetData());
        return false;
    }
    const bool written = keyboard->WriteCurrentKeyTable(0) == 1;
    const bool saved = keyboard->SaveProfile();
    // True only when the macros (0), the key table (1) and the profile save all succeed.
    return r == 0 && written && saved;
}

}  // namespace ravo
