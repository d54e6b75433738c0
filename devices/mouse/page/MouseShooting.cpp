/*
 * Connects the mouse page to its shooting panel and turns the user's gun files into the image
 * written to the mouse.
 */
#include "devices/common/page/DeviceNotices.h"
#include "devices/mouse/model/ShootImage.h"
#include "devices/mouse/model/ShootSequence.h"
#include "devices/mouse/page/NorvexMouseDevice.h"
#include "profile/DataFolders.h"

namespace ravo {

void CNorvexMouseDevice::BindShootPanel() {
    auto* panel = dynamic_cast<CShootControlUI*>(m_shootPanel.data());
    if (panel == nullptr)
        return;
    // The panel needs both folders before LoadShootPanel can read the user files and the shipped
    // defaults.
    panel->SetShootFolders(UserFolder().GetData(), ProgramDataFolder());
    panel->SetWriter(this);
    QString error;
    // A load failure is reported, but gun 0 and bullet 0 are still selected.
    if (!panel->LoadShootPanel(&error))
        ReportFailure(kNoticeProfileSaveFailed, error);
    panel->SelectGun(0);
    panel->SelectBullet(0);
}

int32_t CNorvexMouseDevice::WriteShootData(QString* error) {
    std::vector<uint8_t> image;
    // A set of files that does not form an image returns 0 with the reason in `error`, and nothing
    // is sent.
    if (!LoadShootImage(UserFolder().GetData(), image, error))
        return 0;
    return mouse::WriteShootImage(Link(), image);
}

}  // namespace ravo
