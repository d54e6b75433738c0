// ctest-labels: threads
#include "services/UpdateCheck.h"
#include "tests/services/LoopbackHttpsServer.h"
#include "tests/support/TempXdgDirs.h"

#include <gtest/gtest.h>

#include <QFile>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace ravo {
namespace {

using test::LoopbackHttpsServer;
using test::ServerReply;
using test::UpdateAnswer;

// Collects what the check thread reports.
struct Results {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<size_t, UpdateInfo>> items;  // guarded by mutex
    // Stays -1 until the summary callback runs. WaitFinished waits for it to become 0 or more.
    int summary = -1;                                  // guarded by mutex
    std::string date;                                  // guarded by mutex

    // Both callbacks run on the check thread. One takes each target's index and result, the other
    // the summary and last-check date. Each locks mutex and wakes WaitFinished.
    UpdateCheck::Callbacks Callbacks() {
        return {[this](size_t index, const UpdateInfo& info) {
                    std::scoped_lock lock(mutex);
                    items.emplace_back(index, info);
                    changed.notify_all();
                },
                [this](int value, const std::string& lastDate) {
                    std::scoped_lock lock(mutex);
                    summary = value;
                    date = lastDate;
                    changed.notify_all();
                }};
    }
    // Returns false if no summary arrives within 20 s, failing the test instead of hanging.
    bool WaitFinished() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [this] { return summary >= 0; });
    }
};

// Only the CA file is set, and the timeouts keep their defaults.
HttpOptions TestOptions() {
    HttpOptions options;
    options.caFile = LoopbackHttpsServer::TrustedCaFile();
    return options;
}

struct CheckCase {
    const char* name;
    ServerReply keyboardReply;
    ServerReply programReply;
    bool serverDown;
    int keyboardStatus;
    int programStatus;
    int summary;
    bool dateWritten;
};

class UpdateChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(UpdateChecks, ItemsSummaryAndDate) {
    const CheckCase& c = GetParam();
    test::TempXdgDirs dirs;
    LoopbackHttpsServer server;
    ASSERT_TRUE(server.Running());
    // 258 in the middle slot gives one firmware row. With the program row that makes two checkable
    // targets: the keyboard first, then the program.
    const auto targets = CheckableTargets(BuildUpdateTargets({0, 258, 0}));
    ASSERT_EQ(targets.size(), 2u);
    // The server chooses each target's reply by the app_key in its request body.
    server.SetReplyFor(BuildAppKey(targets[0]), c.keyboardReply);
    server.SetReplyFor(BuildAppKey(targets[1]), c.programReply);
    // Taken before Stop, so ServerDown still aims at the closed port.
    const std::string base = server.BaseUrl();
    if (c.serverDown)
        server.Stop();

    Results results;
    UpdateCheck check;
    check.Start(targets, base, "", results.Callbacks(), TestOptions());
    ASSERT_TRUE(results.WaitFinished());
    // The check has already reported its summary, so Stop finds it Ended.
    EXPECT_EQ(check.Stop(), StopResult::Ended);

    std::scoped_lock lock(results.mutex);
    ASSERT_EQ(results.items.size(), 2u);
    EXPECT_EQ(results.items[0].first, 0u);
    EXPECT_EQ(results.items[0].second.status, c.keyboardStatus) << results.items[0].second.detail;
    EXPECT_EQ(results.items[1].second.status, c.programStatus) << results.items[1].second.detail;
    EXPECT_EQ(results.summary, c.summary);
    // The date file is written only when at least one target was checked. OneFails writes it,
    // while ServerDown and EveryReplyFails do not.
    EXPECT_EQ(QFile::exists(UpdateTimeFilePath()), c.dateWritten);
    EXPECT_EQ(results.date, c.dateWritten ? TodayDateText() : "");
}

const ServerReply kNewer{200, UpdateAnswer("103"), false};
// Answers with the program's own version, so the program row is up to date.
const ServerReply kSameProgram{200, UpdateAnswer(RAVO_PROGRAM_VERSION_FOR_TESTS), false};
// A failing status counts as a failed check, whatever the body.
const ServerReply kFailing{500, "", false};

INSTANTIATE_TEST_SUITE_P(
    Checks, UpdateChecks,
    ::testing::Values(CheckCase{"OneUpdate", kNewer, kSameProgram, false, kUpdateAvailable,
                                kUpdateUpToDate, kSummaryHaveUpdate, true},
                      CheckCase{"AllUpToDate",
                                {200, UpdateAnswer("102"), false},
                                kSameProgram,
                                false,
                                kUpdateUpToDate,
                                kUpdateUpToDate,
                                kSummaryLatest,
                                true},
                      CheckCase{"ServerDown", kNewer, kSameProgram, true, kUpdateCheckFailed,
                                kUpdateCheckFailed, kSummaryNoneChecked, false},
                      CheckCase{"EveryReplyFails", kFailing, kFailing, false, kUpdateCheckFailed,
                                kUpdateCheckFailed, kSummaryNoneChecked, false},
                      CheckCase{"OneFails", kFailing, kSameProgram, false, kUpdateCheckFailed,
                                kUpdateUpToDate, kSummaryLatest, true}),
    [](const ::testing::TestParamInfo<CheckCase>& param) { return std::string(param.param.name); });

// An empty base with an error text: every target fails with that text as detail, nothing is sent
// and no date is written. No HttpOptions are passed, so the defaults apply.
TEST(UpdateCheck, RefusedAddressFailsEveryTargetWithItsReason) {
    test::TempXdgDirs dirs;
    Results results;
    UpdateCheck check;
    check.Start(CheckableTargets(BuildUpdateTargets({0, 258, 0})), "", "not HTTPS",
                results.Callbacks());
    ASSERT_TRUE(results.WaitFinished());
    std::scoped_lock lock(results.mutex);
    ASSERT_EQ(results.items.size(), 2u);
    for (const auto& [index, info] : results.items) {
        EXPECT_EQ(info.status, kUpdateCheckFailed);
        EXPECT_EQ(info.detail, "not HTTPS");
    }
    EXPECT_EQ(results.summary, kSummaryNoneChecked);
    EXPECT_FALSE(QFile::exists(UpdateTimeFilePath()));
}

// The server holds every request. Stop must cancel the held one and return within kStopLimit.
TEST(UpdateCheck, StopEndsAHeldRequestWithinItsLimit) {
    test::TempXdgDirs dirs;
    LoopbackHttpsServer server;
    ASSERT_TRUE(server.Running());
    server.SetDefaultReply({200, "", true});
    Results results;
    UpdateCheck check;
    check.Start(CheckableTargets(BuildUpdateTargets({0, 258, 0})), server.BaseUrl(), "",
                results.Callbacks(), TestOptions());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls up to 5 s for the first request to reach the server.
    while (server.Requests().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(server.Requests().empty());
    const auto stopping = std::chrono::steady_clock::now();
    EXPECT_EQ(check.Stop(), StopResult::Ended);
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, UpdateCheck::kStopLimit);
    std::scoped_lock lock(results.mutex);
    EXPECT_TRUE(results.items.empty());  // a cancelled request is no result
    // No summary either, so a stopped check reports nothing at all.
    EXPECT_EQ(results.summary, -1);
    EXPECT_FALSE(QFile::exists(UpdateTimeFilePath()));
}

}  // namespace
}  // namespace ravo
