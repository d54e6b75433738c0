#pragma once

#include "app/toolkit/ControlUI.h"
#include "services/UpdateService.h"

#include <QWidget>

class QCheckBox;
class QLabel;

namespace ravo {

// One row of the update list: the tick box "check_name_select" with the target's name (its
// "update_name_" language text where there is one), the
// current version "OldRev", the offered version "updateRev" (hidden when empty), the status
// text "update_status_text", the progress "update_status_ing" with "update_progress_value", and
// the done mark "update_status_ok". Its user data is the download address.
class CUpdateInfoListItemUI : public CControlT<QWidget> {
public:
    static constexpr const char* kClassName = "UpdateInfoListItem";
    static constexpr int kHeight = 50;

    explicit CUpdateInfoListItemUI(QWidget* parent = nullptr);
    CDuiString GetClass() const override { return kClassName; }

    // Name, versions, status, download address and tip of a check's result.
    void SetInfo(const UpdateInfo& info, bool program);
    const UpdateInfo& Info() const { return m_info; }

    // Setting the current status changes nothing; the tick box is enabled for 1, 2 and 8.
    void SetStatus(int status);
    int Status() const { return m_info.status; }
    void SetProgress(int percent);

    QCheckBox* TickBox() const { return m_tick; }
    bool IsTicked() const;
    void SetTicked(bool ticked);

    // Texts that are not resource texts (the tip) follow the language.
    void Retranslate();

private:
    void ApplyStatusLook();
    void ApplyName();

    UpdateInfo m_info;
    bool m_program = false;
    QCheckBox* m_tick = nullptr;
    QLabel* m_oldRev = nullptr;
    QLabel* m_arrow = nullptr;
    QLabel* m_newRev = nullptr;
    QLabel* m_statusText = nullptr;
    QWidget* m_progress = nullptr;
    QLabel* m_progressValue = nullptr;
    QLabel* m_doneMark = nullptr;
};

}  // namespace ravo
