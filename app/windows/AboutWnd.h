#pragma once

#include "app/toolkit/WindowUI.h"

namespace ravo {

// The about window: the program's version line, in the current language, following language
// switches while it is open.
class CAboutWnd : public CWindowUI {
    Q_OBJECT

public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 572;

    explicit CAboutWnd(QWidget* owner = nullptr);

    CDuiString GetWindowClassName() const override { return "AboutWnd"; }
    CDuiString GetSkinFile() const override { return "XML_ABOUT"; }
    QWidget* CreateControl(const CDuiString& className, QWidget* parent) override;
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    bool HandleCustomMessage(unsigned message, quintptr wParam, qintptr lParam) override;

    // "software_rev_text" in the current language followed directly by the version text; the
    // line follows language switches with the window's other texts.
    void SetVersionLine();
    CDuiString VersionLine() const;

    // The version text of the program itself (the catalogue's row for the program).
    static CDuiString ProgramVersionText();
};

// Opens the about window over `owner` and runs it modally; a second call while one is open
// does nothing. Returns the window's result.
int OpenAboutWindow(QWidget* owner);
// The about window that is open, or null.
CAboutWnd* OpenAboutWindowInstance();

}  // namespace ravo
