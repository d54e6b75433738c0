// The main window's language switch, settings window and skin popup.
#include "app/shell/FontMapping.h"
#include "app/shell/Language.h"
#include "app/shell/MainMessages.h"
#include "app/shell/MainWnd.h"
#include "app/shell/RegisteredMessages.h"
#include "app/shell/StartupLog.h"
#include "app/toolkit/ControlOps.h"
#include "app/toolkit/ResourceManager.h"
#include "app/windows/SetWnd.h"
#include "app/windows/SkinFrame.h"
#include "app/windows/UpdatePage.h"

#include <QApplication>

namespace ravo {

// Falls back in order: the stored language id if it is in the list, then the desktop locale, then
// index 0, which is also used when the list cannot be read.
int CMainWnd::ReadStoredLanguageIndex() const {
    QString error;
    const std::vector<LanguageEntry> languages = LoadLanguageConfig(LanguageConfigPath(), &error);
    if (languages.empty()) {
        qCWarning(lcStartup) << "language list:" << error;
        return 0;
    }
    if (const std::optional<int> id = ReadStoredLanguageId()) {
        const int index = LanguageIndexForId(languages, *id);
        if (index >= 0)
            return index;
        // An unknown stored id only logs and falls through to the locale match.
        qCInfo(lcStartup) << "stored language" << *id << "is not in the list";
    }
    const int index = LanguageIndexForLocale(languages, DesktopLocaleName());
    return index >= 0 ? index : 0;
}

// The language list is read again on each call; asking for the current index returns true without
// reloading anything.
bool CMainWnd::ApplyLanguage(int index) {
    if (index == m_languageIndex)
        return true;
    QString error;
    const std::vector<LanguageEntry> languages = LoadLanguageConfig(LanguageConfigPath(), &error);
    if (index < 0 || index >= static_cast<int>(languages.size())) {
        qCWarning(lcStartup) << "language" << index << "is not in the list" << error;
        return false;
    }
    const LanguageEntry& language = languages[static_cast<size_t>(index)];
    CResourceManager& resources = CResourceManager::Instance();
    if (!resources.LoadLanguage(language.file, &error)) {
        qCWarning(lcStartup) << "language file:" << error;
        return false;
    }
    resources.SetLanguage(language.name);
    const QString face = fonts::FaceForLanguage(language.name);
    fonts::ApplyApplicationFace(face);
    BuildFontTable(face);
    // The index is recorded before the choice is stored, so a failed store shows a notice but the
    // call still returns true.
    m_languageIndex = index;

    // Writes only when the stored id differs, so picking the same language again writes nothing.
    if (ReadStoredLanguageId() != language.id && !StoreLanguageId(language.id, &error)) {
        qCWarning(lcStartup) << "language choice not stored:" << error;
        ShowDeviceNotice(QStringLiteral("message_text_settings_save_failed"));
    }

    // Resource texts are reloaded first so that the device pages read the new language when they
    // reload their own texts.
    resources.ReloadText();
    for (auto& device : m_deviceObjects)
        device->ReloadPageTexts();
    update();
    // The open secondary windows refresh what is not a resource text.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* child = qobject_cast<CWindowUI*>(w);
        // Only visible top-level windows parented to this window get the message; hidden ones miss
        // it.
        if (child != nullptr && child != this && child->parentWidget() == this &&
            child->isVisible())
            child->HandleCustomMessage(kUmLanguageChanged, 0, 0);
    }
    ui::NeedUpdate(GetRoot());
    return true;
}

CSetWnd* CMainWnd::SettingsWindow() const {
    return m_setWnd.data();
}

// A settings window that is already held makes this do nothing.
void CMainWnd::OpenSettings(bool centred) {
    if (m_setWnd)
        return;
    // The guarded pointer lets the firmware source return an empty result once the main window is
    // gone.
    CUpdatePage::SetFirmwareSource([main = QPointer<CMainWnd>(this)] {
        return main ? FirmwareOfListedDevices(main->Devices()) : FirmwareByRow{};
    });
    auto* settings = new CSetWnd(this);
    QString error;
    if (!settings->Create(this, QString::fromUtf8(kProductTitle), 0, 0, CSetWnd::kWidth,
                          CSetWnd::kHeight, &error)) {
        qCWarning(lcStartup) << "settings window:" << error;
        // Nothing is stored on failure, so a later call tries to create the window again.
        delete settings;
        return;
    }
    // Closing the window deletes it.
    settings->setAttribute(Qt::WA_DeleteOnClose);
    settings->SetDpi(Dpi());
    settings->SetMainWindow(this);
    settings->SetLanguageIndex(m_languageIndex);
    m_setWnd = settings;
    // Otherwise it sits near the main window's right edge: with the frame's right edge at 1500,
    // the left edge is 1500 - kWidth - 30, and the top is 60 below the frame's top.
    if (centred || !isVisible()) {
        settings->CenterWindow();
    } else {
        const QRect frame = frameGeometry();
        settings->move(frame.right() - CSetWnd::kWidth - 30, frame.top() + 60);
    }
    // Window-modal without a nested event loop: the main window goes on with its messages.
    settings->setWindowModality(Qt::WindowModal);
    settings->show();
    settings->raise();
    settings->activateWindow();
}

CSkinFrame* CMainWnd::SkinFrame() const {
    return m_skinFrame.data();
}

void CMainWnd::OpenSkinFrame() {
    // One popup: a click on the button while it is open only closes it.
    if (m_skinFrame) {
        m_skinFrame->close();
        return;
    }
    // Keeping the returned popup lets the next click close it.
    m_skinFrame = CSkinFrame::Open(this, m_titleButtons[4], this);
}

}  // namespace ravo
