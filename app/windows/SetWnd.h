#pragma once

#include "app/shell/Language.h"
#include "app/toolkit/WindowUI.h"
#include "app/windows/SettingsPage.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace ravo {

// The settings window ("setwnd.xml"): the language choice on its general page and the update
// page, which registered parts fill (SettingsPage.h). It is opened window-modal by the main
// window, which it tells about a language choice with UM_LANGUAGE_CHANGED. Closing it, by any
// of its buttons or the window manager's, closes only this window.
class CSetWnd : public CWindowUI {
public:
    static constexpr int kWidth = 630;
    static constexpr int kHeight = 500;

    explicit CSetWnd(QWidget* parent = nullptr);
    ~CSetWnd() override;

    CDuiString GetWindowClassName() const override { return "SetWnd"; }
    CDuiString GetSkinFile() const override { return "setwnd.xml"; }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    bool HandleCustomMessage(unsigned message, quintptr wParam, qintptr lParam) override;

    // Given by the opener before the window starts.
    void SetMainWindow(CWindowUI* mainWindow) { m_mainWindow = mainWindow; }
    void SetLanguageIndex(int index) { m_languageIndex = index; }
    int LanguageIndex() const { return m_languageIndex; }
    // Accepted values are 48, 72, 96, 120, 144, 168 and 192; anything else gives 96.
    void SetDpi(int dpi);
    int DpiValue() const { return m_dpiValue; }

    // Pages of the window: 0 general, 1 update.
    void ShowPage(int page);
    // Whether a part keeps the window open (an update is busy).
    bool IsBusy() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnWindowInit();
    void FillLanguageList();
    void StopParts();

    QPointer<CWindowUI> m_mainWindow;
    std::vector<std::unique_ptr<ISettingsPage>> m_parts;
    std::vector<LanguageEntry> m_languages;
    int m_languageIndex = -1;
    int m_dpiValue = 96;
    bool m_stopped = false;
};

}  // namespace ravo
