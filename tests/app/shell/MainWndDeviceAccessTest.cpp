// The main window with a keyboard whose interfaces refuse to open: the no-device panel says
// which device and why instead of only "no device"; once it opens, the text goes.
#include "app/toolkit/ControlOps.h"
#include "tests/app/shell/MainWndFixture.h"
#include "virtualbus/KeyboardInterfaces.h"

#include <QLabel>

namespace ravo {
namespace {

class MainWndDeviceAccessTest : public test::MainWndFixture {
protected:
    void SetUp() override {
        // The faults are set before the window's watcher can see the keyboard.
        bus = virt::VirtualHidBus::Create();
        keyboard = bus->Plug(virt::KeyboardCableInterfaces(), nullptr);
        for (size_t i = 0; i < keyboard->InterfaceCount(); ++i)
            keyboard->SetFault(i, virt::InterfaceFault::NoReadAccess);
        HidBus::Instance().SetBackends({bus});
        window = std::make_unique<CMainWnd>();
        window->HandleCustomMessage(kWmPowerBroadcast, kPowerResumeAutomatic, 0);
        QString error;
        ASSERT_TRUE(window->Create(nullptr, kProductTitle, 0, 0, CMainWnd::kWidth,
                                   CMainWnd::kHeight, &error))
            << error.toStdString();
    }
    QString AccessText() const {
        auto* label = qobject_cast<QLabel*>(Find("nodevice_access"));
        return label != nullptr && ui::IsVisible(label) ? label->text() : QString();
    }

    std::shared_ptr<virt::VirtualDevice> keyboard;
};

TEST_F(MainWndDeviceAccessTest, ARefusingKeyboardIsNamedUntilItOpens) {
    WaitShown();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !AccessText().isEmpty(); }, 5000));
    // One line per refusing interface, in the current language, naming device and interface.
    const auto text = [](const char* key) {
        return QString(CResourceManager::Instance().GetText(key).GetData());
    };
    const QString commandLine =
        text("nodevice_refused")
            .arg(text("kb_device_name_text"),
                 QString::fromStdString(keyboard->Path(virt::kKeyboardCommandInterface)),
                 "the device refuses to be opened");
    EXPECT_TRUE(AccessText().split('\n').contains(commandLine)) << AccessText().toStdString();
    EXPECT_FALSE(AccessText().contains("sudo"));  // not a matter of access rights
    EXPECT_FALSE(ui::IsVisible(Find("nodevice_text")));
    EXPECT_TRUE(ui::IsVisible(Find("No_device_Link")));

    for (size_t i = 0; i < keyboard->InterfaceCount(); ++i)
        keyboard->SetFault(i, virt::InterfaceFault::None);
    EXPECT_TRUE(QTest::qWaitFor([&] { return AccessText().isEmpty(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ui::IsVisible(Find("No_device_Link")); }, 5000));
}

}  // namespace
}  // namespace ravo
