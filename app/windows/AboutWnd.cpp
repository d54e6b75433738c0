/*
 * About dialog showing the program's version. OpenAboutWindow allows one instance at a time,
 * tracked by g_open, runs it modally and schedules its deletion afterwards. CreateControl supplies
 * the layout's "VersionLabel" class as a label that appends the version to whatever text it is
 * given. Because of that, refreshing resource texts after a language switch rebuilds the whole
 * line.
 */
#include "app/windows/AboutWnd.h"

#include "app/shell/MainMessages.h"
#include "app/toolkit/ControlOps.h"
#include "app/toolkit/ControlUI.h"
#include "device/discovery/DeviceCatalogue.h"

#include <QLabel>
#include <QPointer>

namespace ravo {

namespace {

// Becomes null once the window is destroyed, which lets a new one open.
QPointer<CAboutWnd> g_open;

// The version line: whatever language text the toolkit gives it (also on a language switch),
// followed directly by the program's version.
class CVersionLabelUI : public CControlT<QLabel> {
public:
    CDuiString GetClass() const override { return "VersionLabel"; }
    void SetText(const CDuiString& text) override {
        // Example: a language text "Version " and version "1.2.3" show "Version 1.2.3".
        setText(text.GetData() + CAboutWnd::ProgramVersionText().GetData());
    }
    CDuiString GetText() const override { return text(); }
};

}  // namespace

QWidget* CAboutWnd::CreateControl(const CDuiString& className, QWidget* parent) {
    if (className == "VersionLabel")
        return new CVersionLabelUI();
    return CWindowUI::CreateControl(className, parent);
}

CAboutWnd::CAboutWnd(QWidget* owner) : CWindowUI(owner) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

void CAboutWnd::InitWindow() {
    SetVersionLine();
}

CDuiString CAboutWnd::ProgramVersionText() {
    // The last catalogue row is taken as the program's; an empty catalogue gives an empty version
    // text.
    const auto& rows = UpdateCatalogue();
    return rows.empty() ? CDuiString()
                        : CDuiString(QString::fromStdString(rows.back().versionText));
}

void CAboutWnd::SetVersionLine() {
    // Only the resource key is given here; the label's SetText appends the version.
    ui::SetResourceText(FindControl("software_ver_label"), "software_rev_text");
}

CDuiString CAboutWnd::VersionLine() const {
    return ui::GetText(FindControl("software_ver_label"));
}

void CAboutWnd::Notify(TNotifyUI& msg) {
    if (!msg.Is(notify::kClick))
        return;
    const CDuiString name = msg.SenderName();
    if (name.CompareNoCase("closebtn") == 0)
        Close(0);
    else if (name.CompareNoCase("minbtn") == 0)
        showMinimized();
    else if (name.CompareNoCase("maxbtn") == 0)
        showMaximized();
    else if (name.CompareNoCase("restorebtn") == 0)
        showNormal();
}

bool CAboutWnd::HandleCustomMessage(unsigned message, quintptr /*wParam*/, qintptr /*lParam*/) {
    if (message != kUmLanguageChanged)
        return false;
    // Setting the texts again goes through the version label's SetText, so the appended version
    // survives the switch.
    ui::RefreshResourceTexts(GetRoot());
    update();
    return true;
}

int OpenAboutWindow(QWidget* owner) {
    // A second call while the window is open returns 0 without touching the open window.
    if (g_open != nullptr)
        return 0;
    auto* window = new CAboutWnd(owner);
    // The 0,0 position is replaced by CenterWindow below.
    if (!window->Create(owner, "  ", 0, 0, CAboutWnd::kWidth, CAboutWnd::kHeight)) {
        delete window;
        return 0;
    }
    g_open = window;
    window->CenterWindow();
    // The window is a child of owner and can be destroyed while exec runs; deleteLater is only
    // called if it still exists.
    const QPointer<CAboutWnd> guard(window);
    const int result = window->ShowModal();
    if (guard != nullptr)
        guard->deleteLater();
    return result;
}

CAboutWnd* OpenAboutWindowInstance() {
    return g_open.data();
}

}  // namespace ravo
