#pragma once

#include "app/windows/SettingsPage.h"
#include "services/FirmwareVersions.h"
#include "services/UpdateCheck.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ravo {

class CUpdateInfoListItemUI;
class DeviceList;

// Per update row, the firmware of the listed device of that row's family whose link is open.
FirmwareByRow FirmwareOfListedDevices(const DeviceList& devices);

// The update page of the settings window: when the window opens it checks every update target
// (the connected devices' firmware and the program) on its own thread and fills
// "device_update_list_info" with one CUpdateInfoListItemUI per target and the summary
// "update_summary_text". Ticked items with an update are opened in the user's browser by
// "update_fw_and_ap" then "update_OK_btn"; nothing is downloaded or run by the program.
class CUpdatePage : public ISettingsPage {
public:
    using FirmwareSource = std::function<FirmwareByRow()>;
    using BrowserOpener = std::function<bool(const QUrl&)>;

    // The firmware of the connected devices (the main window's); none when unset.
    static void SetFirmwareSource(FirmwareSource source);
    // How addresses reach the browser (tests record them); the desktop's handler when unset.
    static void SetBrowserOpener(BrowserOpener opener);

    CUpdatePage();
    ~CUpdatePage() override;

    void Start(CSetWnd& window) override;
    bool OnNotify(TNotifyUI& msg) override;
    bool OnMessage(unsigned message, quintptr wParam, qintptr lParam) override;
    void Retranslate() override;
    bool IsBusy() const override;
    void Stop() override;

    int Summary() const { return m_summary; }
    const std::vector<CUpdateInfoListItemUI*>& Items() const { return m_items; }

private:
    void AddItem(const UpdateTarget& target);
    void OnItemChecked(size_t index, const UpdateInfo& info);
    void OnFinished(int summary, const std::string& date);
    void SetSummary(int summary);
    void UpdateButtonState();
    void Confirm();

    CSetWnd* m_window = nullptr;
    std::vector<UpdateTarget> m_targets;
    std::vector<CUpdateInfoListItemUI*> m_items;  // owned by the list
    int m_summary = kSummaryChecking;
    std::string m_lastCheckDate;
    // The check thread's results are posted to this object; declared before the check, so the
    // check's thread is stopped first and results still queued are dropped with the object.
    std::unique_ptr<QObject> m_receiver;
    UpdateCheck m_check;
};

}  // namespace ravo
