/*
 * Provides a gtest fixture that builds the main window on a new, empty virtual HID bus for each
 * test and destroys it afterwards. Resources, control classes and program messages are set up once
 * per suite, before any window exists. For each test, the new bus is installed as the only HID
 * backend, the window is sent a power-resume message and is then created at its fixed size. The
 * helpers find controls by name, click buttons, wait on conditions while the event loop runs, and
 * pick device-list items and the current device page.
 */
#pragma once

// The main window on an empty virtual HID bus, hidden until its first scan as the program
// starts it; its layout and control classes come from the skin beside the test program.

#include "app/devicelist/DeviceOptionUI.h"
#include "app/shell/ControlClasses.h"
#include "app/shell/MainMessages.h"
#include "app/shell/MainWnd.h"
#include "app/shell/RegisteredMessages.h"
#include "app/toolkit/ControlFactory.h"
#include "app/toolkit/ResourceManager.h"
#include "device/hid/HidBus.h"
#include "virtualbus/VirtualHidBus.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ravo::test {

class MainWndFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CResourceManager& resources = CResourceManager::Instance();
        resources.SetResourcePath(QCoreApplication::applicationDirPath() + "/skin/");
        // This must succeed before any window is created, because each window's controls are
        // looked up in the layout that res.xml loads.
        ASSERT_TRUE(resources.LoadResource("res.xml"));
        RegisterControlClasses(CControlFactory::Instance());
        RegisterProgramMessages();
    }

    void SetUp() override {
        bus = virt::VirtualHidBus::Create();
        HidBus::Instance().SetBackends({bus});
        window = std::make_unique<CMainWnd>();
        window->HandleCustomMessage(kWmPowerBroadcast, kPowerResumeAutomatic, 0);
        QString error;
        ASSERT_TRUE(window->Create(nullptr, kProductTitle, 0, 0, CMainWnd::kWidth,
                                   CMainWnd::kHeight, &error))
            << error.toStdString();
    }

    void TearDown() override {
        // The window is destroyed first, while the backend it used is still installed, and only
        // then is the bus removed.
        window.reset();
        HidBus::Instance().SetBackends({});
    }

    QWidget* Find(const char* name) const { return window->FindControl(name); }
    void WaitShown() {
        // An ASSERT in a void helper returns only from the helper, so a caller that must stop on
        // failure checks HasFatalFailure afterwards.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->WasShown(); }, 5000));
    }
    void Click(const char* name) {
        auto* button = qobject_cast<QAbstractButton*>(Find(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    static bool WaitFor(const std::function<bool()>& condition, int ms = 5000) {
        return QTest::qWaitFor(condition, ms);
    }
    // The device list's first item for this device type, or null.
    CDeviceOptionUI* ItemOfType(int type) const {
        // Items are searched in list order and the first match is returned; items that are not
        // CDeviceOptionUI are skipped.
        for (int i = 0; i < window->Devices().ItemCount(); ++i) {
            auto* item = dynamic_cast<CDeviceOptionUI*>(window->Devices().ItemAt(i));
            if (item != nullptr && item->DeviceType() == type)
                return item;
        }
        return nullptr;
    }
    void SelectItem(CDeviceOptionUI* item) {
        ASSERT_NE(item, nullptr);
        item->SelectButton()->click();
        // Processing events lets the window handle what the click posted before the caller
        // inspects the selection or the page.
        QCoreApplication::processEvents();
    }
    QWidget* CurrentPage() const {
        auto* pages = qobject_cast<QStackedWidget*>(Find("device_switch"));
        return pages ? pages->currentWidget() : nullptr;
    }

    std::shared_ptr<virt::VirtualHidBus> bus;
    std::unique_ptr<CMainWnd> window;
};

}  // namespace ravo::test
