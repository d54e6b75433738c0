/*
 * Test fixture that points the program at an audio library, clears the headset's user folder, and
 * answers every prompt by recording its text and clicking its confirm button, then starts the main
 * window, plugs a virtual headset on the bus and opens its page. Tests reach the device through
 * its device-list item, drive its controls by object name as a user would, and check what was
 * saved through Section or ProfileBytes. TearDown unplugs the headset before the window goes and
 * removes the prompt observer.
 */
#pragma once

// The main window with the virtual headset plugged and its page shown, its audio library the
// in-memory build (or the file RAVO_TKL_AUDIO_LIB names before SetUp). Each test starts from
// the shipped headset profile.

#include "app/devicelist/DeviceOptionUI.h"
#include "app/toolkit/ControlOps.h"
#include "devices/headset/page/NorvexVA6533Device.h"
#include "panels/MsgWnd.h"
#include "profile/DataFolders.h"
#include "profile/JsonFiles.h"
#include "tests/app/shell/MainWndFixture.h"
#include "tests/support/MemoryAudioLibrary.h"
#include "virtualbus/VirtualHeadset.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSlider>

#include <functional>

namespace ravo::test {

class HeadsetPageFixture : public MainWndFixture {
protected:
    // Subclasses override this to load a different library; SetUp reads it before the window
    // starts.
    virtual QString AudioLibrary() const { return MemoryAudioLibrary::Path(); }

    void SetUp() override {
        // Set before MainWndFixture::SetUp, so the program finds this library path when it starts.
        qputenv("RAVO_TKL_AUDIO_LIB", AudioLibrary().toLocal8Bit());
        // removeRecursively also returns true when the folder does not exist, so a first run
        // passes this assertion.
        ASSERT_TRUE(QDir(DeviceUserFolder("HD")).removeRecursively());
        // Only the in-memory build has state to reset; with another library this step is skipped.
        if (audio.Ready()) {
            audio.Reset();
            audio.SetFailing(false);
        }
        // Installed before the window starts, so prompts raised during startup are recorded and
        // confirmed too.
        SetPromptObserver([this](CMsgWnd& prompt) {
            prompts.push_back(prompt.MessageText().GetData());
            if (auto* button = qobject_cast<QAbstractButton*>(prompt.FindControl("confirm_btn")))
                button->click();
        });
        MainWndFixture::SetUp();
        // Stops here if the base setup failed, since nothing below can work without the window.
        if (HasFatalFailure())
            return;
        WaitShown();
        firmware = std::make_shared<virt::VirtualHeadset>();
        plugged = bus->Plug(virt::HeadsetInterfaces(), firmware);
        // Waits first for the device item to appear, then for an open link with at least one step
        // done, before opening the page.
        ASSERT_TRUE(WaitFor([&] { return Headset() != nullptr && HeadsetItem()->ItemVisible(); }));
        ASSERT_TRUE(WaitFor([&] { return Headset()->Link().IsOpen() && Headset()->Steps() > 0; }));
        HeadsetItem()->SelectButton()->click();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        if (plugged)
            bus->Unplug(plugged);
        plugged.reset();
        MainWndFixture::TearDown();
        SetPromptObserver({});
        if (audio.Ready())
            audio.SetFailing(false);
    }

    CDeviceOptionUI* HeadsetItem() const { return ItemOfType(7); }
    CNorvexVA6533Device* Headset() const {
        CDeviceOptionUI* item = HeadsetItem();
        // Null when there is no item or its device object is not a CNorvexVA6533Device; Control
        // and ControlAs pass that null on.
        return item ? dynamic_cast<CNorvexVA6533Device*>(item->DeviceObject()) : nullptr;
    }
    QWidget* Control(const char* name) const {
        return Headset() ? ui::FindControl(Headset(), name) : nullptr;
    }
    template <class T>
    T* ControlAs(const char* name) const {
        return qobject_cast<T*>(Control(name));
    }

    // As a user does it.
    void ClickControl(const char* name) {
        auto* button = ControlAs<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    void Slide(const char* name, int value) {
        auto* slider = ControlAs<QSlider>(name);
        ASSERT_NE(slider, nullptr) << name;
        slider->setValue(value);
    }
    void Type(const char* name, const QString& text) {
        auto* edit = ControlAs<QLineEdit>(name);
        ASSERT_NE(edit, nullptr) << name;
        edit->setText(text);
    }
    void ChooseItem(const char* combo, int index) {
        auto* box = ControlAs<QComboBox>(combo);
        ASSERT_NE(box, nullptr) << combo;
        // Refuses an index past the end before setCurrentIndex would ignore it.
        ASSERT_LT(index, box->count()) << combo;
        box->setCurrentIndex(index);
    }

    Json::Value Section() const {
        // The headset's settings are the first entry of the profile's "Device" array.
        return LoadJsonFile(QString(Headset()->GetProfilePath().GetData()))["Device"][0];
    }
    QByteArray ProfileBytes() const {
        QFile file(QString(Headset()->GetProfilePath().GetData()));
        // An empty array when the profile cannot be opened.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    MemoryAudioLibrary audio;
    std::shared_ptr<virt::VirtualHeadset> firmware;
    std::shared_ptr<virt::VirtualDevice> plugged;
    std::vector<QString> prompts;
};

}  // namespace ravo::test
