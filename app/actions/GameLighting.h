#pragma once

#include "profile/LightSettings.h"

#include <cstdint>
#include <functional>

namespace ravo {

// What game event lighting needs of the device whose page is shown.
class GameLightingDevice {
public:
    virtual ~GameLightingDevice() = default;
    // Clears the link's light-output-suspended flag.
    virtual void ResumeLightOutput() = 0;
    virtual void SelectPanelMode(int mode) = 0;
    virtual LightSettings GetLightSettings() const = 0;
    virtual void SetLightSettings(const LightSettings& settings) = 0;
    virtual void SaveProfile() = 0;
    // Sends the lighting to the device and refreshes its page.
    virtual void PushLighting() = 0;
};

// "Game_Start", "Game_End", "Game_Kill", "Game_Death": a short lighting reaction on the shown
// device; the restore timer (1066) brings back the mode the user had when the first event of
// a burst arrived. That mode is kept in the settings' old-mode byte ("OldLedmode"), so the saved
// profile holds it too; a restore with no reaction since the last one changes nothing.
class GameLighting {
public:
    static constexpr int kRestoreTimer = 1066;
    static constexpr int kRestoreDelayMs = 5000;

    using CurrentDevice = std::function<GameLightingDevice*()>;
    using StartTimer = std::function<void(int id, int milliseconds)>;

    GameLighting(CurrentDevice current, StartTimer startTimer);

    void OnGameEvent(uintptr_t wParam, intptr_t lParam);
    void OnRestoreTimer();

private:
    CurrentDevice m_current;
    StartTimer m_startTimer;
    bool m_restorePending = false;  // a reaction replaced the user's mode
};

}  // namespace ravo
