#pragma once

#include "app/toolkit/WindowUI.h"
#include "app/windows/SkinObserver.h"

#include <QPointer>

#include <functional>

namespace ravo {

class IDeviceNotices;

// The skin popup ("skin.xml") under the title bar's "skinbtn": background images, colours,
// the default image and a PNG of the user's. A choice goes to the skin observer; image choices
// are also written to "main.ini". It closes when the user clicks elsewhere.
class CSkinFrame : public CWindowUI {
public:
    // Asks the user for an image file: true with the path, false when cancelled.
    using ImageChooser = std::function<bool(QWidget* owner, QString* path)>;

    static constexpr int kMaxImageSide = 8192;
    static constexpr qint64 kMaxImageBytes = 32 * 1024 * 1024;
    static constexpr const char* kDefaultImage = "common/background.png";

    // `notices` tells the user why a choice was refused or not saved (may be null).
    CSkinFrame(QWidget* owner, QWidget* anchor, IDeviceNotices* notices);

    CDuiString GetWindowClassName() const override { return "UISkinFrame"; }
    CDuiString GetSkinFile() const override { return "skin.xml"; }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;

    // Builds the frame and shows it under the anchor; null when the layout cannot be built.
    static CSkinFrame* Open(QWidget* owner, QWidget* anchor, IDeviceNotices* notices);

    // Replaces the file dialog (tests); empty restores it.
    static void SetImageChooser(ImageChooser chooser);
    // "" when the file is an image the background can use; otherwise the language key of the
    // reason.
    static QString CheckCustomImage(const QString& path);

private:
    void ChooseImage(const QString& image, int flags);
    void ChooseCustomImage();

    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_anchor;
    IDeviceNotices* m_notices;
};

// "main.ini" of the per-user data folder.
QString SkinSettingsPath();
// Writes section "SKINIMAGE": "FLAGS" and "IMAGE". False, with the reason, when it could not.
bool WriteSkinChoice(int flags, const QString& image, QString* error = nullptr);

// Paints a choice on the main window's root: a colour without image, or an image without
// colour.
class CRootSkin : public SkinReceiver {
public:
    explicit CRootSkin(QWidget* root) : m_root(root) {}
    int Receive(SkinChangedParam param) override;

private:
    QPointer<QWidget> m_root;
};

}  // namespace ravo
