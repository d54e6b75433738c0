/*
 * Wraps a Qt tray icon and turns its activation signal into the kLeftButtonUp and kRightButtonUp
 * codes passed to a caller's handler. Create replaces any earlier icon, while Delete and the
 * destructor hide and free it. A process-wide atomic lets tests fix what IsAvailable reports
 * instead of asking the desktop.
 */
#include "app/toolkit/TrayIcon.h"

#include <atomic>

namespace ravo {

namespace {
// -1 means no override; 0 or 1 is the answer IsAvailable gives.
std::atomic<int> g_availability{-1};
}

bool CTrayIcon::IsAvailable() {
    const int chosen = g_availability.load();
    return chosen >= 0 ? chosen != 0 : QSystemTrayIcon::isSystemTrayAvailable();
}

void CTrayIcon::OverrideAvailability(int available) {
    // Any negative value clears the override and any other nonzero value is stored as 1, so 5
    // becomes 1.
    g_availability.store(available < 0 ? -1 : (available != 0 ? 1 : 0));
}

CTrayIcon::~CTrayIcon() {
    Delete();
}

bool CTrayIcon::Create(const QIcon& icon, const CDuiString& tip, Handler handler) {
    Delete();
    m_icon = new QSystemTrayIcon(icon);
    m_icon->setToolTip(tip.GetData());
    // The icon is the connection's context, so the lambda and the handler it owns go away when the
    // icon is deleted. Trigger and DoubleClick both give kLeftButtonUp; other reasons such as
    // MiddleClick are dropped.
    QObject::connect(
        m_icon, &QSystemTrayIcon::activated, m_icon,
        [handler = std::move(handler)](QSystemTrayIcon::ActivationReason reason) {
            if (!handler)
                return;
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                handler(kLeftButtonUp);
            else if (reason == QSystemTrayIcon::Context)
                handler(kRightButtonUp);
        });
    m_icon->show();
    return IsAvailable();
}

void CTrayIcon::Delete() {
    if (m_icon != nullptr) {
        m_icon->hide();
        delete m_icon.data();
    }
    m_icon = nullptr;
}

void CTrayIcon::SetToolTip(const CDuiString& tip) {
    if (m_icon != nullptr)
        m_icon->setToolTip(tip.GetData());
}

}  // namespace ravo
