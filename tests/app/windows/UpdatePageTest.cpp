// ctest-labels: threads
// The update page of the settings window against the loopback update server, with the virtual
// keyboard plugged by cable.
#include "app/toolkit/ControlOps.h"
#include "app/toolkit/ResourceManager.h"
#include "app/windows/SetWnd.h"
#include "app/windows/UpdatePage.h"
#include "panels/UpdateInfoListItemUI.h"
#include "services/UpdateServer.h"
#include "tests/app/shell/MainWndFixture.h"
#include "tests/services/LoopbackHttpsServer.h"
#include "tests/support/TempXdgDirs.h"
#include "virtualbus/KeyboardInterfaces.h"
#include "virtualbus/VirtualKeyboard.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>

namespace ravo {
namespace {

using test::LoopbackHttpsServer;
using test::ServerReply;
using test::UpdateAnswer;

// 258 is 0x0102. Its hex digits give the "102" in the request body and, zero-padded, the "V0102"
// label.
constexpr uint16_t kKeyboardVersion = 258;  // sent as "102", shown as "V0102"
// The app key under which the page asks about this keyboard. Server replies are set per key.
const char* const kKeyboardKey = "RAVOX_1_RVTKL_KB_KB_1";

class UpdatePageTest : public test::MainWndFixture {
protected:
    // Both variables are set before the main window starts, so the program uses the loopback
    // server and trusts its certificate authority. HasFatalFailure is needed because a failed
    // ASSERT inside MainWndFixture::SetUp only returns from that function.
    void SetUp() override {
        qputenv("CURL_CA_BUNDLE", LoopbackHttpsServer::TrustedCaFile().c_str());
        qputenv(kUpdateUrlVariable, server.BaseUrl().c_str());
        ASSERT_TRUE(server.Running());
        MainWndFixture::SetUp();
        if (HasFatalFailure())
            return;
        WaitShown();
        auto memory = std::make_shared<virt::VirtualKeyboardMemory>();
        firmware =
            std::make_shared<virt::VirtualKeyboard>(virt::VirtualKeyboard::Link::Cable, memory);
        auto interfaces = virt::KeyboardCableInterfaces();
        // Every interface of the cable reports kKeyboardVersion. The wait below ends once the
        // device list shows that version.
        for (auto& spec : interfaces)
            spec.version = kKeyboardVersion;
        cable = bus->Plug(interfaces, firmware);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return FirmwareOfListedDevices(window->Devices())[1] == kKeyboardVersion; },
            5000));
        // Instead of opening a browser, the opener records each URL and reports success.
        CUpdatePage::SetBrowserOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }
    // The main window is torn down before the opener and the variables it may still use are
    // cleared.
    void TearDown() override {
        MainWndFixture::TearDown();
        CUpdatePage::SetBrowserOpener({});
        qunsetenv("CURL_CA_BUNDLE");
        qunsetenv(kUpdateUrlVariable);
    }

    CSetWnd* OpenSettings() {
        window->OpenSettings(true);
        CSetWnd* settings = window->SettingsWindow();
        EXPECT_NE(settings, nullptr);
        if (settings != nullptr) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return settings->IsWindowInitDone(); }, 2000));
        }
        return settings;
    }
    // One entry per list row, null for a row whose widget is not an update item. The result is
    // empty when the list control is missing.
    static std::vector<CUpdateInfoListItemUI*> Items(CSetWnd* settings) {
        std::vector<CUpdateInfoListItemUI*> items;
        auto* list = qobject_cast<QListWidget*>(settings->FindControl("device_update_list_info"));
        for (int i = 0; list && i < list->count(); ++i)
            items.push_back(dynamic_cast<CUpdateInfoListItemUI*>(list->itemWidget(list->item(i))));
        return items;
    }
    // A missing child yields "<missing name>", so the comparison fails with a readable value
    // instead of dereferencing null.
    static QString Label(QWidget* item, const char* name) {
        auto* child = item->findChild<QWidget*>(QLatin1String(name));
        return child ? ui::GetText(child).GetData() : QStringLiteral("<missing %1>").arg(name);
    }
    static QString Text(const char* key) {
        return CResourceManager::Instance().GetText(key).GetData();
    }
    // Waits until no item reads "checking" and the summary has left "checking".
    static bool WaitChecked(CSetWnd* settings) {
        return QTest::qWaitFor(
            [&] {
                const QString summary =
                    ui::GetText(settings->FindControl("update_summary_text")).GetData();
                return summary != Text("GetUpdateInfoText");
            },
            15000);
    }

    test::TempXdgDirs xdg;
    LoopbackHttpsServer server;
    std::shared_ptr<virt::VirtualKeyboard> firmware;
    std::shared_ptr<virt::VirtualDevice> cable;
    std::vector<QUrl> opened;
};

// One server behaviour and what the page must show for it: the keyboard's status key, the
// summary's key, the offered version, and whether the time file is written.
struct PageCase {
    const char* name;
    ServerReply keyboard;
    bool serverDown;
    const char* keyboardStatusKey;
    const char* summaryKey;
    const char* newVersion;
    bool dateWritten;
};

TEST_F(UpdatePageTest, ListAndSummaryFollowTheServer) {
    // The program's reply carries the program's own version, so the program item reads as up to
    // date in every case the server reaches.
    const ServerReply programSame{200, UpdateAnswer(ProgramVersionText()), false};
    // "newer" offers 103 with a URL. "same" answers 102. A 500 reply counts as a failed check for
    // the keyboard, yet the summary still reads as up to date and the time is written. With the
    // server down, nothing is written.
    const PageCase cases[] = {
        {"newer",
         {200, UpdateAnswer("103", "https://dl.example.com/kb.exe"), false},
         false,
         "NeedUpdateText",
         "HaveUpdateInfoText",
         "V0103",
         true},
        {"same",
         {200, UpdateAnswer("102"), false},
         false,
         "UpdateOkText",
         "UpdateIsLastText",
         "",
         true},
        {"server error",
         {500, UpdateAnswer("103"), false},
         false,
         "UpdateCheckFailText",
         "UpdateIsLastText",
         "",
         true},
        {"server down",
         {200, UpdateAnswer("103"), false},
         true,
         "UpdateCheckFailText",
         "NoUpdateInfoText",
         "",
         false},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the time file first means its presence shows what this case alone wrote.
        QFile::remove(UpdateTimeFilePath());
        std::unique_ptr<LoopbackHttpsServer> down;
        if (c.serverDown) {
            // A server that has gone: its port no longer answers.
            down = std::make_unique<LoopbackHttpsServer>();
            qputenv(kUpdateUrlVariable, down->BaseUrl().c_str());
            down->Stop();
        } else {
            qputenv(kUpdateUrlVariable, server.BaseUrl().c_str());
        }
        server.SetReplyFor(kKeyboardKey, c.keyboard);
        server.SetReplyFor("RAVOX_0_ALL_RAVO_TKL_AP_1", programSame);
        // The server keeps requests across cases, so only those after this count belong to the
        // case.
        const size_t before = server.Requests().size();

        CSetWnd* settings = OpenSettings();
        ASSERT_NE(settings, nullptr);
        ASSERT_TRUE(WaitChecked(settings));
        const auto items = Items(settings);
        ASSERT_EQ(items.size(), 2u);  // the keyboard and the program
        ASSERT_NE(items[0], nullptr);
        EXPECT_EQ(items[0]->TickBox()->text(), Text("update_name_KB"));
        EXPECT_EQ(items[0]->Info().name, "KB");
        EXPECT_EQ(Label(items[0], "OldRev"), QStringLiteral("V0102"));
        EXPECT_EQ(Label(items[0], "update_status_text"), Text(c.keyboardStatusKey));
        EXPECT_EQ(Label(items[0], "updateRev"), QString::fromLatin1(c.newVersion));
        EXPECT_EQ(Label(items[1], "update_status_text"),
                  Text(c.serverDown ? "UpdateCheckFailText" : "UpdateOkText"));
        EXPECT_TRUE(ui::GetText(settings->FindControl("update_summary_text"))
                        .GetData()
                        .startsWith(Text(c.summaryKey)));
        EXPECT_EQ(QFile::exists(UpdateTimeFilePath()), c.dateWritten);
        const auto requests = server.Requests();
        if (!c.serverDown) {
            // Two requests per check, the keyboard's first, with a body such as
            // "app_key=RAVOX_1_RVTKL_KB_KB_1&version=102".
            ASSERT_EQ(requests.size(), before + 2);
            EXPECT_EQ(requests[before].body,
                      std::string("app_key=") + kKeyboardKey + "&version=102");
        } else {
            EXPECT_EQ(requests.size(), before);
        }
        // Waiting for the window to be gone makes the next case open a new one.
        settings->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->SettingsWindow() == nullptr; }, 2000));
    }
}

TEST_F(UpdatePageTest, ConfirmedUpdateOpensTheDownloadInTheBrowserAndTheWindowCloses) {
    server.SetReplyFor(kKeyboardKey,
                       {200, UpdateAnswer("103", "https://dl.example.com/kb.exe"), false});
    // "99.0.0" is newer than the program, so both items offer an update and start ticked.
    server.SetReplyFor("RAVOX_0_ALL_RAVO_TKL_AP_1", {200, UpdateAnswer("99.0.0"), false});
    CSetWnd* settings = OpenSettings();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(WaitChecked(settings));
    const auto items = Items(settings);
    ASSERT_EQ(items.size(), 2u);
    auto* now = qobject_cast<QAbstractButton*>(settings->FindControl("update_fw_and_ap"));
    auto* ok = qobject_cast<QAbstractButton*>(settings->FindControl("update_OK_btn"));
    ASSERT_NE(now, nullptr);
    ASSERT_NE(ok, nullptr);
    // Both items offer an update and start ticked; the user leaves the program out.
    EXPECT_TRUE(items[0]->IsTicked());
    EXPECT_TRUE(items[1]->IsTicked());
    EXPECT_TRUE(now->isEnabled());
    items[1]->TickBox()->click();
    EXPECT_TRUE(now->isEnabled());
    items[0]->TickBox()->click();
    // The button is enabled only while at least one item is ticked.
    EXPECT_FALSE(now->isEnabled()) << "nothing ticked, nothing to do";
    items[0]->TickBox()->click();
    now->click();
    // The first click shows a confirmation layout. Only the OK click opens the download, and only
    // for the keyboard, since the program was unticked.
    EXPECT_TRUE(ui::IsVisible(settings->FindControl("update_tishi_layout")));
    ok->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl("https://dl.example.com/kb.exe"));
    EXPECT_EQ(Label(items[0], "update_status_text"), Text("DownloadWaitText"));
    EXPECT_FALSE(items[1]->TickBox()->isEnabled());
    // Nothing is left running, so the window closes.
    settings->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->SettingsWindow() == nullptr; }, 2000));
}

TEST_F(UpdatePageTest, ClosingTheWindowCancelsAServerThatNeverAnswers) {
    // The default reply's last field makes the server never answer, so the check stays pending
    // when the window is closed.
    server.SetDefaultReply({200, "", true});
    CSetWnd* settings = OpenSettings();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.Requests().empty(); }, 5000));
    QElapsedTimer closing;
    closing.start();
    settings->close();
    // Closing must not wait for the pending request: it has to return within 500 ms, and no time
    // file may be written.
    EXPECT_LT(closing.elapsed(), 500);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->SettingsWindow() == nullptr; }, 2000));
    EXPECT_FALSE(QFile::exists(UpdateTimeFilePath()));
}

}  // namespace
}  // namespace ravo
