#pragma once

#include "devices/pad/page/NorvexPadLightingDevice.h"
#include "profile/BasicProfiledata.h"

namespace ravo {

// The device object of the lit mouse pad: 15 lights streamed like the keyboard's and the
// lighting it shares with the headset. No keys, macros or system settings.
class CNorvexMousePadDevice : public CNorvexPadLightingDevice {
public:
    static constexpr int kPadLights = 15;
    using PadRecord = LightRecord;

    explicit CNorvexMousePadDevice(QWidget* parent = nullptr);

    CDuiString GetClass() const override { return "NorvexMousePadDevice"; }

    void OnAttached() override;

    void ReadInfo();
    PadRecord Record() const { return CurrentRecord(); }
    CBasicProfiledata& ProfileData() { return m_profile; }

protected:
    CBasicProfiledata& LightingProfile() override { return m_profile; }

private:
    CBasicProfiledata m_profile;
};

}  // namespace ravo
