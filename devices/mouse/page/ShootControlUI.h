#pragma once

#include "app/toolkit/ControlUI.h"
#include "devices/mouse/model/ShootData.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>

namespace ravo {

// What writes the four guns to the mouse (the mouse device). The result is the command
// sequence's: 1 written; anything else failed (0 not sent, -101 off line, ...).
class IShootWriter {
public:
    virtual ~IShootWriter() = default;
    // `error` says why when the image could not be built from the files.
    virtual int32_t WriteShootData(QString* error) = 0;
};

// The picture of one gun: where the corrections of its 30 bullets lead the pointer, bullet by
// bullet, from the first shot at the top.
class CShootTrackUI : public CControlT<QWidget> {
public:
    static constexpr const char* kClassName = "ShootTrack";
    explicit CShootTrackUI(QWidget* parent = nullptr);
    CDuiString GetClass() const override { return kClassName; }
    void SetBullets(const std::array<ShootBullet, kShootBulletCount>& bullets);
    const std::array<ShootBullet, kShootBulletCount>& Bullets() const { return m_bullets; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<ShootBullet, kShootBulletCount> m_bullets{};
};

// The shooting panel of the mouse page ("ShootControlItem"): four guns ("shoot_gun_op_" n) of
// 30 bullets ("bullet_op_" n), the selected bullet's horizontal and vertical correction and
// pause, import, export, reset and the write to the mouse. Each gun is a shooting file of the
// mouse's user folder. UI thread only.
class CShootControlUI : public CControlT<QWidget> {
public:
    static constexpr const char* kClassName = "ShootControl";

    explicit CShootControlUI(QWidget* parent = nullptr);
    CDuiString GetClass() const override { return kClassName; }

    // Both folders end with "/".
    void SetShootFolders(const QString& userFolder, const QString& defaultFolder);
    void SetWriter(IShootWriter* writer) { m_writer = writer; }
    // Finds the controls and restores every gun whose user file is missing or broken from its
    // default copy. False with the reason when a gun could not be restored.
    bool LoadShootPanel(QString* error = nullptr);

    void SelectGun(int gun);
    void SelectBullet(int bullet);
    void SelectPreviousBullet() { SelectBullet(m_bullet - 1); }
    void SelectNextBullet() { SelectBullet(m_bullet + 1); }
    // The fields of the selected bullet from its gun's file.
    void ShowBullet();
    // Writes the selected bullet from the fields. Values outside what the mouse takes (0 ... 255,
    // pause 0 ... 65535) are clamped, shown in their fields and named in the note.
    bool SaveBullet(QString* error = nullptr);
    // The direction options' texts follow their state.
    void RefreshDirectionTexts();
    bool ResetGun(QString* error = nullptr);
    // A file that is not a valid gun is refused; the gun keeps what it had.
    bool ImportGun(const QString& path, QString* error = nullptr);
    bool ExportGun(const QString& path, QString* error = nullptr);
    // Saves the bullet being edited, then writes the four guns through the writer. The result
    // as IShootWriter's (0 without a writer).
    int32_t WriteToMouse(QString* error = nullptr);

    int SelectedGun() const { return m_gun; }
    int SelectedBullet() const { return m_bullet; }
    const ShootFiles& Files() const { return m_files; }
    // The note under the fields (a clamp or a refused file); empty when none.
    QString Note() const;

private:
    QWidget* Find(const QString& name) const;
    void SetNote(const QString& key);
    void RefreshPicture(int gun);

    int m_gun = 0;
    int m_bullet = -1;
    bool m_controlsFound = false;
    ShootFiles m_files{QString(), QString()};
    IShootWriter* m_writer = nullptr;
};

// Registers the panel and its picture with the control factory.
class CControlFactory;
void RegisterShootControls(CControlFactory& factory);

}  // namespace ravo
