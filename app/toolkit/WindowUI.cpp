/*
 * Base dialog for layout-driven windows. Create loads the skin layout through CLayoutLoader,
 * letting subclasses supply custom controls through CreateControl, and puts the root in a
 * margin-free layout. It then runs the subclass's InitWindow and queues a one-time window-init
 * notification. Notifications go first to the window's own Notify and then to registered
 * notifiers. Timers arrive as timer notifications, and posted messages arrive as
 * HandleCustomMessage calls.
 */
#include "app/toolkit/WindowUI.h"

#include "app/toolkit/ControlOps.h"
#include "app/toolkit/ControlTimers.h"
#include "app/toolkit/LayoutLoader.h"
#include "threads/ObjectThread.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace ravo {

CWindowUI::CWindowUI(QWidget* parent) : QDialog(parent) {}

CWindowUI::~CWindowUI() = default;

QWidget* CWindowUI::CreateControl(const CDuiString& /*className*/, QWidget* /*parent*/) {
    return nullptr;
}

void CWindowUI::Notify(TNotifyUI& /*msg*/) {}

void CWindowUI::OnTimer(int id) {
    // The timer id travels in the wParam slot of the notification.
    TNotifyUI msg{notify::kTimer, this, static_cast<quintptr>(id), 0};
    SendNotify(msg);
}

void CWindowUI::OnMenuCommand(const CDuiString& /*item*/) {}

bool CWindowUI::HandleCustomMessage(unsigned /*message*/, quintptr /*wParam*/, qintptr /*lParam*/) {
    return false;
}

bool CWindowUI::Create(QWidget* parent, const CDuiString& caption, int x, int y, int cx, int cy,
                       QString* error) {
    // m_root is set only after a successful load, so it marks a created window; a second Create
    // fails and leaves it untouched.
    if (m_root != nullptr) {
        if (error != nullptr)
            *error = QStringLiteral("window already created");
        return false;
    }
    if (parent != nullptr)
        setParent(parent, windowFlags());
    setObjectName(GetWindowClassName().GetData());
    QWidget* root = CLayoutLoader::Load(
        GetSkinFile(), this,
        [this](const CDuiString& className, QWidget* p) { return CreateControl(className, p); },
        error);
    if (root == nullptr)
        return false;
    m_root = root;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(root);
    setWindowTitle(caption.GetData());
    move(x, y);
    resize(cx, cy);
    InitWindow();
    // InitWindow may have loaded the language the resource texts come from.
    ui::RefreshResourceTexts(root);
    // Queued, so window-init is delivered from the event loop after Create has returned, e.g. once
    // ShowModal's exec runs.
    QMetaObject::invokeMethod(
        this, [this] { DeliverWindowInit(); }, Qt::QueuedConnection);
    return true;
}

void CWindowUI::DeliverWindowInit() {
    // Guards against delivering window-init twice.
    if (m_initDone)
        return;
    m_initDone = true;
    TNotifyUI msg{notify::kWindowInit, m_root.data(), 0, 0};
    SendNotify(msg);
}

int CWindowUI::ShowModal() {
    // With an owner only that window's hierarchy is blocked; without one every window of the
    // application is.
    setWindowModality(parentWidget() != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    return exec();
}

void CWindowUI::ShowWindow(bool show) {
    setVisible(show);
}

void CWindowUI::Close(int result) {
    done(result);
}

void CWindowUI::CenterWindow() {
    QRect area;
    // Centres on the owner's top-level frame while it is visible, else on the available area of
    // the window's screen or the primary screen.
    if (QWidget* owner = parentWidget(); owner != nullptr && owner->isVisible())
        area = owner->window()->frameGeometry();
    else if (QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    // With no area to centre on, the window stays where it is.
    if (area.isNull())
        return;
    // The frame size includes decorations; expandedTo covers a window not yet shown, whose frame
    // may still be smaller than its size. Example: area 0,0 1920x1040 and size 630x500 give
    // position 645,270.
    const QSize size = frameGeometry().size().expandedTo(this->size());
    move(area.x() + (area.width() - size.width()) / 2,
         area.y() + (area.height() - size.height()) / 2);
}

QWidget* CWindowUI::FindControl(const CDuiString& name) const {
    return ui::FindControl(m_root, name);
}

void CWindowUI::AddNotifier(INotifyUI* notifier) {
    // Null and duplicate notifiers are ignored, so each registered notifier hears a message once.
    if (notifier != nullptr &&
        std::find(m_notifiers.begin(), m_notifiers.end(), notifier) == m_notifiers.end())
        m_notifiers.push_back(notifier);
}

void CWindowUI::RemoveNotifier(INotifyUI* notifier) {
    m_notifiers.erase(std::remove(m_notifiers.begin(), m_notifiers.end(), notifier),
                      m_notifiers.end());
}

void CWindowUI::SendNotify(TNotifyUI& msg) {
    QPointer<QWidget> guard(this);
    Notify(msg);
    // A handler may close and delete the window; the sub-notifiers then hear nothing.
    if (guard.isNull())
        return;
    // Delivery runs over a copy so a notifier may add or remove notifiers meanwhile; the
    // membership check skips those removed during delivery.
    const std::vector<INotifyUI*> notifiers = m_notifiers;
    for (INotifyUI* notifier : notifiers) {
        if (std::find(m_notifiers.begin(), m_notifiers.end(), notifier) != m_notifiers.end())
            notifier->Notify(msg);
    }
}

void CWindowUI::SetTimer(int id, int periodMs) {
    ui::SetTimer(this, id, periodMs);
}

void CWindowUI::KillTimer(int id) {
    ui::KillTimer(this, id);
}

void CWindowUI::PostMessage(unsigned message, quintptr wParam, qintptr lParam) {
    // The message's boolean result from HandleCustomMessage is discarded here.
    PostToObjectThread(
        this, [this, message, wParam, lParam] { HandleCustomMessage(message, wParam, lParam); });
}

void CWindowUI::keyPressEvent(QKeyEvent* event) {
    // Escape does not close the program's windows; each has its own close button.
    if (event->key() == Qt::Key_Escape) {
        // Accepted, so the key is not passed on to the parent.
        event->accept();
        return;
    }
    // Every other key keeps QDialog's handling.
    QDialog::keyPressEvent(event);
}

}  // namespace ravo
