/*
 * Fills the settings window's update page with the rows from KnownVersions, which holds only the
 * program's own build version, and registers the settings pages. Start remembers the window and
 * sets the summary text. Start and Retranslate both rebuild the list through Fill, so the row
 * labels follow a language change.
 */
#include "app/VersionsPage.h"

#include "app/AutostartOption.h"
#include "app/SetWnd.h"
#include "app/toolkit/ControlOps.h"
#include "app/toolkit/ResourceManager.h"

#include <QListWidget>

namespace ravo {

QString CVersionsPage::ProgramVersion() {
    return QStringLiteral(RAVO_PROGRAM_VERSION);
}

std::vector<CVersionsPage::Row> CVersionsPage::KnownVersions() {
    return {{QStringLiteral("update_item_program"), ProgramVersion()}};
}

void CVersionsPage::Start(CSetWnd& window) {
    m_window = &window;
    ui::SetText(window.FindControl("update_summary_text"), "%[update_versions_known]");
    Fill();
}

void CVersionsPage::Retranslate() {
    Fill();
}

// Before Start there is no window and Fill changes nothing. Clearing first keeps a repeated fill
// from doubling the rows.
void CVersionsPage::Fill() {
    auto* list = qobject_cast<QListWidget*>(
        m_window ? m_window->FindControl("device_update_list_info") : nullptr);
    if (list == nullptr)
        return;
    list->clear();
    const CResourceManager& texts = CResourceManager::Instance();
    for (const Row& row : KnownVersions()) {
        // Each row reads as the translated item name, four spaces, the translated version label
        // and the version.
        list->addItem(QStringLiteral("%1    %2 %3")
                          .arg(texts.GetText(row.nameKey).GetData(),
                               texts.GetText("update_version_label").GetData(), row.version));
    }
}

void RegisterSettingsPages() {
    // The static flag makes later calls add no factories, so each page is built from one factory
    // only.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    SettingsPageFactories().push_back([] { return std::make_unique<CVersionsPage>(); });
    SettingsPageFactories().push_back([] { return std::make_unique<CAutostartOption>(); });
}

}  // namespace ravo
