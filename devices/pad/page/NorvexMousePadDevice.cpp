/*
 * Sets up the mouse pad on the shared pad-lighting device with its own traits and default profile
 * path. On attach it reads the device info, then the active record, then the profile, and only
 * then starts the light thread.
 */
#include "devices/pad/page/NorvexMousePadDevice.h"

#include "device/protocol/KeyboardCommands.h"
#include "profile/DataFolders.h"

namespace ravo {

namespace {

const CNorvexPadLightingDevice::Traits kPadTraits{3, "mousepad_device_key_light", "mouse pad",
                                                  "ravo-pad-light",
                                                  effects::MousePadEffects::kPadWave};

}  // namespace

CNorvexMousePadDevice::CNorvexMousePadDevice(QWidget* parent)
    : CNorvexPadLightingDevice(parent, kPadTraits) {
    m_profile.SetDefaultPath(DefaultProfilePathFor("MousePad"));
}

void CNorvexMousePadDevice::ReadInfo() {
    if (!m_link.IsOpen())
        return;
    std::array<uint8_t, 34> info{};
    BeginSettings(m_link);
    const int32_t r = ReadDeviceInfo(m_link, info);
    EndSettings(m_link, 1);
    // The info is kept only from a good answer; the settings sequence is ended either way.
    if (r == kCommandOk)
        m_deviceInfo = info;
}

void CNorvexMousePadDevice::OnAttached() {
    ReadInfo();
    // The pad's record first: its bytes past the settings are written back as they are.
    ReadRecord();
    ReloadProfile();
    RefreshPage();
    StartLightThread();
}

}  // namespace ravo
