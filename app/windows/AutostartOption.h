#pragma once

#include "app/windows/SettingsPage.h"

#include <QPointer>

class QCheckBox;
class QLabel;

namespace ravo {

// The general page's "start in the tray at login" box ("set_autostart"), which writes or
// removes the user's autostart entry (Autostart.h) at once. A change that cannot be made is
// undone on the box and told in "set_autostart_error".
class CAutostartOption : public ISettingsPage {
public:
    void Start(CSetWnd& window) override;

private:
    void OnToggled(bool on);

    QPointer<QCheckBox> m_box;
    QPointer<QLabel> m_error;
};

}  // namespace ravo
