/*
 * Provides the program's open and save dialogs behind IFileDialogs and maps each file kind to its
 * filter text and extension. FileDialogs returns a Qt-backed instance unless a replacement has
 * been set. The save dialog asks before overwriting and gives the chosen name the kind's extension
 * when it has none.
 */
#include "panels/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace ravo {

namespace {

class QtFileDialogs final : public IFileDialogs {
public:
    bool OpenFileDialog(QWidget* owner, FileKind kind, QString* path) override {
        // An empty result means the dialog was cancelled; path is written only when a file was
        // chosen.
        const QString chosen =
            QFileDialog::getOpenFileName(owner, QString(), QString(), FilterOf(kind).displayText);
        if (chosen.isEmpty())
            return false;
        *path = chosen;
        return true;
    }

    bool SaveFileDialog(QWidget* owner, FileKind kind, QString* path) override {
        QFileDialog dialog(owner, QString(), QString(), FilterOf(kind).displayText);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(FilterOf(kind).extension);
        // Asking before an existing file is replaced is the dialog's default; keep it so.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
        // An accepted dialog with no selected file also counts as cancelled; otherwise the first
        // selection gets the kind's extension if it has none.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        *path = WithExtension(dialog.selectedFiles().constFirst(), kind);
        return true;
    }
};

IFileDialogs* g_replacement = nullptr;

}  // namespace

FileFilter FilterOf(FileKind kind) {
    switch (kind) {
        case FileKind::Profile:
            return {"Profile Files(*.json)", "json"};
        case FileKind::Macro:
            return {"Macro Files(*.mac)", "mac"};
        case FileKind::ShootData:
            return {"Shoot Files(*.shoot)", "shoot"};
    }
    // Reached only for a value outside the enum's three kinds.
    return {"", ""};
}

IFileDialogs& FileDialogs() {
    // Constructed on first use; g_replacement is read on every call, so setting or clearing it
    // takes effect at once.
    static QtFileDialogs program;
    return g_replacement != nullptr ? *g_replacement : program;
}

void SetFileDialogs(IFileDialogs* dialogs) {
    g_replacement = dialogs;
}

QString WithExtension(const QString& path, FileKind kind) {
    // Empty paths and paths with any suffix are returned as given: "game.txt" stays "game.txt"
    // even for a profile.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + '.' + FilterOf(kind).extension;
}

}  // namespace ravo
