// The music link's plain parts: level smoothing, the colour block and "AudioFile.json".
#include "app/music/MusicLink.h"
#include "app/music/MusicSettings.h"
#include "profile/JsonFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <climits>

namespace ravo {
namespace {

using Block = MusicLevelSmoother::LevelBlock;

// Returns a block with every element set to the same value.
Block Filled(int32_t v) {
    Block b;
    b.fill(v);
    return b;
}

// The block is read in groups of five. Only the first four of a group count, and values from index
// 125 on take no part. Level 0 becomes (4+8+12+16)/4 = 10, and a repeat of the same block drops it
// to 10/4 = 2. The third Receive is due: it resets the counter and leaves feed entries 25 onward
// at zero. After that, every third block is due.
TEST(MusicLevelSmoother, ChangesAreSmoothedAndEveryThirdBlockIsDue) {
    MusicLevelSmoother s;
    Block first{};
    first[0] = 4;
    first[1] = 8;
    first[2] = 12;
    first[3] = 16;
    first[4] = 1000;    // the fifth of a group takes no part
    first[200] = 5000;  // nor do values 125..499
    EXPECT_FALSE(s.Receive(first));
    EXPECT_EQ(s.Levels()[0], 10);
    for (size_t j = 1; j < 25; ++j)
        EXPECT_EQ(s.Levels()[j], 0) << j;
    // The same block again: no change, the level falls to a quarter.
    EXPECT_FALSE(s.Receive(first));
    EXPECT_EQ(s.Levels()[0], 2);
    EXPECT_TRUE(s.Receive(first));
    EXPECT_EQ(s.BlockCounter(), 0);
    EXPECT_EQ(s.FeedBlock()[0], 0);
    for (size_t i = 25; i < s.FeedBlock().size(); ++i)
        ASSERT_EQ(s.FeedBlock()[i], 0) << i;

    const bool due[] = {false, false, true, false, false, true};
    for (bool expected : due)
        EXPECT_EQ(s.Receive(Filled(0)), expected);
}

// Blocks of INT32_MIN and then INT32_MAX would overflow a 32-bit sum. The level is expected to
// stay at INT32_MAX rather than wrap to a small or negative value.
TEST(MusicLevelSmoother, ExtremeChangesDoNotWrapRound) {
    MusicLevelSmoother s;
    // Each change is 2^31 and four of them overflow 32 bits: the level stays loud.
    s.Receive(Filled(INT32_MIN));
    EXPECT_EQ(s.Levels()[3], INT32_MAX);
    s.Receive(Filled(INT32_MAX));
    EXPECT_EQ(s.Levels()[3], INT32_MAX);
    EXPECT_TRUE(s.Receive(Filled(INT32_MAX)));
    EXPECT_GT(s.FeedBlock()[3], 2000);
}

// The active group 2, with levels {5, 0, 7}, becomes three little-endian int32 values. Its green
// of 0 is written as 1, and the last 28 of the 40 bytes are zero.
TEST(MusicColourBlock, FortyZeroFilledBytesWithGreenNeverZero) {
    MusicSet set;
    set.active = 2;
    set.levels[2] = {5, 0, 7};
    const QByteArray block = audiolink::MusicColourBlock(set);
    ASSERT_EQ(block.size(), 40);
    const auto* bytes = reinterpret_cast<const uchar*>(block.constData());
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes), 5);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes + 4), 1);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes + 8), 7);
    EXPECT_EQ(block.mid(12), QByteArray(28, '\0'));
}

// Builds an AudioLightInfo object holding a style index and the name and colour keys numbered 3.
Json::Value Section(int style) {
    Json::Value section;
    Json::Value& info = section["AudioLightInfo"];
    info["nAudioStyle"] = style;
    info["nStyleName3"] = "Bass";
    info["nStyleR3"] = 9;
    info["nStyleG3"] = 256 + 4;  // only the low 8 bits count
    info["nStyleB3"] = 2;
    return section;
}

// Name key 3 lands in names[2] and colour keys 3 land in levels[3]. A green of 260 keeps only 4.
// Style 7 is clamped to 3, so the colour block starts with that group's red of 9. A null or empty
// value gives a default set, and storing then reading gives the same set back.
TEST(MusicSet, ReadsTheGroupsAndKeepsTheActiveOneInRange) {
    const MusicSet set = ReadMusicSet(Section(3));
    EXPECT_EQ(set.active, 3);
    EXPECT_EQ(set.names[2], "Bass");
    EXPECT_EQ(set.levels[3], (std::array<uint8_t, 3>{9, 4, 2}));
    EXPECT_EQ(set.levels[0], (std::array<uint8_t, 3>{0, 0, 0}));

    // A group beyond the four is the last one, in memory and in what the companion gets.
    const MusicSet wild = ReadMusicSet(Section(7));
    EXPECT_EQ(wild.active, 3);
    EXPECT_EQ(audiolink::MusicColourBlock(wild).left(4), QByteArray("\x09\0\0\0", 4));

    EXPECT_EQ(ReadMusicSet(Json::Value()), MusicSet{});
    EXPECT_EQ(ReadMusicSet(Json::Value(Json::objectValue)), MusicSet{});

    Json::Value stored;
    StoreMusicSet(stored, set);
    EXPECT_EQ(ReadMusicSet(stored), set);
    EXPECT_TRUE(stored["AudioLightInfo"]["nStyleName4"].isString());
}

// Each test gets a fresh temporary directory. Bytes returns an empty array when the file cannot be
// opened.
class AudioFileTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return dir.filePath(name); }
    QByteArray Bytes(const char* name) const {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Write(const char* name, const QByteArray& bytes) {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir;
};

// When the user file is missing, Load copies the default into it. The section and the file on disk
// then both carry style 1.
TEST_F(AudioFileTest, MissingUserFileIsCopiedFromTheDefault) {
    Write("default.json", QByteArray(R"({"Device":{"AudioLightInfo":{"nAudioStyle":1}}})"));
    AudioFile file(Path("user.json"), Path("default.json"));
    file.Load();
    EXPECT_EQ(ReadMusicSet(file.Section()).active, 1);
    EXPECT_EQ(LoadJsonFile(Path("user.json"))["Device"]["AudioLightInfo"]["nAudioStyle"], 1);
}

// Save rewrites only the Device member, so the unrelated top-level "Keep" array survives
// unchanged.
TEST_F(AudioFileTest, SaveRewritesOnlyTheDeviceMember) {
    Write("user.json",
          QByteArray(R"({"Device":{"AudioLightInfo":{"nAudioStyle":0}},"Keep":[1,2]})"));
    AudioFile file(Path("user.json"), Path("default.json"));
    file.Load();
    MusicSet set = ReadMusicSet(file.Section());
    set.active = 2;
    StoreMusicSet(file.Section(), set);
    ASSERT_TRUE(file.Save());
    const Json::Value doc = LoadJsonFile(Path("user.json"));
    EXPECT_EQ(doc["Keep"][1], 2);
    EXPECT_EQ(doc["Device"]["AudioLightInfo"]["nAudioStyle"], 2);
}

// Reset with a missing default fails and reports an error, leaving the user file byte for byte as
// it was and the loaded section at style 2. With a default present, Reset replaces both the file
// and the section with style 1.
TEST_F(AudioFileTest, ResetWithoutADefaultKeepsTheUsersFile) {
    const QByteArray mine(R"({"Device":{"AudioLightInfo":{"nAudioStyle":2,"nStyleR2":9}}})");
    Write("user.json", mine);
    AudioFile file(Path("user.json"), Path("missing-default.json"));
    file.Load();
    QString error;
    EXPECT_FALSE(file.Reset(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Bytes("user.json"), mine);
    EXPECT_EQ(ReadMusicSet(file.Section()).active, 2);

    Write("default.json", QByteArray(R"({"Device":{"AudioLightInfo":{"nAudioStyle":1}}})"));
    AudioFile withDefault(Path("user.json"), Path("default.json"));
    withDefault.Load();
    ASSERT_TRUE(withDefault.Reset());
    EXPECT_EQ(ReadMusicSet(withDefault.Section()).active, 1);
    EXPECT_EQ(LoadJsonFile(Path("user.json"))["Device"]["AudioLightInfo"]["nAudioStyle"], 1);
}

}  // namespace
}  // namespace ravo
