/*
 * Settings window with a general and an update page. The constructor registers the settings parts
 * and creates one from each factory. On window-init it fills the language combo, shows page 0 and
 * starts each part. Notifications it does not handle go to the parts in order until one claims
 * them, and language changes and the relay message reach the parts too. Closing is refused while
 * any part is busy, and the parts are stopped once, on close or destruction.
 */
#include "app/windows/SetWnd.h"

#include "app/shell/MainMessages.h"
#include "app/shell/RegisteredMessages.h"
#include "app/toolkit/ControlOps.h"

#include <QCloseEvent>
#include <QLoggingCategory>

#include <algorithm>

namespace ravo {

Q_LOGGING_CATEGORY(lcSetWnd, "ravo.setwnd", QtWarningMsg)

namespace {

// Index order gives the page numbers ShowPage takes: 0 general, 1 update.
constexpr const char* kPageTabs[] = {"set_general_tab", "set_update_tab"};

}  // namespace

std::vector<SettingsPageFactory>& SettingsPageFactories() {
    // Created on first use; its order is the order in which parts are created.
    static std::vector<SettingsPageFactory> factories;
    return factories;
}

CSetWnd::CSetWnd(QWidget* parent) : CWindowUI(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // Runs before the factories are read so the program's own parts are among them.
    RegisterSettingsPages();
    for (const SettingsPageFactory& make : SettingsPageFactories()) {
        // Empty factories, and factories that return null, add no part.
        if (auto part = make ? make() : nullptr)
            m_parts.push_back(std::move(part));
    }
}

CSetWnd::~CSetWnd() {
    // Stops the parts when the window is destroyed without a close; m_stopped prevents a second
    // stop.
    StopParts();
}

void CSetWnd::SetDpi(int dpi) {
    static constexpr int kAccepted[] = {48, 72, 96, 120, 144, 168, 192};
    // Example: 100 is not listed, so it is logged and 96 is used.
    if (std::find(std::begin(kAccepted), std::end(kAccepted), dpi) == std::end(kAccepted)) {
        qCDebug(lcSetWnd) << "SET_WND DPI SET ERROR" << dpi;
        dpi = 96;
    }
    m_dpiValue = dpi;
    Dpi().SetDPI(dpi);
}

void CSetWnd::InitWindow() {
    resize(kWidth, kHeight);
}

void CSetWnd::Notify(TNotifyUI& msg) {
    const QString name = msg.SenderName().GetData();
    if (msg.Is(notify::kWindowInit)) {
        // Window-init is consumed here and never reaches the parts' OnNotify.
        OnWindowInit();
        return;
    }
    if (msg.Is(notify::kClick)) {
        if (name == QLatin1String("closebtn") || name == QLatin1String("laterbtn")) {
            close();
            return;
        }
        if (name == QLatin1String("minbtn")) {
            showMinimized();
            return;
        }
        if (name == QLatin1String("maxbtn")) {
            showMaximized();
            return;
        }
        if (name == QLatin1String("restorebtn")) {
            showNormal();
            return;
        }
        if (name == QLatin1String("set_in_update_wnd_btn")) {
            ui::SetVisible(FindControl("update_tishi_layout"), false);
            resize(kWidth, kHeight);
            return;
        }
        // The bound 2 matches the two entries of kPageTabs.
        for (int page = 0; page < 2; ++page) {
            if (name == QLatin1String(kPageTabs[page])) {
                ShowPage(page);
                return;
            }
        }
    }
    if (msg.Is(notify::kItemSelect) && name == QLatin1String("Language_combox_info")) {
        const int index = ui::GetCurSel(msg.pSender);
        // A negative index (nothing selected) changes nothing.
        if (index < 0)
            return;
        m_languageIndex = index;
        // The main window applies it and refreshes every open window, this one included,
        // before this returns.
        if (m_mainWindow)
            m_mainWindow->HandleCustomMessage(kUmLanguageChanged, static_cast<quintptr>(index), 0);
        return;
    }
    // The first part that returns true ends the search; later parts do not see the message.
    for (auto& part : m_parts) {
        if (part->OnNotify(msg))
            return;
    }
}

void CSetWnd::OnWindowInit() {
    FillLanguageList();
    ShowPage(0);
    for (auto& part : m_parts)
        part->Start(*this);
}

void CSetWnd::FillLanguageList() {
    QWidget* combo = FindControl("Language_combox_info");
    if (combo == nullptr)
        return;
    QString error;
    // A failed load leaves the list and the combo empty, with the reason logged.
    m_languages = LoadLanguageConfig(LanguageConfigPath(), &error);
    if (m_languages.empty())
        qCWarning(lcSetWnd) << "language list:" << error;
    ui::RemoveAll(combo);
    for (const LanguageEntry& language : m_languages)
        ui::AddItem(combo, language.textKey, true);
    // m_languageIndex comes from the opener through SetLanguageIndex and is -1 unless set.
    ui::SelectItem(combo, m_languageIndex, false);
}

void CSetWnd::ShowPage(int page) {
    ui::SelectTab(FindControl("set_page_switch"), page);
    // Each tab's selected state follows the shown page.
    for (int i = 0; i < 2; ++i)
        ui::SetSelected(FindControl(kPageTabs[i]), i == page, false);
}

bool CSetWnd::IsBusy() const {
    return std::any_of(m_parts.begin(), m_parts.end(),
                       [](const auto& part) { return part->IsBusy(); });
}

bool CSetWnd::HandleCustomMessage(unsigned message, quintptr wParam, qintptr lParam) {
    if (message == kUmLanguageChanged) {
        for (auto& part : m_parts)
            part->Retranslate();
        ui::NeedUpdate(GetRoot());
        update();
        return true;
    }
    // The nonzero check keeps a message id of 0 from ever matching the relay message.
    if (message != 0 && message == Messages().SettingsRelayMessage) {
        for (auto& part : m_parts) {
            if (part->OnMessage(message, wParam, lParam))
                return true;
        }
        // The relay message counts as handled even when no part claims it.
        return true;
    }
    return false;
}

void CSetWnd::closeEvent(QCloseEvent* event) {
    // While busy the close request is ignored and the window stays open.
    if (IsBusy()) {
        event->ignore();
        return;
    }
    // Parts stop before the base close handling, and only once.
    StopParts();
    // Only this window closes; the program goes on in its main window or tray.
    CWindowUI::closeEvent(event);
}

void CSetWnd::StopParts() {
    if (m_stopped)
        return;
    m_stopped = true;
    for (auto& part : m_parts)
        part->Stop();
}

}  // namespace ravo
