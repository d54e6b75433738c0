/*
 * Fills the settings window's update list, runs the update check, and lets the user open the
 * ticked updates in a browser. Start builds one item per target, in the same order as m_targets.
 * That shared index is how the check thread's per-item results find their row. The check thread's
 * callbacks are posted to m_receiver, so OnItemChecked and OnFinished run on the receiver's
 * thread. Clicks go through OnNotify: the first click on "update_fw_and_ap" shows a notice and
 * "update_OK_btn", and the second click runs Confirm. The firmware source and the browser opener
 * are process-wide slots that tests can replace.
 */
#include "app/windows/UpdatePage.h"

#include "app/devicelist/DeviceList.h"
#include "app/shell/MainMessages.h"
#include "app/toolkit/ControlOps.h"
#include "app/toolkit/ResourceManager.h"
#include "app/windows/AutostartOption.h"
#include "app/windows/SetWnd.h"
#include "panels/UpdateInfoListItemUI.h"
#include "services/UpdateServer.h"
#include "threads/ObjectThread.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QListWidget>
#include <QLoggingCategory>

namespace ravo {

Q_LOGGING_CATEGORY(lcUpdatePage, "ravo.update.page", QtWarningMsg)

namespace {

// A function-local static, so it is empty until SetFirmwareSource is called; Start reads it each
// time the page opens.
CUpdatePage::FirmwareSource& FirmwareSourceSlot() {  // UI thread only
    static CUpdatePage::FirmwareSource source;
    return source;
}

CUpdatePage::BrowserOpener& BrowserOpenerSlot() {  // UI thread only
    static CUpdatePage::BrowserOpener opener;
    return opener;
}

// Any scheme other than https is refused with false, which makes Confirm mark that item failed. An
// installed opener takes precedence over the desktop handler.
bool OpenInBrowser(const QUrl& url) {
    if (url.scheme() != QLatin1String("https"))
        return false;
    const auto& opener = BrowserOpenerSlot();
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

}  // namespace

// The loop stops at the shorter of the result array and the kind table, so extra kinds or rows are
// ignored.
FirmwareByRow FirmwareOfListedDevices(const DeviceList& devices) {
    FirmwareByRow versions{};
    const auto& kinds = DeviceKindTable();
    for (size_t row = 0; row < versions.size() && row < kinds.size(); ++row) {
        // Update row k serves the family of device kind k.
        for (const ListedDevice* device : devices.Devices(FamilyOfType(kinds[row].deviceType))) {
            // The first open-link device with a non-zero version wins. For example, with B (open,
            // 0) and C (open, 7), B writes 0 and C then writes 7, so the row ends at 7.
            if (device != nullptr && device->LinkOpen() && versions[row] == 0)
                versions[row] = device->FirmwareVersion();
        }
    }
    return versions;
}

void CUpdatePage::SetFirmwareSource(FirmwareSource source) {
    FirmwareSourceSlot() = std::move(source);
}

void CUpdatePage::SetBrowserOpener(BrowserOpener opener) {
    BrowserOpenerSlot() = std::move(opener);
}

// The receiver exists from construction, so Start's callbacks and the tick-box connections always
// have a context object.
CUpdatePage::CUpdatePage() : m_receiver(std::make_unique<QObject>()) {}

CUpdatePage::~CUpdatePage() {
    Stop();
}

// The list and m_items are cleared first, so reopening the page never mixes old rows with new
// target indexes.
void CUpdatePage::Start(CSetWnd& window) {
    m_window = &window;
    auto* list = qobject_cast<QListWidget*>(window.FindControl("device_update_list_info"));
    if (list != nullptr)
        list->clear();
    m_items.clear();
    const FirmwareSource& source = FirmwareSourceSlot();
    // An unset source gives a value-initialised FirmwareByRow.
    m_targets = CheckableTargets(BuildUpdateTargets(source ? source() : FirmwareByRow{}));
    for (const UpdateTarget& target : m_targets)
        AddItem(target);
    m_lastCheckDate = ReadLastCheckDate();
    SetSummary(kSummaryChecking);
    // Until OnFinished runs, the update button stays disabled and the confirm button stays hidden.
    ui::SetEnabled(window.FindControl("update_fw_and_ap"), false);
    ui::SetVisible(window.FindControl("update_OK_btn"), false);

    const UpdateServerAddress server = ConfiguredUpdateServer();
    // A server error is only logged here; it is still passed to the check, which decides what to
    // do with it.
    if (!server.error.empty())
        qCWarning(lcUpdatePage) << server.error.c_str();
    QObject* receiver = m_receiver.get();
    UpdateCheck::Callbacks callbacks;
    callbacks.itemChecked = [this, receiver](size_t index, const UpdateInfo& info) {
        // The UpdateInfo is captured by value, so the posted call keeps its own copy after the
        // check thread moves on.
        PostToObjectThread(receiver, [this, index, info] { OnItemChecked(index, info); });
    };
    callbacks.finished = [this, receiver](int summary, const std::string& date) {
        PostToObjectThread(receiver, [this, summary, date] { OnFinished(summary, date); });
    };
    m_check.Start(m_targets, server.base, server.error, std::move(callbacks));
}

void CUpdatePage::AddItem(const UpdateTarget& target) {
    auto* list = qobject_cast<QListWidget*>(
        m_window ? m_window->FindControl("device_update_list_info") : nullptr);
    if (list == nullptr)
        return;
    auto* item = new CUpdateInfoListItemUI();
    item->SetInfo(PendingUpdateInfo(target), target.IsProgram());
    // The connection uses m_receiver as its context, so toggles stop reaching this page once the
    // receiver is destroyed.
    QObject::connect(item->TickBox(), &QCheckBox::toggled, m_receiver.get(),
                     [this] { UpdateButtonState(); });
    auto* row = new QListWidgetItem(list);
    row->setSizeHint(QSize(0, CUpdateInfoListItemUI::kHeight));
    list->setItemWidget(row, item);
    m_items.push_back(item);
}

// An index beyond either vector is ignored instead of touching a missing row.
void CUpdatePage::OnItemChecked(size_t index, const UpdateInfo& info) {
    if (index >= m_items.size() || index >= m_targets.size())
        return;
    UpdateInfo shown = info;
    // The check's name is replaced: the program row reads "AP", and every other row uses its
    // target's display name.
    shown.name = m_targets[index].IsProgram() ? "AP" : m_targets[index].displayName;
    m_items[index]->SetInfo(shown, m_targets[index].IsProgram());
}

void CUpdatePage::OnFinished(int summary, const std::string& date) {
    m_lastCheckDate = date;
    // Only items whose status offers an update end up ticked; all others are unticked.
    for (CUpdateInfoListItemUI* item : m_items)
        item->SetTicked(UpdateStatusOffersUpdate(item->Status()));
    UpdateButtonState();
    SetSummary(summary);
    // Everything is current: the main window drops the badge of its settings button.
    auto* main = m_window ? dynamic_cast<CWindowUI*>(m_window->parentWidget()) : nullptr;
    if (summary == kSummaryLatest && main != nullptr)
        main->HandleCustomMessage(kUmClearSettingsBadge, 0, 0);
}

void CUpdatePage::SetSummary(int summary) {
    // The summary is stored even when the label is missing, so Retranslate can apply it later.
    m_summary = summary;
    QWidget* label = m_window ? m_window->FindControl("update_summary_text") : nullptr;
    if (label == nullptr)
        return;
    const char* key = UpdateSummaryTextKey(summary);
    if (summary == kSummaryLatest && !m_lastCheckDate.empty()) {
        // Not a resource text: the date follows; Retranslate sets it again.
        ui::SetText(label, CResourceManager::Instance().GetText(key).GetData() +
                               QStringLiteral(" ") + QString::fromStdString(m_lastCheckDate));
    } else {
        ui::SetResourceText(label, key);
    }
}

void CUpdatePage::UpdateButtonState() {
    bool ticked = false;
    for (const CUpdateInfoListItemUI* item : m_items)
        ticked |= item->IsTicked() && item->TickBox()->isEnabled();
    QWidget* button = m_window ? m_window->FindControl("update_fw_and_ap") : nullptr;
    ui::SetEnabled(button, ticked);
    // The button is shown even when it is disabled.
    ui::SetVisible(button, true);
}

bool CUpdatePage::OnNotify(TNotifyUI& msg) {
    if (!msg.Is(notify::kClick))
        return false;
    const QString name = msg.SenderName().GetData();
    if (name == QLatin1String("update_fw_and_ap")) {
        // The confirmation step: say what happens, then let "update_OK_btn" do it.
        QWidget* notice = m_window->FindControl("update_tishi_text");
        ui::SetText(notice, QStringLiteral("%[update_browser_notice]"));
        ui::SetVisible(m_window->FindControl("update_tishi_layout"), true);
        ui::SetVisible(m_window->FindControl("update_OK_btn"), true);
        return true;
    }
    if (name == QLatin1String("update_OK_btn")) {
        Confirm();
        return true;
    }
    return false;
}

void CUpdatePage::Confirm() {
    for (CUpdateInfoListItemUI* item : m_items) {
        // Failed items are reconsidered, so a second confirm retries them.
        if (!UpdateStatusOffersUpdate(item->Status()) && item->Status() != kUpdateFailed)
            continue;
        if (!item->IsTicked()) {
            // Declined items are frozen, so later confirms skip their tick state.
            item->TickBox()->setEnabled(false);
            continue;
        }
        const QUrl address(QString::fromStdString(item->Info().downloadAddress));
        const bool opened = !address.isEmpty() && OpenInBrowser(address);
        item->SetStatus(opened ? kUpdateDownloadWait : kUpdateFailed);
        item->Retranslate();
        // An opened item is unticked; a failed one stays ticked, so the button stays enabled for a
        // retry.
        if (opened)
            item->SetTicked(false);
    }
    UpdateButtonState();
    ui::SetVisible(m_window->FindControl("update_OK_btn"), false);
    ui::SetVisible(m_window->FindControl("update_tishi_layout"), false);
}

bool CUpdatePage::OnMessage(unsigned, quintptr, qintptr) {
    // Nothing is installed by this program, so no item reports progress.
    return false;
}

void CUpdatePage::Retranslate() {
    for (CUpdateInfoListItemUI* item : m_items)
        item->Retranslate();
    SetSummary(m_summary);
}

// True while any item is downloading, downloaded or installing.
bool CUpdatePage::IsBusy() const {
    for (const CUpdateInfoListItemUI* item : m_items) {
        const int status = item->Status();
        if (status == kUpdateDownloading || status == kUpdateDownloaded ||
            status == kUpdateInstalling)
            return true;
    }
    return false;
}

void CUpdatePage::Stop() {
    m_check.Stop();
}

void RegisterSettingsPages() {
    // The static flag keeps repeated calls from adding the factories twice. The update page is
    // registered before the autostart option.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    SettingsPageFactories().push_back([] { return std::make_unique<CUpdatePage>(); });
    SettingsPageFactories().push_back([] { return std::make_unique<CAutostartOption>(); });
}

}  // namespace ravo
