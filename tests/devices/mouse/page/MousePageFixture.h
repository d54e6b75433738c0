#pragma once

// The main window with the virtual mouse plugged by the case's link (cable or receiver) and
// its page shown; each case starts from the shipped mouse profile.

#include "app/devicelist/DeviceOptionUI.h"
#include "app/toolkit/ControlOps.h"
#include "devices/mouse/page/NorvexMouseDevice.h"
#include "tests/app/shell/MainWndFixture.h"
#include "virtualbus/VirtualMouse.h"

#include <QLineEdit>

#include <functional>
#include <vector>

namespace ravo::test {

class MousePageFixture : public MainWndFixture,
                         public ::testing::WithParamInterface<virt::VirtualMouse::Link> {
protected:
    void SetUp() override {
        MainWndFixture::SetUp();
        if (HasFatalFailure())
            return;
        WaitShown();
    }
    void TearDown() override {
        if (mousePlugged)
            bus->Unplug(mousePlugged);
        mousePlugged.reset();
        MainWndFixture::TearDown();
    }

    bool ByReceiver() const { return GetParam() == virt::VirtualMouse::Link::Receiver; }

    // Plugs a mouse over `memory` and waits until its page knows the sensor.
    void PlugMouse(std::shared_ptr<virt::VirtualMouseMemory> mouseMemory) {
        memory = std::move(mouseMemory);
        firmware = std::make_shared<virt::VirtualMouse>(GetParam(), memory);
        mousePlugged =
            bus->Plug(ByReceiver() ? virt::MouseReceiverInterfaces() : virt::MouseCableInterfaces(),
                      firmware);
        ASSERT_TRUE(WaitFor([&] { return Mouse() != nullptr && Mouse()->Link().IsOpen(); }));
        ASSERT_TRUE(WaitFor([&] { return Mouse()->Sensor().Known(); }));
        ASSERT_TRUE(WaitFor([&] { return MouseItem()->ItemVisible(); }));
        SelectItem(MouseItem());
        // The user folder lives as long as the test program.
        ASSERT_TRUE(Mouse()->RestoreDefaultProfile());
    }

    CDeviceOptionUI* MouseItem() const { return ItemOfType(2); }
    CNorvexMouseDevice* Mouse() const {
        CDeviceOptionUI* item = MouseItem();
        return item ? dynamic_cast<CNorvexMouseDevice*>(item->DeviceObject()) : nullptr;
    }
    QWidget* Control(const QString& name) const {
        return Mouse() ? ui::FindControl(Mouse(), name) : nullptr;
    }
    template <class T>
    T* ControlAs(const QString& name) const {
        return qobject_cast<T*>(Control(name));
    }
    void TypeAndLeave(const QString& field, const QString& text) {
        auto* edit = ControlAs<QLineEdit>(field);
        ASSERT_NE(edit, nullptr) << field.toStdString();
        edit->setText(text);
        ui::SendNotify(edit, "killfocus");
    }
    // The requests the mouse took with this command code.
    std::vector<virt::VirtualMouse::Request> Requests(uint8_t code) const {
        std::vector<virt::VirtualMouse::Request> found;
        for (const auto& r : firmware->Requests())
            if (r.report[3] == code)
                found.push_back(r);
        return found;
    }

    std::shared_ptr<virt::VirtualMouseMemory> memory;
    std::shared_ptr<virt::VirtualMouse> firmware;
    std::shared_ptr<virt::VirtualDevice> mousePlugged;
};

}  // namespace ravo::test
