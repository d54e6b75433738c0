/*
 * Manages the user's XDG autostart entry, which starts the program with the start-in-tray variable
 * set. EntryPath takes its location from XDG_CONFIG_HOME or ~/.config. EntryText builds the entry
 * with a quoted Exec line. IsEnabled reads the file back for switch-off keys, and SetEnabled
 * writes the entry through QSaveFile or removes it.
 */
#include "app/windows/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace ravo::autostart {

namespace {

QString ConfigHome() {
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored and the home default used, as the XDG base directory
    // rules require.
    if (!config.isEmpty() && QDir::isAbsolutePath(config))
        return config;
    return QDir::homePath() + QStringLiteral("/.config");
}

// Exec= quoting of the desktop entry format: a path with spaces or specials in double quotes,
// with ", `, $ and \ escaped.
QString ExecQuoted(const QString& path) {
    static const QString kSpecial = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // A path without any special character is returned as it is, e.g. /usr/bin/ravo.
    bool plain = true;
    for (QChar c : path)
        plain &= !kSpecial.contains(c);
    if (plain)
        return path;
    QString quoted = QStringLiteral("\"");
    // Example: /opt/my app/run becomes "/opt/my app/run", quotes included.
    for (QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    // The entry's own escape level: each backslash written twice.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return quoted;
}

}  // namespace

QString EntryPath() {
    return ConfigHome() + QStringLiteral("/autostart/org.ravo.TklRgb.desktop");
}

QString EntryText(const QString& executable) {
    // env sets the variable only for this start; %2 takes the quoted path.
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=RAVO TKL RGB\n"
               "Comment=Keeps the keyboard's lighting and profiles, from the notification area\n"
               "Exec=env %1=1 %2\n"
               "Icon=org.ravo.TklRgb\n"
               "Terminal=false\n"
               "X-GNOME-Autostart-enabled=true\n")
        .arg(QLatin1String(kStartInTrayVariable), ExecQuoted(executable));
}

bool IsEnabled() {
    QFile file(EntryPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    // Only keys inside the [Desktop Entry] group count; each group header switches inEntry on or
    // off.
    bool inEntry = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(u'['))
            inEntry = line == QLatin1String("[Desktop Entry]");
        if (!inEntry)
            continue;
        // Lines are trimmed and compared case-insensitively, so "hidden=TRUE" also switches the
        // entry off, but "Hidden = true" does not match.
        if (line.compare(QLatin1String("Hidden=true"), Qt::CaseInsensitive) == 0 ||
            line.compare(QLatin1String("X-GNOME-Autostart-enabled=false"), Qt::CaseInsensitive) ==
                0)
            return false;
    }
    // A readable entry with neither key counts as enabled, even an empty one.
    return true;
}

bool SetEnabled(bool enabled, const QString& executable, QString* error) {
    const QString path = EntryPath();
    if (!enabled) {
        // Disabling when no entry exists succeeds.
        if (!QFileInfo::exists(path) || QFile::remove(path))
            return true;
        if (error)
            *error = QStringLiteral("cannot remove %1").arg(path);
        return false;
    }
    // An empty or non-executable path is refused, so no entry is written whose Exec would not
    // start.
    if (executable.isEmpty() || !QFileInfo(executable).isExecutable()) {
        if (error)
            *error = QStringLiteral("not a program: \"%1\"").arg(executable);
        return false;
    }
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(QFileInfo(path).path())) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(QFileInfo(path).path());
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so any failure
    // leaves the old entry in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) ||
        file.write(EntryText(executable).toUtf8()) < 0 || !file.commit()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

}  // namespace ravo::autostart
