/*
 * Draws one gun's correction path and runs the shooting panel that edits four guns of bullets,
 * each gun kept as a file. CShootTrackUI adds up a gun's bullets into points and scales them to
 * fit its rectangle. CShootControlUI keeps the selected gun and bullet and reads that gun through
 * ShootFiles each time it shows or saves a bullet. After any change to a gun's file it redraws
 * that gun's picture. SetShootFolders must come before LoadShootPanel, which restores broken guns
 * from those folders. WriteToMouse saves the fields first and then hands the write to the
 * IShootWriter.
 */
#include "devices/mouse/page/ShootControlUI.h"

#include "app/toolkit/ControlFactory.h"
#include "app/toolkit/ControlOps.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ravo {

namespace {

// Each prefix is followed by a gun, bullet or picture number, counted from 0.
constexpr char kGunPrefix[] = "shoot_gun_op_";
constexpr char kBulletPrefix[] = "bullet_op_";
constexpr char kPicturePrefix[] = "shoot_gun_picture_";

// The number in a field; empty or non-numeric text reads as 0. Long digit runs read as a
// large value (clamped later), never wrapped.
int FieldNumber(QWidget* field) {
    // Only the leading digits count: "12ab" reads as 12, and "-5" reads as 0 because '-' is not a
    // digit.
    const QString text = ui::GetText(field).GetData().trimmed();
    int digits = 0;
    while (digits < text.size() && text.at(digits).isDigit())
        ++digits;
    if (digits == 0)
        return 0;
    // Nine digits always fit an int. Ten or more could pass the int limit, where toInt reports
    // failure and gives 0, so the largest int is returned instead and the clamp brings it down.
    if (digits > 9)
        return std::numeric_limits<int>::max();
    return text.left(digits).toInt();
}

}  // namespace

// --- Picture ----------------------------------------------------------------------------------

CShootTrackUI::CShootTrackUI(QWidget* parent) : CControlT<QWidget>(parent) {}

void CShootTrackUI::SetBullets(const std::array<ShootBullet, kShootBulletCount>& bullets) {
    // An unchanged gun costs no repaint, so refreshing every picture after a restore or import
    // only redraws the ones that changed.
    if (bullets == m_bullets)
        return;
    m_bullets = bullets;
    update();
}

void CShootTrackUI::paintEvent(QPaintEvent*) {
    // The pointer's path, shot by shot: left corrections go left, downward ones go down.
    std::array<QPointF, kShootBulletCount + 1> points{};
    // Point 0 and the bounds both start at (0,0), so the start is always inside the bounds. For
    // example, a first bullet of 3 to the left and a second of 4 down give points (-3,0) and
    // (-3,4), with bounds from x -3 to 0 and y 0 to 4.
    QRectF bounds(0, 0, 0, 0);
    QPointF at(0, 0);
    for (int i = 0; i < kShootBulletCount; ++i) {
        const ShootBullet& b = m_bullets[static_cast<size_t>(i)];
        at += QPointF(b.left ? -b.x : b.x, b.up ? -b.y : b.y);
        points[static_cast<size_t>(i + 1)] = at;
        bounds.setLeft(std::min(bounds.left(), at.x()));
        bounds.setRight(std::max(bounds.right(), at.x()));
        bounds.setTop(std::min(bounds.top(), at.y()));
        bounds.setBottom(std::max(bounds.bottom(), at.y()));
    }
    // The drawing area is the control inset by 14 px at the sides and 12 px at the top and bottom.
    const QRectF area = QRectF(rect()).adjusted(14, 12, -14, -12);
    // The smaller ratio keeps the whole path inside both ways. max(1.0, …) keeps a straight or
    // all-zero path from dividing by zero: all-zero bullets give 0×0 bounds, so the scale becomes
    // min(width, height) and every point sits at the centre.
    const double scale = std::min(area.width() / std::max(1.0, bounds.width()),
                                  area.height() / std::max(1.0, bounds.height()));
    // The whole path centred in the picture, the first shot where the lines cross.
    const QPointF origin = area.center() - bounds.center() * scale;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Dashed axes through the start point.
    painter.setPen(QPen(QColor(0x3B, 0x3F, 0x4D), 1, Qt::DashLine));
    painter.drawLine(QPointF(origin.x(), area.top()), QPointF(origin.x(), area.bottom()));
    painter.drawLine(QPointF(area.left(), origin.y()), QPointF(area.right(), origin.y()));
    QPainterPath path;
    // One line from the start through every bullet's point in shot order.
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF p = origin + points[i] * scale;
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    painter.setPen(QPen(QColor(0x35, 0xE0, 0x8A), 2));
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    // Dots begin at index 1, so the start point gets none, and the first bullet's dot has its own
    // colour.
    for (size_t i = 1; i < points.size(); ++i) {
        painter.setBrush(i == 1 ? QColor(0xF0, 0xB0, 0x3C) : QColor(0xE6, 0xE8, 0xEF));
        painter.drawEllipse(origin + points[i] * scale, 2.5, 2.5);
    }
}

// --- Panel ------------------------------------------------------------------------------------

CShootControlUI::CShootControlUI(QWidget* parent) : CControlT<QWidget>(parent) {}

QWidget* CShootControlUI::Find(const QString& name) const {
    // The const_cast lets const members such as Note look up controls by name.
    return ui::FindControl(const_cast<CShootControlUI*>(this), name);
}

void CShootControlUI::SetShootFolders(const QString& userFolder, const QString& defaultFolder) {
    // Only the folders change; the selected gun and bullet stay as they are.
    m_files = ShootFiles(userFolder, defaultFolder);
}

bool CShootControlUI::LoadShootPanel(QString* error) {
    // A missing control clears the flag but does not stop the load, so the ranges and the restore
    // still run.
    m_controlsFound = true;
    for (const char* name :
         {"shoot_gun_op_0", "shootdate_import_btn", "shootdate_export_btn", "shootdate_save_btn",
          "shootdate_reset_btn", "shoot_image_display_switch", "bullet_edit_layout",
          "bullet_select_index", "bullet_selected_prev", "bullet_selected_next", "bullet_op_0",
          "bullet_x_check", "bullet_y_check", "bullet_x_eidt", "bullet_y_eidt",
          "bullet_delay_eidt"}) {
        if (Find(name) == nullptr)
            m_controlsFound = false;
    }
    // The edits take nothing above what the mouse accepts.
    ui::SetEditRange(Find("bullet_x_eidt"), 0, kMaxShootDistance);
    ui::SetEditRange(Find("bullet_y_eidt"), 0, kMaxShootDistance);
    ui::SetEditRange(Find("bullet_delay_eidt"), 0, kMaxShootPause);
    std::vector<int> restored;
    // Broken guns are restored before the pictures are drawn, so the pictures show the restored
    // files.
    const bool ok = m_files.RestoreBrokenGuns(&restored, error);
    for (int gun = 0; gun < kShootGunCount; ++gun)
        RefreshPicture(gun);
    return ok;
}

void CShootControlUI::RefreshPicture(int gun) {
    auto* picture = dynamic_cast<CShootTrackUI*>(Find(kPicturePrefix + QString::number(gun)));
    if (picture == nullptr)
        return;
    // When a gun's file cannot be read, its picture is drawn from default bullets rather than left
    // stale.
    const Json::Value doc = m_files.LoadGun(gun);
    std::array<ShootBullet, kShootBulletCount> bullets{};
    if (!doc.isNull()) {
        for (int b = 0; b < kShootBulletCount; ++b)
            bullets[static_cast<size_t>(b)] = ReadShootBullet(doc, b);
    }
    picture->SetBullets(bullets);
}

void CShootControlUI::SelectGun(int gun) {
    for (int n = 0; n < kShootGunCount; ++n)
        ui::SetSelected(Find(kGunPrefix + QString::number(n)), false, false);
    // An out-of-range gun is clamped to the nearest one; the others were deselected first, so
    // exactly one gun stays marked.
    m_gun = std::clamp(gun, 0, kShootGunCount - 1);
    ui::SetSelected(Find(kGunPrefix + QString::number(m_gun)), true, false);
    ui::SelectTab(Find("shoot_image_display_switch"), m_gun);
    ShowBullet();
}

void CShootControlUI::SelectBullet(int bullet) {
    for (int n = 0; n < kShootBulletCount; ++n)
        ui::SetSelected(Find(kBulletPrefix + QString::number(n)), false, false);
    // Clamping makes Previous on the first bullet and Next on the last keep the selection in
    // place. From the starting -1, the first selection lands on bullet 0.
    m_bullet = std::clamp(bullet, 0, kShootBulletCount - 1);
    ui::SetSelected(Find(kBulletPrefix + QString::number(m_bullet)), true, false);
    // The index field counts from 1: bullet 0 shows as "1".
    ui::SetText(Find("bullet_select_index"), QString::number(m_bullet + 1));
    ShowBullet();
}

void CShootControlUI::ShowBullet() {
    // Until a bullet has been selected, m_bullet is -1 and the fields are left alone.
    if (m_bullet < 0)
        return;
    const Json::Value doc = m_files.LoadGun(m_gun);
    const ShootBullet b = doc.isNull() ? ShootBullet{} : ReadShootBullet(doc, m_bullet);
    ui::SetSelected(Find("bullet_x_check"), b.left, false);
    ui::SetText(Find("bullet_x_eidt"), QString::number(b.x));
    ui::SetSelected(Find("bullet_y_check"), b.up, false);
    ui::SetText(Find("bullet_y_eidt"), QString::number(b.y));
    ui::SetText(Find("bullet_delay_eidt"), QString::number(b.pause));
    RefreshDirectionTexts();
    // An unreadable gun disables the fields, so nothing can be typed that SaveBullet would refuse.
    ui::SetEnabled(Find("bullet_edit_layout"), !doc.isNull());
}

void CShootControlUI::RefreshDirectionTexts() {
    QWidget* x = Find("bullet_x_check");
    ui::SetResourceText(x,
                        ui::IsSelected(x) ? "mouse_move_to_left_text" : "mouse_move_to_right_text");
    QWidget* y = Find("bullet_y_check");
    ui::SetResourceText(y, ui::IsSelected(y) ? "mouse_move_to_up_text" : "mouse_move_to_down_text");
}

bool CShootControlUI::SaveBullet(QString* error) {
    if (m_bullet < 0)
        return false;
    // On an unreadable file the note is set and the file is left untouched.
    Json::Value doc = m_files.LoadGun(m_gun, error);
    if (doc.isNull()) {
        SetNote("shoot_note_unreadable");
        return false;
    }
    ShootBullet typed;
    typed.left = ui::IsSelected(Find("bullet_x_check"));
    typed.x = FieldNumber(Find("bullet_x_eidt"));
    typed.up = ui::IsSelected(Find("bullet_y_check"));
    typed.y = FieldNumber(Find("bullet_y_eidt"));
    typed.pause = FieldNumber(Find("bullet_delay_eidt"));
    ShootClamp clamp;
    const ShootBullet b = ClampShootBullet(typed, &clamp);
    // What is saved is what the fields show.
    ui::SetText(Find("bullet_x_eidt"), QString::number(b.x));
    ui::SetText(Find("bullet_y_eidt"), QString::number(b.y));
    ui::SetText(Find("bullet_delay_eidt"), QString::number(b.pause));
    // A save without clamping clears any earlier note.
    SetNote(clamp.Any() ? "shoot_note_clamped" : QString());
    WriteShootBullet(doc, m_bullet, b);
    // The whole gun document is written back, not just the one bullet.
    if (!m_files.SaveGun(m_gun, doc, error)) {
        SetNote("shoot_note_not_saved");
        return false;
    }
    // The picture changes only after the file was saved.
    RefreshPicture(m_gun);
    return true;
}

bool CShootControlUI::ResetGun(QString* error) {
    const bool ok = m_files.ResetGun(m_gun, error);
    SetNote(ok ? QString() : "shoot_note_not_saved");
    RefreshPicture(m_gun);
    // Re-selecting shows the file's values in the fields. If no bullet was selected yet (-1), this
    // selects bullet 0.
    SelectBullet(m_bullet);
    return ok;
}

bool CShootControlUI::ImportGun(const QString& path, QString* error) {
    // An empty path returns false and leaves the note as it was.
    if (path.isEmpty())
        return false;
    const bool ok = m_files.ImportGun(m_gun, path, error);
    SetNote(ok ? QString() : "shoot_note_import_refused");
    RefreshPicture(m_gun);
    SelectBullet(m_bullet);
    return ok;
}

bool CShootControlUI::ExportGun(const QString& path, QString* error) {
    if (path.isEmpty())
        return false;
    const bool ok = m_files.ExportGun(m_gun, path, error);
    SetNote(ok ? QString() : "shoot_note_export_failed");
    return ok;
}

int32_t CShootControlUI::WriteToMouse(QString* error) {
    // Without a writer, nothing is saved or sent.
    if (m_writer == nullptr)
        return 0;
    // A bullet that cannot be saved stops the write, so the mouse never gets guns that differ from
    // the fields.
    if (!SaveBullet(error))
        return 0;
    const int32_t result = m_writer->WriteShootData(error);
    // A clamp note stays; a failure replaces it.
    if (result != 1)
        SetNote("shoot_note_write_failed");
    return result;
}

void CShootControlUI::SetNote(const QString& key) {
    QWidget* note = Find("shoot_note");
    // An empty key clears the note; any other key names a resource text.
    if (key.isEmpty())
        ui::SetText(note, CDuiString());
    else
        ui::SetResourceText(note, key);
}

QString CShootControlUI::Note() const {
    return ui::GetText(Find("shoot_note")).GetData();
}

void RegisterShootControls(CControlFactory& factory) {
    // The panel registers under both class names, so a layout using either one creates it.
    factory.RegisterControl<CShootControlUI>(CShootControlUI::kClassName);
    factory.RegisterControl<CShootControlUI>("CShootControlUI");
    factory.RegisterControl<CShootTrackUI>(CShootTrackUI::kClassName);
}

}  // namespace ravo
