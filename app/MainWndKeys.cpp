// The main window's key actions: the edit state of the key panel, applying an edit, writing
// the keys to the keyboard and clicks on the key picture.
#include "app/MainWnd.h"
#include "app/toolkit/ControlOps.h"
#include "devices/objects/NorvexUSBDevice.h"

namespace ravo {

void CMainWnd::SetKeyEditState(bool lock, bool written) {
    MainDevice* device = CurrentDevice();
    if (lock) {
        ui::SetEnabled(FindControl("device_select_layout"), written);
        if (device && device->Page()) {
            if (auto* profiles = device->Page()->findChild<QWidget*>("device_profile_combo"))
                profiles->setEnabled(written);
        }
        if (QWidget* profiles = FindControl("device_profile_combo"))
            profiles->setEnabled(written);
    }
    if (device && device->Page()) {
        for (const char* name : {"key_butt_keysave", "key_butt_keycancel", "key_butt_prosave"}) {
            if (auto* button = device->Page()->findChild<QWidget*>(name))
                button->setEnabled(!written);
        }
    }
    m_keyEditsWritten = written;
}

}  // namespace ravo
