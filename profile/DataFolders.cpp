/*
 * Resolves the folders the program uses: a per-user data folder under the XDG data home, the
 * folder of the program's shipped files found relative to the executable, and the DefaultData
 * folder, which a process-wide override can replace. The override string is the only shared state
 * and is guarded by a mutex. The user folders are created on each call that returns them.
 */
#include "profile/DataFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace ravo {

namespace {

QMutex& OverrideLock() {
    static QMutex lock;
    return lock;
}
QString& ProgramDataOverride() {  // guarded by OverrideLock()
    static QString folder;
    return folder;
}

QString WithSlash(QString path) {
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString ExecutableFolder() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without a QCoreApplication, the Linux /proc/self/exe link names the running executable;
    // canonicalPath gives its folder with links resolved.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

}  // namespace

QString UserDataFolder() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules require.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString folder = WithSlash(base) + QLatin1String(kProductFolderName) + QLatin1Char('/');
    // The mkpath result is not checked, so the path is returned even when the folder could not be
    // created.
    QDir().mkpath(folder);
    return folder;
}

QString DeviceUserFolder(const QString& deviceFolderName) {
    const QString folder = UserDataFolder() + deviceFolderName + QLatin1Char('/');
    QDir().mkpath(folder);
    return folder;
}

QString ProgramFilesFolder() {
    const QString executable = ExecutableFolder();
    // The build tree is tried first, then the installed share folder; when neither has
    // DefaultData, the executable's folder is still returned.
    if (QFileInfo(executable + QStringLiteral("/DefaultData")).isDir())
        return WithSlash(executable);
    // An installed program: <prefix>/bin/ravo-tkl-rgb with its files in <prefix>/share/.
    const QString installed =
        QDir::cleanPath(executable + QStringLiteral("/../share/ravo-tkl-rgb"));
    if (QFileInfo(installed + QStringLiteral("/DefaultData")).isDir())
        return WithSlash(installed);
    return WithSlash(executable);
}

QString ProgramDataFolder() {
    {
        QMutexLocker locker(&OverrideLock());
        // The override is read and copied while the lock is held, so a concurrent
        // SetProgramDataFolder cannot change it mid-copy. The fallback is built after the lock is
        // released.
        if (!ProgramDataOverride().isEmpty())
            return ProgramDataOverride();
    }
    return ProgramFilesFolder() + QStringLiteral("DefaultData/");
}

void SetProgramDataFolder(const QString& folder) {
    QMutexLocker locker(&OverrideLock());
    ProgramDataOverride() = folder.isEmpty() ? QString() : WithSlash(folder);
}

QString DefaultProfilePathFor(const QString& deviceFolderName) {
    return ProgramDataFolder() + deviceFolderName + QStringLiteral(".Json");
}

}  // namespace ravo
