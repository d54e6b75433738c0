#pragma once

#include "panels/DeviceHook.h"

#include <QString>

namespace ravo {

// Where a hook message goes on the current device's page.
enum class HookReceiver {
    None,        // not handled (the hit-key and unused mouse messages)
    KeyCapture,  // key capture of the key panel
    MacroKey,    // key event of the macro panel
    MacroMouse,  // mouse event of the macro panel
};

struct HookRoute {
    HookReceiver receiver = HookReceiver::None;
    HookPlace place = HookPlace::Append;
};

// The route of a hook message by its name; None for names that are not hook messages.
HookRoute RouteOfHookMessage(const QString& name);

}  // namespace ravo
