#pragma once

#include "app/shell/NotifyRouter.h"
#include "devices/common/model/LightChoice.h"

#include <functional>
#include <vector>

class QWidget;

namespace ravo {

class CNorvexUSBDevice;
class CLightControlUI;

// What the main window does with the lighting panel's notifications: each change is read from
// the panel, made to the shown device's settings, stored in its profile, applied to its effect
// and sent to the device (the record for the lighting; music settings are stored and applied
// only). UI thread.
class LightingActions {
public:
    using CurrentDevice = std::function<CNorvexUSBDevice*()>;
    using ConnectedDevices = std::function<std::vector<CNorvexUSBDevice*>()>;

    LightingActions(NotifyRouter& router, CurrentDevice current, ConnectedDevices connected);

    // A key of the picture clicked: true when the lighting page took it (custom colours).
    bool OnKeyClicked(int key);
    // Every connected device is told whether the same-mode button may show.
    void RefreshSameModeAllowed();

    // Runs after "same mode on all devices" flagged the devices (wakes the painting worker).
    void SetSameModeHook(std::function<void()> hook) { m_sameModeHook = std::move(hook); }

    // The change as the panel makes it; false when nothing was sent or saved.
    bool Commit(const LightChange& change);

private:
    void Bind(NotifyRouter& router);
    CLightControlUI* Panel() const;
    void CommitColour(uint8_t red, uint8_t green, uint8_t blue);
    void OnPictureKeysSelected(QWidget* picture);
    void OnSameMode();
    // Music lighting: the panel's settings (its colour button's colour taken with
    // `takeColour`) stored, saved and applied.
    void StoreMusic(bool takeColour);
    void SetMusicColour(uint8_t red, uint8_t green, uint8_t blue);

    CurrentDevice m_current;
    ConnectedDevices m_connected;
    std::function<void()> m_sameModeHook;
};

}  // namespace ravo
