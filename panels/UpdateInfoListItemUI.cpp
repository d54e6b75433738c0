/*
 * Builds and updates one row of the update list. The constructor lays the widgets out in one
 * horizontal row and starts in the checking state. SetInfo then loads a check result, and
 * SetStatus drives ApplyStatusLook, which decides whether the progress, the done mark and the tick
 * box are shown or enabled, and which colours they use. Retranslate rebuilds the parts that are
 * not resource texts, the name and the tooltip, and must run again after a language switch.
 * m_info.status also records which look was last applied.
 */
#include "panels/UpdateInfoListItemUI.h"

#include "app/toolkit/ControlOps.h"
#include "app/toolkit/ResourceManager.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

namespace ravo {

namespace {

QString LanguageText(const char* key) {
    return CResourceManager::Instance().GetText(key).GetData();
}

// The object name lets the row's parts be found by the names listed in the class comment.
QLabel* NamedLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

}  // namespace

CUpdateInfoListItemUI::CUpdateInfoListItemUI(QWidget* parent) : CControlT<QWidget>(parent) {
    setMinimumHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(8);
    m_tick = new QCheckBox(this);
    m_tick->setObjectName(QStringLiteral("check_name_select"));
    m_tick->setFixedWidth(124);
    m_oldRev = NamedLabel("OldRev", this);
    m_oldRev->setFixedWidth(52);
    m_arrow = new QLabel(QStringLiteral("\u2192"), this);
    m_arrow->setFixedWidth(14);
    // The arrow stays hidden until SetInfo brings an offered version.
    m_arrow->setVisible(false);
    m_newRev = NamedLabel("updateRev", this);
    m_newRev->setFixedWidth(52);
    // Rows without an offered version keep its room, so the columns of all rows line up.
    for (QWidget* column : {static_cast<QWidget*>(m_arrow), static_cast<QWidget*>(m_newRev)}) {
        QSizePolicy policy = column->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        column->setSizePolicy(policy);
    }
    m_statusText = NamedLabel("update_status_text", this);
    m_progress = new QWidget(this);
    m_progress->setObjectName(QStringLiteral("update_status_ing"));
    auto* progressRow = new QHBoxLayout(m_progress);
    progressRow->setContentsMargins(0, 0, 0, 0);
    m_progressValue = NamedLabel("update_progress_value", m_progress);
    progressRow->addWidget(m_progressValue);
    m_doneMark = NamedLabel("update_status_ok", this);
    m_doneMark->setText(QStringLiteral("\u2713"));
    row->addWidget(m_tick);
    row->addWidget(m_oldRev);
    row->addWidget(m_arrow);
    row->addWidget(m_newRev);
    row->addStretch(1);
    row->addWidget(m_progress);
    row->addWidget(m_doneMark);
    row->addWidget(m_statusText);
    // -1 matches no status, so the SetStatus call below is not skipped by its equality check and
    // the initial look gets applied.
    m_info.status = -1;
    SetStatus(kUpdateChecking);
}

void CUpdateInfoListItemUI::SetInfo(const UpdateInfo& info, bool program) {
    m_program = program;
    // The incoming status is kept aside because the copy below is followed by resetting
    // m_info.status before SetStatus is called.
    const int status = info.status;
    m_info = info;
    m_info.status = -1;  // so the status look is applied afresh
    ApplyName();
    m_oldRev->setText(QString::fromStdString(info.currentVersionText));
    m_newRev->setText(QString::fromStdString(info.newVersionText));
    // An empty offered version hides the arrow and the new version together.
    m_newRev->setVisible(!info.newVersionText.empty());
    m_arrow->setVisible(!info.newVersionText.empty());
    ui::SetUserData(this, QString::fromStdString(info.downloadAddress));
    SetStatus(status);
    // Runs last, so the tip is built from the new status, detail and download address.
    Retranslate();
}

void CUpdateInfoListItemUI::SetStatus(int status) {
    if (status == m_info.status)
        return;
    m_info.status = status;
    ApplyStatusLook();
}

void CUpdateInfoListItemUI::ApplyStatusLook() {
    const int status = m_info.status;
    ui::SetResourceText(m_statusText, UpdateStatusTextKey(status));
    // The progress restarts at 0 whenever the status changes into downloading or installing,
    // including a change from one of these to the other.
    const bool progress = status == kUpdateDownloading || status == kUpdateInstalling;
    m_progress->setVisible(progress);
    if (progress)
        SetProgress(0);
    m_doneMark->setVisible(status == kUpdateDownloaded);
    // A failed update can still be ticked, as can any status UpdateStatusOffersUpdate accepts.
    // Other statuses disable the box without clearing its tick.
    m_tick->setEnabled(UpdateStatusOffersUpdate(status) || status == kUpdateFailed);
    // Items that want the user's attention are blue; settled ones white (grey when disabled).
    const bool attention =
        status >= kUpdateAvailable && status <= kUpdateFailed && status != kUpdateUpToDate;
    const QString colour = attention ? QStringLiteral("#0099FF") : QStringLiteral("#FFFFFF");
    const QString disabled = attention ? QStringLiteral("#0078C8") : QStringLiteral("#666666");
    m_tick->setStyleSheet(
        QStringLiteral("QCheckBox { color: %1; } QCheckBox:disabled { color: %2; }")
            .arg(colour, disabled));
    // A failed check always shows red text, whatever the attention test gives. Settled statuses
    // use grey here rather than the tick box's white.
    m_statusText->setStyleSheet(
        status == kUpdateCheckFailed
            ? QStringLiteral("color: #FF6A5C;")
            : QStringLiteral("color: %1;").arg(attention ? colour : QStringLiteral("#C8CCD6")));
}

void CUpdateInfoListItemUI::SetProgress(int percent) {
    // The percent sign goes in as a second argument after the number, so 42 shows "42%".
    m_progressValue->setText(QStringLiteral("%1%2").arg(percent).arg(QLatin1Char('%')));
}

bool CUpdateInfoListItemUI::IsTicked() const {
    return m_tick->isChecked();
}

void CUpdateInfoListItemUI::SetTicked(bool ticked) {
    m_tick->setChecked(ticked);
}

void CUpdateInfoListItemUI::ApplyName() {
    // The short names of the update catalogue read as words where the language has them.
    const QString key = QStringLiteral("update_name_") + QString::fromStdString(m_info.name);
    const CResourceManager& texts = CResourceManager::Instance();
    m_tick->setText(texts.HasText(key) ? texts.GetText(key).GetData()
                                       : QString::fromStdString(m_info.name));
}

void CUpdateInfoListItemUI::Retranslate() {
    ApplyName();
    QString tip;
    // Only a failed check, an offered update or a waiting download gets a tip of its own. The
    // download address is added on its own line when it is known.
    if (m_info.status == kUpdateCheckFailed) {
        tip = LanguageText("update_check_failed_tip");
    } else if (UpdateStatusOffersUpdate(m_info.status) || m_info.status == kUpdateDownloadWait) {
        tip = LanguageText(m_program ? "update_program_tip" : "update_firmware_tip");
        if (!m_info.downloadAddress.empty())
            tip += QStringLiteral("\n") + QString::fromStdString(m_info.downloadAddress);
    }
    // The detail follows on a new line, or stands alone when no other tip applies. An empty result
    // clears the tooltip on both the row and the status text.
    if (!m_info.detail.empty())
        tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) +
               QString::fromStdString(m_info.detail);
    setToolTip(tip);
    m_statusText->setToolTip(tip);
}

}  // namespace ravo
