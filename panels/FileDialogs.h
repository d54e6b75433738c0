#pragma once

#include <QString>

class QWidget;

namespace ravo {

// The kinds of file the program exchanges with the user, each with its filter and extension.
enum class FileKind { Profile, Macro, ShootData };

struct FileFilter {
    const char* displayText;  // "Profile Files(*.json)"
    const char* extension;    // "json", added by the save dialog when the name has none
};
FileFilter FilterOf(FileKind kind);

// The open and save dialogs behind an interface, so tests answer them. The program's dialogs
// are Qt's: open needs an existing file; save accepts a new name, asks before overwriting and
// adds the extension.
class IFileDialogs {
public:
    virtual ~IFileDialogs() = default;
    // True with the chosen path; false (path untouched) when cancelled.
    virtual bool OpenFileDialog(QWidget* owner, FileKind kind, QString* path) = 0;
    virtual bool SaveFileDialog(QWidget* owner, FileKind kind, QString* path) = 0;
};

// The dialogs in use: the program's unless replaced. UI thread only.
IFileDialogs& FileDialogs();
// Replaces the dialogs (tests); null restores the program's. The caller keeps `dialogs` alive
// while it is set.
void SetFileDialogs(IFileDialogs* dialogs);

// Adds the kind's extension to a save path that has none ("game" -> "game.json").
QString WithExtension(const QString& path, FileKind kind);

}  // namespace ravo
