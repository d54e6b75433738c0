/*
 * Checks the pure update logic and one real request. It covers how rows are built from firmware
 * versions and which rows are checkable, the request body and version texts, dotted and hex
 * version comparison, reading a server answer into an UpdateInfo, the summary over several items,
 * where the server address comes from, and how the last-check date is stored. The last test sends
 * CheckForUpdate to the loopback HTTPS server and checks the request it records. Tests that touch
 * files or the environment run inside TempXdgDirs so they start empty.
 */
#include "profile/JsonFiles.h"
#include "services/UpdateServer.h"
#include "services/UpdateService.h"
#include "tests/services/LoopbackHttpsServer.h"
#include "tests/support/TempXdgDirs.h"

#include <gtest/gtest.h>

#include <QFile>

namespace ravo {
namespace {

using test::LoopbackHttpsServer;
using test::UpdateAnswer;

// Builds the rows with only the middle slot set and returns that row, so its currentVersion is the
// given number; 258 is 0x0102, which the tests below expect as "V0102" and "version=102".
UpdateTarget Firmware(uint32_t version) {
    UpdateTarget target = BuildUpdateTargets({0, version, 0})[1];
    return target;
}

// With no firmware given, the last row is still the program's own row.
UpdateTarget Program() {
    return BuildUpdateTargets({0, 0, 0}).back();
}

// Each slot of the argument feeds its own row, 0x0101 to the first and 0x0203 to the third, with
// the program last. CheckableTargets keeps only the rows with a nonzero version plus the program
// row, so three of four remain here.
TEST(UpdateTargets, RowsTakeTheFirmwareOfTheirOwnFamily) {
    const auto targets = BuildUpdateTargets({0x0101, 0, 0x0203});
    ASSERT_EQ(targets.size(), kUpdateRowCount);
    EXPECT_EQ(targets[0].currentVersion, 0x0101u);
    EXPECT_EQ(targets[1].currentVersion, 0u);
    EXPECT_EQ(targets[2].currentVersion, 0x0203u);
    EXPECT_TRUE(targets[3].IsProgram());
    EXPECT_EQ(targets[3].versionText, ProgramVersionText());
    EXPECT_NE(targets[3].currentVersion, 0u);

    const auto checkable = CheckableTargets(targets);
    ASSERT_EQ(checkable.size(), 3u);
    EXPECT_EQ(checkable[0].displayName, "MS");
    EXPECT_EQ(checkable[1].displayName, "R40");
    EXPECT_TRUE(checkable[2].IsProgram());
    // With nothing connected the program's own row is left alone.
    EXPECT_EQ(CheckableTargets(BuildUpdateTargets({0, 0, 0})).size(), 1u);
}

// The firmware version goes into the body and the text as four hex digits. The program's version
// goes into the body with its dots removed, so 1.2.3 gives 123, and into the text as "V" plus the
// dotted text.
TEST(UpdateTargets, RequestBodyAndVersionTexts) {
    const UpdateTarget keyboard = Firmware(258);
    EXPECT_EQ(BuildAppKey(keyboard), "RAVOX_1_RVTKL_KB_KB_1");
    EXPECT_EQ(UpdateRequestBody(keyboard), "app_key=RAVOX_1_RVTKL_KB_KB_1&version=102");
    EXPECT_EQ(CurrentVersionText(keyboard), "V0102");
    EXPECT_EQ(PendingUpdateInfo(keyboard).name, "KB");

    UpdateTarget program = Program();
    program.versionText = "1.2.3";
    program.currentVersion = VersionNumberWithoutDots("1.2.3");
    EXPECT_EQ(UpdateRequestBody(program), "app_key=RAVOX_0_ALL_RAVO_TKL_AP_1&version=123");
    EXPECT_EQ(CurrentVersionText(program), "V1.2.3");
    EXPECT_EQ(PendingUpdateInfo(program).name, "AP");
}

// Each pair is compared both ways where the order matters. Missing parts count as zero, so "1.0"
// equals "1.0.0", and "2" beats "1.9.9" on its first part. An empty part, a letter prefix or an
// empty string make the pair invalid, and the result is then 0.
TEST(UpdateVersions, ComparedPartByPart) {
    struct Case {
        const char* a;
        const char* b;
        int order;
        bool valid;
    };
    const Case cases[] = {
        {"1.2.10", "1.3.0", -1, true}, {"1.3.0", "1.2.10", 1, true}, {"1.0", "1.0.0", 0, true},
        {"2", "1.9.9", 1, true},       {"1.0.0", "1.0.1", -1, true}, {"1..0", "1.0", 0, false},
        {"1.0", "v1.1", 0, false},     {"", "1.0", 0, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so the test only passes if
        // CompareDottedVersions writes the flag.
        bool valid = !c.valid;
        EXPECT_EQ(CompareDottedVersions(c.a, c.b, &valid), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(valid, c.valid) << c.a << " vs " << c.b;
    }
}

struct AnswerCase {
    const char* name;
    bool program;
    std::string body;
    int status;
    const char* newVersionText;
    const char* downloadAddress;
    bool answered;
};

class UpdateAnswers : public ::testing::TestWithParam<AnswerCase> {};

// Firmware rows start at 0x0102 ("V0102") and the program row at "1.2.10". Whatever the answer,
// currentVersionText comes from the target alone, and every failed case must carry a detail text.
TEST_P(UpdateAnswers, GiveStatusAndTexts) {
    const AnswerCase& c = GetParam();
    UpdateTarget target = Firmware(0x0102);
    if (c.program) {
        target = Program();
        target.versionText = "1.2.10";
    }
    const UpdateInfo info = ReadUpdateAnswer(target, c.body);
    EXPECT_EQ(info.status, c.status) << info.detail;
    EXPECT_EQ(info.newVersionText, c.newVersionText);
    EXPECT_EQ(info.downloadAddress, c.downloadAddress);
    EXPECT_EQ(info.answered, c.answered);
    EXPECT_EQ(info.currentVersionText, c.program ? "V1.2.10" : "V0102");
    if (c.status == kUpdateCheckFailed) {
        EXPECT_FALSE(info.detail.empty());
    }
}

// Firmware versions are read as hex, so "10a" is newer than 0102. An http download address still
// gives an available update but no address. An answer without a name counts as nothing newer. The
// program compares dotted parts, so 1.2.9 is older than 1.2.10, and it always offers
// kReleasePageUrl, labelled with version_name when that is given.
INSTANTIATE_TEST_SUITE_P(
    Answers, UpdateAnswers,
    ::testing::Values(
        AnswerCase{"HigherFirmware", false, UpdateAnswer("103"), kUpdateAvailable, "V0103",
                   "https://dl.example.com/fw.exe", true},
        AnswerCase{"HexNotDecimal", false, UpdateAnswer("10a"), kUpdateAvailable, "V010a",
                   "https://dl.example.com/fw.exe", true},
        AnswerCase{"SameFirmware", false, UpdateAnswer("102"), kUpdateUpToDate, "", "", true},
        AnswerCase{"OlderFirmware", false, UpdateAnswer("101"), kUpdateUpToDate, "", "", true},
        AnswerCase{"PlainHttpDownloadNotOffered", false,
                   UpdateAnswer("200", "http://dl.example.com/fw.exe"), kUpdateAvailable, "V0200",
                   "", true},
        AnswerCase{"NoNameMeansNothingNewer", false, "{\"code\": 0}", kUpdateUpToDate, "", "",
                   true},
        AnswerCase{"NotJson", false, "<html>busy</html>", kUpdateCheckFailed, "", "", false},
        AnswerCase{"JsonButNoObject", false, "[1,2]", kUpdateCheckFailed, "", "", false},
        AnswerCase{"UnreadableVersion", false, UpdateAnswer("1.0x"), kUpdateCheckFailed, "", "",
                   false},
        AnswerCase{"ProgramPartByPart", true, UpdateAnswer("1.3.0", "", "Version 1.3"),
                   kUpdateAvailable, "Version 1.3", kReleasePageUrl, true},
        AnswerCase{"ProgramNotOlderByDigits", true, UpdateAnswer("1.2.9"), kUpdateUpToDate, "", "",
                   true},
        AnswerCase{"ProgramWithoutVersionName", true, UpdateAnswer("1.2.11"), kUpdateAvailable,
                   "V1.2.11", kReleasePageUrl, true}),
    [](const ::testing::TestParamInfo<AnswerCase>& param) {
        // The row's name becomes the test's suffix, so each name must be unique.
        return std::string(param.param.name);
    });

// Any available item makes the summary HaveUpdate, even next to a failure. Only all failed gives
// NoneChecked. Otherwise, with at least one up to date, the summary is Latest.
TEST(UpdateSummary, FromTheItems) {
    const auto item = [](int status) {
        UpdateInfo info;
        info.status = status;
        return info;
    };
    EXPECT_EQ(SummaryOf({item(kUpdateUpToDate), item(kUpdateAvailable)}), kSummaryHaveUpdate);
    EXPECT_EQ(SummaryOf({item(kUpdateCheckFailed), item(kUpdateAvailable)}), kSummaryHaveUpdate);
    EXPECT_EQ(SummaryOf({item(kUpdateCheckFailed), item(kUpdateCheckFailed)}), kSummaryNoneChecked);
    EXPECT_EQ(SummaryOf({item(kUpdateCheckFailed), item(kUpdateUpToDate)}), kSummaryLatest);
    EXPECT_EQ(SummaryOf({item(kUpdateUpToDate)}), kSummaryLatest);
}

// The environment variable wins over the settings file, and the file wins over
// kDefaultUpdateServer. A missing trailing slash is added. Anything not https, including a bare
// number, gives an empty base with an error text.
TEST(UpdateServerAddress, OnlyHttpsIsUsed) {
    test::TempXdgDirs dirs;
    struct Case {
        const char* environment;  // null: unset
        const char* settings;     // the settings file's text; null: no file
        const char* base;         // expected; "" refused
    };
    const Case cases[] = {
        {nullptr, nullptr, kDefaultUpdateServer},
        {"https://updates.test/api", nullptr, "https://updates.test/api/"},
        {"http://updates.test/api/", nullptr, ""},
        {"ftp://x/", nullptr, ""},
        {nullptr, "[General]\nUpdateServer=https://mirror.test/api/\n", "https://mirror.test/api/"},
        {nullptr, "[General]\nUpdateServer=http://mirror.test/api/\n", ""},
        {nullptr, "[General]\nUpdateServer=5\n", ""},
        {nullptr, "[General]\nLanguage_ID=1033\n", kDefaultUpdateServer},
        {"https://env.test/", "[General]\nUpdateServer=https://mirror.test/api/\n",
         "https://env.test/"},
    };
    // Each case sets or clears the variable and removes the settings file first, so no case
    // inherits the one before it.
    for (const Case& c : cases) {
        if (c.environment)
            qputenv(kUpdateUrlVariable, c.environment);
        else
            qunsetenv(kUpdateUrlVariable);
        QFile::remove(UserSettingsFile());
        if (c.settings) {
            QDir().mkpath(QFileInfo(UserSettingsFile()).path());
            QFile file(UserSettingsFile());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.settings);
        }
        const UpdateServerAddress address = ConfiguredUpdateServer();
        EXPECT_EQ(address.base, c.base)
            << (c.environment ? c.environment : "-") << " " << (c.settings ? c.settings : "-");
        EXPECT_EQ(address.error.empty(), !address.base.empty());
    }
    // Cleared so that later tests in the same process see no override.
    qunsetenv(kUpdateUrlVariable);
}

TEST(UpdateTimeFile, KeepsOtherMembersAndReadsBack) {
    test::TempXdgDirs dirs;
    EXPECT_EQ(ReadLastCheckDate(), "");
    Json::Value existing;
    existing["other"] = 1;
    ASSERT_TRUE(WriteJsonFile(existing, UpdateTimeFilePath()));
    ASSERT_TRUE(WriteLastCheckDate("2026-1-2"));
    EXPECT_EQ(ReadLastCheckDate(), "2026-1-2");
    const Json::Value stored = LoadJsonFile(UpdateTimeFilePath());
    EXPECT_EQ(stored["other"].asInt(), 1);
    EXPECT_EQ(stored["updatelasttime"]["value"].asString(), "2026-1-2");
}

// The target's body is posted to BaseUrl plus "updates", so the server sees the path /api/updates.
TEST(UpdateCheckRequest, ReachesTheServerWithTheExactBody) {
    LoopbackHttpsServer server;
    ASSERT_TRUE(server.Running());
    server.SetDefaultReply({200, UpdateAnswer("103"), false});
    HttpOptions options;
    options.caFile = LoopbackHttpsServer::TrustedCaFile();
    HttpCancel cancel;
    const UpdateInfo info = CheckForUpdate(Firmware(258), server.BaseUrl(), cancel, options);
    EXPECT_EQ(info.status, kUpdateAvailable) << info.detail;
    EXPECT_EQ(info.currentVersionText, "V0102");
    EXPECT_EQ(info.newVersionText, "V0103");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/api/updates");
    EXPECT_EQ(requests[0].body, "app_key=RAVOX_1_RVTKL_KB_KB_1&version=102");

    // A failed request is a failed check, never an answer.
    server.SetDefaultReply({500, UpdateAnswer("999"), false});
    EXPECT_EQ(CheckForUpdate(Firmware(258), server.BaseUrl(), cancel, options).status,
              kUpdateCheckFailed);
}

}  // namespace
}  // namespace ravo
