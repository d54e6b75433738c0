// Starting in the tray at login: the user's XDG autostart entry, off by default.
#include "app/shell/MainMessages.h"
#include "app/toolkit/ControlOps.h"
#include "app/windows/Autostart.h"
#include "app/windows/SetWnd.h"
#include "tests/app/shell/MainWndFixture.h"
#include "tests/support/TempXdgDirs.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace ravo {
namespace {

using namespace autostart;

// Returns an empty string when the file cannot be opened, so a missing entry reads as empty text.
QString ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Creates the parent folders first. It plants entries, or a file in place of a folder, for
// SetEnabled and IsEnabled to cope with.
void WriteAll(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// TempXdgDirs supplies a temporary config home and root, so the entry and the programs all live in
// temporary folders.
class AutostartTest : public ::testing::Test {
protected:
    test::TempXdgDirs xdg;
    // An executable of our own under a chosen name.
    QString Program(const QString& name) {
        // Copies the test binary itself, so SetEnabled finds a real executable at the path. The
        // name may contain folders, which are created first.
        const QString path = xdg.root() + "/" + name;
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), path));
        return path;
    }
};

TEST_F(AutostartTest, OffUntilTurnedOnAndOffAgain) {
    EXPECT_FALSE(IsEnabled());
    // The entry lives in the autostart folder of the XDG config home.
    EXPECT_EQ(EntryPath(), xdg.configHome() + "/autostart/org.ravo.TklRgb.desktop");
    const QString program = Program("bin/ravo-tkl-rgb");
    QString error;
    ASSERT_TRUE(SetEnabled(true, program, &error)) << error.toStdString();
    EXPECT_TRUE(IsEnabled());
    // Exec runs the program through env, which sets RAVO_TKL_START_IN_TRAY=1 for it. A path with
    // no special characters is written without quotes.
    EXPECT_TRUE(
        ReadAll(EntryPath()).contains("\nExec=env RAVO_TKL_START_IN_TRAY=1 " + program + "\n"));
    // When desktop-file-validate is installed, it must accept the written entry.
    if (!QStandardPaths::findExecutable("desktop-file-validate").isEmpty()) {
        QProcess validate;
        validate.start("desktop-file-validate", {EntryPath()});
        ASSERT_TRUE(validate.waitForFinished(20000));
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
    }
    ASSERT_TRUE(SetEnabled(false, program, &error));
    EXPECT_FALSE(QFileInfo::exists(EntryPath()));
    EXPECT_FALSE(IsEnabled());
    EXPECT_TRUE(SetEnabled(false, program, &error));  // nothing to remove
}

TEST_F(AutostartTest, ProgramPathsAreQuotedAsTheEntryFormatWants) {
    struct Case {
        const char* name;
        const char* exec;  // after "Exec=env RAVO_TKL_START_IN_TRAY=1 ", relative to the root
    };
    // ROOT stands for the temporary root. A plain path is written bare and a path with a space is
    // quoted. Inside the quotes a dollar sign or double quote is preceded by two backslashes in
    // the file, as in cost\\$1.
    const Case cases[] = {
        {"plain/ravo-tkl-rgb", "plain/ravo-tkl-rgb"},
        {"with space/ravo-tkl-rgb", "\"ROOT/with space/ravo-tkl-rgb\""},
        {"cost$1/ravo-tkl-rgb", "\"ROOT/cost\\\\$1/ravo-tkl-rgb\""},
        {"say \"hi\"/ravo-tkl-rgb", "\"ROOT/say \\\\\"hi\\\\\"/ravo-tkl-rgb\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString program = Program(c.name);
        QString expected = QString::fromUtf8(c.exec);
        // Quoted cases get ROOT replaced, and bare ones get the root and a slash put in front.
        expected = expected.startsWith('"') ? expected.replace("ROOT", xdg.root())
                                            : xdg.root() + "/" + expected;
        ASSERT_TRUE(SetEnabled(true, program, nullptr));
        EXPECT_TRUE(
            ReadAll(EntryPath()).contains("\nExec=env RAVO_TKL_START_IN_TRAY=1 " + expected + "\n"))
            << ReadAll(EntryPath()).toStdString();
    }
}

// An existing entry counts as off when it has Hidden=true or X-GNOME-Autostart-enabled=false. The
// same entry without either line counts as on.
TEST_F(AutostartTest, AnEntryTheDesktopSwitchedOffCountsAsOff) {
    const char* const entries[] = {
        "[Desktop Entry]\nType=Application\nExec=x\nHidden=true\n",
        "[Desktop Entry]\nType=Application\nExec=x\nX-GNOME-Autostart-enabled=false\n",
    };
    for (const char* entry : entries) {
        WriteAll(EntryPath(), entry);
        EXPECT_FALSE(IsEnabled()) << entry;
    }
    WriteAll(EntryPath(), "[Desktop Entry]\nType=Application\nExec=x\n");
    EXPECT_TRUE(IsEnabled());
}

TEST_F(AutostartTest, ARefusedWriteLeavesTheOldEntryWhole) {
    const QString program = Program("bin/ravo-tkl-rgb");
    ASSERT_TRUE(SetEnabled(true, program, nullptr));
    const QString before = ReadAll(EntryPath());
    QString error;
    // A program path that does not exist is refused with "not a program", and the earlier entry is
    // left unchanged.
    EXPECT_FALSE(SetEnabled(true, xdg.root() + "/missing/ravo-tkl-rgb", &error));
    EXPECT_TRUE(error.contains("not a program")) << error.toStdString();
    EXPECT_EQ(ReadAll(EntryPath()), before);

    // The autostart folder cannot be made: a file stands in its place.
    ASSERT_TRUE(SetEnabled(false, program, nullptr));
    // With a file at the folder's path, creating the autostart folder fails, so SetEnabled must
    // return false and give a message.
    QDir(xdg.configHome() + "/autostart").removeRecursively();
    WriteAll(xdg.configHome() + "/autostart", "not a folder");
    EXPECT_FALSE(SetEnabled(true, program, &error));
    EXPECT_FALSE(error.isEmpty());
}

// Started by the entry, the window stays in the tray after the first scan; a second start
// (or the tray icon) brings it up.
class StartInTrayTest : public test::MainWndFixture {
protected:
    // Builds the window itself instead of calling the fixture's SetUp, so SetStartInTray is set
    // before Create. A resume power message is also handled before Create.
    void SetUp() override {
        bus = virt::VirtualHidBus::Create();
        HidBus::Instance().SetBackends({bus});
        window = std::make_unique<CMainWnd>();
        window->SetStartInTray(true);
        window->HandleCustomMessage(kWmPowerBroadcast, kPowerResumeAutomatic, 0);
        QString error;
        ASSERT_TRUE(window->Create(nullptr, kProductTitle, 0, 0, CMainWnd::kWidth,
                                   CMainWnd::kHeight, &error))
            << error.toStdString();
    }
};

TEST_F(StartInTrayTest, TheFirstScanLeavesTheWindowInTheTray) {
    // StartsInTray turns false once the first scan is done. After a short extra wait the window
    // must still never have been shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->StartsInTray(); }, 5000));
    QTest::qWait(100);
    EXPECT_FALSE(window->WasShown());
    EXPECT_FALSE(window->isVisible() && !window->isMinimized());
    window->HandleCustomMessage(Messages().InstanceMessage, 0, 1);  // a second copy started
    EXPECT_TRUE(window->WasShown());
    EXPECT_TRUE(window->isVisible());
}

// The settings window's box, as the user clicks it.
class AutostartBoxTest : public test::MainWndFixture {
protected:
    // Opens the settings window and waits for its initialisation to finish before looking up the
    // set_autostart check box.
    void SetUp() override {
        MainWndFixture::SetUp();
        if (HasFatalFailure())
            return;
        WaitShown();
        window->OpenSettings(true);
        settings = window->SettingsWindow();
        ASSERT_NE(settings, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return settings->IsWindowInitDone(); }, 2000));
        box = qobject_cast<QCheckBox*>(settings->FindControl("set_autostart"));
        ASSERT_NE(box, nullptr);
    }
    QWidget* Error() const { return settings->FindControl("set_autostart_error"); }

    test::TempXdgDirs xdg;
    CSetWnd* settings = nullptr;
    QCheckBox* box = nullptr;
};

// Each click writes or removes the entry at once. The entry names the running test binary, since
// that is the application file path here, and no error shows after a change that succeeds.
TEST_F(AutostartBoxTest, TheBoxWritesAndRemovesTheEntry) {
    EXPECT_FALSE(box->isChecked());  // off by default
    box->click();
    EXPECT_TRUE(IsEnabled());
    EXPECT_TRUE(ReadAll(EntryPath()).contains(QCoreApplication::applicationFilePath()));
    EXPECT_FALSE(ui::IsVisible(Error()));
    box->click();
    EXPECT_FALSE(QFileInfo::exists(EntryPath()));
    EXPECT_FALSE(box->isChecked());
}

// A file where the autostart folder belongs makes the click fail. The box is unchecked again,
// autostart stays off, and the error label shows the autostart folder's path.
TEST_F(AutostartBoxTest, AChangeThatCannotBeMadeIsUndoneAndTold) {
    WriteAll(xdg.configHome() + "/autostart", "a file where the folder belongs");
    box->click();
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(IsEnabled());
    ASSERT_TRUE(ui::IsVisible(Error()));
    EXPECT_TRUE(ui::GetText(Error()).GetData().contains(xdg.configHome() + "/autostart"));
}

}  // namespace
}  // namespace ravo
