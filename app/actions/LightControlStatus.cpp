/*
 * Holds whether this program drives the device lights and passes that status to the ports. Toggle
 * flips it, broadcasts and relabels. OnSetMessage may relabel but never broadcasts. Suspend and
 * resume hand the devices 0 or the stored status without changing it.
 */
#include "app/actions/LightControlStatus.h"

namespace ravo {

QString LightControlStatus::LabelFor(int status) {
    // Resource texts: the label follows the language.
    return status ? QStringLiteral("%[control_light_on]") : QStringLiteral("%[control_light_off]");
}

void LightControlStatus::Apply(int status) {
    if (m_ports.applyToDevices)
        m_ports.applyToDevices(status);
}

void LightControlStatus::Toggle() {
    m_status = m_status == 0 ? 1 : 0;
    if (m_ports.broadcast)
        m_ports.broadcast(m_status);
    if (m_ports.setLabel)
        m_ports.setLabel(LabelFor(m_status));
    Apply(m_status);
}

void LightControlStatus::OnSetMessage(uintptr_t wParam, intptr_t lParam) {
    if (wParam != 1)
        return;
    if (lParam == 0 || lParam == 1) {
        m_status = static_cast<int>(lParam);
        if (m_ports.setLabel)
            m_ports.setLabel(LabelFor(m_status));
    }
    Apply(m_status);
}

// Passing 0 instead of storing it lets OnResume give back the status held before the suspend.
void LightControlStatus::OnSuspend() {
    Apply(0);
}

void LightControlStatus::OnResume() {
    Apply(m_status);
}

}  // namespace ravo
