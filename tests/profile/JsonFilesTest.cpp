// ctest-labels: asan
#include "profile/JsonFiles.h"

#include "tests/profile/FailingWrites.h"
#include "tests/profile/ProfileTestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ravo {
namespace {

using test::ReadAll;
using test::WriteAll;

// Each test gets its own temporary folder; SetUp stops the test if it could not be made.
class JsonFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        MakeWritable();
    }
    // Also called after the read-only case, to give the folder back its write access.
    void MakeWritable() {
        // Traversable by the unprivileged user of the failed-write cases.
        test::MakeWritableFolder(m_dir.path());
    }
    QString Path(const QString& name) const { return m_dir.path() + "/" + name; }

    QTemporaryDir m_dir;
};

// The writer sorts members by name, indents three spaces per level, puts a short array of numbers
// on one line as "[ 1, 2 ]" and an empty one as "[]", and WriteJsonFile puts exactly this text on
// disk.
TEST_F(JsonFilesTest, StyledOutputUsesThreeSpacesAndEndsWithOneLineBreak) {
    Json::Value value(Json::objectValue);
    value["b"] = 1;
    value["a"]["c"] = "x";
    value["list"].append(1);
    value["list"].append(2);
    value["empty"] = Json::Value(Json::arrayValue);
    value["none"] = Json::Value();
    const std::string expected =
        "{\n"
        "   \"a\" : {\n"
        "      \"c\" : \"x\"\n"
        "   },\n"
        "   \"b\" : 1,\n"
        "   \"empty\" : [],\n"
        "   \"list\" : [ 1, 2 ],\n"
        "   \"none\" : null\n"
        "}\n";
    EXPECT_EQ(StyledJsonText(value), expected);

    ASSERT_TRUE(WriteJsonFile(value, Path("styled.json")));
    EXPECT_EQ(ReadAll(Path("styled.json")).toStdString(), expected);
}

TEST_F(JsonFilesTest, WrittenFilesReadBackEqual) {
    Json::Value value(Json::objectValue);
    value["Device"][0]["LightInfo"]["Red"] = 255;
    value["profilename"] = "Profil \xc3\xa4\xe6\xb8\xb8";  // UTF-8 text survives
    ASSERT_TRUE(WriteJsonFile(value, Path("round.Json")));
    EXPECT_EQ(LoadJsonFile(Path("round.Json")), value);
}

TEST_F(JsonFilesTest, ReadingAcceptsCommentsAndRejectsBrokenText) {
    struct Case {
        const char* text;
        bool parses;
    };
    // Both comment styles are accepted and a top-level array is as good as an object; empty text,
    // an open brace, a missing value, an open string and leading bytes that are not JSON all load
    // as null.
    const Case cases[] = {
        {"{ // a comment\n \"a\" : 1 /* another */ }", true},
        {"{\"a\": 1}", true},
        {"[1, 2]", true},
        {"", false},
        {"{", false},
        {"{\"a\": }", false},
        {"\"unterminated", false},
        {"\xff\xfe{}", false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteAll(Path("case.json"), QByteArray(c.text)));
        EXPECT_EQ(!LoadJsonFile(Path("case.json")).isNull(), c.parses) << c.text;
    }
}

// The styled writer cuts a member name at a NUL byte: "KeyList\0" would be saved as a second
// "KeyList" and read back in place of the real one.
TEST_F(JsonFilesTest, MemberNamesWithNulBytesAreRefused) {
    using namespace std::string_literals;
    struct Case {
        std::string text;
        bool parses;
    };
    const Case cases[] = {
        {"{ \"KeyList\0\" : [] }"s, false},
        {"{ \"Key\\u0000List\" : 1 }"s, false},
        {"{ \"Device\" : [ { \"LightInfo\" : { \"Red\0\" : 1 } } ] }"s, false},
        {"[ { \"a\" : [ { \"\0\" : null } ] } ]"s, false},
        {"{ \"text\" : \"a\0b\", \"escaped\" : \"\\u0000\" }"s, true},  // values keep every byte
        {"{ \"\" : 1 }"s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        const Json::Value parsed = ParseJsonText(c.text);
        EXPECT_EQ(!parsed.isNull(), c.parses);
        if (c.parses) {
            // Accepted documents must survive a write and a reload unchanged, NUL bytes in values
            // included.
            ASSERT_TRUE(WriteJsonFile(parsed, Path("nul.json")));
            EXPECT_EQ(LoadJsonFile(Path("nul.json")), parsed);
        }
    }

    ASSERT_TRUE(WriteAll(Path("kept.json"), "{}"));
    Json::Value value(Json::objectValue);
    value["KeyList"] = 1;
    // The s suffix makes a std::string, so the NUL is part of the key; a plain literal would end
    // at the NUL and set "KeyList" again.
    value["KeyList\0"s] = 2;
    QString error;
    EXPECT_FALSE(WriteJsonFile(value, Path("kept.json"), &error));
    EXPECT_FALSE(error.isEmpty());
    // The refused write leaves the earlier file as it was.
    EXPECT_EQ(ReadAll(Path("kept.json")), QByteArray("{}"));
}

TEST_F(JsonFilesTest, DeepNestingIsRefusedWithoutException) {
    // One hundred thousand nested arrays: the load must give null and let no exception escape.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    ASSERT_TRUE(WriteAll(Path("deep.json"), QByteArray::fromStdString(deep)));
    EXPECT_TRUE(LoadJsonFile(Path("deep.json")).isNull());
}

TEST_F(JsonFilesTest, MissingOrEmptyFileReadsAsNothing) {
    EXPECT_TRUE(readjsonFile(Path("absent.json")).empty());
    EXPECT_TRUE(LoadJsonFile(Path("absent.json")).isNull());
    ASSERT_TRUE(WriteAll(Path("empty.json"), QByteArray()));
    EXPECT_TRUE(LoadJsonFile(Path("empty.json")).isNull());
    std::string bytes;
    // ReadFileBytes tells a missing file from an empty one, and gives Failed for a path that
    // cannot be read as a file.
    EXPECT_EQ(ReadFileBytes(Path("absent.json"), bytes), FileReadResult::Missing);
    EXPECT_EQ(ReadFileBytes(Path("empty.json"), bytes), FileReadResult::Ok);
    EXPECT_EQ(ReadFileBytes(m_dir.path(), bytes), FileReadResult::Failed);  // a folder
}

TEST_F(JsonFilesTest, FailedSaveIntoReadOnlyFolderKeepsOldFile) {
    const QString path = Path("profile.Json");
    const QByteArray old = "{ \"keep\" : \"me\" }\n";
    ASSERT_TRUE(WriteAll(path, old));
    Json::Value value(Json::objectValue);
    value["new"] = 1;

    // Privileges are dropped only inside the block, since a privileged process can write into a
    // read-only folder and would hide the failure; when they cannot be dropped the folder is made
    // writable again before skipping.
    test::MakeReadOnlyFolder(m_dir.path());
    bool written = true;
    QString error;
    {
        test::UnprivilegedFileAccess unprivileged;
        if (!unprivileged.active()) {
            MakeWritable();
            GTEST_SKIP() << "cannot drop file privileges";
        }
        written = WriteJsonFile(value, path, &error);
    }
    MakeWritable();
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadAll(path), old);
    // Only the old file remains, so the failed save left no new file behind.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"profile.Json"});
}

TEST_F(JsonFilesTest, WriteFailingMidwayKeepsOldFile) {
    const QString path = Path("profile.Json");
    const QByteArray old = "{ \"keep\" : \"me\" }\n";
    ASSERT_TRUE(WriteAll(path, old));
    // Small and large texts: a small one would sit in a write buffer until the file is closed.
    for (const int count : {100, 2000}) {
        SCOPED_TRACE(count);
        Json::Value value(Json::objectValue);
        for (int i = 0; i < count; ++i)
            value["KeyList"].append(i);
        // Each text must exceed the limit, or the write would succeed.
        ASSERT_GT(StyledJsonText(value).size(), 300u);

        bool written = true;
        QString error;
        {
            // Files may grow to at most 300 bytes while limit lives, so both texts fail partway.
            test::FileSizeLimit limit(300);
            written = WriteJsonFile(value, path, &error);
        }
        EXPECT_FALSE(written);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(ReadAll(path), old);
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"profile.Json"});
    }
}

TEST_F(JsonFilesTest, SaveIntoMissingFolderFails) {
    QString error;
    // The writer does not create missing parent folders.
    EXPECT_FALSE(WriteJsonFile(Json::Value(1), Path("no/such/folder.json"), &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace ravo
