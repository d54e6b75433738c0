#pragma once

#include "app/music/MusicSettings.h"
#include "app/toolkit/WindowUI.h"

#include <QPointer>

#include <array>

class QAbstractButton;

namespace ravo {

// The music window: picks the active music group, renames the groups and sets their red,
// green and blue levels (0..9). Closes with 1 on "okbtn" and 0 on "closebtn"; the caller takes
// GetMusicSet only after 1, so cancelling discards every change.
class CMusicWnd : public CWindowUI {
    Q_OBJECT

public:
    static constexpr int kWidth = 369;
    static constexpr int kHeight = 276;

    explicit CMusicWnd(QWidget* owner = nullptr);

    CDuiString GetWindowClassName() const override { return "MusicWnd"; }
    CDuiString GetSkinFile() const override { return "music.xml"; }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;

    // 48, 72, 96, 120, 144, 168 or 192; anything else is taken as 96.
    void SetDpi(int dpi);
    int DpiValue() const { return m_dpiValue; }
    void SetMusicSet(const MusicSet& set) { m_set = set; }
    const MusicSet& GetMusicSet() const { return m_set; }

private:
    // The first selected group option, 0 when none is.
    int ChosenGroup() const;
    void ShowGroupLevels(int group);

    MusicSet m_set;
    int m_dpiValue = 96;
    QPointer<QAbstractButton> m_close;
    std::array<QPointer<QAbstractButton>, kMusicGroups> m_options;
};

// Opens the music window over `owner` with `set`, modally; a second call while one is open
// does nothing and returns 0. Returns the window's result; `set` takes the window's groups
// when it is 1.
int OpenMusicWindow(QWidget* owner, int dpi, MusicSet& set);
// The music window that is open, or null.
CMusicWnd* OpenMusicWindowInstance();

}  // namespace ravo
