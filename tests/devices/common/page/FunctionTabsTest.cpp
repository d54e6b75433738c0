// ctest-labels: threads
// The function tabs of the keyboard page switch the page's panels as the user clicks them.
#include "panels/DeviceKeyButtonUI.h"
#include "tests/app/shell/KeyboardPageFixture.h"

namespace ravo {
namespace {

class FunctionTabsTest : public test::KeyboardPageFixture {};

TEST_F(FunctionTabsTest, EachTabShowsItsPanelsAndTheLightingTabComesFirst) {
    auto* functions = ControlAs<QStackedWidget>("device_function_switch");
    auto* keyFunctions = ControlAs<QStackedWidget>("device_key_function_switch");
    ASSERT_NE(functions, nullptr);
    ASSERT_NE(keyFunctions, nullptr);
    // The page opens on the lighting tab.
    EXPECT_TRUE(ui::IsSelected(Control("deng_Op_tab")));
    EXPECT_EQ(functions->currentIndex(), 0);
    EXPECT_EQ(keyFunctions->currentIndex(), 0);
    EXPECT_EQ(window->CurrentDevice()->Page(), Keyboard());

    // Clicked in this order; the key function tabs keep their page where a tab leaves them.
    const struct {
        const char* tab;
        int page;
        int functionTab;
        int keyFunctionTab;
        bool fnEnabled;
    } steps[] = {
        {"key_Op_tab", 2, 0, 1, false},    {"macro_Op_tab", 3, 1, 1, false},
        {"system_Op_tab", 4, 3, 1, false}, {"deng_Op_tab", 1, 0, 0, true},
        {"system_Op_tab", 4, 3, 0, true},  {"key_Op_tab", 2, 0, 1, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.tab);
        ClickControl(step.tab);
        EXPECT_TRUE(WaitFor([&] { return Keyboard()->GetFunctionPage() == step.page; }));
        EXPECT_EQ(functions->currentIndex(), step.functionTab);
        EXPECT_EQ(keyFunctions->currentIndex(), step.keyFunctionTab);
        EXPECT_EQ(Keyboard()->KeyButton(110)->isEnabled(), step.fnEnabled);
        // One tab is selected at a time.
        for (const char* other : {"deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab"})
            EXPECT_EQ(ui::IsSelected(Control(other)), QByteArray(other) == step.tab) << other;
    }
}

TEST_F(FunctionTabsTest, TheKeyboardPageOffersOnlyItsOwnTabs) {
    for (const char* shown : {"deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab"})
        EXPECT_TRUE(Control(shown) != nullptr && Control(shown)->isVisible()) << shown;
    for (const char* hidden :
         {"cursor_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"})
        EXPECT_TRUE(Control(hidden) != nullptr && !Control(hidden)->isVisible()) << hidden;
}

}  // namespace
}  // namespace ravo
