// The settings window and the language switch, driven through the controls of a started main
// window, each test with an empty configuration folder and its own desktop locale.
#include "app/shell/Language.h"
#include "app/toolkit/ControlOps.h"
#include "app/toolkit/MenuUI.h"
#include "app/toolkit/ResourceManager.h"
#include "app/windows/SetWnd.h"
#include "devices/keyboard/page/NorvexKeyboardDevice.h"
#include "panels/UpdateInfoListItemUI.h"
#include "tests/app/shell/MainWndFixture.h"
#include "tests/support/TempXdgDirs.h"
#include "virtualbus/KeyboardInterfaces.h"
#include "virtualbus/VirtualKeyboard.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace ravo {
namespace {

// The combo indices of the two languages, as the combo lists them: the Chinese entry first and
// English second. The same numbers go as the first parameter of kUmLanguageChanged.
constexpr int kChinese = 0;
constexpr int kEnglish = 1;

// The desktop locale for the lifetime of the object.
class ScopedLocale {
public:
    // Each of the three variables is saved with its value and whether it was set at all, then
    // unset. This keeps an LC_ALL or LC_MESSAGES left by the test runner from taking precedence
    // over the LANG set here. With a null `lang` none of the three is set, as in the "(no locale)"
    // case.
    explicit ScopedLocale(const char* lang) {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            m_saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qunsetenv(name);
        }
        if (lang != nullptr)
            qputenv("LANG", lang);
    }
    // A variable that was unset before is unset again rather than put back as empty. That is why
    // `set` is recorded: qgetenv returns an empty array both for an unset variable and for an
    // empty one.
    ~ScopedLocale() {
        for (const auto& [name, value, set] : m_saved) {
            if (set)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }

private:
    // `name` points at a string literal from the constructor's list, so it stays valid for the
    // object's whole life.
    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    std::vector<Saved> m_saved;
};

// Runs `step` in the program's own message loop; the loop's exit code, which is kKept unless
// something asked the program to end.
constexpr int kKept = 42;
// `step` runs once the loop is running. 300 ms after it returns, the loop is ended with kKept,
// which leaves time for events that `step` posted to be handled. If anything ends the loop first
// with another code, exec returns that code instead, and callers compare the result with kKept.
int RunInProgramLoop(const std::function<void()>& step) {
    QTimer::singleShot(0, qApp, [step] {
        step();
        QTimer::singleShot(300, qApp, [] { QCoreApplication::exit(kKept); });
    });
    return QApplication::exec();
}

class SettingsWindowTest : public test::MainWndFixture {
protected:
    // SetUp starts no window; each test calls Start so that it can set the locale first. The tray
    // override is set before any main window exists.
    void SetUp() override { CTrayIcon::OverrideAvailability(1); }
    // The fixture's teardown runs first, so the main window is gone before the tray override goes
    // back to -1.
    void TearDown() override {
        MainWndFixture::TearDown();
        CTrayIcon::OverrideAvailability(-1);
    }

    // Starts the main window as the program does, under `lang`.
    void Start(const char* lang) {
        // The old main window is dropped before its locale is restored, and the new locale is in
        // place before MainWndFixture::SetUp starts the next window, so the program reads it at
        // startup.
        window.reset();
        locale.reset();  // the previous locale is restored before the next is set
        locale = std::make_unique<ScopedLocale>(lang);
        MainWndFixture::SetUp();
        WaitShown();
    }
    // Only the fixture is torn down; `xdg` is a member of this test object and survives. Whatever
    // the first run stored is therefore read by the second.
    void Restart(const char* lang) {
        MainWndFixture::TearDown();
        Start(lang);
    }

    // EXPECT is used rather than ASSERT because gtest's ASSERT macros only work in functions that
    // return void. The caller has to check the returned pointer, which may be null.
    CSetWnd* OpenSettings() {
        window->OpenSettings(true);
        CSetWnd* settings = window->SettingsWindow();
        EXPECT_NE(settings, nullptr);
        if (settings != nullptr) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return settings->IsWindowInitDone(); }, 2000));
        }
        return settings;
    }
    // Null when the control is missing or is not a QComboBox.
    static QComboBox* LanguageCombo(CSetWnd* settings) {
        return qobject_cast<QComboBox*>(settings->FindControl("Language_combox_info"));
    }
    static QString Text(const char* key) {
        return CResourceManager::Instance().GetText(key).GetData();
    }
    // A new menu is built from "menu.xml" on each call, so its texts show what the current
    // language yields at that moment. Separators are skipped, giving lists such as {"Settings",
    // "About", "Exit"}. The unique_ptr deletes the menu, which has no parent.
    static QStringList TrayMenuTexts() {
        std::unique_ptr<QMenu> menu(CMenuUI::Build("menu.xml", nullptr));
        QStringList texts;
        if (menu) {
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator())
                    texts << action->text();
            }
        }
        return texts;
    }
    // Comparing an empty optional with an int is false, so EXPECT_EQ(StoredId(), 1033) also fails
    // when nothing is stored.
    static std::optional<int> StoredId() { return ReadStoredLanguageId(); }

    test::TempXdgDirs xdg;
    std::unique_ptr<ScopedLocale> locale;
};

// The first start, with nothing stored, follows the desktop locale; the choice is stored.
TEST_F(SettingsWindowTest, FirstStartTakesTheLanguageOfTheLocale) {
    // What each locale must produce on a first start: the combo index, the stored identifier, the
    // main window's subtitle and the tray menu texts.
    struct Case {
        const char* lang;
        int index;
        int id;
        const char* subtitle;
        QStringList tray;
    };
    // zh_TW falls to Chinese like zh_CN. de_DE, "C" and an absent locale all fall back to English,
    // with the identifier 1033.
    const Case cases[] = {
        {"en_US.UTF-8", kEnglish, 1033, "Keyboard configuration", {"Settings", "About", "Exit"}},
        {"zh_CN.UTF-8", kChinese, 2052, "键盘配置工具", {"设置", "关于", "退出"}},
        {"zh_TW.UTF-8", kChinese, 2052, "键盘配置工具", {"设置", "关于", "退出"}},
        {"de_DE.UTF-8", kEnglish, 1033, "Keyboard configuration", {"Settings", "About", "Exit"}},
        {"C", kEnglish, 1033, "Keyboard configuration", {"Settings", "About", "Exit"}},
        {nullptr, kEnglish, 1033, "Keyboard configuration", {"Settings", "About", "Exit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang ? c.lang : "(no locale)");
        // Removing the stored settings makes every case a first start. The teardown at the end of
        // each pass leaves no window for the next Start.
        QFile::remove(UserSettingsPath());
        Start(c.lang);
        EXPECT_EQ(window->LanguageIndex(), c.index);
        EXPECT_EQ(ui::GetText(Find("subtitle_text")).GetData(), QString::fromUtf8(c.subtitle));
        EXPECT_EQ(TrayMenuTexts(), c.tray);
        EXPECT_EQ(StoredId(), c.id);
        MainWndFixture::TearDown();
    }
}

// The combo names each language in its own script. Opening the window a second time through the
// message must return the same window, still on its first tab. Clicking the update tab switches
// the page to index 1.
TEST_F(SettingsWindowTest, LanguageMenuShowsEachLanguageAndTheCurrentOne) {
    Start("en_US.UTF-8");
    CSetWnd* settings = OpenSettings();
    ASSERT_NE(settings, nullptr);
    QComboBox* combo = LanguageCombo(settings);
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(kChinese), QStringLiteral("简体中文"));
    EXPECT_EQ(combo->itemText(kEnglish), QStringLiteral("English"));
    EXPECT_EQ(combo->currentIndex(), kEnglish);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_TRUE(settings->isModal());
    // A second request while it is open opens no second window.
    window->HandleCustomMessage(kUmOpenSettings, 0, 0);
    EXPECT_EQ(window->SettingsWindow(), settings);
    EXPECT_EQ(ui::GetCurTab(settings->FindControl("set_page_switch")), 0);
    qobject_cast<QAbstractButton*>(settings->FindControl("set_update_tab"))->click();
    EXPECT_EQ(ui::GetCurTab(settings->FindControl("set_page_switch")), 1);
}

// The choice retranslates the open windows at once, is stored and outlives a restart under
// another locale.
TEST_F(SettingsWindowTest, ChoosingAnotherLanguageRetranslatesStoresAndSurvivesARestart) {
    Start("en_US.UTF-8");
    CSetWnd* settings = OpenSettings();
    ASSERT_NE(settings, nullptr);
    // The title widget is kept from before the switch, so the test checks that this same widget
    // changes its text, not merely that a replacement exists.
    QWidget* settingsTitle = settings->FindControl("set_title_text");
    EXPECT_EQ(ui::GetText(settingsTitle).GetData(), QStringLiteral("Settings"));

    // The test sends no message here. QComboBox::setCurrentIndex emits its change signal, and that
    // signal alone has to drive everything checked below.
    LanguageCombo(settings)->setCurrentIndex(kChinese);

    EXPECT_EQ(window->LanguageIndex(), kChinese);
    EXPECT_EQ(ui::GetText(Find("subtitle_text")).GetData(), QStringLiteral("键盘配置工具"));
    EXPECT_EQ(ui::GetText(settingsTitle).GetData(), QStringLiteral("设置"));
    // The English entry keeps its English name under the Chinese interface.
    EXPECT_EQ(LanguageCombo(settings)->itemText(kEnglish), QStringLiteral("English"));
    EXPECT_EQ(TrayMenuTexts(), (QStringList{"设置", "关于", "退出"}));
    auto* versions = qobject_cast<QListWidget*>(settings->FindControl("device_update_list_info"));
    ASSERT_NE(versions, nullptr);
    ASSERT_GT(versions->count(), 0);
    auto* item = dynamic_cast<CUpdateInfoListItemUI*>(versions->itemWidget(versions->item(0)));
    ASSERT_NE(item, nullptr);
    // The first update item's status text must match the text of the key for its current status,
    // now looked up in Chinese.
    EXPECT_EQ(ui::GetText(item->findChild<QWidget*>("update_status_text")).GetData(),
              Text(UpdateStatusTextKey(item->Status())));
    EXPECT_EQ(StoredId(), 2052);
    EXPECT_EQ(window->SettingsWindow(), settings) << "the settings window stays open";

    // Restarting under an English locale keeps Chinese, because the stored identifier 2052 wins
    // over the locale.
    Restart("en_US.UTF-8");
    EXPECT_EQ(window->LanguageIndex(), kChinese);
    EXPECT_EQ(ui::GetText(Find("subtitle_text")).GetData(), QStringLiteral("键盘配置工具"));
}

// The keyboard's page composes some texts itself (key tips, the repeat delay); they follow too.
TEST_F(SettingsWindowTest, TheKeyboardPageFollowsTheLanguage) {
    Start("en_US.UTF-8");
    // A virtual keyboard on a cable is plugged into the fixture's bus. The loop waits up to 5 s
    // until its page exists and has assignments loaded.
    auto memory = std::make_shared<virt::VirtualKeyboardMemory>();
    auto firmware =
        std::make_shared<virt::VirtualKeyboard>(virt::VirtualKeyboard::Link::Cable, memory);
    auto plugged = bus->Plug(virt::KeyboardCableInterfaces(), firmware);
    CNorvexKeyboardDevice* keyboard = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            keyboard = dynamic_cast<CNorvexKeyboardDevice*>(Find("keyboard_device"));
            return keyboard != nullptr && !keyboard->GetAssignments().empty();
        },
        5000));
    // The keyboard's own controls: the mouse page has a key_0 too.
    QWidget* key = ui::FindControl(keyboard, "key_0");
    QWidget* delay = ui::FindControl(keyboard, "repeat_delay_time_label1");
    ASSERT_NE(key, nullptr);
    ASSERT_NE(delay, nullptr);
    // Before any switch the repeat-delay label is in English.
    EXPECT_TRUE(ui::GetText(delay).GetData().startsWith("Repeat delay"));

    const std::pair<int, QString> switches[] = {{kChinese, QStringLiteral("当前功能：")},
                                                {kEnglish, QStringLiteral("Assigned: ")}};
    // Chinese comes first and English second, so the second pass checks the switch back. Each pass
    // checks the tooltip fragment and checks that the delay label starts with the text for the
    // current language.
    for (const auto& [language, keySet] : switches) {
        window->HandleCustomMessage(kUmLanguageChanged, static_cast<quintptr>(language), 0);
        EXPECT_TRUE(key->toolTip().contains(keySet)) << key->toolTip().toStdString();
        EXPECT_TRUE(ui::GetText(delay).GetData().startsWith(Text("Repeat_Delay_Time")));
    }
    EXPECT_TRUE(ui::GetText(delay).GetData().startsWith("Repeat delay"));
}

TEST_F(SettingsWindowTest, ChoosingTheCurrentLanguageWritesNothing) {
    Start("zh_CN.UTF-8");
    // The ASSERT shows that the first start wrote the file. Once it is removed, any new write
    // would show up as the file existing again.
    ASSERT_TRUE(QFile::remove(UserSettingsPath()));
    CSetWnd* settings = OpenSettings();
    ASSERT_NE(settings, nullptr);
    // The user picks the entry already chosen: the list reports it again.
    ui::SelectItem(LanguageCombo(settings), kChinese, true);
    window->HandleCustomMessage(kUmLanguageChanged, kChinese, 0);
    EXPECT_FALSE(QFileInfo::exists(UserSettingsPath()));
    EXPECT_EQ(window->LanguageIndex(), kChinese);
}

// An index outside the list leaves every text as it was.
TEST_F(SettingsWindowTest, AnIndexOutsideTheListKeepsTheLanguage) {
    Start("en_US.UTF-8");
    // 2, 99 and the largest quintptr all lie past the two entries. Each one must leave English,
    // the English subtitle and the stored 1033 unchanged.
    for (quintptr index : {quintptr{2}, quintptr{99}, static_cast<quintptr>(-1)}) {
        SCOPED_TRACE(index);
        window->HandleCustomMessage(kUmLanguageChanged, index, 0);
        EXPECT_EQ(window->LanguageIndex(), kEnglish);
        EXPECT_EQ(ui::GetText(Find("subtitle_text")).GetData(),
                  QStringLiteral("Keyboard configuration"));
        EXPECT_EQ(StoredId(), 1033);
    }
}

TEST_F(SettingsWindowTest, AStoredIdentifierNotInTheListFallsBackToTheLocale) {
    // The settings folder may not exist yet in the fresh configuration folder, so it is created
    // before the file is written.
    QDir().mkpath(QFileInfo(UserSettingsPath()).absolutePath());
    {
        QSettings settings(UserSettingsPath(), QSettings::IniFormat);
        settings.setValue("LANGUAGE", 520);
    }
    // 520 matches no language. The locale then decides, exactly as if nothing had been stored.
    Start("zh_CN.UTF-8");
    EXPECT_EQ(window->LanguageIndex(), kChinese);
}

// A choice that cannot be stored still changes the language, and the user is told.
TEST_F(SettingsWindowTest, AChoiceThatCannotBeStoredIsReported) {
    Start("en_US.UTF-8");
    const QString folder = QFileInfo(UserSettingsPath()).absolutePath();
    // Replacing the settings folder with a plain file makes any attempt to write the settings
    // fail.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    window->HandleCustomMessage(kUmLanguageChanged, kChinese, 0);
    EXPECT_EQ(window->LanguageIndex(), kChinese);
    EXPECT_EQ(window->NoticeText(), Text("message_text_settings_save_failed"));
}

// Every way of closing the settings window closes only it, also while the main window is in
// the tray: the program goes on.
TEST_F(SettingsWindowTest, ClosingTheSettingsWindowClosesOnlyIt) {
    Start("en_US.UTF-8");
    // The spy counts lastWindowClosed over all six passes. Any emission would mean closing the
    // settings window was taken as the last window closing.
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    const std::pair<const char*, std::function<void(CSetWnd*)>> closes[] = {
        {"closebtn",
         [](CSetWnd* s) { qobject_cast<QAbstractButton*>(s->FindControl("closebtn"))->click(); }},
        {"laterbtn",
         [](CSetWnd* s) { qobject_cast<QAbstractButton*>(s->FindControl("laterbtn"))->click(); }},
        {"window manager", [](CSetWnd* s) { s->close(); }},
    };
    // Each of the three ways of closing is tried with the main window shown (opened through
    // "setbtn") and with it hidden in the tray (opened through the tray command "setwnd_menu").
    for (bool fromTray : {false, true}) {
        for (const auto& [how, close] : closes) {
            SCOPED_TRACE(std::string(how) + (fromTray ? " (from the tray)" : ""));
            if (fromTray) {
                window->HideToTray();
                window->OnMenuCommand("setwnd_menu");
            } else {
                Click("setbtn");
            }
            // A QPointer turns null when the window is deleted, which is how the wait below sees
            // it go.
            QPointer<CSetWnd> settings = window->SettingsWindow();
            ASSERT_NE(settings, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return settings->IsWindowInitDone(); }, 2000));
            // Closing inside the program's own loop lets any request to quit show up as an exit
            // code other than kKept.
            EXPECT_EQ(RunInProgramLoop([&] { close(settings); }), kKept)
                << "the program was told to end";
            EXPECT_TRUE(QTest::qWaitFor([&] { return settings.isNull(); }, 2000));
            EXPECT_EQ(window->SettingsWindow(), nullptr);
            // Closing the settings window leaves the main window's visibility as it was: shown if
            // it was shown, still in the tray if it was hidden.
            EXPECT_EQ(window->isVisible(), !fromTray);
            EXPECT_EQ(lastClosed.count(), 0);
        }
    }
}

TEST_F(SettingsWindowTest, ClosingTheMainWindowClosesTheSettingsWindow) {
    Start("en_US.UTF-8");
    QPointer<CSetWnd> settings = OpenSettings();
    ASSERT_NE(settings, nullptr);
    // This clicks the main window's close button. The settings window must be destroyed with it.
    Click("closebtn");
    EXPECT_TRUE(QTest::qWaitFor([&] { return settings.isNull(); }, 2000));
}

TEST(SetWndDpi, OnlyTheKnownDensitiesAreTaken) {
    // 48, 96, 144 and 192 are kept as given. Any other value, whether 100, 0, a negative one or
    // 240, becomes 96.
    const std::pair<int, int> cases[] = {{48, 48},  {96, 96}, {144, 144}, {192, 192},
                                         {100, 96}, {0, 96},  {-96, 96},  {240, 96}};
    for (const auto& [given, taken] : cases) {
        CSetWnd settings;
        settings.SetDpi(given);
        EXPECT_EQ(settings.DpiValue(), taken) << given;
    }
}

}  // namespace
}  // namespace ravo
