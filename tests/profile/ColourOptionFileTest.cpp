// The colour picker's palette file: opening from the default, and saves that keep the other
// half of the file.
#include "profile/ColourOptionFile.h"
#include "profile/JsonFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ravo {
namespace {

// Each test gets a fresh temporary folder holding only the default palette file; the user file at
// userPath starts absent unless a test writes it.
class ColourOptionFileTest : public ::testing::Test {
protected:
    // The default marks what came from it: every preset is FF102030, only favourite 3 is stored
    // (FF00FF00 with UserData "1"), and the preset selection is 4.
    void SetUp() override {
        Json::Value doc;
        Json::Value& root = doc["coloroptioninfo"];
        for (int i = 0; i < kColourSwatchCount; ++i) {
            root["palletDialogcoloroption"][i]["color"] = "FF102030";
            root["palletDialogcollectcoloroption"][i]["color"] = i == 3 ? "FF00FF00" : "FFFFFFFF";
            root["palletDialogcollectcoloroption"][i]["UserData"] = i == 3 ? "1" : "";
        }
        root["palletDialogcoloroption_selectitem"] = 4;
        ASSERT_TRUE(WriteJsonFile(doc, defaultPath));
    }
    // Plants raw bytes as the user file, so a test can hand Open or a save a file that is not
    // valid JSON.
    void WriteUser(const QByteArray& bytes) {
        QFile f(userPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Members are built in declaration order, so dir exists before the two paths are taken from it
    // and file is made from both.
    QTemporaryDir dir;
    QString userPath = dir.path() + "/color_option_info.config";
    QString defaultPath = dir.path() + "/default.config";
    ColourOptionFile file{userPath, defaultPath};
};

// A truncated user file is moved to userPath + ".unreadable" and replaced by a copy of the
// default, whose favourite 3 and preset selection then read back as SetUp wrote them.
TEST_F(ColourOptionFileTest, AnUnreadableUserFileIsReplacedByTheDefaultAndKeptAside) {
    WriteUser("{ \"coloroptioninfo\": { \"palletDialog");
    const Json::Value doc = file.Open();
    EXPECT_EQ(doc, LoadJsonFile(defaultPath));
    EXPECT_EQ(LoadJsonFile(userPath), LoadJsonFile(defaultPath));
    EXPECT_TRUE(QFile::exists(userPath + ".unreadable"));
    const auto favourites = ColourOptionFile::Favourites(doc);
    EXPECT_TRUE(favourites[3].stored);
    EXPECT_EQ(favourites[3].colour, 0xFF00FF00u);
    EXPECT_EQ(favourites[3].userData, "1");
    EXPECT_EQ(ColourOptionFile::PresetIndex(doc), 4);
}

// When the user file cannot be read, each save starts from the default, so the half not being
// saved carries SetUp's values: favourite 3 survives SavePresets, preset FF102030 survives
// SaveFavourites.
TEST_F(ColourOptionFileTest, SavingOneHalfOverAnUnreadableFileKeepsTheOtherHalf) {
    WriteUser("garbage");
    std::array<uint32_t, kColourSwatchCount> colours{};
    colours.fill(0xFFABCDEFu);
    ASSERT_TRUE(file.SavePresets(colours, 7));
    Json::Value doc = LoadJsonFile(userPath);
    // Without the default as its start the file held only the presets.
    EXPECT_EQ(ColourOptionFile::Favourites(doc)[3].colour, 0xFF00FF00u);
    EXPECT_EQ(doc["coloroptioninfo"]["palletDialogcoloroption"][0]["color"].asString(), "FFABCDEF");
    EXPECT_EQ(ColourOptionFile::PresetIndex(doc), 7);

    WriteUser("garbage");
    std::array<QString, kColourSwatchCount> marks{};
    marks[0] = "1";
    ASSERT_TRUE(file.SaveFavourites(colours, marks, 0));
    doc = LoadJsonFile(userPath);
    EXPECT_EQ(doc["coloroptioninfo"]["palletDialogcoloroption"][0]["color"].asString(), "FF102030");
    EXPECT_EQ(doc["coloroptioninfo"]["palletDialogcollectcoloroption"][0]["UserData"].asString(),
              "1");
    // SaveFavourites stores its selection under its own _selectitem key, apart from the preset
    // selection.
    EXPECT_EQ(doc["coloroptioninfo"]["palletDialogcollectcoloroption_selectitem"].asInt(), 0);
}

TEST_F(ColourOptionFileTest, SavesKeepMembersTheyDoNotOwn) {
    ASSERT_TRUE(file.Open().isObject());
    Json::Value doc = LoadJsonFile(userPath);
    doc["other"] = 5;
    ASSERT_TRUE(WriteJsonFile(doc, userPath));
    std::array<uint32_t, kColourSwatchCount> colours{};
    ASSERT_TRUE(file.SavePresets(colours, 1));
    doc = LoadJsonFile(userPath);
    EXPECT_EQ(doc["other"].asInt(), 5);
    EXPECT_EQ(ColourOptionFile::Favourites(doc)[3].colour, 0xFF00FF00u);
    // A zero colour is written as eight hex digits, "00000000", the same width as FF102030.
    EXPECT_EQ(doc["coloroptioninfo"]["palletDialogcoloroption"][0]["color"].asString(), "00000000");
}

// With neither file present Open returns a null value and an error, and writes no user file.
TEST_F(ColourOptionFileTest, NeitherFileGivesNull) {
    ColourOptionFile none(dir.path() + "/a", dir.path() + "/b");
    QString error;
    EXPECT_TRUE(none.Open(&error).isNull());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.path() + "/a"));
}

}  // namespace
}  // namespace ravo
