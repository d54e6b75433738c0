#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

namespace ravo {

class CShootControlUI;
class IDeviceNotices;
class MainDevice;
class NotifyRouter;

// The main window's shooting-panel actions (guns, bullets, import, export, reset, the write to
// the mouse) and the colour picker of the mouse's DPI stages. Each works on the current
// device's page and does nothing on a page without the panel. UI thread only.
class MouseToolsActions {
public:
    struct Host {
        QWidget* window = nullptr;
        std::function<MainDevice*()> currentDevice;
        IDeviceNotices* notices = nullptr;
        std::function<int()> dpi;
    };

    explicit MouseToolsActions(Host host) : m_host(std::move(host)) {}

    void Bind(NotifyRouter& router);

    CShootControlUI* ShootPanel() const;
    void ImportShootData();
    void ExportShootData();
    void WriteShootData();

private:
    Host m_host;
};

}  // namespace ravo
