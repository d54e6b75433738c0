// The language list, the choice from the locale, the stored identifier and the fonts both
// languages are drawn with.
#include "app/shell/FontMapping.h"
#include "app/shell/Language.h"
#include "app/shell/PrivateFonts.h"
#include "tests/support/TempXdgDirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QRawFont>
#include <QSettings>

#include <gtest/gtest.h>

namespace ravo {
namespace {

// Creates missing parent folders, and a failed open fails the test without stopping it. Returns
// the path so calls can be used inline.
QString WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

TEST(LanguageConfigTest, ReadsTheListAndRefusesWhatIsNotOne) {
    test::TempXdgDirs xdg;
    // The file has a comment line and a row that is not an object. That row is kept at index 1
    // with empty fields, so later rows keep their positions, and its id 0 never matches.
    const QString good = WriteFile(xdg.root() + "/good.config", R"({
       // comments are allowed
       "Language" : [
          { "Language_name" : "cn", "Language_file" : "lan_cn.xml",
            "Language_text" : "language_cn", "Language_ID" : 2052 },
          "not a row",
          { "Language_name" : "en", "Language_file" : "lan_en.xml",
            "Language_text" : "language_en", "Language_ID" : 1033 }
       ] })");
    const std::vector<LanguageEntry> list = LoadLanguageConfig(good);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].file, "lan_cn.xml");
    EXPECT_EQ(list[0].textKey, "language_cn");
    EXPECT_EQ(list[2].id, 1033);
    EXPECT_TRUE(list[1].file.isEmpty()) << "kept in place, unusable";
    EXPECT_EQ(LanguageIndexForId(list, 1033), 2);
    EXPECT_EQ(LanguageIndexForId(list, 0), -1) << "the empty row is never chosen";
    EXPECT_EQ(LanguageIndexForId(list, 520), -1);

    // Each of these must give an empty list and a non-empty error. For "missing" the bytes are
    // null, so no file is written.
    const std::pair<const char*, QByteArray> bad[] = {
        {"missing", QByteArray()},
        {"not JSON", "{ \"Language\" : [ "},
        {"no list", R"({ "Language" : 5 })"},
        {"an array", R"([ { "Language_ID" : 1033 } ])"},
    };
    for (const auto& [what, bytes] : bad) {
        SCOPED_TRACE(what);
        const QString path = xdg.root() + "/" + what + ".config";
        // isNull, not isEmpty, picks out the missing case.
        if (!bytes.isNull())
            WriteFile(path, bytes);
        QString error;
        EXPECT_TRUE(LoadLanguageConfig(path, &error).empty());
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(LanguageConfigTest, ChineseLocalesTakeChineseEverythingElseEnglish) {
    std::vector<LanguageEntry> list(2);
    list[0] = {"cn", "lan_cn.xml", "language_cn", 2052};
    list[1] = {"en", "lan_en.xml", "language_en", 1033};
    // Any locale that is "zh" alone or "zh" followed by "_" or "-" goes to index 0. "zhx_XX", "C",
    // "C.UTF-8" and the empty string fall to index 1, like the other languages.
    const std::pair<const char*, int> cases[] = {
        {"zh_CN.UTF-8", 0}, {"zh_TW.UTF-8", 0}, {"zh_HK", 0},       {"zh", 0}, {"zh-CN", 0},
        {"en_US.UTF-8", 1}, {"en_GB", 1},       {"de_DE.UTF-8", 1}, {"C", 1},  {"", 1},
        {"zhx_XX", 1},      {"C.UTF-8", 1},
    };
    for (const auto& [locale, index] : cases)
        EXPECT_EQ(LanguageIndexForLocale(list, locale), index) << locale;
    // A list without the language asked for has no answer; the caller takes the first.
    EXPECT_EQ(LanguageIndexForLocale({list[1]}, "zh_CN.UTF-8"), -1);
}

TEST(LanguageConfigTest, StoredIdentifierRoundTripsAndKeepsOtherSettings) {
    // TempXdgDirs redirects the config folder, so the settings file is created inside it and
    // nothing is stored before the first StoreLanguageId.
    test::TempXdgDirs xdg;
    EXPECT_FALSE(ReadStoredLanguageId().has_value());
    EXPECT_TRUE(UserSettingsPath().startsWith(xdg.configHome()));
    ASSERT_TRUE(StoreLanguageId(1033));
    EXPECT_EQ(ReadStoredLanguageId(), 1033);
    {
        // Written by a separate QSettings and closed at the end of the scope, so the second
        // StoreLanguageId has to keep a key it did not write.
        QSettings other(UserSettingsPath(), QSettings::IniFormat);
        other.setValue("update/url", "https://example.invalid/");
    }
    ASSERT_TRUE(StoreLanguageId(2052));
    EXPECT_EQ(ReadStoredLanguageId(), 2052);
    QSettings after(UserSettingsPath(), QSettings::IniFormat);
    EXPECT_EQ(after.value("update/url").toString(), "https://example.invalid/");

    // A stored value that is not a number reads back as no identifier at all.
    WriteFile(UserSettingsPath(), "[General]\nLANGUAGE=english\n");
    EXPECT_FALSE(ReadStoredLanguageId().has_value()) << "not a number";
}

TEST(FontMappingTest, DesignFacesAreDrawnWithTheShippedNotoFonts) {
    CPrivateFonts shipped;
    // The shipped fonts are loaded from the program's own folder and must yield at least one
    // family before substitutions are installed.
    ASSERT_GT(shipped.Load(QCoreApplication::applicationDirPath()), 0);
    fonts::InstallSubstitutions();
    const QStringList families = QFontDatabase::families();
    for (const char* face : {fonts::kLatinFace, fonts::kChineseFace, "微软雅黑", "Arial"}) {
        SCOPED_TRACE(face);
        const QStringList noto = fonts::NotoFamiliesFor(QString::fromUtf8(face));
        // Each design face, whether Latin, Chinese or a common system face, maps to exactly two
        // Noto families, both loaded.
        ASSERT_EQ(noto.size(), 2);
        for (const QString& family : noto)
            EXPECT_TRUE(families.contains(family)) << family.toStdString() << " is not loaded";
        // The font database keeps family names in lower case.
        QStringList lowered;
        for (const QString& family : noto)
            lowered << family.toLower();
        EXPECT_EQ(QFont::substitutes(QString::fromUtf8(face)), lowered);
        // Latin and Chinese text both have glyphs in the mapped fonts.
        bool latin = false;
        bool chinese = false;
        // The two families are checked together, so it is enough that one covers Latin and one
        // covers Chinese.
        for (const QString& family : noto) {
            QFont font(family);
            font.setPixelSize(14);
            const QRawFont raw = QRawFont::fromFont(font);
            latin = latin || raw.supportsCharacter(QChar('A'));
            chinese = chinese || raw.supportsCharacter(QChar(0x952E));  // 键
        }
        EXPECT_TRUE(latin);
        EXPECT_TRUE(chinese);
    }
    // Faces without a mapping give an empty list, and the Chinese face lists its Chinese family
    // first.
    EXPECT_TRUE(fonts::NotoFamiliesFor("Comic Sans").isEmpty());
    EXPECT_EQ(fonts::NotoFamiliesFor(fonts::kChineseFace).front(), "Noto Sans CJK SC");
    EXPECT_EQ(fonts::FaceForLanguage("cn"), fonts::kChineseFace);
    EXPECT_EQ(fonts::FaceForLanguage("en"), fonts::kLatinFace);
}

}  // namespace
}  // namespace ravo
