#pragma once

#include "app/toolkit/Notify.h"

#include <functional>
#include <memory>
#include <vector>

namespace ravo {

class CSetWnd;

// A part of the settings window that fills controls of its layout: the update list, further
// options of the general page. The window creates every registered part when it opens and hands
// each the notifications it does not handle itself.
class ISettingsPage {
public:
    virtual ~ISettingsPage() = default;
    // The window's layout is built ("windowinit"); find and fill the controls.
    virtual void Start(CSetWnd& window) = 0;
    // A notification of the window's controls; true when it was this part's.
    virtual bool OnNotify(TNotifyUI& /*msg*/) { return false; }
    // A message posted to the window (the relayed progress message); true when handled.
    virtual bool OnMessage(unsigned /*message*/, quintptr /*wParam*/, qintptr /*lParam*/) {
        return false;
    }
    // The language changed; texts that are not resource texts are set again.
    virtual void Retranslate() {}
    // While true the window refuses to close (an update item is busy).
    virtual bool IsBusy() const { return false; }
    // The window closes: end the part's work within a bounded time.
    virtual void Stop() {}
};

using SettingsPageFactory = std::function<std::unique_ptr<ISettingsPage>()>;

// The parts every settings window gets, in order (UI thread).
std::vector<SettingsPageFactory>& SettingsPageFactories();

// Adds the program's own parts once (the versions list until the update check fills it); the
// settings window calls it before it creates its parts.
void RegisterSettingsPages();

}  // namespace ravo
