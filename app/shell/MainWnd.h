#pragma once

#include "app/actions/GameLighting.h"
#include "app/actions/LightControlStatus.h"
#include "app/actions/LightingActions.h"
#include "app/actions/SyncLightingWorker.h"
#include "app/devicelist/DeviceList.h"
#include "app/music/MusicSettings.h"
#include "app/shell/MainDevice.h"
#include "app/shell/NotifyRouter.h"
#include "app/shell/WorkerSlots.h"
#include "app/toolkit/TrayIcon.h"
#include "app/toolkit/WindowUI.h"
#include "device/discovery/DeviceSlotList.h"
#include "devices/common/page/DeviceNotices.h"
#include "panels/DeviceHook.h"

#include <QFont>
#include <QIcon>
#include <QPointer>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class QLabel;
class QMenu;
class QScreen;
class QTimer;

namespace ravo {

class CMusicLink;
class CKeySetControlUI;
class CMessageBus;
class CRootSkin;
class CSetWnd;
class CSkinFrame;
class CNorvexUSBDevice;
class MacroActions;
class HeadsetActions;
class MouseToolsActions;

// The key assignment panel of a device page, or null.
CKeySetControlUI* KeyPanelOf(QWidget* page);
class CSleepWatcher;
class ProfileActions;
class StopEvent;

// The program's one top-level window, built from "XML_MAIN". Notifications of its controls are
// routed by the tables of NotifyRoutes.cpp; messages from other programs, from worker threads
// and from the device list arrive in HandleCustomMessage; its own timers in OnTimer. It owns
// the device list, the device objects' pages, the worker threads and the tray icon: closing
// (its own close button or the window manager's) hides it to the tray, or minimises it where the
// desktop has no tray; only the tray menu's "exit" and termination signals end the program.
class CMainWnd : public CWindowUI,
                 private DeviceListView,
                 public IDeviceNotices,
                 private IHookWindow {
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 572;
    // The cooperating program that may ask for the device report, by the bus name it owns.
    static constexpr const char* kReportService = "org.zozezidu.ZozeZidu";

    explicit CMainWnd(QWidget* parent = nullptr);
    ~CMainWnd() override;

    CDuiString GetWindowClassName() const override { return "MainWnd"; }
    CDuiString GetSkinFile() const override { return "XML_MAIN"; }
    QWidget* CreateControl(const CDuiString& className, QWidget* parent) override;
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    bool HandleCustomMessage(unsigned message, quintptr wParam, qintptr lParam) override;
    void OnTimer(int id) override;
    void OnMenuCommand(const CDuiString& item) override;

    // Where broadcasts and copy-data blocks to other programs go (may stay unset).
    // The music link publishes its interface on the same bus.
    void SetMessageBus(CMessageBus* bus);

    // Music lighting (MainWndMusic.cpp): the link with the companion, the music groups of
    // "AudioFile.json" and the music window.
    CMusicLink& MusicLink() { return *m_musicLink; }
    AudioFile* MusicFile() { return m_audioFile.get(); }
    // Opens the music window (modal); on OK the active colour goes to the companion and only
    // the music groups are rewritten.
    void OpenMusicWindow();
    // The music groups back to the defaults; without a default file the user's stay.
    void ResetAudioFile();
    // The first connected keyboard, or null.
    CNorvexUSBDevice* FirstKeyboard() const;

    // Restores the window and brings it to the front (a second start, or the first scan).
    virtual void ShowFromTray();
    void HideToTray();
    void TrayToggle();
    void ApplyDpiLayout();
    void BuildFontTable(const QString& face);
    // Stops every worker thread within its limit; runs once.
    void Shutdown();
    // Ends the program (the tray menu's "exit", a termination signal).
    void ExitProgram();

    // The application icon (resource "ICON_APP" of the skin).
    static QIcon ApplicationIcon();
    // Process-wide: 0 between a suspend and the following resume.
    static bool IsAwake();

    NotifyRouter& Router() { return m_router; }
    MacroActions& Macros() { return *m_macros; }
    DeviceList& Devices() { return *m_devices; }
    DeviceSlotList& Slots() { return m_slots; }
    WorkerSlots& Workers() { return m_workers; }
    int LightControlStatusValue() const { return m_light.Status(); }
    int Dpi() const { return m_layoutDpi; }
    const std::map<int, QFont>& Fonts() const { return m_fonts; }
    // IDeviceNotices: a short notice over the window, gone after kNoticeMs.
    static constexpr int kNoticeMs = 4000;
    void ShowDeviceNotice(const QString& languageKey) override;
    // The notice shown, empty when none.
    QString NoticeText() const;

    // The profile actions and the key edit state.
    ProfileActions& Profiles() { return *m_profiles; }
    // Language: the index into "Language.config" (-1 before the first is applied).
    int LanguageIndex() const { return m_languageIndex; }
    // The stored choice; without one (or an unknown one) the desktop locale's language.
    int ReadStoredLanguageIndex() const;
    // Loads the language's texts and fonts, stores its identifier and refreshes every open
    // window. An index outside the list, or a language whose file cannot be read, changes
    // nothing and gives false; the current index gives true and does nothing.
    bool ApplyLanguage(int index);
    // Opens the settings window window-modal, beside the title bar or centred; does nothing
    // while it is open.
    void OpenSettings(bool centred);
    CSetWnd* SettingsWindow() const;
    // The skin popup under "skinbtn"; a second click while it is open closes it.
    void OpenSkinFrame();
    CSkinFrame* SkinFrame() const;
    // Installs (on) or removes the input hook for macro recording, then locks the device
    // selector and the profile panel while it is on. Returns the install result (1 for off).
    int SetInputHook(int mode, bool on, bool ownHook, bool library);
    // With `lock`, the device selector and the profile panel are usable exactly when `written`;
    // the key panel's edit buttons are enabled exactly when not `written`.
    void SetKeyEditState(bool lock, bool written);
    bool KeyEditsWritten() const { return m_keyEditsWritten; }

    // The device object of the page shown, or null.
    MainDevice* CurrentDevice() const;
    LightingActions& Lighting() { return m_lighting; }
    // Whether the window was shown by the activation message at least once.
    bool WasShown() const { return m_everShown; }
    // Started at login: the first scan leaves the window in the tray.
    void SetStartInTray(bool inTray) { m_startInTray = inTray; }
    bool StartsInTray() const { return m_startInTray; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // DeviceListView
    Entry CreateEntry(int kind, int row, int sub) override;
    void SelectDevicePage(int index) override;
    void SelectPowerPage(int index) override;
    void SetNoDevicePanelVisible(bool visible) override;
    void EndWorkOnLostDevice() override;
    void Activate() override;

    // IHookWindow: routed to the current device's page while the window is awake.
    void OnHookKeyMessage(const QString& message, unsigned keyMessage, HookKeyRecord key) override;
    void OnHookMouseMessage(const QString& message, unsigned mouseMessage,
                            HookMouseRecord mouse) override;
    // Installs (1) or removes (0) the key capture hook of the key panel.
    void SetKeyCaptureHook(bool on);

    void BindRoutes();
    // The music link and its routes (from the constructor).
    void SetUpMusic();
    void LoadMusicGroups();
    // Starts the companion when the first keyboard shows mode 29 or 30.
    void CheckMusicCompanion();
    void OnKeyboardArrived();
    void BindKeyRoutes();
    void BindMouseRoutes();
    // The key actions (MainWndKeys.cpp).
    void ApplyKeyEdit();
    void WriteKeysToDevice();
    void ClickKeyOnMap(int key);
    void OnWindowInit();
    void StartWatcher();
    // On waking: the held slot reports, then every device back to its profile, then a scan.
    void ReattachAfterResume();
    void OpenTrayMenu();
    void CloseChildWindows();
    void RefreshNoDevicePanel();
    void TellDevicesWindowShown(bool shown);
    void SendDeviceReport();
    void OnItemTimer(CDeviceOptionUI* item, int id);
    MainDevice* DeviceForItem(int index) const;
    void BringToFront();
    // The device objects whose selector items show (the connected devices).
    std::vector<CNorvexUSBDevice*> ConnectedDeviceObjects() const;
    // Lays the window out again when `screen` changes size or density.
    void FollowScreen(QScreen* screen);

    CDeviceHook m_hook;
    NotifyRouter m_router;
    LightingActions m_lighting;
    DeviceSlotList m_slots;
    std::unique_ptr<DeviceList> m_devices;
    std::vector<std::unique_ptr<MainDevice>> m_deviceObjects;  // in selector order
    // Arrivals and removals the watcher reported while the machine slept, replayed on waking.
    std::vector<std::pair<unsigned, int>> m_heldSlotReports;
    std::shared_ptr<StopEvent> m_watcherSignal;  // wakes the watcher for a pass
    std::vector<QPointer<CMpDevicePowerUI>> m_powers;
    // The devices' targets of the synchronised lighting (slot 8), which paints them until
    // Shutdown stops it; they stay as long as the pages.
    std::vector<std::unique_ptr<DeviceSyncTarget>> m_syncTargets;
    WorkerSlots m_workers;
    SyncLightingWorker* m_syncLighting = nullptr;  // owned by m_workers
    LightControlStatus m_light;
    GameLighting m_game;
    CTrayIcon m_tray;
    QPointer<QMenu> m_trayMenu;
    std::vector<QMetaObject::Connection> m_screenConnections;
    QPointer<QLabel> m_notice;
    QPointer<QTimer> m_noticeTimer;
    CMessageBus* m_bus = nullptr;
    std::unique_ptr<CMusicLink> m_musicLink;
    std::unique_ptr<AudioFile> m_audioFile;
    std::unique_ptr<CSleepWatcher> m_sleep;
    std::unique_ptr<ProfileActions> m_profiles;
    std::unique_ptr<MacroActions> m_macros;
    std::unique_ptr<HeadsetActions> m_headset;
    std::unique_ptr<MouseToolsActions> m_mouseTools;
    std::map<int, QFont> m_fonts;
    QPointer<QWidget> m_titleButtons[9];
    int m_layoutDpi = 96;
    bool m_layoutPending = false;
    bool m_windowActive = true;
    bool m_windowHovered = true;
    bool m_everShown = false;
    bool m_startInTray = false;  // until the first scan's activation
    bool m_shutDown = false;
    bool m_exiting = false;
    bool m_windowInitDone = false;
    int m_languageIndex = -1;
    QPointer<CSetWnd> m_setWnd;
    QPointer<CSkinFrame> m_skinFrame;
    std::unique_ptr<CRootSkin> m_rootSkin;
    bool m_keyEditsWritten = true;
};

}  // namespace ravo
