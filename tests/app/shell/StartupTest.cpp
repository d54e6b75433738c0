/*
 * Starts the built desktop program as a child process and checks its start-up behaviour from
 * outside. A second start hands over to the first and exits with 0, a copy without its font folder
 * still starts, and a start with no display exits with 1 and a message. ProgramRun launches the
 * program offscreen with start-up diagnostics enabled and merges its output, so WaitForOutput can
 * scan it for marker lines; its destructor kills a program that is still running. CopyTree builds
 * the stripped copy used by the font test.
 */
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the desktop program offscreen with its start-up diagnostics on.
class ProgramRun {
public:
    explicit ProgramRun(const QString& program = QCoreApplication::applicationDirPath() +
                                                 "/ravo-tkl-rgb",
                        const QStringList& arguments = {},
                        QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) {
        // The offscreen platform lets the program make its window with no display, and the logging
        // rule turns on the diagnostics whose lines the tests wait for.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_LOGGING_RULES", "ravo.startup.info=true");
        m_process.setProcessEnvironment(env);
        // Diagnostics go to standard error; one channel lets waitForReadyRead see them.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, arguments);
    }
    // A program still running when a test stops early is killed here so it does not outlive the
    // test.
    ~ProgramRun() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Waits (bounded) until the program's diagnostics contain `text`.
    bool WaitForOutput(const QByteArray& text, int timeoutMs = 20000) {
        QDeadlineTimer deadline(timeoutMs);
        // Each pass waits at most the time left, and at least 1 ms, so a nearly expired deadline
        // never hands 0 or -1 to waitForReadyRead, where -1 would wait without limit.
        while (!m_output.contains(text)) {
            // On timeout or exit, one last read picks up output that arrived after the previous
            // wait, and the result is whether the text is now present.
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) {
                m_output += m_process.readAllStandardOutput();
                return m_output.contains(text);
            }
            m_process.waitForReadyRead(
                static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)));
            m_output += m_process.readAllStandardOutput();
        }
        return true;
    }
    // Asks the program to end the way a session ends it; its exit code, -1 when it did not end.
    int Terminate() {
        m_process.terminate();
        return Finish();
    }
    int Finish(int timeoutMs = 20000) {
        // -1 covers both a program that did not finish in time and one that did not exit normally.
        // Otherwise the remaining output is collected and the exit code returned.
        if (!m_process.waitForFinished(timeoutMs) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        m_output += m_process.readAllStandardOutput();
        return m_process.exitCode();
    }
    const QByteArray& Output() const { return m_output; }

private:
    QProcess m_process;
    QByteArray m_output;
};

// Copies every file under from into to, keeping relative paths and creating folders as needed. It
// returns false at the first file that cannot be copied, for example when the target already
// exists.
bool CopyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).path());
        if (!QFile::copy(file, target))
            return false;
    }
    return true;
}

// The first copy must report its window ready before the second starts. The second must then exit
// with 0 without building a window, and the first logs that it comes to the front. Terminate must
// end the first with 0 and release the bus name.
TEST(StartupTest, SecondStartBringsTheFirstToTheFrontAndLeavesWithZero) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "tests run on a private bus";
    ProgramRun first;
    ASSERT_TRUE(first.WaitForOutput("main window ready")) << first.Output().toStdString();
    EXPECT_TRUE(QDBusConnection::sessionBus().interface()->isServiceRegistered("org.ravo.TklRgb"));

    ProgramRun second;
    EXPECT_EQ(second.Finish(), 0);
    EXPECT_TRUE(second.Output().contains("already running")) << second.Output().toStdString();
    EXPECT_FALSE(second.Output().contains("main window ready"));  // it built no window

    EXPECT_TRUE(first.WaitForOutput("coming to the front")) << first.Output().toStdString();
    EXPECT_EQ(first.Terminate(), 0);
    EXPECT_TRUE(first.Output().contains("torn down"));
    EXPECT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered("org.ravo.TklRgb"));
}

TEST(StartupTest, StartsWithoutTheFontFolderAndIgnoresArguments) {
    // A copy of the program with its skin but no fonts.
    QTemporaryDir dir;
    const QString bin = QCoreApplication::applicationDirPath();
    // Only the program and its skin folder are copied, so the copy has no Font folder. The
    // permissions give the owner the executable bit on the copied file.
    ASSERT_TRUE(QFile::copy(bin + "/ravo-tkl-rgb", dir.filePath("ravo-tkl-rgb")));
    QFile::setPermissions(dir.filePath("ravo-tkl-rgb"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(CopyTree(bin + "/skin", dir.filePath("skin")));
    ASSERT_FALSE(QFileInfo::exists(dir.filePath("Font")));

    // Qt's own options would pick a platform that cannot start here; they must be ignored too.
    ProgramRun run(dir.filePath("ravo-tkl-rgb"), {"-platform", "xcb", "--unknown", "file.json"});
    ASSERT_TRUE(run.WaitForOutput("main window ready")) << run.Output().toStdString();
    // No line names a font under Font/, since there was nothing to load.
    EXPECT_FALSE(run.Output().contains("font Font/"));
    EXPECT_EQ(run.Terminate(), 0);
}

TEST(StartupTest, WithoutADisplayItSaysSoAndDoesNotCrash) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // All three variables are removed so the program finds no display through any of them. It must
    // still exit normally, with code 1.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationDirPath() + "/ravo-tkl-rgb", {});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardError().contains("no display found"));
}

}  // namespace
