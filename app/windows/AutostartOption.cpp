/*
 * Adds the autostart check box and an error label to the settings window's general options when
 * the window starts. Each toggle writes or removes the entry at once. On failure the box is reset
 * from the file and the reason is shown.
 */
#include "app/windows/AutostartOption.h"

#include "app/toolkit/ControlOps.h"
#include "app/toolkit/ResourceManager.h"
#include "app/windows/Autostart.h"
#include "app/windows/SetWnd.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QSignalBlocker>

namespace ravo {

void CAutostartOption::Start(CSetWnd& window) {
    QWidget* options = window.FindControl("set_general_options");
    // Without the container or its layout nothing is added, and OnToggled is never connected.
    if (options == nullptr || options->layout() == nullptr)
        return;
    m_box = new QCheckBox(options);
    m_box->setObjectName(QStringLiteral("set_autostart"));
    ui::SetText(m_box, "%[set_autostart]");
    m_box->setChecked(autostart::IsEnabled());
    options->layout()->addWidget(m_box);
    m_error = new QLabel(options);
    m_error->setObjectName(QStringLiteral("set_autostart_error"));
    m_error->setWordWrap(true);
    m_error->hide();
    options->layout()->addWidget(m_error);
    // The box is the context, so the connection ends with the box.
    QObject::connect(m_box, &QCheckBox::toggled, m_box, [this](bool on) { OnToggled(on); });
}

void CAutostartOption::OnToggled(bool on) {
    QString error;
    const bool done = autostart::SetEnabled(on, QCoreApplication::applicationFilePath(), &error);
    if (!done && m_box) {
        // Blocks toggled so that resetting the box does not call OnToggled again and retry the
        // change.
        const QSignalBlocker quiet(m_box);
        m_box->setChecked(autostart::IsEnabled());
    }
    if (m_error) {
        // The failure reason replaces the lowest-numbered placeholder of the resource text; on
        // success the label is emptied and hidden.
        m_error->setText(
            done ? QString()
                 : QString(CResourceManager::Instance().GetText("set_autostart_failed").GetData())
                       .arg(error));
        m_error->setVisible(!done);
    }
}

}  // namespace ravo
