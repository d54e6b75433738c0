// ravo-tkl-audio as a process: its help, and its refusal without a sound server.
// ctest-labels: threads
#include "tests/companion/CompanionFixture.h"

#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace ravo::audio::test {
namespace {

// The help text must describe the tool and name the companion's interface; an unknown option must
// exit with 2.
TEST_F(CompanionProcessTest, HelpSaysWhatItDoes) {
    QProcess help;
    help.start(CompanionPath(), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(10000));
    EXPECT_EQ(help.exitCode(), 0);
    const QString text = QString::fromUtf8(help.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("music lighting"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("org.ravo.TklRgb.AudioRecord")));

    QProcess wrong;
    wrong.start(CompanionPath(), {QStringLiteral("--bogus")});
    ASSERT_TRUE(wrong.waitForFinished(10000));
    EXPECT_EQ(wrong.exitCode(), 2);
}

TEST_F(CompanionProcessTest, WithoutASoundServerItSaysSoAndEndsAtOnce) {
    QElapsedTimer clock;
    clock.start();
    // The address is a unix socket path that does not exist, so no sound server can answer.
    StartCompanion(QStringLiteral("unix:") + QDir::tempPath() + QStringLiteral("/no-such-server"));
    ASSERT_TRUE(m_companion.waitForFinished(10000));
    // The companion must give up within 3 s rather than keep retrying, and must exit normally with
    // code 1 without ever being left on the bus.
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(m_companion.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_companion.exitCode(), 1);
    const std::string errors = CompanionErrors();
    EXPECT_NE(errors.find("no sound server"), std::string::npos) << errors;
    EXPECT_FALSE(CompanionOnBus());
}

}  // namespace
}  // namespace ravo::audio::test
