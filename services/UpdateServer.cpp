#include "services/UpdateServer.h"

#include "profile/DataFolders.h"
#include "profile/JsonFiles.h"

#include <QDir>

namespace ravo {

QString UserSettingsFile() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QLatin1Char('/') + QLatin1String(kProductFolderName) +
           QStringLiteral("/settings.json");
}

UpdateServerAddress CheckUpdateServerAddress(const std::string& address) {
    UpdateServerAddress result;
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
    const QByteArray fromEnvironment = qgetenv(kUpdateUrlVariable);
    if (!fromEnvironment.isEmpty())
        return CheckUpdateServerAddress(fromEnvironment.toStdString());
    const Json::Value settings = LoadJsonFile(UserSettingsFile());
    if (settings.isObject() && settings.isMember(kUpdateServerSettingsKey)) {
        const Json::Value& value = settings[kUpdateServerSettingsKey];
        if (!value.isString()) {
            UpdateServerAddress refused;
            refused.error = "\"UpdateServer\" in the settings file is not a text";
            return refused;
        }
        return CheckUpdateServerAddress(value.asString());
    }
    return CheckUpdateServerAddress({});
}

}  // namespace ravo
