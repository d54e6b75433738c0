#pragma once

#include "panels/MacroControlUI.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace ravo {

class CKeySetControlUI;
class CNorvexKeyboardDevice;
class FileSteps;
class IDeviceNotices;
class MainDevice;
class NotifyRouter;

// The prompts and file choices of the macro actions; tests answer them.
class MacroDialogs {
public:
    virtual ~MacroDialogs() = default;
    // The language text of `key`; with `withCancel` the user may decline (false).
    virtual bool Prompt(const QString& key, bool withCancel) = 0;
    // A text that is already in the user's language (confirm only).
    virtual void ShowText(const QString& text) = 0;
    // A macro file to read or to write; empty when the user cancelled.
    virtual QString OpenMacroFile() = 0;
    virtual QString SaveMacroFile() = 0;
};

// The main window's macro actions: new, rename, delete (with the repair of every profile's key
// assignments), import, export, recording and the editor's buttons and menu, on the current
// device's macro panel. UI thread only.
class MacroActions {
public:
    struct Host {
        QWidget* window = nullptr;
        std::function<MainDevice*()> currentDevice;
        IDeviceNotices* notices = nullptr;
        // Installs (on) or removes the input hook that feeds recording, in `hookMode`, and locks
        // the device selection while it is on; 0 when it could not be installed.
        std::function<int(int hookMode, bool on)> setInputHook;
        // The DPI prompts are shown at.
        std::function<int()> dpi;
    };

    explicit MacroActions(Host host);
    ~MacroActions();

    void Bind(NotifyRouter& router);
    void SetDialogs(std::unique_ptr<MacroDialogs> dialogs);
    // The file steps the deletion commits with (tests put failures in).
    void SetFileSteps(FileSteps* steps) { m_steps = steps; }

    void NewMacro();
    void RenameMacro();
    void DeleteMacro();
    void ImportMacro();
    void ExportMacro();
    void StartRecordingFromMain(int recordMode, int hookMode);
    void StopRecording();
    bool IsRecording() const;
    // Ends a recording whose device went away: hooks removed, what was recorded saved.
    void EndRecordingForLostDevice();
    // Writes the macros the keys use and the key table, then saves the profile. False when
    // something was not written (the user was told).
    bool WriteKeysToDevice();

    CMacroControlUI* Panel() const;

private:
    CNorvexKeyboardDevice* Keyboard() const;
    CKeySetControlUI* KeyPanel() const;
    void SaveMacro(CMacroControlUI* panel);
    // The device's name lists follow a change of the library.
    void LibraryChanged();
    void Notice(const char* key);

    Host m_host;
    std::unique_ptr<MacroDialogs> m_dialogs;
    FileSteps* m_steps = nullptr;
    MacroPosition m_recordPosition = MacroPosition::Append;
    QPointer<CMacroControlUI> m_recordingPanel;  // the panel being recorded into
};

}  // namespace ravo
