#pragma once

#include "app/SettingsPage.h"

#include <QString>

#include <vector>

namespace ravo {

// The update page before any check: the versions this program knows, one row each in
// "device_update_list_info", under the summary "update_summary_text".
class CVersionsPage : public ISettingsPage {
public:
    struct Row {
        QString nameKey;  // language key of the item's name
        QString version;
    };

    // The program's own version, from the build.
    static QString ProgramVersion();
    static std::vector<Row> KnownVersions();

    void Start(CSetWnd& window) override;
    void Retranslate() override;

private:
    void Fill();

    CSetWnd* m_window = nullptr;
};

}  // namespace ravo
