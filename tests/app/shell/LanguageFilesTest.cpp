// The shipped languages are complete: every text key the layouts and the program use has a
// text in each language file of "Language.config".
#include "app/shell/Language.h"
#include "profile/DataFolders.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

namespace ravo {
namespace {

// Layouts and language files are read from the skin folder beside the test executable, not from
// the source tree.
QString SkinFolder() {
    return QCoreApplication::applicationDirPath() + "/skin/";
}

// An unreadable file yields an empty string, so it adds no keys instead of failing the scan.
QString ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Key -> text of a language file; fails the test on a malformed file or an empty text.
std::map<QString, QString> LanguageTexts(const QString& path) {
    std::map<QString, QString> texts;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    // The root element must be Language; each later readNextStartElement reaches the next direct
    // child, because readElementText reads each child up to its end tag.
    EXPECT_TRUE(xml.readNextStartElement() && xml.name() == QLatin1String("Language"));
    while (xml.readNextStartElement()) {
        const QString key = xml.attributes().value("key").toString();
        const QString text = xml.readElementText();
        EXPECT_FALSE(text.trimmed().isEmpty()) << path.toStdString() << ": " << key.toStdString();
        // A duplicate key is reported before the assignment below replaces the first text with the
        // second.
        EXPECT_FALSE(texts.count(key)) << path.toStdString() << ": twice " << key.toStdString();
        texts[key] = text;
    }
    // readNextStartElement returns false both at the end and on a parse error, so this check is
    // what separates a malformed file from a short one.
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return texts;
}

// Keys written in a text: resource texts "%[key]" and, in code, the notice keys and the keys
// looked up by name.
QSet<QString> KeysIn(const QString& text, bool code) {
    // Captures the key inside %[...], which may contain letters, digits, underscores and dots; for
    // example %[a_key] captures a_key.
    static const QRegularExpression resource(QStringLiteral(R"(%\[([A-Za-z0-9_.]+)\])"));
    // Captures a quoted first argument of GetText or Translate, or the second argument of
    // SetResourceText, optionally wrapped in QStringLiteral(; unlike resource keys, these keys
    // allow no dots.
    static const QRegularExpression lookup(QStringLiteral(
        R"re((?:GetText|Translate|SetResourceText\([^,]*,)\s*\(?\s*(?:QStringLiteral\()?"([A-Za-z0-9_]+)")re"));
    // Any quoted literal that begins with message_text_ counts as a notice key, wherever it
    // appears in code.
    static const QRegularExpression notice(QStringLiteral(R"re("(message_text_[A-Za-z0-9_]+)")re"));
    QSet<QString> keys;
    // Matching is done per line, so the comment filter below can drop whole lines.
    for (QString line : text.split('\n')) {
        line = line.trimmed();
        // Comments describe the "%[key]" form; they use no key.
        if (code && (line.startsWith(QLatin1String("//")) || line.startsWith('*')))
            continue;
        // Layout text is matched only against the resource pattern; code is matched against all
        // three.
        for (const QRegularExpression* re : {&resource, &lookup, &notice}) {
            if (!code && re != &resource)
                continue;
            for (auto it = re->globalMatch(line); it.hasNext();)
                keys.insert(it.next().captured(1));
        }
    }
    return keys;
}

// Where each key is used, for the message of a failure.
std::map<QString, QString> UsedKeys() {
    // emplace keeps the first path found for a key, so a failure message names one place that uses
    // the key.
    std::map<QString, QString> used;
    for (QDirIterator it(SkinFolder(), {"*.xml"}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        // XML files whose names start with lan_ are left out of the scan, so the texts they hold
        // are not counted as uses.
        if (QFileInfo(path).fileName().startsWith(QLatin1String("lan_")))
            continue;
        for (const QString& key : KeysIn(ReadAll(path), false))
            used.emplace(key, path);
    }
    for (const char* folder : {"app", "panels", "devices/common/page", "devices/keyboard/page",
                               "devices/mouse/page", "devices/pad/page", "devices/headset/page"}) {
        // RAVO_SOURCE_DIR must expand to a string literal, because it is joined to "/" by literal
        // concatenation.
        for (QDirIterator it(QStringLiteral(RAVO_SOURCE_DIR "/") + folder, {"*.cpp", "*.h"},
                             QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString path = it.next();
            for (const QString& key : KeysIn(ReadAll(path), true))
                used.emplace(key, path);
        }
    }
    return used;
}

// Checks each pattern: the layout's plain string yields nothing, and the %[not_a_key] on the
// comment line is dropped.
TEST(LanguageFiles, TheKeyFinderSeesEveryFormOfUse) {
    const QSet<QString> inLayout =
        KeysIn(R"(<string>%[a_key]</string> <string>plain</string>)", false);
    EXPECT_EQ(inLayout, (QSet<QString>{"a_key"}));
    const QSet<QString> inCode = KeysIn(
        "ui::SetText(w, \"%[b_key]\");\n"
        "ShowDeviceNotice(QStringLiteral(\"message_text_c\"));\n"
        "texts.GetText(\"d_key\"); Translate(\"e_key\"); GetText(QStringLiteral(\"f_key\"));\n"
        "// \"%[not_a_key]\" in a comment\n",
        true);
    EXPECT_EQ(inCode, (QSet<QString>{"b_key", "message_text_c", "d_key", "e_key", "f_key"}));
}

TEST(LanguageFiles, EveryLanguageHasATextForEveryKeyInUse) {
    // Points the data folder at DefaultData beside the test, so that LanguageConfigPath finds the
    // shipped Language.config; the folder is cleared at the end.
    SetProgramDataFolder(QCoreApplication::applicationDirPath() + "/DefaultData/");
    QString error;
    const std::vector<LanguageEntry> languages = LoadLanguageConfig(LanguageConfigPath(), &error);
    // At least two languages are required, so the pairwise check below has something to compare.
    ASSERT_GE(languages.size(), 2u) << error.toStdString();
    std::map<QString, QString> used = UsedKeys();
    ASSERT_FALSE(used.empty());
    // Each language's own name key must also have a text in every language; these keys are
    // reported as used in Language.config.
    for (const LanguageEntry& language : languages)
        used.emplace(language.textKey, "Language.config");

    std::vector<std::map<QString, QString>> tables;
    for (const LanguageEntry& language : languages) {
        SCOPED_TRACE(language.file.toStdString());
        ASSERT_FALSE(language.name.isEmpty());
        // tables[i] belongs to languages[i], and the cross-check messages rely on that pairing.
        tables.push_back(LanguageTexts(SkinFolder() + language.file));
        for (const auto& [key, where] : used) {
            EXPECT_TRUE(tables.back().count(key)) << "no text for \"" << key.toStdString()
                                                  << "\" (used in " << where.toStdString() << ")";
        }
    }
    // A key only one language has is a text the other shows as its bare key.
    for (size_t a = 0; a < tables.size(); ++a) {
        // Every ordered pair of languages is checked, so a key that only one side has is reported
        // in each direction; a pair of a language with itself always passes.
        for (size_t b = 0; b < tables.size(); ++b) {
            for (const auto& [key, text] : tables[a]) {
                EXPECT_TRUE(tables[b].count(key))
                    << languages[a].file.toStdString() << " has \"" << key.toStdString() << "\", "
                    << languages[b].file.toStdString() << " has not";
            }
        }
    }
    SetProgramDataFolder(QString());
}

}  // namespace
}  // namespace ravo
