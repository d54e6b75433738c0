/*
 * Connects the router's headset notifications to operations on the headset whose page is shown.
 * Bind wraps most actions so they run only while the current-headset lookup returns a device. An
 * option control acts only when it is the selected one, because deselection also notifies. Saving
 * the user equaliser shows a confirm-only prompt when the headset's save returns 0.
 */
#include "app/actions/HeadsetActions.h"

#include "app/toolkit/ControlOps.h"
#include "devices/headset/page/NorvexVA6533Device.h"
#include "panels/MsgWnd.h"

namespace ravo {

namespace {

// An option reports both when it is chosen and when it loses the choice: only the chosen acts.
bool Chosen(const RoutedNotify& n) {
    // A sender that is not a widget counts as not chosen, so its action is dropped.
    auto* option = qobject_cast<QWidget*>(n.control);
    return option != nullptr && ui::IsSelected(option);
}

}  // namespace

HeadsetActions::HeadsetActions(QWidget& window, CurrentHeadset current, Dpi dpi)
    : m_window(window), m_current(std::move(current)), m_dpi(std::move(dpi)) {}

void HeadsetActions::Bind(NotifyRouter& router) {
    using A = NotifyAction;
    // The headset is looked up when each notification arrives, not when it is bound. After a page
    // change, each action therefore reaches the headset shown at that moment. When no headset is
    // shown, the notification is ignored.
    const auto on = [this, &router](
                        NotifyAction action,
                        std::function<void(CNorvexVA6533Device&, const RoutedNotify&)> f) {
        router.Bind(action, [this, f = std::move(f)](const RoutedNotify& n) {
            if (CNorvexVA6533Device* headset = m_current())
                f(*headset, n);
        });
    };
    // EqSave is bound directly because SaveHeadsetEq does its own null check and raises the prompt
    // itself.
    router.Bind(A::EqSave, [this](const RoutedNotify&) { SaveHeadsetEq(); });
    on(A::EqDelete, [](CNorvexVA6533Device& h, const RoutedNotify&) { h.DeleteUserEq(); });
    on(A::EqOption, [](CNorvexVA6533Device& h, const RoutedNotify& n) {
        if (Chosen(n))
            h.SelectEqType(n.number);
    });
    // The notification number is one-based, so band 1 becomes index 0.
    on(A::EqBandSlider,
       [](CNorvexVA6533Device& h, const RoutedNotify& n) { h.SetEqBand(n.number - 1); });
    on(A::EqCustomSelected, [](CNorvexVA6533Device& h, const RoutedNotify&) { h.SelectUserEq(); });
    on(A::MagicOption, [](CNorvexVA6533Device& h, const RoutedNotify& n) {
        if (Chosen(n))
            h.SelectVoice(n.number);
    });
    on(A::MagicEnable, [](CNorvexVA6533Device& h, const RoutedNotify&) { h.ToggleVoiceChanger(); });
    on(A::MicIn, [](CNorvexVA6533Device& h, const RoutedNotify&) { h.ToggleMicMute(); });
    on(A::MicMonitor, [](CNorvexVA6533Device& h, const RoutedNotify&) { h.ToggleMonitorMute(); });
    on(A::MicInLevel, [](CNorvexVA6533Device& h, const RoutedNotify&) { h.SetMicVolume(); });
    on(A::MicMonitorLevel,
       [](CNorvexVA6533Device& h, const RoutedNotify&) { h.SetMonitorVolume(); });
}

void HeadsetActions::SaveHeadsetEq() {
    CNorvexVA6533Device* headset = m_current();
    if (headset == nullptr)
        return;
    // Only a return of 0 raises the prompt; any other return passes silently.
    if (headset->SaveUserEq() == 0)
        ShowPrompt(&m_window, CDuiString(), "message_text_5", m_dpi(), true, CMsgWnd::kConfirmOnly);
}

}  // namespace ravo
