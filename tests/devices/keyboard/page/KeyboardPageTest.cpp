// The keyboard page built from its layout: key and light buttons bound by name, the settings
// controls, the function pages. With RAVO_PAGE_SCREENSHOT set, the page with a few lit keys is
// saved there as a PNG (see scripts/screenshot_keyboard_page.sh).
#include "devices/keyboard/page/NorvexKeyboardDevice.h"

#include "app/toolkit/ControlOps.h"
#include "app/toolkit/LayoutLoader.h"
#include "app/toolkit/ResourceManager.h"
#include "app/toolkit/WindowUI.h"
#include "panels/DeviceKeyButtonUI.h"
#include "panels/KeyMapControls.h"
#include "tests/devices/keyboard/page/KeyboardPageFixture.h"

#include <QCoreApplication>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace ravo {
namespace {

using KeyboardPageTest = test::KeyboardPageFixture;

// Of the 170 key slots, 87 have a button. Each such button also serves as that key's light, shows
// its light and starts white.
TEST_F(KeyboardPageTest, EveryKeyOfTheBoardIsBoundAsKeyAndLight) {
    int keys = 0;
    for (int n = 0; n < 170; ++n) {
        CDeviceKeyButtonUI* key = device->KeyButton(n);
        if (key != nullptr) {
            ++keys;
            EXPECT_EQ(device->LightButton(n), key) << n;
            EXPECT_TRUE(key->IsLightShown());
            EXPECT_EQ(key->LightColour(), 0xFFFFFFu);
        }
    }
    EXPECT_EQ(keys, 87);
    // Keys of the board are where a tenkeyless board has them: Esc top left, the arrows
    // bottom right, Space the widest key of the bottom row.
    const QRect esc = device->KeyButton(0)->geometry();
    const QRect right = device->KeyButton(115)->geometry();
    const QRect space = device->KeyButton(108)->geometry();
    EXPECT_LT(esc.x(), device->KeyButton(1)->geometry().x());
    EXPECT_GT(right.x(), device->KeyButton(112)->geometry().x());
    EXPECT_GT(right.y(), device->KeyButton(96)->geometry().y());
    EXPECT_GT(space.width(), 5 * esc.width());
    EXPECT_EQ(device->GetKeyLightContainer()->objectName(), "keyboard_device_key_light");
}

// Out-of-range options fall back to option 0: 7 for the repeat delay and -1 for the polling rate
// both read back as 0, and the first delay label then ends in 250ms. In-range values and the
// switch setters read back as set.
TEST_F(KeyboardPageTest, RepeatDelayOptionOutOfRangeSelectsTheFirst) {
    device->SetRepeatDelayOption(2);
    EXPECT_EQ(device->GetRepeatDelayOption(), 2);
    device->SetRepeatDelayOption(7);
    EXPECT_EQ(device->GetRepeatDelayOption(), 0);
    EXPECT_TRUE(ui::GetText(ui::FindControl(device, "repeat_delay_time_label1"))
                    .GetData()
                    .endsWith("250ms"));
    device->SetPollingRateOption(3);
    EXPECT_EQ(device->GetPollingRateOption(), 3);
    device->SetPollingRateOption(-1);
    EXPECT_EQ(device->GetPollingRateOption(), 0);
    device->SetWinLock(1);
    device->SetWasd(0);
    device->SetKey6(1);
    EXPECT_EQ(device->GetWinLock(), 1);
    EXPECT_EQ(device->GetWasd(), 0);
    EXPECT_EQ(device->GetKey6(), 1);
    device->SetRepeatRate(3);
    EXPECT_EQ(device->GetRepeatRate(), 3);
}

// With device kind 1, page 2 shows the second key tab and disables key 110, and page 4 shows the
// fourth function tab. With kind 9, key 110 is enabled again after page 1, and page 4 shows the
// first function tab and the third key tab instead.
TEST_F(KeyboardPageTest, FunctionPageFourDependsOnTheDeviceKind) {
    auto* tabs = ui::FindControlAs<QStackedWidget>(device, "device_function_switch");
    auto* keyTabs = ui::FindControlAs<QStackedWidget>(device, "device_key_function_switch");
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(keyTabs, nullptr);
    device->SetFunctionPage(2);
    EXPECT_EQ(keyTabs->currentIndex(), 1);
    EXPECT_FALSE(device->KeyButton(110)->isEnabled());
    device->SetFunctionPage(4);
    EXPECT_EQ(tabs->currentIndex(), 3);
    EXPECT_EQ(keyTabs->currentIndex(), 1);
    EXPECT_EQ(device->GetFunctionPage(), 4);

    device->SetDeviceKinds(9, 0);
    device->SetFunctionPage(1);
    EXPECT_TRUE(device->KeyButton(110)->isEnabled());
    device->SetFunctionPage(4);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(keyTabs->currentIndex(), 2);
}

TEST_F(KeyboardPageTest, FrameOutputPaintsTheKeysAndMarksRemappedOnes) {
    // Each entry pairs a key number with the colour set on it. Keys 1 to 3 differ only in the
    // fourth member (200, 150, 100).
    const struct {
        int key;
        LightEntry colour;
    } lit[] = {
        {0, {255, 0, 0, 255}},     {44, {0, 255, 0, 255}},    {64, {0, 120, 255, 255}},
        {65, {0, 120, 255, 255}},  {66, {0, 120, 255, 255}},  {108, {255, 0, 255, 255}},
        {96, {255, 200, 0, 255}},  {113, {255, 200, 0, 255}}, {114, {255, 200, 0, 255}},
        {115, {255, 200, 0, 255}}, {1, {255, 90, 0, 200}},    {2, {255, 90, 0, 150}},
        {3, {255, 90, 0, 100}},    {75, {0, 255, 200, 255}},
    };
    // All 126 lights get a dim colour first, so every key is painted; the listed keys then
    // overwrite theirs.
    for (int n = 0; n < 126; ++n) {
        device->SetLight(n, {40, 40, 50, 255});
    }
    for (const auto& l : lit) {
        device->SetLight(l.key, l.colour);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The expected values fix how a LightEntry reaches its button: {255, 0, 0} shows as 0x0000FF,
    // {0, 255, 0} as 0xFF0000, and the fourth member becomes the alpha, 200 for key 1.
    device->OutputFrame();
    EXPECT_EQ(device->KeyButton(0)->LightColour(), 0x0000FFu);
    EXPECT_EQ(device->KeyButton(44)->LightColour(), 0xFF0000u);
    EXPECT_EQ(device->KeyButton(1)->LightAlpha(), 200);

    // Current and default codes start equal for all 126 keys, so only key 57 counts as remapped
    // once it is given a different code. Its tooltip then carries the text id of the new key.
    std::vector<KeyListEntry> keys(126);
    for (int n = 0; n < 126; ++n) {
        const KeyCodeBytes c = KeyboardDefaultCode(n);
        keys[n].current = {static_cast<uint16_t>(n), {c.type, c.p1, c.p2}, 0};
        keys[n].defaults = keys[n].current;
    }
    keys[57].current.code = {0x20, 0x00, 0x04};  // End types A
    device->SetAssignments(keys);
    device->RefreshKeyTexts();
    EXPECT_TRUE(device->KeyButton(57)->IsRemapped());
    EXPECT_FALSE(device->KeyButton(58)->IsRemapped());
    EXPECT_TRUE(device->KeyButton(57)->toolTip().contains("keyboard_key_A"));

    // The screenshot is taken only when the variable names a file. Waiting 50 ms lets pending
    // paint events run before the window is grabbed.
    const QByteArray out = qgetenv("RAVO_PAGE_SCREENSHOT");
    if (!out.isEmpty()) {
        QTest::qWait(50);
        EXPECT_TRUE(window.grab().save(QString::fromLocal8Bit(out)));
    }
}

}  // namespace
}  // namespace ravo
