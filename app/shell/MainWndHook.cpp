// The main window's side of the input hook: installing and removing it, and routing its
// messages to the current device's page.
#include "app/shell/HookRouting.h"
#include "app/shell/MainWnd.h"
#include "devices/common/page/NorvexUSBDevice.h"
#include "panels/KeySetControlUI.h"

#include <QLoggingCategory>

namespace ravo {

Q_LOGGING_CATEGORY(lcHook, "ravo.hook", QtWarningMsg)

namespace {

// The current device's page as a USB device page; null when there is no device or its page is of
// another type.
CNorvexUSBDevice* PageOf(MainDevice* device) {
    return device ? dynamic_cast<CNorvexUSBDevice*>(device->Page()) : nullptr;
}

}  // namespace

void CMainWnd::SetKeyCaptureHook(bool on) {
    if (!on) {
        m_hook.RemoveInputHooks();
        return;
    }
    // A result of 0 means failure, which only logs and shows the notice; the key panel stays as it
    // was.
    if (m_hook.InstallInputHooks(hookmode::kSingleKey, this, true, true) == 0) {
        qCWarning(lcHook) << "key capture: the input hook could not be installed";
        ShowDeviceNotice(QString::fromLatin1(kNoticeKeyCaptureFailed));
    }
}

int CMainWnd::SetInputHook(int mode, bool on, bool ownHook, bool library) {
    if (on) {
        if (m_hook.InstallInputHooks(mode, this, ownHook, library) == 0) {
            // Nothing is recorded: say so and leave the selector and profiles usable.
            qCWarning(lcHook) << "recording: the input hook could not be installed";
            ShowDeviceNotice(QString::fromLatin1(kNoticeKeyCaptureFailed));
            return 0;
        }
    } else {
        m_hook.RemoveInputHooks();
    }
    // Reached only on success or removal: turning recording on locks the selector and the profile
    // panel (written is false), and turning it off frees them.
    SetKeyEditState(true, !on);
    // Removal always reports 1, as the header states for off.
    return 1;
}

void CMainWnd::OnHookKeyMessage(const QString& message, unsigned keyMessage, HookKeyRecord key) {
    // Between a suspend and the following resume, hook input is dropped.
    if (!IsAwake())
        return;
    CNorvexUSBDevice* page = PageOf(CurrentDevice());
    if (!page)
        return;
    const HookRoute route = RouteOfHookMessage(message);
    // Captured keys go to the key panel, and a key it accepts is applied at once as an edit; macro
    // keys go to the page with the route's place; other receivers are ignored.
    if (route.receiver == HookReceiver::KeyCapture) {
        CKeySetControlUI* panel = KeyPanelOf(page);
        if (panel && panel->CaptureKey(keyMessage, key))
            ApplyKeyEdit();
    } else if (route.receiver == HookReceiver::MacroKey)
        page->OnMacroKeyEvent(route.place, keyMessage, key);
}

void CMainWnd::OnHookMouseMessage(const QString& message, unsigned mouseMessage,
                                  HookMouseRecord mouse) {
    if (!IsAwake())
        return;
    CNorvexUSBDevice* page = PageOf(CurrentDevice());
    if (!page)
        return;
    const HookRoute route = RouteOfHookMessage(message);
    // Only macro mouse routes reach the page; appended events are also logged at debug level.
    if (route.receiver == HookReceiver::MacroMouse) {
        if (route.place == HookPlace::Append)
            qCDebug(lcHook) << "WM_HOOK_KEY_MSMACRO";
        page->OnMacroMouseEvent(route.place, mouseMessage, mouse);
    }
}

}  // namespace ravo
