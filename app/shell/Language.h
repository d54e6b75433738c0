#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace ravo {

// One row of "Language.config"; its position in the list is the language index.
struct LanguageEntry {
    QString name;     // given to the resource manager
    QString file;     // language file under the skin folder
    QString textKey;  // text key of the language's own name in the language list
    int id = 0;       // stored identifier (a Windows language identifier)
};

// "Language.config" of the program's data folder.
QString LanguageConfigPath();

// The languages of a "Language.config" document (comments allowed). Empty, with the reason in
// `error`, when the file is missing or is not a language list; rows that are not objects are
// kept as empty entries so the indexes of the others stay as written.
std::vector<LanguageEntry> LoadLanguageConfig(const QString& path, QString* error = nullptr);

// Index of the first entry whose identifier is `id`; -1 when none.
int LanguageIndexForId(const std::vector<LanguageEntry>& languages, int id);

// The language the desktop asks for: LC_ALL, LC_MESSAGES, then LANG, the first one set
// ("zh_CN.UTF-8"); "" when none is.
QString DesktopLocaleName();

// Index of the language for a locale name: Chinese locales ("zh", "zh_CN.UTF-8", "zh_TW")
// take the first Chinese entry, every other locale the first English entry; -1 when the list
// has no such entry.
int LanguageIndexForLocale(const std::vector<LanguageEntry>& languages, const QString& locale);

// The user's settings file in the XDG config folder ($XDG_CONFIG_HOME, or ~/.config, +
// "/RAVO TKL RGB/settings.ini").
QString UserSettingsPath();

// The stored language identifier ("LANGUAGE" of the settings file); none when the file or the
// value is missing or not a number.
std::optional<int> ReadStoredLanguageId();

// Stores the language identifier, creating the settings file and its folder when missing. False,
// with the reason in `error`, when it could not be written.
bool StoreLanguageId(int id, QString* error = nullptr);

}  // namespace ravo
