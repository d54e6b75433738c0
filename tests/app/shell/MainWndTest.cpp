// ctest-labels: threads
#include "app/shell/DpiLayout.h"
#include "app/toolkit/ControlOps.h"
#include "tests/app/shell/MainWndFixture.h"
#include "virtualbus/KeyboardInterfaces.h"
#include "virtualbus/VirtualHidBus.h"
#include "virtualbus/VirtualKeyboard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace ravo {
namespace {

using virt::VirtualKeyboard;

using MainWndTest = test::MainWndFixture;

TEST_F(MainWndTest, HiddenUntilTheFirstScanThenShownWithTheNoDevicePanel) {
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->WasShown());
    WaitShown();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(ui::IsVisible(Find("No_device_Link")));
    EXPECT_FALSE(ui::IsVisible(Find("device_page_area")));
    EXPECT_NE(window->Workers().At(WorkerSlots::kWatcherSlot), nullptr);
}

TEST_F(MainWndTest, ActivationMessageBringsTheWindowBack) {
    WaitShown();
    window->hide();
    // What a second start of the program sends.
    window->HandleCustomMessage(Messages().InstanceMessage, 0, 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
}

// Every way of closing the window keeps the program running and the window reachable: hidden
// to the tray, or minimised where the desktop has none.
TEST_F(MainWndTest, EveryCloseHidesToTheTrayOrMinimisesWithoutOne) {
    WaitShown();
    const std::pair<const char*, std::function<void()>> closes[] = {
        {"closebtn", [&] { Click("closebtn"); }},
        {"window manager", [&] { window->close(); }},
        {"nodevice_ok_btn", [&] { Click("nodevice_ok_btn"); }},
    };
    for (int tray : {1, 0}) {
        CTrayIcon::OverrideAvailability(tray);
        for (const auto& [how, close] : closes) {
            close();
            if (tray)
                EXPECT_FALSE(window->isVisible()) << how;
            else
                EXPECT_TRUE(window->isVisible() && window->isMinimized()) << how;
            EXPECT_NE(window->Workers().At(WorkerSlots::kWatcherSlot), nullptr) << how;
            // The tray's left click (or a second start) brings it back.
            window->HandleCustomMessage(kUmTrayNotify, 0, CTrayIcon::kLeftButtonUp);
            ASSERT_TRUE(window->isVisible()) << how;
            EXPECT_FALSE(window->isMinimized()) << how;
        }
    }
    CTrayIcon::OverrideAvailability(-1);
}

TEST_F(MainWndTest, DeviceNoticeShowsTheTranslatedTextForAWhile) {
    WaitShown();
    EXPECT_TRUE(window->NoticeText().isEmpty());
    window->ShowDeviceNotice(kNoticeDeviceWriteFailed);
    const QString shown = window->NoticeText();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_NE(shown, QString(kNoticeDeviceWriteFailed));  // the language's text, not the key
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->NoticeText().isEmpty(); },
                                CMainWnd::kNoticeMs + 2000));
}

TEST_F(MainWndTest, ExitEndsWithEveryThreadStoppedInTime) {
    WaitShown();
    QElapsedTimer timer;
    timer.start();
    window->OnMenuCommand("exit");
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(window->Workers().At(WorkerSlots::kWatcherSlot), nullptr);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWndTest, LightControlSwitchAndMessage) {
    WaitShown();
    EXPECT_EQ(window->LightControlStatusValue(), 1);
    Click("control_light_status");
    EXPECT_EQ(window->LightControlStatusValue(), 0);
    EXPECT_EQ(ui::GetResourceKey(Find("control_light_status")).GetData(), "control_light_off");
    window->HandleCustomMessage(Messages().LightControlSetMessage, 1, 1);
    EXPECT_EQ(window->LightControlStatusValue(), 1);
    EXPECT_EQ(ui::GetResourceKey(Find("control_light_status")).GetData(), "control_light_on");
    window->HandleCustomMessage(Messages().LightControlSetMessage, 2, 0);
    EXPECT_EQ(window->LightControlStatusValue(), 1);
}

TEST_F(MainWndTest, WhileAsleepMessagesAreIgnoredAndSlotReportsHeld) {
    WaitShown();
    window->HandleCustomMessage(kWmPowerBroadcast, kPowerSuspend, 0);
    EXPECT_FALSE(CMainWnd::IsAwake());
    // The watcher has claimed the slot already: the report is kept for waking (MainWndSleepTest).
    EXPECT_TRUE(window->HandleCustomMessage(kUmDeviceArrived, 0, 0));
    EXPECT_FALSE(window->HandleCustomMessage(kUmTrayNotify, 0, CTrayIcon::kLeftButtonUp));
    window->HandleCustomMessage(kWmPowerBroadcast, kPowerResumeAutomatic, 0);
    EXPECT_TRUE(CMainWnd::IsAwake());
    EXPECT_TRUE(window->HandleCustomMessage(kUmLinkMode, 99, 1));
}

TEST_F(MainWndTest, LayoutScaleAndFonts) {
    WaitShown();
    // Whatever the monitor, the window keeps its designed size (as far as the screen allows);
    // Qt scales the whole interface for the screen's density.
    window->resize(1700, 1100);
    window->ApplyDpiLayout();
    const QSize designed = QSize(kMainWindowWidth, kMainWindowHeight)
                               .boundedTo(window->screen()->availableGeometry().size());
    EXPECT_EQ(window->size(), designed);
    EXPECT_EQ(window->Dpi(), 96);
    EXPECT_EQ(window->Fonts().size(), 15u);
    EXPECT_TRUE(window->Fonts().at(50).bold());
}

}  // namespace
}  // namespace ravo
