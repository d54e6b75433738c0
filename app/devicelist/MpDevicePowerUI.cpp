/*
 * Fills a device's power indicator. It caches six sub-controls by name. To show a status, it turns
 * the raw bytes into a PowerStatusView for the stored device type and applies the progress value,
 * the text, the wireless logo, the charge image and, where there is one, the phone image and text.
 * BindSubControls must come before any display call.
 */
#include "app/devicelist/MpDevicePowerUI.h"

#include "app/devicelist/PowerStatusView.h"
#include "app/toolkit/ControlOps.h"

namespace ravo {

void CMpDevicePowerUI::BindSubControls() {
    m_layout = ui::FindControl(this, "device_power_Layout");
    m_value = ui::FindControl(this, "device_power_value");
    m_wireless = ui::FindControl(this, "device_wuxian_logo");
    m_status = ui::FindControl(this, "device_power_status");
    m_progress = ui::FindControl(this, "device_Power_progress");
    m_phone = ui::FindControl(this, "device_phone_type");
}

void CMpDevicePowerUI::ShowPowerPart(bool show) {
    ui::SetVisible(m_layout, show);
}

// An empty status image leaves the old image in place. The phone control changes only when the
// view has a phone.
void CMpDevicePowerUI::ShowPowerStatus(std::span<const uint8_t> status) {
    const PowerStatusView view = MakePowerStatusView(status, m_type);
    ui::SetValue(m_progress, view.progress);
    ui::SetText(m_value, view.valueText);
    ui::SetVisible(m_wireless, view.wireless);
    if (!view.statusImage.isEmpty())
        ui::SetBkImage(m_status, view.statusImage);
    if (view.hasPhone) {
        ui::SetBkImage(m_phone, view.phoneImage);
        ui::SetResourceText(m_phone, view.phoneText);
    }
}

}  // namespace ravo
