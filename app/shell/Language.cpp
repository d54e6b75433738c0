/*
 * Reads the language list from a JSON config file and picks a list index either by a stored
 * Windows language identifier or by the desktop locale. It also reads and writes that identifier
 * in an INI settings file under the XDG config folder. The index lookups skip entries that have no
 * language file, so an empty or malformed row is never chosen.
 */
#include "app/shell/Language.h"

#include "profile/DataFolders.h"
#include "profile/JsonFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace ravo {

namespace {

// Key of the identifier in the settings file, used by both the read and the write so that they
// share one entry.
constexpr char kLanguageValue[] = "LANGUAGE";

// Primary language of a Windows language identifier.
constexpr int kPrimaryChinese = 0x04;
constexpr int kPrimaryEnglish = 0x09;

// Matches on the low ten bits of the identifier, which are the primary-language part of a Windows
// language identifier: 0x0804 & 0x3FF is 0x04 (Chinese) and 0x0409 & 0x3FF is 0x09 (English). The
// first entry with a file wins, and -1 means none matched.
int IndexForPrimary(const std::vector<LanguageEntry>& languages, int primary) {
    for (size_t i = 0; i < languages.size(); ++i) {
        if (!languages[i].file.isEmpty() && (languages[i].id & 0x3FF) == primary)
            return static_cast<int>(i);
    }
    return -1;
}

// A missing member, or one that is not a string, gives an empty text instead of failing the whole
// row.
QString TextMember(const Json::Value& row, const char* name) {
    const Json::Value& v = row[name];
    return v.isString() ? QString::fromStdString(v.asString()) : QString();
}

}  // namespace

QString LanguageConfigPath() {
    return ProgramDataFolder() + QStringLiteral("Language.config");
}

std::vector<LanguageEntry> LoadLanguageConfig(const QString& path, QString* error) {
    std::vector<LanguageEntry> languages;
    const Json::Value doc = LoadJsonFile(path);
    if (!doc.isObject() || !doc["Language"].isArray()) {
        if (error != nullptr)
            *error =
                QStringLiteral("%1: no \"Language\" list (missing or malformed file)").arg(path);
        return languages;
    }
    const Json::Value& list = doc["Language"];
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        LanguageEntry entry;
        const Json::Value& row = list[i];
        if (row.isObject()) {
            entry.name = TextMember(row, "Language_name");
            entry.file = TextMember(row, "Language_file");
            entry.textKey = TextMember(row, "Language_text");
            const Json::Value& id = row["Language_ID"];
            // An identifier that is not an integer, or that does not fit in an int, leaves the
            // entry's id at 0.
            if (id.isIntegral() && id.asLargestInt() >= INT32_MIN && id.asLargestInt() <= INT32_MAX)
                entry.id = static_cast<int>(id.asLargestInt());
        }
        languages.push_back(entry);
    }
    return languages;
}

int LanguageIndexForId(const std::vector<LanguageEntry>& languages, int id) {
    for (size_t i = 0; i < languages.size(); ++i) {
        // Entries without a file are passed over even when their id matches. A non-object row,
        // which has id 0 and no file, therefore never answers a lookup for id 0.
        if (languages[i].id == id && !languages[i].file.isEmpty())
            return static_cast<int>(i);
    }
    return -1;
}

QString DesktopLocaleName() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

int LanguageIndexForLocale(const std::vector<LanguageEntry>& languages, const QString& locale) {
    // Only "zh" itself, or "zh" followed by "_", "-" or ".", counts as Chinese, with case ignored.
    // A name such as "zu_ZA" or "zhx" therefore falls to the English entry.
    const bool chinese = locale.compare(QLatin1String("zh"), Qt::CaseInsensitive) == 0 ||
                         locale.startsWith(QLatin1String("zh_"), Qt::CaseInsensitive) ||
                         locale.startsWith(QLatin1String("zh-"), Qt::CaseInsensitive) ||
                         locale.startsWith(QLatin1String("zh."), Qt::CaseInsensitive);
    return IndexForPrimary(languages, chinese ? kPrimaryChinese : kPrimaryEnglish);
}

QString UserSettingsPath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is treated as unset, as the XDG base directory rules ask.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    // The slash is added only when missing, so "/home/u/.config" becomes "/home/u/.config/".
    if (!base.endsWith('/'))
        base += '/';
    return base + QLatin1String(kProductFolderName) + QStringLiteral("/settings.ini");
}

std::optional<int> ReadStoredLanguageId() {
    const QString path = UserSettingsPath();
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return std::nullopt;
    bool ok = false;
    // An absent or non-numeric value makes toInt report failure, which gives no stored identifier.
    const int id = settings.value(kLanguageValue).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

bool StoreLanguageId(int id, QString* error) {
    const QString path = UserSettingsPath();
    // The folder is made first, so that a failure there is reported with its own reason.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error != nullptr)
            *error = QStringLiteral("cannot create the folder of %1").arg(path);
        return false;
    }
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() == QSettings::FormatError) {
        // Writing would drop whatever the damaged file still holds.
        if (error != nullptr)
            *error = QStringLiteral("%1 is not a settings file; it is left as it is").arg(path);
        return false;
    }
    settings.setValue(kLanguageValue, id);
    // sync() writes the file now, so a write failure shows in status() before the function
    // returns.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        if (error != nullptr)
            *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

}  // namespace ravo
