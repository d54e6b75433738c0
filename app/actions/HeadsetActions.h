#pragma once

#include "app/shell/NotifyRouter.h"

#include <functional>

class QWidget;

namespace ravo {

class CNorvexVA6533Device;

// What the main window does with the headset's controls: each goes to the shown headset's
// audio operation; saving a user equaliser that was refused raises "message_text_5". UI thread.
class HeadsetActions {
public:
    using CurrentHeadset = std::function<CNorvexVA6533Device*()>;
    using Dpi = std::function<int()>;

    HeadsetActions(QWidget& window, CurrentHeadset current, Dpi dpi);
    void Bind(NotifyRouter& router);

    // `SaveHeadsetEq`.
    void SaveHeadsetEq();

private:
    QWidget& m_window;
    CurrentHeadset m_current;
    Dpi m_dpi;
};

}  // namespace ravo
