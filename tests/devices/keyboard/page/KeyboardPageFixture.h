/*
 * Builds a keyboard page from its layout file inside a hidden window before each test, with no
 * device behind it. SetUp sets the skin resource path, lets the loader turn the one custom element
 * into a CNorvexKeyboardDevice, and then sizes, configures and builds the page. Any failure stops
 * the test in SetUp.
 */
#pragma once

// A keyboard page built from its layout in a window of its own, not shown: the key and light
// buttons bound by name, no device behind it.
#include "app/toolkit/LayoutLoader.h"
#include "app/toolkit/ResourceManager.h"
#include "app/toolkit/WindowUI.h"
#include "devices/keyboard/page/NorvexKeyboardDevice.h"
#include "panels/KeyMapControls.h"
#include "tests/support/TempXdgDirs.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace ravo::test {

class KeyboardPageFixture : public ::testing::Test {
protected:
    class PageWindow : public CWindowUI {
    public:
        CDuiString GetSkinFile() const override { return ""; }
        void Notify(TNotifyUI&) override {}
    };

    void SetUp() override {
        RegisterKeyMapControls();
        CResourceManager::Instance().SetResourcePath(QCoreApplication::applicationDirPath() +
                                                     "/skin/");
        QString error;
        // The factory creates only the keyboard device element and returns null for any other
        // class name. If the load yields no device, the assertion below fails with the loader's
        // error text.
        QWidget* root = CLayoutLoader::Load(
            "XML\\DeviceXml\\keyboarddevice.xml", &window,
            [](const CDuiString& cls, QWidget* parent) -> QWidget* {
                if (cls == "NorvexKeyboardDevice") {
                    return new CNorvexKeyboardDevice(parent);
                }
                return nullptr;
            },
            &error);
        device = dynamic_cast<CNorvexKeyboardDevice*>(root);
        ASSERT_NE(device, nullptr) << error.toStdString();
        window.resize(device->size());
        device->SetPageLayout("XML\\DeviceXml\\keyboarddevice.xml");
        device->SetKeyCount(170);
        device->SetLightCount(170);
        device->SetFolderName("keyboard");
        device->SetDeviceKinds(1, 0);
        ASSERT_EQ(device->BuildPage(), 1);
    }

    TempXdgDirs xdg;
    PageWindow window;
    CNorvexKeyboardDevice* device = nullptr;
};

}  // namespace ravo::test
