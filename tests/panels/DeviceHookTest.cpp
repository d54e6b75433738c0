/*
 * Tests key and mouse capture by CDeviceHook. The static translators turn Linux key codes and Qt
 * key events into HookKeyRecord values (virtual key, scan code, extended flag), and hook modes map
 * to the message names the receiver is given. For live hooks, the fixture shows a window with two
 * line edits and gives focus to the first. Each test installs a hook with a mode and a
 * RecordingHookWindow receiver, drives input through QTest, then compares what the widgets
 * received with what the receiver recorded. Installed state and the refusal switch are read
 * through static members, so TearDown removes the hooks and clears the switch after every test.
 */
#include "panels/DeviceHook.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace ravo {
namespace {

// One key report as handed to the receiver, kept for later checks.
struct KeySeen {
    QString message;
    unsigned keyMessage;
    HookKeyRecord key;
};
struct MouseSeen {
    QString message;
    unsigned mouseMessage;
    HookMouseRecord mouse;
};

// Receiver that records every report in arrival order.
class RecordingHookWindow : public IHookWindow {
public:
    void OnHookKeyMessage(const QString& message, unsigned keyMessage, HookKeyRecord key) override {
        keys.push_back({message, keyMessage, key});
        // Lets a test act from inside the handler, for example to remove the hook during delivery.
        if (onKey)
            onKey();
    }
    void OnHookMouseMessage(const QString& message, unsigned mouseMessage,
                            HookMouseRecord mouse) override {
        mice.push_back({message, mouseMessage, mouse});
    }
    std::vector<KeySeen> keys;
    std::vector<MouseSeen> mice;
    std::function<void()> onKey;
};

// A line edit that counts the key events that reach it.
class CountingEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Stays 0 when capture swallows a key before the widget's own keyPressEvent runs.
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        ++presses;
        QLineEdit::keyPressEvent(event);
    }
};

class DeviceHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(200, 100);
        auto* layout = new QVBoxLayout(&window);
        first = new CountingEdit(&window);
        second = new QLineEdit(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        // Showing, activating, focusing and processing events first puts focus on `first` before
        // any key is sent.
        window.show();
        window.activateWindow();
        first->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override {
        hook.RemoveInputHooks();
        CDeviceHook::RefuseInstallForTesting(false);
    }

    QWidget window;
    CountingEdit* first = nullptr;
    QLineEdit* second = nullptr;
    CDeviceHook hook;
    RecordingHookWindow target;
};

TEST(HookTranslation, LinuxKeyCodesGiveScanCodeFlagAndVirtualKey) {
    struct Case {
        unsigned linuxCode;
        uint32_t vk;
        uint32_t scan;
        bool extended;
    };
    // Some scan codes repeat and differ only by the extended flag. Left and right Ctrl both give
    // 0x1D, and Pause and Num Lock both give 0x45.
    const Case cases[] = {
        {30, 0x41, 0x1E, false},   // A
        {1, 0x1B, 0x01, false},    // Esc
        {29, 0xA2, 0x1D, false},   // left Ctrl
        {97, 0xA3, 0x1D, true},    // right Ctrl
        {54, 0xA1, 0x36, true},    // right Shift is reported extended
        {100, 0xA5, 0x38, true},   // right Alt
        {125, 0x5B, 0x5B, true},   // left Windows
        {119, 0x13, 0x45, false},  // Pause
        {69, 0x90, 0x45, true},    // Num Lock
        {96, 0x101, 0x1C, true},   // keypad Enter
        {106, 0x27, 0x4D, true},   // Right arrow
        {87, 0x7A, 0x57, false},   // F11
        {115, 0xAF, 0x30, true},   // Volume Up
    };
    for (const Case& c : cases) {
        HookKeyRecord r;
        ASSERT_TRUE(TranslateLinuxKeyCode(c.linuxCode, r)) << c.linuxCode;
        EXPECT_EQ(r.vkCode, c.vk) << c.linuxCode;
        EXPECT_EQ(r.scanCode, c.scan) << c.linuxCode;
        EXPECT_EQ(r.Extended(), c.extended) << c.linuxCode;
    }
    HookKeyRecord r;
    // Codes 0 and 240 have no translation, and the call reports failure.
    EXPECT_FALSE(TranslateLinuxKeyCode(0, r));
    EXPECT_FALSE(TranslateLinuxKeyCode(240, r));
}

TEST(HookTranslation, NativeCodeWinsOverTheQtKey) {
    // X11 and Wayland: native code = Linux code + 8. A French layout's "A" key sends Qt Key_Q.
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, 30 + 8, 0, 0);
    HookKeyRecord r;
    ASSERT_TRUE(TranslateKeyEvent(event, r));
    EXPECT_EQ(r.scanCode, 0x1Eu);
    QKeyEvent padEnter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(TranslateKeyEvent(padEnter, r));
    EXPECT_EQ(r.scanCode, 0x1Cu);
    EXPECT_TRUE(r.Extended());
    // Without a native code or a known Qt key there is nothing to translate.
    QKeyEvent unknown(QEvent::KeyPress, Qt::Key_Hyper_L, Qt::NoModifier);
    EXPECT_FALSE(TranslateKeyEvent(unknown, r));
}

TEST(HookModes, MessageNamesFollowTheMode) {
    struct Case {
        int mode;
        const char* key;
        const char* mouse;
    };
    // Mode 3 combines modes 1 and 2 and gets no names. Modes 1 and 2 have no mouse name, and for
    // 256 and 1024 only the key name is set.
    const Case cases[] = {
        {1, "WM_HOOK_KEY_SINGLEKEY_MSG", ""},
        {2, "WM_HOOK_KEY_HITKEY_MSG", ""},
        {4, "WM_HOOK_KEY_KBMACRO_MSG", "WM_HOOK_KEY_MSMACRO_MSG"},
        {8, "WM_HOOK_KEY_KBMACROPREVIOUS_MSG", "WM_HOOK_KEY_MSMACROPREVIOUS_MSG"},
        {16, "WM_HOOK_KEY_KBMACROLATER_MSG", "WM_HOOK_KEY_MSMACROLATER_MSG"},
        {32, "WM_HOOK_KEY_KBMACROSINGLE_MSG", "WM_HOOK_KEY_MSMACROSINGLE_MSG"},
        {256, "WM_HOOK_MOU_SINGLEKEY_MSG", ""},
        {1024, "WM_HOOK_MOU_KBMACRO_MSG", ""},
        {3, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyMessageNameOfMode(c.mode), QString::fromLatin1(c.key)) << c.mode;
        EXPECT_EQ(MouseMessageNameOfMode(c.mode), QString::fromLatin1(c.mouse)) << c.mode;
    }
}

TEST_F(DeviceHookTest, CapturedKeysReachNoWidgetAndAreReportedOnce) {
    // Each keyClick gives a down and an up, so three keys make six reports. Report 4 is the Escape
    // press, with scan code 0x01.
    ASSERT_EQ(hook.InstallInputHooks(hookmode::kSingleKey, &target, true, true), 1);
    QTest::keyClick(first, Qt::Key_A);
    QTest::keyClick(first, Qt::Key_Tab);
    QTest::keyClick(first, Qt::Key_Escape);
    EXPECT_EQ(first->text(), QString());
    EXPECT_EQ(first->presses, 0);
    // Tab is swallowed too, so focus does not move to `second`.
    EXPECT_TRUE(first->hasFocus()) << "Tab must not move the focus while capturing";
    ASSERT_EQ(target.keys.size(), 6u);
    EXPECT_EQ(target.keys[0].message, QStringLiteral("WM_HOOK_KEY_SINGLEKEY_MSG"));
    EXPECT_EQ(target.keys[0].keyMessage, kHookKeyDown);
    EXPECT_EQ(target.keys[0].key.vkCode, 0x41u);
    EXPECT_EQ(target.keys[1].keyMessage, kHookKeyUp);
    EXPECT_EQ(target.keys[4].key.scanCode, 0x01u);
}

TEST_F(DeviceHookTest, LockKeysAreReportedAndStillDelivered) {
    ASSERT_EQ(hook.InstallInputHooks(hookmode::kSingleKey, &target, true, true), 1);
    // Caps Lock is reported once and still reaches the widget, so the lock state follows the
    // keyboard.
    QTest::keyPress(first, Qt::Key_CapsLock);
    EXPECT_EQ(first->presses, 1);
    ASSERT_EQ(target.keys.size(), 1u);
    EXPECT_EQ(target.keys[0].key.vkCode, 0x14u);
}

TEST_F(DeviceHookTest, AltKeysAreSystemKeys) {
    ASSERT_EQ(hook.InstallInputHooks(hookmode::kSingleKey, &target, true, true), 1);
    // Alt down, X down, X up, Alt up.
    QTest::keyClick(first, Qt::Key_X, Qt::AltModifier);
    // Alt down (0xA4), X down, X up, Alt up. X is reported as a system key while Alt is held.
    ASSERT_EQ(target.keys.size(), 4u);
    EXPECT_EQ(target.keys[0].key.vkCode, 0xA4u);
    EXPECT_EQ(target.keys[1].key.vkCode, 0x58u);
    EXPECT_EQ(target.keys[1].keyMessage, kHookSysKeyDown);
    EXPECT_EQ(target.keys[2].keyMessage, kHookSysKeyUp);
    // A system key down counts as a press and a system key up does not.
    EXPECT_TRUE(IsHookKeyPress(target.keys[1].keyMessage));
    EXPECT_FALSE(IsHookKeyPress(target.keys[2].keyMessage));
    target.keys.clear();
    // Once Alt is released, X is reported again as an ordinary key.
    QTest::keyClick(first, Qt::Key_X);
    ASSERT_EQ(target.keys.size(), 2u);
    EXPECT_EQ(target.keys[0].keyMessage, kHookKeyDown);
}

TEST_F(DeviceHookTest, ModesWithoutAKeyMessageStillSwallowKeys) {
    for (int mode : {hookmode::kHitKey, 3}) {
        target.keys.clear();
        ASSERT_EQ(hook.InstallInputHooks(mode, &target, true, true), 1);
        QTest::keyClick(first, Qt::Key_B);
        EXPECT_EQ(first->text(), QString()) << mode;
        // Hit-key mode reports under its own name. Mode 3 has no key message name, so nothing is
        // reported, yet the key is still swallowed.
        const size_t expected = mode == hookmode::kHitKey ? 2u : 0u;
        ASSERT_EQ(target.keys.size(), expected) << mode;
        if (expected) {
            EXPECT_EQ(target.keys[0].message, QStringLiteral("WM_HOOK_KEY_HITKEY_MSG"));
        }
    }
}

TEST_F(DeviceHookTest, RemovingRestoresInput) {
    ASSERT_EQ(hook.InstallInputHooks(hookmode::kSingleKey, &target, true, true), 1);
    EXPECT_TRUE(CDeviceHook::KeyHookInstalled());
    EXPECT_EQ(hook.RemoveInputHooks(), 1);
    EXPECT_FALSE(CDeviceHook::KeyHookInstalled());
    // The count is how many hooks were taken out.
    EXPECT_EQ(hook.RemoveInputHooks(), 0) << "removing again finds nothing installed";
    QTest::keyClicks(first, "a");
    EXPECT_EQ(first->text(), QStringLiteral("a"));
    EXPECT_TRUE(target.keys.empty());
}

TEST_F(DeviceHookTest, ARefusedInstallChangesNothing) {
    ASSERT_EQ(hook.InstallInputHooks(hookmode::kMacro, &target, true, true), 1);
    hook.RemoveInputHooks();
    CDeviceHook::RefuseInstallForTesting(true);
    // Refusal returns 0 and leaves the installed state and the previous mode unchanged. Input
    // reaches the widget again.
    EXPECT_EQ(hook.InstallInputHooks(hookmode::kSingleKey, &target, true, true), 0);
    EXPECT_FALSE(CDeviceHook::KeyHookInstalled());
    EXPECT_FALSE(CDeviceHook::MouseHookInstalled());
    EXPECT_EQ(CDeviceHook::CurrentMode(), hookmode::kMacro) << "the mode stays as it was";
    QTest::keyClicks(first, "a");
    EXPECT_EQ(first->text(), QStringLiteral("a"));
}

TEST_F(DeviceHookTest, TheReceiverMayRemoveTheHookFromItsHandler) {
    ASSERT_EQ(hook.InstallInputHooks(hookmode::kSingleKey, &target, true, true), 1);
    // The hook is removed while the A press is being reported, so the A release is not reported.
    // The later "b" reaches the widget as normal.
    target.onKey = [this] { hook.RemoveInputHooks(); };
    QTest::keyClick(first, Qt::Key_A);
    EXPECT_EQ(target.keys.size(), 1u) << "the release comes after the removal";
    QTest::keyClicks(first, "b");
    EXPECT_EQ(first->text(), QStringLiteral("b"));
}

TEST_F(DeviceHookTest, MouseButtonsAreReportedInRecordingModesAndStillDelivered) {
    ASSERT_EQ(hook.InstallInputHooks(hookmode::kMacroLater, &target, true, true), 1);
    QTest::mouseClick(second, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseClick(second, Qt::BackButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(second->hasFocus()) << "the click still reached the field";
    // Two clicks give a down and an up each. The coordinates are global, not relative to the
    // widget.
    ASSERT_EQ(target.mice.size(), 4u);
    EXPECT_EQ(target.mice[0].message, QStringLiteral("WM_HOOK_KEY_MSMACROLATER_MSG"));
    EXPECT_EQ(target.mice[0].mouseMessage, kHookLeftDown);
    EXPECT_EQ(target.mice[1].mouseMessage, kHookLeftUp);
    EXPECT_EQ(target.mice[2].mouseMessage, kHookExtraDown);
    // The back button is reported as extra button 1.
    EXPECT_EQ(target.mice[2].mouse.ExtraButton(), 1);
    const QPoint global = second->mapToGlobal(QPoint(5, 5));
    EXPECT_EQ(target.mice[0].mouse.x, global.x());
    EXPECT_EQ(target.mice[0].mouse.y, global.y());

    target.mice.clear();
    // Installing over an active hook with a new mode also returns 1, and single-key mode reports
    // no mouse buttons.
    ASSERT_EQ(hook.InstallInputHooks(hookmode::kSingleKey, &target, true, true), 1);
    QTest::mouseClick(second, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(target.mice.empty()) << "key capture reports no mouse buttons";
}

}  // namespace
}  // namespace ravo
