/*
 * Finds and checks the update server's base address. ConfiguredUpdateServer tries the environment
 * variable, then the settings file, then the built-in default. Every candidate goes through
 * CheckUpdateServerAddress, which accepts only an HTTPS address without blanks and normalises it
 * to end in a slash.
 */
#include "services/UpdateServer.h"

#include "profile/DataFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace ravo {

QString UserSettingsFile() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, like an unset one, in favour of ~/.config.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QLatin1Char('/') + QLatin1String(kProductFolderName) +
           QStringLiteral("/settings.ini");
}

UpdateServerAddress CheckUpdateServerAddress(const std::string& address) {
    UpdateServerAddress result;
    // Empty text means the built-in default, which passes through the same checks.
    std::string base = address.empty() ? std::string(kDefaultUpdateServer) : address;
    const bool https =
        base.size() > 8 && QString::fromStdString(base.substr(0, 8))
                                   .compare(QStringLiteral("https://"), Qt::CaseInsensitive) == 0;
    if (!https) {
        result.error = "the update server address \"" + base + "\" is not an HTTPS address";
        return result;
    }
    if (base.find_first_of(" \t\r\n") != std::string::npos) {
        result.error = "the update server address \"" + base + "\" contains blanks";
        return result;
    }
    if (base.back() != '/')
        base += '/';
    result.base = base;
    return result;
}

UpdateServerAddress ConfiguredUpdateServer() {
    // An empty variable falls through to the settings file. A refused value is returned with its
    // error rather than falling back, so the user sees why.
    const QByteArray fromEnvironment = qgetenv(kUpdateUrlVariable);
    if (!fromEnvironment.isEmpty())
        return CheckUpdateServerAddress(fromEnvironment.toStdString());
    if (QFileInfo::exists(UserSettingsFile())) {
        const QSettings settings(UserSettingsFile(), QSettings::IniFormat);
        const QString value = settings.value(QLatin1String(kUpdateServerSettingsKey)).toString();
        if (!value.isEmpty())
            return CheckUpdateServerAddress(value.toStdString());
    }
    return CheckUpdateServerAddress({});
}

}  // namespace ravo
