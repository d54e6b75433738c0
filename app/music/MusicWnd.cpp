/*
 * Edits a copy of a MusicSet in a modal dialog. InitWindow loads the copy into the group options,
 * sliders and name fields, and Notify writes each change back into m_set. OpenMusicWindow creates,
 * shows and destroys the window, copying m_set back to the caller only when the result is 1. A
 * file-wide QPointer holds the open window, so a second one is refused and OpenMusicWindowInstance
 * can find the first.
 */
#include "app/music/MusicWnd.h"

#include "app/toolkit/ControlOps.h"
#include "panels/MsgWnd.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QSlider>

#include <algorithm>

namespace ravo {

Q_LOGGING_CATEGORY(lcMusicWnd, "ravo.music.window", QtWarningMsg)

namespace {

// The QPointer becomes null by itself when the window is destroyed.
QPointer<CMusicWnd> g_open;

constexpr const char* kSliders[3] = {"audio_r_slider", "audio_g_slider", "audio_b_slider"};

QString OptionName(int group) {
    return QStringLiteral("audio_select_tab%1").arg(group + 1);
}
QString NameField(int group) {
    return QStringLiteral("audio_edit_name%1").arg(group + 1);
}

}  // namespace

CMusicWnd::CMusicWnd(QWidget* owner) : CWindowUI(owner) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::Tool);
}

void CMusicWnd::SetDpi(int dpi) {
    // The check also covers the starting value, so SetDpi(96) on a new window never calls
    // Dpi().SetDPI.
    if (dpi == m_dpiValue)
        return;
    if (!CMsgWnd::IsAcceptedDpi(dpi)) {
        qCDebug(lcMusicWnd) << "SET_WND DPI SET ERROR";
        dpi = 96;
    }
    m_dpiValue = dpi;
    Dpi().SetDPI(dpi);
}

void CMusicWnd::InitWindow() {
    m_close = qobject_cast<QAbstractButton*>(FindControl("closebtn"));
    for (int g = 0; g < kMusicGroups; ++g)
        m_options[static_cast<size_t>(g)] =
            qobject_cast<QAbstractButton*>(FindControl(OptionName(g)));
    for (const char* name : kSliders) {
        // This matches the 0..9 range that MusicSet levels hold.
        if (auto* slider = qobject_cast<QSlider*>(FindControl(name)))
            slider->setRange(0, 9);
    }
    // The check matters only for a set built outside ReadMusicSet, which already caps the active
    // group at 3.
    if (m_set.active < kMusicGroups) {
        if (QAbstractButton* option = m_options[m_set.active])
            option->setChecked(true);
        ShowGroupLevels(m_set.active);
    }
    for (int g = 0; g < kMusicGroups; ++g)
        ui::SetText(FindControl(NameField(g)), m_set.names[static_cast<size_t>(g)]);
}

int CMusicWnd::ChosenGroup() const {
    for (int g = 0; g < kMusicGroups; ++g) {
        const QAbstractButton* option = m_options[static_cast<size_t>(g)];
        if (option != nullptr && option->isChecked())
            return g;
    }
    return 0;
}

void CMusicWnd::ShowGroupLevels(int group) {
    for (int c = 0; c < 3; ++c) {
        if (auto* slider = qobject_cast<QSlider*>(FindControl(kSliders[c]))) {
            // Qt signals are blocked while the stored value is set.
            const QSignalBlocker quiet(slider);
            slider->setValue(m_set.levels[static_cast<size_t>(group)][static_cast<size_t>(c)]);
        }
    }
}

void CMusicWnd::Notify(TNotifyUI& msg) {
    const QString name = msg.SenderName().GetData();
    if (msg.Is(notify::kClick)) {
        if (name == QLatin1String("closebtn"))
            Close(0);
        else if (name == QLatin1String("okbtn"))
            Close(1);
        return;
    }
    if (msg.Is(notify::kSelectChanged)) {
        for (int g = 0; g < kMusicGroups; ++g) {
            // Only a notification with a nonzero wParam makes a group active.
            if (name == OptionName(g) && msg.wParam != 0) {
                m_set.active = static_cast<uint8_t>(g);
                ShowGroupLevels(g);
            }
        }
        return;
    }
    if (msg.Is(notify::kValueChanged)) {
        for (int c = 0; c < 3; ++c) {
            if (name != QLatin1String(kSliders[c]))
                continue;
            auto* slider = qobject_cast<QSlider*>(FindControl(kSliders[c]));
            if (slider == nullptr)
                return;
            // The level is stored in the checked option's group, falling back to group 0, rather
            // than in m_set.active. The clamp keeps 0..9 even if the slider's range was never set.
            m_set.levels[static_cast<size_t>(ChosenGroup())][static_cast<size_t>(c)] =
                static_cast<uint8_t>(std::clamp(slider->value(), 0, 9));
        }
        return;
    }
    if (msg.Is(notify::kKillFocus)) {
        for (int g = 0; g < kMusicGroups; ++g) {
            if (name != NameField(g))
                continue;
            QWidget* field = FindControl(NameField(g));
            if (field == nullptr)
                return;
            // A name left empty when the field loses focus gets its default back before it is
            // stored.
            if (ui::GetText(field).IsEmpty())
                ui::SetText(field, DefaultMusicGroupName(g));
            m_set.names[static_cast<size_t>(g)] = ui::GetText(field).GetData();
        }
    }
}

int OpenMusicWindow(QWidget* owner, int dpi, MusicSet& set) {
    // A refused second call returns 0, the same as a cancel, and leaves set untouched.
    if (g_open != nullptr)
        return 0;
    auto* window = new CMusicWnd(owner);
    window->SetDpi(dpi);
    window->SetMusicSet(set);
    QString error;
    if (!window->Create(owner, "  ", 0, 0, CMusicWnd::kWidth, CMusicWnd::kHeight, &error)) {
        qCWarning(lcMusicWnd) << "music window:" << error;
        // When Create fails, the window is deleted here and set stays as it was.
        delete window;
        return 0;
    }
    g_open = window;
    window->CenterWindow();
    // The guard lets the code after ShowModal detect a window that was destroyed while it was
    // shown.
    const QPointer<CMusicWnd> guard(window);
    const int result = window->ShowModal();
    // This is cleared before the result is read, so OpenMusicWindowInstance returns null once the
    // dialog has closed.
    g_open = nullptr;
    if (guard != nullptr) {
        if (result == 1)
            set = guard->GetMusicSet();
        // Deletion is deferred to the event loop rather than done inside this call.
        guard->deleteLater();
    }
    return result;
}

CMusicWnd* OpenMusicWindowInstance() {
    return g_open.data();
}

}  // namespace ravo
