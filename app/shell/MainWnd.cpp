/*
 * The main window. It routes toolkit notifications and menu commands through a router, both to its
 * own handlers and to the action objects it creates, and it keeps one device object for each
 * device-list entry it builds. Private and registered messages, including the device watcher's
 * slot reports and the sleep watcher's suspend/resume, all pass through HandleCustomMessage. While
 * the machine sleeps, timers, menu commands and most messages are dropped, and slot reports are
 * held until resume. OnWindowInit starts the watchers once. Shutdown, reached from the exit path
 * or the destructor, removes the input hooks and stops the workers, also once.
 */
#include "app/shell/MainWnd.h"

#include "app/actions/HeadsetActions.h"
#include "app/actions/MacroActions.h"
#include "app/actions/MouseToolsActions.h"
#include "app/actions/ProfileActions.h"
#include "app/devicelist/DeviceAccessNotice.h"
#include "app/devicelist/DeviceOptionUI.h"
#include "app/devicelist/DeviceReport.h"
#include "app/devicelist/MpDevicePowerUI.h"
#include "app/music/MusicLink.h"
#include "app/shell/DpiLayout.h"
#include "app/shell/MainControlFactory.h"
#include "app/shell/MainMessages.h"
#include "app/shell/MessageBus.h"
#include "app/shell/NotifyRoutes.h"
#include "app/shell/RegisteredMessages.h"
#include "app/shell/SleepWatcher.h"
#include "app/shell/StartupLog.h"
#include "app/shell/TrayMenuPlacement.h"
#include "app/toolkit/ControlOps.h"
#include "app/toolkit/LayoutLoader.h"
#include "app/toolkit/MenuUI.h"
#include "app/toolkit/ResourceManager.h"
#include "app/windows/AboutWnd.h"
#include "app/windows/SetWnd.h"
#include "app/windows/SkinFrame.h"
#include "device/discovery/DeviceCatalogue.h"
#include "device/discovery/DeviceWatcher.h"
#include "device/discovery/QtDeviceWatcherSink.h"
#include "devices/common/page/NorvexUSBDevice.h"
#include "devices/headset/page/NorvexVA6533Device.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

#include <atomic>

namespace ravo {

// Messages below warning level are off by default in this category.
Q_LOGGING_CATEGORY(lcMainWnd, "ravo.mainwnd", QtWarningMsg)

namespace {

// Shared through the static IsAwake. It is cleared on suspend and set on resume by
// HandleCustomMessage; it is atomic so that it can be read from any thread.
std::atomic<bool> g_awake{true};

// Order matters: FindControl results go into m_titleButtons by this index, and index 8 ("setbtn")
// is the button whose badge kUmClearSettingsBadge clears.
constexpr const char* kTitleButtons[9] = {"closebtn", "maxbtn",       "restorebtn",
                                          "minbtn",   "skinbtn",      "gamemodebtn",
                                          "cloudbtn", "smarteyesbtn", "setbtn"};

// The device watcher in its worker slot.
class WatcherWorker : public Worker {
public:
    // Members are built in declaration order, so m_stop exists before the sink and the watcher are
    // given it. Both share the same stop event.
    WatcherWorker(DeviceSlotList& slotList, QObject* window, QtDeviceWatcherSink::Handlers handlers)
        : m_stop(std::make_shared<StopEvent>()),
          m_sink(window, std::move(handlers), m_stop),
          m_watcher(slotList, m_sink, m_stop) {}
    // The caller hands the worker to its slot only when this returns true.
    bool Start() { return m_watcher.Start(); }
    // The window keeps this event so that it can wake the watcher for an immediate pass after
    // resume.
    const std::shared_ptr<StopEvent>& Signal() const { return m_stop; }
    std::string Name() const override { return "device watcher"; }
    void RequestStop() override { m_watcher.RequestStop(); }
    bool WaitStopped(std::chrono::milliseconds limit) override {
        return m_watcher.WaitStopped(limit);
    }

private:
    std::shared_ptr<StopEvent> m_stop;
    QtDeviceWatcherSink m_sink;
    DeviceWatcher m_watcher;
};

}  // namespace

// m_lighting reaches the current device's page as a USB device and the list of connected device
// objects. m_light gets three callbacks: one broadcasts the light-control state on the bus, one
// writes the status text, and one passes the status to every device object. m_game gets the
// current device and a timer setter. The device list needs m_slots, and the sync worker is started
// in its slot before the routes are bound.
CMainWnd::CMainWnd(QWidget* parent)
    : CWindowUI(parent),
      m_router(MainNotifyRoutes()),
      m_lighting(
          m_router,
          [this] {
              MainDevice* device = CurrentDevice();
              return device ? dynamic_cast<CNorvexUSBDevice*>(device->Page()) : nullptr;
          },
          [this] { return ConnectedDeviceObjects(); }),
      m_light(
          {[this](int on) {
               if (m_bus)
                   m_bus->BroadcastMessage(msgname::kLightControlNotify, 1, on);
           },
           [this](const QString& text) { ui::SetText(FindControl("control_light_status"), text); },
           [this](int status) {
               for (auto& d : m_deviceObjects)
                   d->SetLightingControl(status);
           }}),
      m_game([this]() -> GameLightingDevice* { return CurrentDevice(); },
             [this](int id, int ms) { SetTimer(id, ms); }) {
    // Caption, system menu, minimise and close; no maximise, like a fixed-size tool window.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The device list reaches the window through its DeviceListView side (CreateEntry,
    // SelectDevicePage and the other methods below).
    m_devices = std::make_unique<DeviceList>(m_slots.Slots(), static_cast<DeviceListView&>(*this));
    m_profiles = std::make_unique<ProfileActions>(*this);
    auto sync = std::make_unique<SyncLightingWorker>();
    // The raw pointer is taken before the move, because after the move the worker is owned by
    // m_workers until StopAll.
    m_syncLighting = sync.get();
    m_workers.Start(WorkerSlots::kSyncLightingSlot, std::move(sync));
    // Whenever the same-mode lighting state is touched, the sync worker is woken to act on it.
    m_lighting.SetSameModeHook([this] { m_syncLighting->Wake(); });
    BindRoutes();
}

// If the exit path has already run Shutdown, this call returns at once.
CMainWnd::~CMainWnd() {
    Shutdown();
}

QIcon CMainWnd::ApplicationIcon() {
    const QString path = CResourceManager::Instance().ResolvePath("ICON_APP");
    // A missing icon resource gives a null icon, not a failure.
    return path.isEmpty() ? QIcon() : QIcon(path);
}

bool CMainWnd::IsAwake() {
    return g_awake.load();
}

QWidget* CMainWnd::CreateControl(const CDuiString& className, QWidget* parent) {
    return CreateMainControl(
        className, parent, [this](const CDuiString& c, QWidget* p) { return CreateControl(c, p); });
}

void CMainWnd::InitWindow() {
    qCDebug(lcMainWnd) << "InitWindow";
    // The first texts come from the Chinese table; the stored language follows at start.
    QString error;
    // A failure is only logged, and start-up goes on with whatever texts are loaded.
    if (!CResourceManager::Instance().LoadLanguage("lan_cn.xml", &error))
        qCWarning(lcStartup) << "language file:" << error;
    m_rootSkin = std::make_unique<CRootSkin>(GetRoot());
    TheSkinObserver().AddReceiver(m_rootSkin.get());
    // Each slot holds the control named at the same index of kTitleButtons.
    for (int i = 0; i < 9; ++i)
        m_titleButtons[i] = FindControl(kTitleButtons[i]);
    setWindowIcon(ApplicationIcon());
    // Tray events come back into HandleCustomMessage as kUmTrayNotify, with the event in lParam.
    m_tray.Create(ApplicationIcon(), kProductTitle,
                  [this](int event) { HandleCustomMessage(kUmTrayNotify, 0, event); });
}

// Which actions this window carries out itself; the rest are bound by their owners.
void CMainWnd::BindRoutes() {
    using A = NotifyAction;
    SetUpMusic();
    m_router.Bind(A::WindowInit, [this](const RoutedNotify&) { OnWindowInit(); });
    // A layout runs here only once after OnWindowInit sets m_layoutPending; later size
    // notifications leave it alone.
    m_router.Bind(A::WindowSize, [this](const RoutedNotify&) {
        if (m_layoutPending) {
            m_layoutPending = false;
            ApplyDpiLayout();
        }
    });
    m_router.Bind(A::HideToTray, [this](const RoutedNotify&) { HideToTray(); });
    // Without a notification area a hidden window could never come back: HideToTray minimises.
    m_router.Bind(A::HideMainWindow, [this](const RoutedNotify&) { HideToTray(); });
    m_router.Bind(A::ToggleLightControl, [this](const RoutedNotify&) { m_light.Toggle(); });
    m_router.Bind(A::Minimize, [this](const RoutedNotify&) { showMinimized(); });
    m_router.Bind(A::Maximize, [this](const RoutedNotify&) { showMaximized(); });
    m_router.Bind(A::Restore, [this](const RoutedNotify&) { showNormal(); });
    m_router.Bind(A::ExitProgram, [this](const RoutedNotify&) { ExitProgram(); });
    m_router.Bind(A::OpenSettingsBeside, [this](const RoutedNotify&) { OpenSettings(false); });
    m_router.Bind(A::OpenSettingsCentred, [this](const RoutedNotify&) { OpenSettings(true); });
    m_router.Bind(A::OpenSkinWindow, [this](const RoutedNotify&) { OpenSkinFrame(); });
    m_router.Bind(A::DeviceSelectChanged,
                  [this](const RoutedNotify&) { m_devices->OnSelectionChanged(); });
    m_router.Bind(A::DeviceSelectPrev,
                  [this](const RoutedNotify&) { m_devices->SelectPrevious(); });
    m_router.Bind(A::DeviceSelectNext, [this](const RoutedNotify&) { m_devices->SelectNext(); });
    m_profiles->Bind(m_router);
    m_router.Bind(A::OpenAbout, [this](const RoutedNotify&) { OpenAboutWindow(this); });
    // The switch itself runs from OnTimer when the 400 ms timer fires.
    m_router.Bind(A::ProfileComboSelected,
                  [this](const RoutedNotify&) { SetTimer(kTimerProfileSwitch, 400); });
    // Install (wParam 1) and removal (0) both pass through HandleCustomMessage, so neither happens
    // while the machine sleeps.
    m_router.Bind(A::InstallInputHook,
                  [this](const RoutedNotify&) { HandleCustomMessage(kUmInputHook, 1, 0); });
    m_router.Bind(A::RemoveInputHook,
                  [this](const RoutedNotify&) { HandleCustomMessage(kUmInputHook, 0, 0); });
    m_router.Bind(A::FunctionPage, [this](const RoutedNotify& n) {
        // The tab option that loses its selection reports as well; only the chosen one switches.
        auto* option = qobject_cast<QWidget*>(n.control);
        if (option != nullptr && !ui::IsSelected(option))
            return;
        if (MainDevice* device = CurrentDevice())
            device->SetFunctionPage(n.arg1);
    });
    m_macros = std::make_unique<MacroActions>(
        MacroActions::Host{this, [this] { return CurrentDevice(); }, this,
                           [this](int mode, bool on) { return SetInputHook(mode, on, true, true); },
                           [this] { return Dpi(); }});
    m_macros->Bind(m_router);
    m_headset = std::make_unique<HeadsetActions>(
        *this,
        [this]() -> CNorvexVA6533Device* {
            MainDevice* device = CurrentDevice();
            return device ? dynamic_cast<CNorvexVA6533Device*>(device->Page()) : nullptr;
        },
        [this] { return Dpi(); });
    m_headset->Bind(m_router);
    m_mouseTools = std::make_unique<MouseToolsActions>(MouseToolsActions::Host{
        this, [this] { return CurrentDevice(); }, this, [this] { return Dpi(); }});
    m_mouseTools->Bind(m_router);
    BindKeyRoutes();
    BindMouseRoutes();
    // GNOME's tool is tried first, then KDE's. When neither is found, nothing happens.
    m_router.Bind(A::OpenSystemSettings, [](const RoutedNotify& n) {
        // The desktop's own keyboard (0) or mouse (1) settings, when one is found.
        const char* panel = n.number == 0 ? "keyboard" : "mouse";
        if (!QStandardPaths::findExecutable("gnome-control-center").isEmpty())
            QProcess::startDetached("gnome-control-center", {panel});
        else if (!QStandardPaths::findExecutable("systemsettings").isEmpty())
            QProcess::startDetached("systemsettings",
                                    {n.number == 0 ? "kcm_keyboard" : "kcm_mouse"});
    });
}

void CMainWnd::Notify(TNotifyUI& msg) {
    // Notifications are matched by their type and sender name; after each one the music companion
    // is checked.
    m_router.Route(msg.sType.GetData(), msg.SenderName().GetData(), msg.pSender);
    CheckMusicCompanion();
}

void CMainWnd::OnMenuCommand(const CDuiString& item) {
    // While the machine sleeps, that call does nothing and the IsAwake test below drops the
    // command.
    HandleCustomMessage(kUmMenuClick, 0, 0);  // the awake check of a menu click
    if (!IsAwake())
        return;
    // A menu command is routed as a notification of the menu-command type whose sender is the
    // item's name.
    m_router.Route(QString::fromLatin1(kMenuCommandType.data(),
                                       static_cast<qsizetype>(kMenuCommandType.size())),
                   item.GetData());
}

void CMainWnd::OnWindowInit() {
    // Later WindowInit notifications return here, so the start-up below runs once.
    if (m_windowInitDone)
        return;
    m_windowInitDone = true;
    qCInfo(lcStartup) << "main window ready";
    // 1: other programs reach this window over the session bus without a filter to open.
    // 2: tell them that this program drives the lights.
    if (m_bus)
        m_bus->BroadcastMessage(msgname::kLightControlNotify, 1, 1);
    // 3
    if (!ApplyLanguage(ReadStoredLanguageIndex()))
        BuildFontTable(font().family());
    // 4: the slot list is the table's copy (m_slots); the mouse's and keyboard's pages.
    m_devices->CreateInitialEntries();
    // Shows the no-device panel when no entry is visible yet.
    RefreshNoDevicePanel();
    // 5: hidden until the first scan is done.
    hide();
    // 6: the watcher in slot 0; slot 8 is the synchronised lighting's.
    StartWatcher();
    m_syncLighting->Start();
    // Suspend and resume are turned into kWmPowerBroadcast with wParam 4 or 18, so one path in
    // HandleCustomMessage handles both.
    m_sleep = std::make_unique<CSleepWatcher>([this](bool suspending) {
        HandleCustomMessage(kWmPowerBroadcast, suspending ? kPowerSuspend : kPowerResumeAutomatic,
                            0);
    });
    m_sleep->Start();
    // 7
    SetTimer(kTimerDpiLayout, 100);
    // Besides the 100 ms timer, the next WindowSize notification also lays the window out once.
    m_layoutPending = true;
    FollowScreen(screen());
    if (QWindow* handle = windowHandle()) {
        // When the window moves to another screen, that screen's signals are followed instead and
        // a new layout is scheduled.
        connect(handle, &QWindow::screenChanged, this, [this](QScreen* now) {
            FollowScreen(now);
            SetTimer(kTimerDpiLayout, 100);
        });
    }
    // 8
    LoadMusicGroups();
}

void CMainWnd::ReattachAfterResume() {
    // The held reports are taken out first and the member is then cleared, because a moved-from
    // vector is valid but unspecified. g_awake is already true here, so each replayed report is
    // acted on, in arrival order, instead of being held again.
    const auto held = std::move(m_heldSlotReports);
    m_heldSlotReports.clear();
    for (const auto& [message, slot] : held)
        HandleCustomMessage(message, static_cast<quintptr>(slot), 0);
    for (auto& device : m_deviceObjects)
        device->ReapplyAfterResume();
    // A pass now rather than at the next change or safety pass.
    if (m_watcherSignal)
        m_watcherSignal->Wake();
}

void CMainWnd::StartWatcher() {
    QtDeviceWatcherSink::Handlers handlers;
    // Each handler checks the QPointer, so a report that arrives after the window is gone is
    // dropped.
    QPointer<CMainWnd> self(this);
    handlers.arrived = [self](int slot) {
        if (self)
            self->HandleCustomMessage(kUmDeviceArrived, static_cast<quintptr>(slot), 0);
    };
    handlers.removed = [self](int slot) {
        if (self)
            self->HandleCustomMessage(kUmDeviceRemoved, static_cast<quintptr>(slot), 0);
    };
    // The first scan posts the activation message with lParam 0. HandleCustomMessage either hides
    // the window to the tray, when it was started that way, or brings it to the front.
    handlers.firstScanDone = [self] {
        if (self)
            self->HandleCustomMessage(Messages().InstanceMessage, 0, 0);
    };
    handlers.refused = [self](const std::vector<std::string>& paths) {
        if (!self)
            return;
        const QString text = DeviceAccessText(paths);
        // Non-empty access text shows the access label and hides the usual "no device" text and
        // hint; empty text does the reverse.
        QWidget* label = self->FindControl("nodevice_access");
        ui::SetText(label, text);
        ui::SetVisible(label, !text.isEmpty());
        // A device is there: "no device found" would say otherwise.
        ui::SetVisible(self->FindControl("nodevice_text"), text.isEmpty());
        ui::SetVisible(self->FindControl("nodevice_hint"), text.isEmpty());
    };
    auto worker = std::make_unique<WatcherWorker>(m_slots, this, std::move(handlers));
    // The event is shared, so it outlives the worker even when the start fails and the worker is
    // destroyed here.
    m_watcherSignal = worker->Signal();
    // Only a watcher that started is handed to its slot.
    if (worker->Start())
        m_workers.Start(WorkerSlots::kWatcherSlot, std::move(worker));
}

bool CMainWnd::HandleCustomMessage(unsigned message, quintptr wParam, qintptr lParam) {
    const ProgramMessages& names = Messages();
    // Registered program messages are checked first, then power, then the sleep gate, then game
    // events by registered name, then the private numbers. The `message != 0` tests keep an unset
    // registration of 0 from ever matching.
    if (message != 0 && message == names.InstanceMessage) {
        // Only the first activation can hide the window: m_startInTray is cleared on both
        // branches.
        if (m_startInTray && lParam == 0) {
            m_startInTray = false;
            HideToTray();
            return true;
        }
        m_startInTray = false;
        qCInfo(lcStartup) << "activation message" << wParam << lParam << ": coming to the front";
        ShowFromTray();
        return true;
    }
    if (message != 0 && message == names.SettingsRelayMessage) {
        // With no settings window open, the relay is dropped but still counts as handled.
        if (m_setWnd)
            m_setWnd->PostMessage(message, wParam, lParam);
        return true;
    }
    if (message != 0 && message == names.LightControlSetMessage) {
        m_light.OnSetMessage(wParam, lParam);
        return true;
    }
    if (message != 0 && message == names.DeviceReportMessage) {
        SendDeviceReport();
        return true;
    }
    if (message == kWmPowerBroadcast) {
        if (wParam == kPowerResumeAutomatic) {
            // A resume without an earlier suspend resets only the light state; it replays no
            // reports.
            const bool wasAsleep = !IsAwake();
            g_awake = true;
            m_light.OnResume();
            if (wasAsleep)
                ReattachAfterResume();
        } else if (wParam == kPowerSuspend) {
            g_awake = false;
            m_light.OnSuspend();
        }
        return true;
    }
    // Power messages are handled above even while asleep; every other message stops here.
    if (!IsAwake()) {
        // The watcher has claimed or freed the slot already: dropping the report would leave
        // a gone device on show, or a plugged one never attached.
        if (message == kUmDeviceArrived || message == kUmDeviceRemoved) {
            m_heldSlotReports.emplace_back(message, static_cast<int>(wParam));
            return true;
        }
        return false;
    }

    const QString name = CRegisteredMessages::Instance().NameOf(message);
    if (name == QLatin1String("Game_Start") || name == QLatin1String("Game_End") ||
        name == QLatin1String("Game_Kill") || name == QLatin1String("Game_Death")) {
        m_game.OnGameEvent(wParam, lParam);
        return true;
    }
    switch (message) {
        case kUmTrayNotify:
            // Left click toggles the window. Right click opens the menu from a 10 ms timer in
            // OnTimer rather than here.
            if (lParam == CTrayIcon::kLeftButtonUp) {
                TrayToggle();
            } else if (lParam == CTrayIcon::kRightButtonUp) {
                SetTimer(kTimerTrayMenu, 10);
            }
            return true;
        case kUmInputHook:
            // wParam 1 installs the key-capture hook; any other value removes it.
            SetKeyCaptureHook(wParam == 1);
            return true;
        case kUmMenuClick:
            // Nothing to do beyond counting as handled; OnMenuCommand applies the awake check
            // itself.
            return true;
        case kUmLanguageChanged:
            // Device pages show resource texts, which the switch refreshes with the rest.
            ApplyLanguage(static_cast<int>(wParam));
            return true;
        case kUmOpenSettings:
            OpenSettings(true);
            return true;
        case kUmShowSettingProgress:
            ui::SetVisible(FindControl("setting_progress"), true);
            return true;
        case kUmDeviceArrived:
            m_devices->OnSlotArrived(static_cast<int>(wParam));
            // Called on every arrival, whatever kind of device took the slot.
            OnKeyboardArrived();
            return true;
        case kUmDeviceRemoved:
            m_devices->OnSlotRemoved(static_cast<int>(wParam));
            return true;
        case kUmClearSettingsBadge:
            // Clears the badge image on "setbtn", index 8 of the title buttons.
            ui::SetAttribute(m_titleButtons[8], "foreimage", "");
            return true;
        case kUmLinkMode:
            m_devices->OnLinkMode(static_cast<int>(wParam), lParam != 0);
            return true;
        default:
            return false;
    }
}

void CMainWnd::OnTimer(int id) {
    // Each timer fires once: it is killed before anything else. A timer that fires while the
    // machine sleeps is dropped, not deferred.
    KillTimer(id);
    if (!IsAwake())
        return;
    switch (id) {
        case kTimerDpiLayout:
            ApplyDpiLayout();
            update();
            // After a layout the music link is also greeted.
            m_musicLink->Greet();
            break;
        case kTimerTrayMenu:
            OpenTrayMenu();
            break;
        case kTimerProfileSwitch:
            m_profiles->SwitchProfile();
            break;
        case kTimerGameRestore:
            m_game.OnRestoreTimer();
            break;
        default:
            break;
    }
}

// Maps a list index to the owned device object by comparing pointers. It returns null when no
// owned object is the listed one.
MainDevice* CMainWnd::DeviceForItem(int index) const {
    ListedDevice* listed = m_devices->DeviceAt(index);
    for (const auto& d : m_deviceObjects) {
        if (d.get() == listed)
            return d.get();
    }
    return nullptr;
}

MainDevice* CMainWnd::CurrentDevice() const {
    // With no current device, index -1 is used.
    return DeviceForItem(m_devices->CurrentDevice() ? m_devices->CurrentIndex() : -1);
}

void CMainWnd::TellDevicesWindowShown(bool shown) {
    for (auto& d : m_deviceObjects)
        d->SetWindowActive(shown ? 1 : 0);
}

void CMainWnd::RefreshNoDevicePanel() {
    // The panel shows when no entry is visible.
    SetNoDevicePanelVisible(m_devices->FindFirstVisible().count == 0);
}

std::vector<CNorvexUSBDevice*> CMainWnd::ConnectedDeviceObjects() const {
    std::vector<CNorvexUSBDevice*> devices;
    for (int i = 0; i < m_devices->ItemCount(); ++i) {
        // Hidden entries are skipped, and only pages that are USB devices are collected.
        if (!m_devices->ItemAt(i)->ItemVisible())
            continue;
        if (MainDevice* device = DeviceForItem(i)) {
            if (auto* object = dynamic_cast<CNorvexUSBDevice*>(device->Page()))
                devices.push_back(object);
        }
    }
    return devices;
}

void CMainWnd::CloseChildWindows() {
    // The settings, about, colour picker and music windows close with the main window.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Closes only visible dialogs whose parent is this window.
        if (w != this && w->isWindow() && w->parentWidget() == this && w->isVisible() &&
            qobject_cast<QDialog*>(w))
            w->close();
    }
}

void CMainWnd::BringToFront() {
    // The minimised state is cleared first, so that show() brings up a normal window.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // Marks the window as shown once, so that Activate may bring it forward later.
    m_everShown = true;
}

void CMainWnd::ShowFromTray() {
    RefreshNoDevicePanel();
    TellDevicesWindowShown(true);
    BringToFront();
}

void CMainWnd::HideToTray() {
    CloseChildWindows();
    if (CTrayIcon::IsAvailable()) {
        hide();
    } else {
        // Without a notification area a hidden window could never come back.
        showMinimized();
    }
    // Devices are told the window is gone in both cases.
    TellDevicesWindowShown(false);
}

void CMainWnd::TrayToggle() {
    RefreshNoDevicePanel();
    // A minimised window counts as hidden, so it is brought up instead of hidden.
    const bool wasVisible = isVisible() && !isMinimized();
    CloseChildWindows();
    if (wasVisible) {
        hide();
        TellDevicesWindowShown(false);
        return;
    }
    ApplyDpiLayout();
    BringToFront();
    update();
    TellDevicesWindowShown(true);
    ui::NeedUpdate(GetRoot());
}

void CMainWnd::ApplyDpiLayout() {
    // The visibility seen on entry is restored at the end.
    const bool visible = isVisible() && !isMinimized();
    QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (s == nullptr)
        return;
    // The window keeps its designed size in logical pixels: Qt scales the whole interface for
    // the screen's density, so growing the window alone on a large monitor would only leave
    // the designed controls in a corner of it.
    m_layoutDpi = 96;
    CWindowUI::Dpi().SetDPI(m_layoutDpi);
    const QRect available = s->availableGeometry();
    // Each side is cut to the available area: on a 600-pixel-high work area, a taller design
    // height becomes 600.
    resize(QSize(kMainWindowWidth, kMainWindowHeight).boundedTo(available.size()));
    // The window is centred only when its frame is not wholly inside the available area.
    if (!available.contains(frameGeometry()))
        CenterWindow();
    if (visible)
        show();
    else
        hide();
}

void CMainWnd::FollowScreen(QScreen* screen) {
    // The old screen's connections are dropped first, so only the current screen can trigger a
    // layout. A null screen leaves none connected.
    for (const QMetaObject::Connection& c : m_screenConnections)
        disconnect(c);
    m_screenConnections.clear();
    if (screen == nullptr)
        return;
    // A change of the monitor's size or density lays the window out again.
    auto relayout = [this] { SetTimer(kTimerDpiLayout, 100); };
    m_screenConnections.push_back(connect(screen, &QScreen::geometryChanged, this, relayout));
    m_screenConnections.push_back(
        connect(screen, &QScreen::availableGeometryChanged, this, relayout));
    m_screenConnections.push_back(
        connect(screen, &QScreen::logicalDotsPerInchChanged, this, relayout));
}

void CMainWnd::BuildFontTable(const QString& face) {
    // The table is rebuilt from scratch: one font per table entry, keyed by its id, always
    // upright.
    m_fonts.clear();
    for (const FontSpec& spec : MainFontTable()) {
        QFont f(face);
        f.setPixelSize(spec.size);
        f.setBold(spec.bold);
        f.setUnderline(spec.underline);
        f.setItalic(false);
        m_fonts[spec.id] = f;
    }
}

void CMainWnd::OpenTrayMenu() {
    if (m_trayMenu)
        m_trayMenu->deleteLater();
    QRect panel;
    // With no screen under the cursor, the panel rectangle stays empty.
    if (QScreen* s = QGuiApplication::screenAt(QCursor::pos()))
        panel = PanelRect(s->geometry(), s->availableGeometry());
    const TrayMenuPlacement place = PlaceTrayMenu(QCursor::pos(), panel);
    QString error;
    m_trayMenu = CMenuUI::Popup(this, "menu.xml", place.point, place.align, &error);
    if (!m_trayMenu)
        qCWarning(lcMainWnd) << "tray menu:" << error;
}

void CMainWnd::ExitProgram() {
    CloseChildWindows();
    // Set before close() so that closeEvent takes the exit path.
    m_exiting = true;
    close();
}

void CMainWnd::closeEvent(QCloseEvent* event) {
    // Without m_exiting, the close is refused and the window hides instead.
    if (!m_exiting) {
        // The window manager's close button does what "closebtn" does.
        event->ignore();
        HideToTray();
        return;
    }
    // Exit: stop the workers, drop the tray icon.
    qCDebug(lcMainWnd) << "退出测试";
    CloseChildWindows();
    Shutdown();
    m_tray.Delete();
    CWindowUI::closeEvent(event);
    QApplication::quit();
}

void CMainWnd::ShowDeviceNotice(const QString& languageKey) {
    // The label and its timer are made on first use and owned by the window.
    if (m_notice == nullptr) {
        m_notice = new QLabel(this);
        m_notice->setObjectName("device_notice");
        m_notice->setAlignment(Qt::AlignCenter);
        m_notice->setWordWrap(true);
        m_notice->setStyleSheet(
            "QLabel#device_notice { background: rgba(20, 20, 20, 230); "
            "color: #ffb347; border: 1px solid #ffb347; padding: 8px; }");
        m_noticeTimer = new QTimer(this);
        m_noticeTimer->setSingleShot(true);
        connect(m_noticeTimer, &QTimer::timeout, m_notice, &QWidget::hide);
    }
    QString text = CResourceManager::Instance().GetText(languageKey).GetData();
    // A key with no text is shown as itself.
    if (text.isEmpty())
        text = languageKey;
    m_notice->setText(text);
    // The width is 40 less than the window, capped at 420 and at least 100. A 300-wide window
    // gives 260; a 120-wide window gives 80, which is raised to 100.
    const int w = std::min(width() - 40, 420);
    m_notice->setFixedWidth(std::max(w, 100));
    m_notice->adjustSize();
    // The notice is centred horizontally, 24 px above the bottom edge.
    m_notice->move((width() - m_notice->width()) / 2, height() - m_notice->height() - 24);
    m_notice->raise();
    m_notice->show();
    // Each call restarts the single-shot timer, so the notice hides kNoticeMs after the latest
    // call.
    m_noticeTimer->start(kNoticeMs);
}

QString CMainWnd::NoticeText() const {
    // The text counts only while the notice is visible within the window.
    return m_notice != nullptr && m_notice->isVisibleTo(this) ? m_notice->text() : QString();
}

void CMainWnd::Shutdown() {
    // The guard lets both closeEvent and the destructor call this; only the first call does the
    // work.
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_hook.RemoveInputHooks();
    hide();
    // Workers that did not stop in time are logged by name.
    for (const std::string& late : m_workers.StopAll())
        qCWarning(lcMainWnd) << "worker ended late:" << late.c_str();
    m_musicLink->Dismiss();
}

void CMainWnd::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        // An active window also counts as hovered, and the devices follow that state.
        m_windowActive = isActiveWindow();
        m_windowHovered = m_windowActive;
        TellDevicesWindowShown(m_windowHovered);
    }
    CWindowUI::changeEvent(event);
}

void CMainWnd::enterEvent(QEnterEvent* event) {
    // Entering or leaving the window matters only while it is inactive.
    if (!m_windowActive) {
        m_windowHovered = true;
        TellDevicesWindowShown(true);
    }
    CWindowUI::enterEvent(event);
}

void CMainWnd::leaveEvent(QEvent* event) {
    if (!m_windowActive) {
        m_windowHovered = false;
        TellDevicesWindowShown(false);
    }
    CWindowUI::leaveEvent(event);
}

void CMainWnd::SendDeviceReport() {
    if (!m_bus)
        return;
    std::vector<std::array<int32_t, 3>> descriptors;
    // One descriptor for each device page row: light count, key count and battery flag.
    for (const DevicePageRow& row : DevicePageTable())
        descriptors.push_back({static_cast<int32_t>(row.lightCount),
                               static_cast<int32_t>(row.keyCount),
                               static_cast<int32_t>(row.hasBattery)});
    const auto block = BuildDeviceReport({2, 3, 0, 2}, descriptors);
    // Nobody owning the name: the report is skipped.
    m_bus->CopyDataTo(kReportService, kDeviceReportDataId,
                      QByteArray(reinterpret_cast<const char*>(block.data()),
                                 static_cast<qsizetype>(block.size())));
}

// --- the device list's view of the window ---

DeviceListView::Entry CMainWnd::CreateEntry(int kind, int row, int sub) {
    // A kind or row outside its table gives an empty entry.
    if (kind < 0 || kind >= static_cast<int>(DeviceKindTable().size()) || row < 0 ||
        row >= static_cast<int>(SupportTable().size()))
        return {};
    const DeviceKindRow& k = DeviceKindTable()[kind];
    const DevicePageRow& p = DevicePageTable()[kind];
    const DeviceSupportEntry& identity = SupportTable()[row];
    auto callback = [this](const CDuiString& c, QWidget* parent) {
        return CreateControl(c, parent);
    };

    auto* power = dynamic_cast<CMpDevicePowerUI*>(
        CLayoutLoader::Load("XML\\CustomControlXML\\MpDevicePower.xml", nullptr, callback));
    QWidget* page =
        CLayoutLoader::Load(QString::fromStdString(p.pageLayoutFile), nullptr, callback);
    auto* item = dynamic_cast<CDeviceOptionUI*>(
        CLayoutLoader::Load(QString::fromStdString(k.layoutFile), nullptr, callback));
    QWidget* powerSwitch = FindControl(QString::fromStdString(k.powerContainer));
    QWidget* deviceSwitch = FindControl("device_switch");
    QWidget* strip = FindControl("device_select_layout");
    // The page joins the window first: the device object finds its window while it sets up.
    std::unique_ptr<MainDevice> device;
    // Adoption happens only when all three layouts loaded and the page joined "device_switch".
    // Otherwise all three are deleted and an empty entry is returned.
    if (power && page && item && ui::Add(deviceSwitch, page))
        device = AdoptDeviceObject(page, DeviceSetup{kind, row, sub, this, power, item});
    if (!device) {
        qCDebug(lcMainWnd) << "device page of kind" << kind << "cannot be built";
        delete power;
        delete page;
        delete item;
        return {};
    }

    power->BindSubControls();
    ui::Add(powerSwitch, power);
    power->SetDeviceType(identity.deviceType, sub);
    power->ShowPowerPart(p.hasBattery != 0);
    m_powers.push_back(power);

    item->BindSubControls();
    ui::Add(strip, item);
    item->SetSyncChecked(false);
    ui::SetGroup(item->SelectButton(), QString::fromStdString(k.headerControl));
    // The page and the power part were just appended, so their indexes are the last tab of each
    // switch.
    item->SetPageIndex(ui::GetCount(deviceSwitch) - 1);
    item->SetPowerSwitch(QString::fromStdString(k.powerContainer), ui::GetCount(powerSwitch) - 1);
    item->SetDeviceType(identity.deviceType, sub);
    // The entry stays hidden until its device is reported present.
    item->SetItemVisible(false);
    if (auto icons = IconsForDevice(identity.deviceType, sub))
        item->SetNameText(icons->nameText);
    item->SetDeviceObject(page);
    item->SetPageRepaintControl(device->RepaintControl());
    item->SetTimerHandler([this](CDeviceOptionUI* it, int id) { OnItemTimer(it, id); });

    // Only USB device pages join the synchronised lighting; the target is owned by m_syncTargets.
    if (auto* object = dynamic_cast<CNorvexUSBDevice*>(page)) {
        m_syncTargets.push_back(std::make_unique<DeviceSyncTarget>(*object));
        m_syncLighting->Add(m_syncTargets.back().get(), identity.deviceType);
    }
    m_deviceObjects.push_back(std::move(device));
    return {m_deviceObjects.back().get(), item};
}

void CMainWnd::OnItemTimer(CDeviceOptionUI* item, int id) {
    // An item not found in the list is ignored.
    for (int i = 0; i < m_devices->ItemCount(); ++i) {
        if (m_devices->ItemAt(i) == item) {
            m_devices->OnItemTimer(i, id);
            return;
        }
    }
}

void CMainWnd::SelectDevicePage(int index) {
    ui::SelectTab(FindControl("device_switch"), index);
}

void CMainWnd::SelectPowerPage(int index) {
    QWidget* powerSwitch = FindControl("device_power_switch");
    // A negative index hides the power switch instead of selecting a page.
    if (index < 0) {
        ui::SetVisible(powerSwitch, false);
        return;
    }
    ui::SetVisible(powerSwitch, true);
    ui::SelectTab(powerSwitch, index);
}

void CMainWnd::SetNoDevicePanelVisible(bool visible) {
    // Called whenever the set of shown devices may have changed.
    m_lighting.RefreshSameModeAllowed();
    ui::SetVisible(FindControl("No_device_Link"), visible);
    ui::SetVisible(FindControl("device_page_area"), !visible);
}

void CMainWnd::EndWorkOnLostDevice() {
    // The hook removal goes through HandleCustomMessage, so it is skipped while the machine
    // sleeps.
    CloseChildWindows();
    // Key capture and macro recording end with the device they were for.
    m_macros->EndRecordingForLostDevice();
    HandleCustomMessage(kUmInputHook, 0, 0);
    SetKeyEditState(true, true);
}

void CMainWnd::Activate() {
    RefreshNoDevicePanel();
    // Before the first scan is done the window stays hidden; it shows when the scan ends.
    if (m_everShown)
        BringToFront();
}

}  // namespace ravo
