/*
 * Routes the shooting-panel notifications to the panel on the current device's page, and runs the
 * panel's import, export and write actions. Every handler looks the panel up again through
 * ShootPanel each time it runs, so a switched or closed device makes it do nothing. Bullet edits
 * and direction changes are saved at once, and their failures are only logged. A failed write to
 * the mouse is logged and is also shown to the user as a device notice.
 */
#include "app/actions/MouseToolsActions.h"

#include "app/shell/MainDevice.h"
#include "app/shell/NotifyRouter.h"
#include "app/toolkit/ControlOps.h"
#include "devices/common/page/DeviceNotices.h"
#include "devices/mouse/page/ShootControlUI.h"
#include "panels/FileDialogs.h"

#include <QLoggingCategory>

namespace ravo {

namespace {

Q_LOGGING_CATEGORY(lcShoot, "ravo.shoot")

// Options report when they lose their selection too; only the chosen one acts.
bool ChosenOption(const RoutedNotify& n) {
    auto* option = qobject_cast<QWidget*>(n.control);
    return option == nullptr || ui::IsSelected(option);
}

}  // namespace

CShootControlUI* MouseToolsActions::ShootPanel() const {
    // An unset currentDevice callback is treated the same as having no device.
    MainDevice* device = m_host.currentDevice ? m_host.currentDevice() : nullptr;
    if (device == nullptr || device->Page() == nullptr)
        return nullptr;
    return ui::FindControlAs<CShootControlUI>(device->Page(), "ShootControlItem");
}

void MouseToolsActions::Bind(NotifyRouter& router) {
    using A = NotifyAction;
    router.Bind(A::ShootGunOption, [this](const RoutedNotify& n) {
        if (CShootControlUI* panel = ShootPanel(); panel != nullptr && ChosenOption(n))
            panel->SelectGun(n.number);
    });
    router.Bind(A::BulletOption, [this](const RoutedNotify& n) {
        if (CShootControlUI* panel = ShootPanel(); panel != nullptr && ChosenOption(n))
            panel->SelectBullet(n.number);
    });
    router.Bind(A::BulletSelect, [this](const RoutedNotify& n) {
        // An arg1 of 0 steps to the previous bullet; any other value steps to the next.
        if (CShootControlUI* panel = ShootPanel())
            n.arg1 == 0 ? panel->SelectPreviousBullet() : panel->SelectNextBullet();
    });
    router.Bind(A::BulletAxis, [this](const RoutedNotify&) {
        if (CShootControlUI* panel = ShootPanel()) {
            panel->RefreshDirectionTexts();
            // A direction is kept as soon as it is chosen, like the values.
            QString error;
            if (!panel->SaveBullet(&error))
                qCWarning(lcShoot) << error;
        }
    });
    router.Bind(A::BulletValueEdited, [this](const RoutedNotify&) {
        if (CShootControlUI* panel = ShootPanel()) {
            QString error;
            if (!panel->SaveBullet(&error))
                qCWarning(lcShoot) << error;
        }
    });
    router.Bind(A::ShootReset, [this](const RoutedNotify&) {
        if (CShootControlUI* panel = ShootPanel()) {
            QString error;
            if (!panel->ResetGun(&error))
                qCWarning(lcShoot) << error;
        }
    });
    router.Bind(A::ShootImport, [this](const RoutedNotify&) { ImportShootData(); });
    router.Bind(A::ShootExport, [this](const RoutedNotify&) { ExportShootData(); });
    router.Bind(A::ShootSave, [this](const RoutedNotify&) { WriteShootData(); });
}

void MouseToolsActions::ImportShootData() {
    CShootControlUI* panel = ShootPanel();
    QString path;
    // A failed or cancelled dialog, or an empty path, ends here without any message.
    if (panel == nullptr ||
        !FileDialogs().OpenFileDialog(m_host.window, FileKind::ShootData, &path) || path.isEmpty())
        return;
    QString error;
    if (!panel->ImportGun(path, &error))
        qCInfo(lcShoot) << error;
}

void MouseToolsActions::ExportShootData() {
    CShootControlUI* panel = ShootPanel();
    QString path;
    if (panel == nullptr ||
        !FileDialogs().SaveFileDialog(m_host.window, FileKind::ShootData, &path) || path.isEmpty())
        return;
    QString error;
    if (!panel->ExportGun(path, &error))
        qCWarning(lcShoot) << error;
}

void MouseToolsActions::WriteShootData() {
    CShootControlUI* panel = ShootPanel();
    if (panel == nullptr)
        return;
    QString error;
    const int32_t result = panel->WriteToMouse(&error);
    // Only 1 counts as written. Any other result, including 0 and negative values, is logged with
    // its value and the panel's error text.
    if (result == 1)
        return;
    qCWarning(lcShoot) << "shooting data not written:" << result << error;
    // The notice is skipped when the host gave no notices sink.
    if (m_host.notices != nullptr)
        m_host.notices->ShowDeviceNotice(kNoticeDeviceWriteFailed);
}

}  // namespace ravo
