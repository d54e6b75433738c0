/*
 * Popup for choosing the main window's background: preset images, colours, a reset to the default
 * image, or a custom image file. Each choice is broadcast through the shared SkinObserver; a
 * receiver such as CRootSkin applies it to its root widget. Preset and reset choices are also
 * stored in the SKINIMAGE group of main.ini. Custom images must pass CheckCustomImage first and
 * are not stored here. SetImageChooser can replace the Qt open-file dialog.
 */
#include "app/windows/SkinFrame.h"

#include "app/toolkit/ControlOps.h"
#include "devices/common/page/DeviceNotices.h"
#include "profile/DataFolders.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QSettings>

namespace ravo {

Q_LOGGING_CATEGORY(lcSkin, "ravo.skin", QtWarningMsg)

namespace {

// Empty unless SetImageChooser gave it a function; when empty, DialogChooser is used.
CSkinFrame::ImageChooser& Chooser() {
    static CSkinFrame::ImageChooser chooser;
    return chooser;
}

bool DialogChooser(QWidget* owner, QString* path) {
    const QString chosen = QFileDialog::getOpenFileName(
        owner, QString(), QString(), QStringLiteral("(*.png) (*.png);;(*.*) (*)"));
    // A cancelled dialog gives an empty string, reported as no choice.
    if (chosen.isEmpty())
        return false;
    *path = chosen;
    return true;
}

bool Named(const QString& name, const char* wanted) {
    return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

}  // namespace

SkinObserver& TheSkinObserver() {
    static SkinObserver observer;
    return observer;
}

QString SkinSettingsPath() {
    return UserDataFolder() + QStringLiteral("main.ini");
}

bool WriteSkinChoice(int flags, const QString& image, QString* error) {
    QSettings ini(SkinSettingsPath(), QSettings::IniFormat);
    // A file QSettings cannot parse is left unwritten.
    if (ini.status() == QSettings::FormatError) {
        if (error != nullptr)
            *error = QStringLiteral("%1 is damaged; it is left as it is").arg(SkinSettingsPath());
        return false;
    }
    ini.beginGroup(QStringLiteral("SKINIMAGE"));
    // FLAGS is stored as text: callers pass 1 for a preset image and 0 for the reset.
    ini.setValue(QStringLiteral("FLAGS"), QString::number(flags));
    ini.setValue(QStringLiteral("IMAGE"), image);
    ini.endGroup();
    // sync forces the write now so that its status can be checked below.
    ini.sync();
    if (ini.status() != QSettings::NoError) {
        if (error != nullptr)
            *error = QStringLiteral("cannot write %1").arg(SkinSettingsPath());
        return false;
    }
    return true;
}

int CRootSkin::Receive(SkinChangedParam param) {
    // Returns 0 once the root widget is gone and 1 when the choice was applied.
    if (!m_root)
        return 0;
    // A colour clears the image and an image clears the colour, so only one of them shows.
    if (param.isColour) {
        ui::SetBkImage(m_root, QString());
        ui::SetBkColor(m_root, param.colour);
    } else {
        ui::SetBkColor(m_root, 0);
        ui::SetBkImage(m_root, param.image);
    }
    return 1;
}

CSkinFrame::CSkinFrame(QWidget* owner, QWidget* anchor, IDeviceNotices* notices)
    : CWindowUI(owner), m_owner(owner), m_anchor(anchor), m_notices(notices) {
    // A popup takes the focus and closes on a click anywhere else.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    // The frame deletes itself when closed, so the pointer Open returns is valid only until then.
    setAttribute(Qt::WA_DeleteOnClose);
}

CSkinFrame* CSkinFrame::Open(QWidget* owner, QWidget* anchor, IDeviceNotices* notices) {
    auto* frame = new CSkinFrame(owner, anchor, notices);
    QString error;
    // The zero size is replaced in InitWindow by the layout's size.
    if (!frame->Create(owner, "skinframe", 0, 0, 0, 0, &error)) {
        qCWarning(lcSkin) << "skin window:" << error;
        delete frame;
        return nullptr;
    }
    frame->show();
    frame->activateWindow();
    return frame;
}

void CSkinFrame::InitWindow() {
    adjustSize();
    const QSize size =
        GetRoot() != nullptr ? GetRoot()->sizeHint().expandedTo(minimumSizeHint()) : sizeHint();
    resize(size);
    if (m_anchor) {
        // Aligns the popup's top-right corner with the anchor's bottom-right. Example: an anchor
        // corner at global 900,80 and a size of 300x200 put the popup at 600,80.
        const QPoint corner = m_anchor->mapToGlobal(QPoint(m_anchor->width(), m_anchor->height()));
        move(corner.x() - size.width(), corner.y());
    }
}

void CSkinFrame::Notify(TNotifyUI& msg) {
    if (!msg.Is(notify::kClick))
        return;
    const QString name = msg.SenderName().GetData();
    if (Named(name, "skin_image_btn")) {
        // The preset image's path is carried in the button's user data.
        ChooseImage(ui::GetUserData(msg.pSender).GetData(), 1);
    } else if (Named(name, "skin_color_btn")) {
        // The button's own background colour is the chosen colour; colour choices are not stored.
        TheSkinObserver().Broadcast({true, ui::GetBkColor(msg.pSender), QString()});
    } else if (Named(name, "skin_color")) {
        ui::SelectTab(FindControl("skin_tab"), 1);
    } else if (Named(name, "skin_image")) {
        ui::SelectTab(FindControl("skin_tab"), 0);
    } else if (Named(name, "skin_reset")) {
        ChooseImage(QString::fromLatin1(kDefaultImage), 0);
    } else if (Named(name, "skin_Custom")) {
        ChooseCustomImage();
    }
}

void CSkinFrame::ChooseImage(const QString& image, int flags) {
    if (image.isEmpty())
        return;
    // Broadcast before storing, so the background changes even when saving fails; a failure only
    // logs and shows a notice.
    TheSkinObserver().Broadcast({false, 0, image});
    QString error;
    if (!WriteSkinChoice(flags, image, &error)) {
        qCWarning(lcSkin) << "skin choice not stored:" << error;
        if (m_notices != nullptr)
            m_notices->ShowDeviceNotice(QStringLiteral("message_text_skin_save_failed"));
    }
}

void CSkinFrame::ChooseCustomImage() {
    // Kept in locals because the frame deletes itself on close while the dialog is up.
    QPointer<CSkinFrame> self(this);
    QPointer<QWidget> owner = m_owner;
    IDeviceNotices* notices = m_notices;
    // The dialog takes the focus, which closes this popup: the frame is gone afterwards.
    hide();
    QString path;
    const ImageChooser& chooser = Chooser();
    const bool chosen = chooser ? chooser(owner, &path) : DialogChooser(owner, &path);
    // Closes the frame if it still exists; the close deletes it.
    if (self)
        self->close();
    if (!chosen || path.isEmpty())
        return;
    const QString refusal = CheckCustomImage(path);
    if (!refusal.isEmpty()) {
        qCInfo(lcSkin) << "background image refused:" << path << refusal;
        // The notice is shown only while the owner still exists.
        if (notices != nullptr && owner)
            notices->ShowDeviceNotice(refusal);
        return;
    }
    // The absolute path keeps the background independent of the working directory.
    TheSkinObserver().Broadcast({false, 0, QFileInfo(path).absoluteFilePath()});
}

void CSkinFrame::SetImageChooser(ImageChooser chooser) {
    Chooser() = std::move(chooser);
}

// Returns a notice key naming the refusal, or an empty string when the image is accepted. The
// checks go from cheap to costly: the path, the file, the byte size, the header's dimensions, then
// a full decode.
QString CSkinFrame::CheckCustomImage(const QString& path) {
    const QFileInfo info(path);
    // The background is drawn through a style sheet, where a quotation mark ends the path.
    if (path.contains('"'))
        return QStringLiteral("message_text_skin_image_name");
    if (!info.isFile() || !info.isReadable())
        return QStringLiteral("message_text_skin_image_unreadable");
    if (info.size() > kMaxImageBytes)
        return QStringLiteral("message_text_skin_image_too_large");
    QImageReader reader(path);
    if (!reader.canRead())
        return QStringLiteral("message_text_skin_image_unreadable");
    const QSize size = reader.size();
    // The size comes from the header; it is invalid when the format does not report one.
    if (!size.isValid() || size.isEmpty())
        return QStringLiteral("message_text_skin_image_unreadable");
    // Either side over kMaxImageSide refuses the image, e.g. a wide image with a small height.
    if (size.width() > kMaxImageSide || size.height() > kMaxImageSide)
        return QStringLiteral("message_text_skin_image_too_large");
    // The header can promise what the data does not hold.
    if (reader.read().isNull())
        return QStringLiteral("message_text_skin_image_unreadable");
    return QString();
}

}  // namespace ravo
