// The message window and its prompt: buttons and results, language keys against literal text,
// its own DPI, formatted texts, and an owner that goes away while the prompt is open.
#include "app/toolkit/ControlOps.h"
#include "app/toolkit/ResourceManager.h"
#include "panels/FileDialogs.h"
#include "panels/MsgWnd.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace ravo {
namespace {

// The suite loads the skin resources once. Each test reloads English, because one test switches
// language. TearDown clears the prompt observer so that it cannot answer a later test's prompt.
class MsgWndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CResourceManager& resources = CResourceManager::Instance();
        resources.SetResourcePath(QCoreApplication::applicationDirPath() + "/skin/");
        ASSERT_TRUE(resources.LoadResource("res.xml"));
    }
    void SetUp() override { ASSERT_TRUE(CResourceManager::Instance().LoadLanguage("lan_en.xml")); }
    void TearDown() override { SetPromptObserver({}); }

    // Shows a prompt and answers it with the button named `answer`, noting what it showed.
    int Answer(const char* answer, const CDuiString& text, bool isKey, int buttons,
               QWidget* owner = nullptr) {
        // The observer gets the open window, notes its text and whether Cancel is shown, then
        // clicks the named button. `answer` is captured by value. A failed ASSERT inside the
        // lambda returns only from the lambda.
        SetPromptObserver([&, answer](CMsgWnd& window) {
            shownText = window.MessageText();
            cancelShown = window.CancelShown();
            auto* button = qobject_cast<QAbstractButton*>(window.FindControl(answer));
            ASSERT_NE(button, nullptr) << answer;
            button->click();
        });
        return ShowPrompt(owner, CDuiString(), text, 96, isKey, buttons);
    }

    CDuiString shownText;
    bool cancelShown = false;
};

// Confirm answers 1, while Cancel and the close button answer 0. Cancel is shown only with
// kConfirmAndCancel.
TEST_F(MsgWndTest, ButtonsAndTheirResults) {
    struct {
        int buttons;
        const char* answer;
        int result;
        bool cancelShown;
    } cases[] = {
        {CMsgWnd::kConfirmOnly, "confirm_btn", 1, false},
        {CMsgWnd::kConfirmOnly, "closebtn", 0, false},
        {CMsgWnd::kConfirmAndCancel, "confirm_btn", 1, true},
        {CMsgWnd::kConfirmAndCancel, "cancel_btn", 0, true},
        {CMsgWnd::kConfirmAndCancel, "closebtn", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(Answer(c.answer, "message_text_22", true, c.buttons), c.result);
        EXPECT_EQ(cancelShown, c.cancelShown);
    }
}

TEST_F(MsgWndTest, KeysAreTranslatedAndLiteralTextIsShownAsGiven) {
    struct {
        const char* text;
        bool isKey;
        const char* shown;
    } cases[] = {
        {"message_text_25", true, "The name cannot be empty."},
        {"message_text_25", false, "message_text_25"},
        // Literal text that looks like a key stays literal.
        {"%[message_text_25]", false, "%[message_text_25]"},
        {"<b>bold</b>", false, "<b>bold</b>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Answer("confirm_btn", c.text, c.isKey, CMsgWnd::kConfirmOnly);
        EXPECT_EQ(shownText.GetData(), QString(c.shown));
    }
}

// Text set by key is looked up again on ReloadText, so an open window follows the new language.
TEST_F(MsgWndTest, KeyTextFollowsALanguageSwitchWhileOpen) {
    CMsgWnd window;
    ASSERT_TRUE(window.Create(nullptr, "msgwnd", 0, 0, 420, 210));
    window.SetText("msg_cancel", true);
    EXPECT_EQ(window.MessageText().GetData(), QString("Cancel"));
    ASSERT_TRUE(CResourceManager::Instance().LoadLanguage("lan_cn.xml"));
    CResourceManager::Instance().ReloadText();
    EXPECT_EQ(window.MessageText().GetData(), QString::fromUtf8("取消"));
}

// Requests of 100, 0 and -96 fall back to 96, while 120, 192 and 48 are used as given. Width
// scales as 420 * dpi / 96, so 120 gives 525. The other window keeps 144 throughout, so the DPI
// belongs to each window.
TEST_F(MsgWndTest, DpiIsCheckedAndStaysWithItsWindow) {
    CMsgWnd other;
    ASSERT_TRUE(other.Create(nullptr, "msgwnd", 0, 0, 420, 210));
    EXPECT_EQ(other.SetDpi(144), 144);
    struct {
        int asked;
        int used;
    } cases[] = {{100, 96}, {120, 120}, {192, 192}, {0, 96}, {-96, 96}, {48, 48}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        CMsgWnd window;
        ASSERT_TRUE(window.Create(nullptr, "msgwnd", 0, 0, 420, 210));
        window.SetDpi(c.asked);
        EXPECT_EQ(window.Dpi().GetDPI(), c.used);
        EXPECT_EQ(window.width(), 420 * c.used / 96);
        EXPECT_EQ(other.Dpi().GetDPI(), 144);
    }
}

// Only %1 is replaced. %, %s, %n and %x in the translation stay literal, and text without %1 gets
// the number appended after a space. The result must be the same with or without a translator
// widget.
TEST_F(MsgWndTest, FormattedTextTakesTheNumberAndNeverUsesTheTranslationAsFormat) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("lan_test.xml");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(R"(<Language name="t">
  <Text key="plain">Too long by %1 actions</Text>
  <Text key="percent">100% %s %n %x: %1</Text>
  <Text key="none">No placeholder</Text>
</Language>)");
    out.close();
    ASSERT_TRUE(CResourceManager::Instance().LoadLanguage(file));
    QLabel translator;
    struct {
        const char* key;
        int number;
        const char* text;
    } cases[] = {
        {"plain", 12, "Too long by 12 actions"},
        {"percent", 3, "100% %s %n %x: 3"},
        {"none", 5, "No placeholder 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(FormatPromptText(&translator, c.key, c.number).GetData(), QString(c.text));
        EXPECT_EQ(FormatPromptText(nullptr, c.key, c.number).GetData(), QString(c.text));
    }
}

TEST_F(MsgWndTest, OwnerGoneWhileOpenAnswersNo) {
    auto owner = std::make_unique<QWidget>();
    owner->show();
    // The observer destroys the owner while the prompt is open, and the prompt must answer 0.
    SetPromptObserver([&](CMsgWnd&) { owner.reset(); });
    EXPECT_EQ(ShowPrompt(owner.get(), CDuiString(), "message_text_22", 96, true,
                         CMsgWnd::kConfirmAndCancel),
              0);
    EXPECT_EQ(owner, nullptr);
}

// The kind's extension is added unless the path already ends in it. A dot in a folder name does
// not count as an extension, and an empty path stays empty.
TEST(FileDialogs, SavePathsGetTheirKindsExtension) {
    struct {
        QString path;
        FileKind kind;
        QString result;
    } cases[] = {
        {"/tmp/game", FileKind::Profile, "/tmp/game.json"},
        {"/tmp/game.json", FileKind::Profile, "/tmp/game.json"},
        {"/tmp/a.b/m", FileKind::Macro, "/tmp/a.b/m.mac"},
        {"/tmp/s", FileKind::ShootData, "/tmp/s.shoot"},
        {"", FileKind::Profile, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithExtension(c.path, c.kind), c.result) << c.path.toStdString();
}

}  // namespace
}  // namespace ravo
