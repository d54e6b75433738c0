#pragma once

// The main window with the virtual keyboard plugged by cable and its page shown after the first
// contact (key tables, profile and light record read). Controls of the page are driven by name.

#include "app/devicelist/DeviceOptionUI.h"
#include "app/toolkit/ControlOps.h"
#include "devices/keyboard/page/NorvexKeyboardDevice.h"
#include "tests/app/shell/MainWndFixture.h"
#include "virtualbus/KeyboardInterfaces.h"
#include "virtualbus/VirtualKeyboard.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>

#include <functional>

namespace ravo::test {

class KeyboardPageFixture : public MainWndFixture {
protected:
    void SetUp() override {
        MainWndFixture::SetUp();
        if (HasFatalFailure())
            return;
        memory = std::make_shared<virt::VirtualKeyboardMemory>();
        firmware =
            std::make_shared<virt::VirtualKeyboard>(virt::VirtualKeyboard::Link::Cable, memory);
        WaitShown();
        if (HasFatalFailure())
            return;
        PlugKeyboard();
    }

    void TearDown() override {
        if (plugged)
            bus->Unplug(plugged);
        plugged.reset();
        MainWndFixture::TearDown();
    }

    void PlugKeyboard() {
        plugged = bus->Plug(virt::KeyboardCableInterfaces(), firmware);
        ASSERT_TRUE(WaitFor([&] { return Keyboard() != nullptr && Keyboard()->isVisible(); }));
        // First contact done: the profile's key list is loaded and the light thread runs.
        ASSERT_TRUE(WaitFor([&] { return !Keyboard()->GetAssignments().empty(); }));
    }

    CNorvexKeyboardDevice* Keyboard() const {
        for (int i = 0; i < window->Devices().ItemCount(); ++i) {
            auto* item = dynamic_cast<CDeviceOptionUI*>(window->Devices().ItemAt(i));
            if (item != nullptr && item->DeviceType() == 1 && item->ItemVisible())
                return dynamic_cast<CNorvexKeyboardDevice*>(item->DeviceObject());
        }
        return nullptr;
    }

    // A control of the keyboard's page.
    QWidget* Control(const char* name) const {
        return Keyboard() != nullptr ? ui::FindControl(Keyboard(), name) : nullptr;
    }
    template <class T>
    T* ControlAs(const char* name) const {
        return qobject_cast<T*>(Control(name));
    }

    // As a user does it: choose, click, type and leave the field.
    void ClickControl(const char* name) {
        auto* button = ControlAs<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
    }
    void ChooseItem(const char* combo, int index) {
        auto* box = ControlAs<QComboBox>(combo);
        ASSERT_NE(box, nullptr) << combo;
        ASSERT_LT(index, box->count()) << combo;
        box->setCurrentIndex(index);
    }
    void TypeAndLeave(const char* field, const QString& text) {
        auto* edit = ControlAs<QLineEdit>(field);
        ASSERT_NE(edit, nullptr) << field;
        edit->setText(text);
        ui::SendNotify(edit, "killfocus");
    }

    std::shared_ptr<virt::VirtualKeyboardMemory> memory;
    std::shared_ptr<virt::VirtualKeyboard> firmware;
    std::shared_ptr<virt::VirtualDevice> plugged;
};

}  // namespace ravo::test
