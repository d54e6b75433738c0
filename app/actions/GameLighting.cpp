/*
 * Switches the shown device to a game event's lighting mode and, after a delay, brings back the
 * earlier mode. OnGameEvent stores the user's mode only on the first event of a burst.
 * OnRestoreTimer clears the pending flag, so a second restore does nothing.
 */
#include "app/actions/GameLighting.h"

namespace ravo {

GameLighting::GameLighting(CurrentDevice current, StartTimer startTimer)
    : m_current(std::move(current)), m_startTimer(std::move(startTimer)) {}

void GameLighting::OnGameEvent(uintptr_t wParam, intptr_t lParam) {
    GameLightingDevice* device = m_current ? m_current() : nullptr;
    // Only wParam 0 to 2 change the lighting. The mode is the low byte of lParam, so 0x1234 gives
    // 0x34.
    if (wParam <= 2 && device) {
        const auto mode = static_cast<uint8_t>(lParam & 0xFF);
        device->ResumeLightOutput();
        device->SelectPanelMode(mode);
        LightSettings settings = device->GetLightSettings();
        // Later events of the same burst keep the first stored mode, so the restore returns to the
        // user's choice and not to an earlier reaction's.
        if (!m_restorePending)
            settings.oldLedMode = settings.mode;
        m_restorePending = true;
        settings.mode = mode;
        device->SetLightSettings(settings);
        device->SaveProfile();
        device->PushLighting();
    }
    // The timer is started for every event, even one that changed nothing.
    if (m_startTimer)
        m_startTimer(kRestoreTimer, kRestoreDelayMs);
}

void GameLighting::OnRestoreTimer() {
    GameLightingDevice* device = m_current ? m_current() : nullptr;
    if (!device || !m_restorePending)
        return;
    m_restorePending = false;
    device->ResumeLightOutput();
    LightSettings settings = device->GetLightSettings();
    device->SelectPanelMode(settings.oldLedMode);
    settings.mode = settings.oldLedMode;
    device->SetLightSettings(settings);
    device->SaveProfile();
    device->PushLighting();
}

}  // namespace ravo
