/*
 * Implements the program's modal message window and the free functions around it. ShowPrompt
 * creates a CMsgWnd from the "msgwnd" layout, fills in the title and text, scales it to a DPI,
 * picks the buttons, centres it and runs its modal loop. Notify turns button clicks into the close
 * code that ShowPrompt maps to 1 or 0. A single process-wide observer, set through
 * SetPromptObserver, is handed each window once its loop runs. FormatPromptText builds literal
 * prompt text from a language key and a number.
 */
#include "panels/MsgWnd.h"

#include "app/toolkit/ControlOps.h"
#include "app/toolkit/ResourceManager.h"

#include <QDebug>
#include <QLabel>
#include <QLoggingCategory>
#include <QTimer>

#include <array>

namespace ravo {

namespace {

Q_LOGGING_CATEGORY(lcMsgWnd, "ravo.msgwnd")

// The window's size at 96 DPI; its layout stretches with it.
constexpr int kBaseWidth = 420;
constexpr int kBaseHeight = 210;
// The only values SetDpi takes as given; any other value is replaced by CDpi::kDefault.
constexpr std::array kAcceptedDpi{48, 72, 96, 120, 144, 168, 192};

// A function-local static, so the observer exists on first use and is shared by every ShowPrompt
// call.
PromptObserver& Observer() {
    static PromptObserver observer;
    return observer;
}

}  // namespace

CMsgWnd::CMsgWnd(QWidget* owner) : CWindowUI(owner) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

void CMsgWnd::InitWindow() {
    m_closeButton = FindControl("closebtn");
}

void CMsgWnd::Notify(TNotifyUI& msg) {
    if (!msg.Is(notify::kClick))
        return;
    const CDuiString name = msg.SenderName();
    // The stored close button is matched by pointer and the layout's buttons by name in any letter
    // case. Cancel and close both give 0, so callers can't tell them apart.
    if ((m_closeButton != nullptr && msg.pSender == m_closeButton.data()) ||
        name.CompareNoCase("closebtn") == 0 || name.CompareNoCase("cancel_btn") == 0) {
        Close(0);
    } else if (name.CompareNoCase("confirm_btn") == 0) {
        Close(1);
    }
}

void CMsgWnd::SetTitle(const CDuiString& title) {
    if (!title.IsEmpty())
        ui::SetText(FindControl("MessageTitle"), title);
}

void CMsgWnd::SetText(const CDuiString& text, bool textIsKey) {
    if (text.IsEmpty())
        return;
    QWidget* label = FindControl("MessageText");
    if (textIsKey) {
        ui::SetResourceText(label, text);
        return;
    }
    // Literal text is shown as given, even when it looks like a language key ("%[...]").
    ui::SetText(label, CDuiString());
    if (auto* plain = qobject_cast<QLabel*>(label))
        plain->setText(text.GetData());
}

bool CMsgWnd::IsAcceptedDpi(int dpi) {
    for (int accepted : kAcceptedDpi) {
        if (accepted == dpi)
            return true;
    }
    return false;
}

int CMsgWnd::SetDpi(int dpi) {
    // An unchanged DPI returns before ApplyScale, so repeated calls don't resize the window again.
    if (dpi == Dpi().GetDPI())
        return dpi;
    if (!IsAcceptedDpi(dpi)) {
        qCDebug(lcMsgWnd) << "MSG_WND DPI SET ERROR" << dpi;
        // For example, 100 is not in kAcceptedDpi, so the window is scaled for CDpi::kDefault and
        // that value is returned.
        dpi = CDpi::kDefault;
    }
    Dpi().SetDPI(dpi);
    ApplyScale();
    return dpi;
}

void CMsgWnd::ApplyScale() {
    // Only this window: other windows keep their own DPI.
    resize(Dpi().Scale(QSize(kBaseWidth, kBaseHeight)));
    if (QWidget* root = GetRoot()) {
        QFont font = root->font();
        // The root's font is set in pixels from a 14 px base and scaled the same way as the window
        // size.
        font.setPixelSize(Dpi().Scale(14));
        root->setFont(font);
    }
}

void CMsgWnd::SetButtons(int kind) {
    if (kind == kConfirmOnly) {
        ui::SetVisible(FindControl("cancel_btn"), false);
        ui::SetVisible(FindControl("confirm_btn"), true);
    } else if (kind == kConfirmAndCancel) {
        ui::SetVisible(FindControl("cancel_btn"), true);
        ui::SetVisible(FindControl("confirm_btn"), true);
    }
}

CDuiString CMsgWnd::TitleText() const {
    return ui::GetText(FindControl("MessageTitle"));
}

CDuiString CMsgWnd::MessageText() const {
    return ui::GetText(FindControl("MessageText"));
}

bool CMsgWnd::CancelShown() const {
    return ui::IsVisible(FindControl("cancel_btn"));
}

int ShowPrompt(QWidget* owner, const CDuiString& title, const CDuiString& text, int dpi,
               bool textIsKey, int buttons) {
    // The QPointer turns null when anyone else destroys the window, such as its owner during the
    // modal loop, so every later use checks it.
    QPointer<CMsgWnd> window = new CMsgWnd(owner);
    QString error;
    if (!window->Create(owner, "msgwnd", 0, 0, kBaseWidth, kBaseHeight, &error)) {
        // Without its layout the question cannot be asked: the answer is "no".
        qCWarning(lcMsgWnd) << "message window:" << error << "text:" << text.GetData();
        delete window.data();
        return 0;
    }
    window->SetTitle(title);
    window->SetText(text, textIsKey);
    window->SetDpi(dpi);
    window->SetButtons(buttons);
    // Centring comes after SetDpi, so it places the window at its scaled size.
    window->CenterWindow();
    if (PromptObserver observer = Observer()) {
        // The observer is copied into the posted call. With delay 0 and the window as context, it
        // runs from the event loop that ShowModal enters, and not at all if the window is gone
        // first.
        QTimer::singleShot(0, window.data(), [window, observer] {
            if (window != nullptr)
                observer(*window);
        });
    }
    const int result = window->ShowModal();
    // The owner may have gone while the prompt was open, taking the window with it.
    if (window != nullptr)
        window->deleteLater();
    // Only close code 1 counts as confirmation; any other result is reported as 0.
    return result == 1 ? 1 : 0;
}

CDuiString FormatPromptText(QWidget* translator, const CDuiString& key, int number) {
    QString text;
    if (translator != nullptr) {
        ui::SetResourceText(translator, key);
        text = ui::GetText(translator).GetData();
    } else {
        text = CResourceManager::Instance().GetText(key).GetData();
    }
    const QString value = QString::number(number);
    // A text without "%1" gets the number appended after a space: "Saved" with 3 gives "Saved 3".
    if (!text.contains(QLatin1String("%1")))
        return text + ' ' + value;
    // This is a plain replace, not QString::arg: "Delete %1 files?" with 2 gives "Delete 2
    // files?", every "%1" is replaced, and other "%" signs stay as they are.
    return text.replace(QLatin1String("%1"), value);
}

void SetPromptObserver(PromptObserver observer) {
    Observer() = std::move(observer);
}

}  // namespace ravo
