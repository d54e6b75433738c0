#include "app/toolkit/WindowUI.h"
#include "devices/mouse/page/NorvexMouseDevice.h"
#include "panels/ColorSelectWnd.h"

namespace ravo {

bool CNorvexMouseDevice::PickDpiColour(int stage) {
    // One picker at a time (a second click while it is open does nothing); UI thread only.
    static bool open = false;
    if (open || stage < 0 || stage >= mouse::kStageCount)
        return false;
    QWidget* owner = GetMainWindow();
    auto* window = dynamic_cast<CWindowUI*>(owner);
    const int dpi = window != nullptr ? window->Dpi().GetDPI() : CDpi::kDefault;
    open = true;
    uint32_t chosen = 0;
    const bool picked = PickColour(owner, GetDpiColour(stage), dpi, &chosen);
    open = false;
    return picked && ApplyDpiColour(stage, chosen);
}

}  // namespace ravo
