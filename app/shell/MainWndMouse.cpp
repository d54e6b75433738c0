// The main window's mouse actions: the DPI stages, the polling rate, the pointer settings and
// the settings tabs of the mouse page.
#include "app/shell/MainWnd.h"
#include "app/toolkit/ControlOps.h"
#include "devices/mouse/page/NorvexMouseDevice.h"

namespace ravo {

namespace {

// The option control that sent the notification is now selected (a radio button's toggle
// reports the one switched off too).
bool SwitchedOn(const RoutedNotify& n) {
    auto* w = qobject_cast<QWidget*>(n.control);
    return w == nullptr || ui::IsSelected(w);
}

}  // namespace

void CMainWnd::BindMouseRoutes() {
    using A = NotifyAction;
    auto mouse = [this] {
        MainDevice* device = CurrentDevice();
        return device ? dynamic_cast<CNorvexMouseDevice*>(device->Page()) : nullptr;
    };
    m_router.Bind(A::DpiSlider, [mouse](const RoutedNotify& n) {
        if (CNorvexMouseDevice* m = mouse())
            m->ApplyDpiSlider(n.number);
    });
    m_router.Bind(A::DpiSliderMoving, [mouse](const RoutedNotify& n) {
        if (CNorvexMouseDevice* m = mouse())
            m->SetDpiSlider(n.number, m->GetDpiSlider(n.number));
    });
    m_router.Bind(A::DpiEdit, [mouse](const RoutedNotify& n) {
        if (CNorvexMouseDevice* m = mouse())
            m->ApplyDpiEdit(n.number);
    });
    m_router.Bind(A::DpiStageEnable, [mouse](const RoutedNotify& n) {
        if (CNorvexMouseDevice* m = mouse())
            m->ApplyDpiStageEnabled(n.number);
    });
    m_router.Bind(A::DpiStageSelect, [mouse](const RoutedNotify& n) {
        if (CNorvexMouseDevice* m = mouse(); m && SwitchedOn(n))
            m->ApplyActiveStage(n.number);
    });
    m_router.Bind(A::DpiColourPicker, [mouse](const RoutedNotify& n) {
        if (CNorvexMouseDevice* m = mouse())
            m->PickDpiColour(n.number);
    });
    m_router.Bind(A::MouseSettingOption, [mouse](const RoutedNotify& n) {
        if (CNorvexMouseDevice* m = mouse(); m && SwitchedOn(n))
            m->SelectSettingsPage(n.number);
    });
    for (A action : {A::PointerPrecision, A::ScrollsPage, A::PointerSpeed, A::ScrollSpeed,
                     A::DoubleClickSpeed}) {
        m_router.Bind(action, [mouse](const RoutedNotify&) {
            if (CNorvexMouseDevice* m = mouse())
                m->ApplyPointerSettings();
        });
    }
}

}  // namespace ravo
