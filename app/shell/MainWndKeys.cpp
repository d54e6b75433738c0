// The main window's key actions: the edit state of the key panel, applying an edit, writing
// the keys to the keyboard, clicks on the key picture and the keyboard's options.
#include "app/shell/MainWnd.h"
#include "app/toolkit/ControlOps.h"
#include "app/toolkit/ResourceManager.h"
#include "devices/keyboard/page/NorvexKeyboardDevice.h"
#include "devices/mouse/page/NorvexMouseDevice.h"
#include "panels/KeySetControlUI.h"
#include "profile/JsonFiles.h"

#include <QLoggingCategory>

#include <cstring>

namespace ravo {

Q_LOGGING_CATEGORY(lcKeys, "ravo.keys", QtWarningMsg)

namespace {

constexpr int kKeyAssignmentPage = 2;

CNorvexUSBDevice* PageOf(MainDevice* device) {
    return device ? dynamic_cast<CNorvexUSBDevice*>(device->Page()) : nullptr;
}

}  // namespace

CKeySetControlUI* KeyPanelOf(QWidget* page) {
    return page ? dynamic_cast<CKeySetControlUI*>(page->findChild<QWidget*>("KeySetControlItem"))
                : nullptr;
}

namespace {

// The option control that sent the notification is now selected (a radio button's toggle
// reports the one switched off too).
bool TurnedOn(const RoutedNotify& n) {
    auto* w = qobject_cast<QWidget*>(n.control);
    return w == nullptr || ui::IsSelected(w);
}

}  // namespace

void CMainWnd::BindKeyRoutes() {
    using A = NotifyAction;
    m_router.Bind(A::KeyClicked, [this](const RoutedNotify& n) {
        // On the lighting page a click paints the key (custom colours).
        if (!m_lighting.OnKeyClicked(n.number))
            ClickKeyOnMap(n.number);
    });
    m_router.Bind(A::ApplyKeyEdit, [this](const RoutedNotify&) { ApplyKeyEdit(); });
    m_router.Bind(A::WriteKeyTable, [this](const RoutedNotify&) { WriteKeysToDevice(); });
    m_router.Bind(A::KeyDefault, [this](const RoutedNotify&) {
        if (CKeySetControlUI* panel = KeyPanelOf(PageOf(CurrentDevice()))) {
            panel->ShowDefaultHalf();
            SetKeyEditState(false, false);
        }
    });
    m_router.Bind(A::KeyCancel, [this](const RoutedNotify&) {
        if (CKeySetControlUI* panel = KeyPanelOf(PageOf(CurrentDevice()))) {
            panel->ShowCurrentHalf();
            SetKeyEditState(false, true);
        }
    });
    m_router.Bind(A::KeyFunctionKindSelected, [this](const RoutedNotify&) {
        if (CKeySetControlUI* panel = KeyPanelOf(PageOf(CurrentDevice())))
            panel->ChooseKind(panel->SelectedKind());
    });
    m_router.Bind(A::MacroRepeatKindSelected, [this](const RoutedNotify&) {
        if (CKeySetControlUI* panel = KeyPanelOf(PageOf(CurrentDevice())))
            panel->OnPlayModeChosen();
    });
    m_router.Bind(A::KeyGroup, [this](const RoutedNotify& n) {
        CKeySetControlUI* panel = KeyPanelOf(PageOf(CurrentDevice()));
        if (panel == nullptr || !TurnedOn(n))
            return;
        panel->SelectModifier(n.number);
        // A chosen option replaces whatever modifiers the key had.
        KeyCode code = panel->Entry().current.code;
        if (code.type == 0x20)
            code.param1 = ModifierBitsOfOption(n.number);
        panel->SetCaptured(code);
        ApplyKeyEdit();
    });

    auto keyboard = [this] {
        return dynamic_cast<CNorvexKeyboardDevice*>(PageOf(CurrentDevice()));
    };
    m_router.Bind(A::PollingRate, [this, keyboard](const RoutedNotify& n) {
        if (!TurnedOn(n))
            return;
        if (CNorvexKeyboardDevice* k = keyboard()) {
            k->SetPollingRateOption(n.number);
            k->ApplySystemOptions();
        } else if (auto* m = dynamic_cast<CNorvexMouseDevice*>(PageOf(CurrentDevice()))) {
            m->ApplyPollingRate(n.number);
        }
    });
    m_router.Bind(A::RepeatDelay, [keyboard](const RoutedNotify& n) {
        if (CNorvexKeyboardDevice* k = keyboard(); k && TurnedOn(n)) {
            k->SetRepeatDelayOption(n.number);
            k->ApplySystemOptions();
        }
    });
    for (A action : {A::RepeatRate, A::WinKeyLock, A::WasdSwap, A::SixKeyRollover}) {
        m_router.Bind(action, [keyboard](const RoutedNotify&) {
            if (CNorvexKeyboardDevice* k = keyboard())
                k->ApplySystemOptions();
        });
    }
    m_router.Bind(A::ResetKeyRepeat, [keyboard](const RoutedNotify&) {
        if (CNorvexKeyboardDevice* k = keyboard())
            k->ResetKeyRepeat();
    });
}

void CMainWnd::SetKeyEditState(bool lock, bool written) {
    MainDevice* device = CurrentDevice();
    if (lock) {
        ui::SetEnabled(FindControl("device_select_layout"), written);
        if (QWidget* page = device ? device->Page() : nullptr) {
            if (auto* profiles = page->findChild<QWidget*>("DeviceProfileItem"))
                profiles->setEnabled(written);
        }
    }
    if (CKeySetControlUI* panel = KeyPanelOf(PageOf(device)))
        panel->SetButtonsEnabled(!written);
    m_keyEditsWritten = written;
}

void CMainWnd::ApplyKeyEdit() {
    CNorvexUSBDevice* page = PageOf(CurrentDevice());
    auto* keyboard = dynamic_cast<CNorvexKeyboardDevice*>(page);
    auto* mouse = dynamic_cast<CNorvexMouseDevice*>(page);
    CKeySetControlUI* panel = KeyPanelOf(page);
    if ((keyboard == nullptr && mouse == nullptr) || panel == nullptr || page->GetSelectedKey() < 0)
        return;
    const KeyListEntry entry = panel->Build();
    uint32_t words[3];
    static_assert(sizeof(words) == sizeof(entry));
    std::memcpy(words, &entry, sizeof(words));
    if (keyboard != nullptr) {
        keyboard->SetKeyAssignment(words[0], words[1], words[2]);
        keyboard->RefreshKeyTexts();
    } else {
        mouse->SetKeyAssignment(words[0], words[1], words[2]);
        mouse->RefreshKeyTexts();
    }
    SetKeyEditState(false, false);
}

void CMainWnd::WriteKeysToDevice() {
    // The keyboard and the mouse take keys; the writes are the device's own.
    CNorvexUSBDevice* keyboard = PageOf(CurrentDevice());
    if (dynamic_cast<CNorvexKeyboardDevice*>(keyboard) == nullptr &&
        dynamic_cast<CNorvexMouseDevice*>(keyboard) == nullptr)
        return;
    // Each step depends on the one before: a key table that points at macros the keyboard
    // does not hold, or a profile that claims what the keyboard lacks, is never left behind.
    const int macros = keyboard->WriteMacros(keyboard->CollectAssignedMacros());
    if (macros > 0) {
        ShowDeviceNotice(
            CResourceManager::Instance().GetText(kNoticeMacrosTooLarge).GetData().arg(macros));
        return;
    }
    if (macros < 0) {
        qCWarning(lcKeys) << "macros not written:" << macros;
        ShowDeviceNotice(QString::fromLatin1(kNoticeKeyWriteFailed));
        return;
    }
    const int table = keyboard->WriteCurrentKeyTable(0);
    if (table != 1) {
        qCWarning(lcKeys) << "key table not written:" << table;
        ShowDeviceNotice(QString::fromLatin1(kNoticeKeyWriteFailed));
        return;
    }
    if (!keyboard->SaveProfile())
        return;  // the device has said why
    SetKeyEditState(false, true);
}

void CMainWnd::ClickKeyOnMap(int key) {
    CNorvexUSBDevice* page = PageOf(CurrentDevice());
    if (page == nullptr || page->GetFunctionPage() != kKeyAssignmentPage)
        return;
    // An unreadable profile file opens nothing.
    if (LoadJsonFile(page->GetProfilePath().GetData()).isNull())
        return;
    page->SelectKey(key);
}

}  // namespace ravo
