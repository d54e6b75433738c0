#pragma once

#include "app/toolkit/WindowUI.h"

#include <QPointer>

#include <functional>

namespace ravo {

// The modal message window every confirmation and notice of the program goes through: a title,
// a text (a language key or literal text) and a confirm button, with or without a cancel
// button. Its DPI is its own: scaling one prompt never changes another window.
class CMsgWnd : public CWindowUI {
    Q_OBJECT

public:
    static constexpr int kConfirmOnly = 0;
    static constexpr int kConfirmAndCancel = 1;

    explicit CMsgWnd(QWidget* owner = nullptr);

    CDuiString GetWindowClassName() const override { return "MsgWnd"; }
    CDuiString GetSkinFile() const override { return "XML_MSG"; }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;

    // An empty title keeps the layout's title.
    void SetTitle(const CDuiString& title);
    // An empty text keeps the layout's text; a key shows the current language's text and
    // follows language switches while the window is open.
    void SetText(const CDuiString& text, bool textIsKey);
    // 48, 72, 96, 120, 144, 168 or 192; any other value falls back to 96. Returns the DPI used.
    int SetDpi(int dpi);
    // kConfirmOnly or kConfirmAndCancel; other values change nothing.
    void SetButtons(int kind);

    // What the window shows, for callers that log or test it.
    CDuiString TitleText() const;
    CDuiString MessageText() const;
    bool CancelShown() const;

    static bool IsAcceptedDpi(int dpi);

private:
    void ApplyScale();

    QPointer<QWidget> m_closeButton;
};

// Shows a modal message window over `owner` (none: centred on the screen) and returns 1 when
// the user confirmed, 0 otherwise (cancel, close button, window closed). UI thread only.
int ShowPrompt(QWidget* owner, const CDuiString& title, const CDuiString& text, int dpi,
               bool textIsKey, int buttons);

// The current language's text for `key` with `number` in its "%1" placeholder, as literal text
// for ShowPrompt. The text comes through `translator` (a label that follows language switches)
// or, without one, from the language table. The text is never a format string of its own: a
// "%" in a translation is shown as it stands.
CDuiString FormatPromptText(QWidget* translator, const CDuiString& key, int number);

// Called with each message window once it is up and its modal loop runs; the program sets
// none. Tests answer prompts through it; an empty function removes it. UI thread only.
using PromptObserver = std::function<void(CMsgWnd& window)>;
void SetPromptObserver(PromptObserver observer);

}  // namespace ravo
