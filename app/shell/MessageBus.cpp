/*
 * Joins the program to a D-Bus session bus. Open publishes this object at kObjectPath with its
 * scriptable slots and signals and subscribes to every Broadcast signal; Close undoes both.
 * BroadcastMessage emits a signal, while PostTo and CopyDataTo make blocking method calls on
 * another service. Incoming Post calls and Broadcast signals both go through Deliver, which turns
 * the name into a registered message number before calling the message handler; incoming CopyData
 * goes straight to the copy-data handler. When a handler is unset, what arrives is only logged.
 */
#include "app/shell/MessageBus.h"

#include "app/shell/RegisteredMessages.h"

#include <QDBusMessage>
#include <QLoggingCategory>

namespace ravo {

Q_LOGGING_CATEGORY(lcMessageBus, "ravo.messages", QtWarningMsg)

CMessageBus::CMessageBus(QDBusConnection connection, QObject* parent)
    : QObject(parent), m_connection(std::move(connection)) {}

// Closing here unregisters the object path and drops the subscription before the object goes away.
CMessageBus::~CMessageBus() {
    Close();
}

bool CMessageBus::Open(QString* error) {
    // A second Open returns true at once; `error` may be null.
    if (m_open)
        return true;
    if (!m_connection.isConnected()) {
        if (error != nullptr)
            *error = QStringLiteral("no session bus: %1").arg(m_connection.lastError().message());
        return false;
    }
    // When publishing fails, m_open stays false, so Open can be called again.
    if (!m_connection.registerObject(QString::fromUtf8(kObjectPath), this,
                                     QDBusConnection::ExportScriptableSlots |
                                         QDBusConnection::ExportScriptableSignals |
                                         QDBusConnection::ExportAdaptors)) {
        if (error != nullptr)
            *error = QStringLiteral("cannot publish %1 on the session bus").arg(kObjectPath);
        return false;
    }
    // Broadcasts from every sender, ourselves included.
    m_connection.connect(QString(), QString(), QString::fromUtf8(kInterface),
                         QStringLiteral("Broadcast"), this,
                         SLOT(OnBroadcast(QString, qulonglong, qlonglong)));
    // The bus counts as open only after both the object and the subscription are in place.
    m_open = true;
    return true;
}

void CMessageBus::Close() {
    if (!m_open)
        return;
    // The arguments match the connect in Open exactly, which is needed for the subscription to be
    // removed.
    m_connection.disconnect(QString(), QString(), QString::fromUtf8(kInterface),
                            QStringLiteral("Broadcast"), this,
                            SLOT(OnBroadcast(QString, qulonglong, qlonglong)));
    m_connection.unregisterObject(QString::fromUtf8(kObjectPath));
    m_open = false;
}

bool CMessageBus::BroadcastMessage(const QString& name, quintptr wParam, qintptr lParam) {
    // Needs only a connected bus, not Open; true means the signal was queued, not that anyone
    // received it.
    if (!m_connection.isConnected())
        return false;
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromUtf8(kObjectPath), QString::fromUtf8(kInterface), QStringLiteral("Broadcast"));
    // Both parameters are widened to fixed 64-bit types, so the signature matches the slots that
    // receive them.
    signal << name << static_cast<qulonglong>(wParam) << static_cast<qlonglong>(lParam);
    return m_connection.send(signal);
}

bool CMessageBus::PostTo(const QString& service, const QString& name, quintptr wParam,
                         qintptr lParam, int timeoutMs) {
    if (!m_connection.isConnected())
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, QString::fromUtf8(kObjectPath),
                                       QString::fromUtf8(kInterface), QStringLiteral("Post"));
    call << name << static_cast<qulonglong>(wParam) << static_cast<qlonglong>(lParam);
    // Blocks the calling thread for up to timeoutMs; a timeout or a missing service comes back as
    // an error reply, which is logged at debug level only.
    const QDBusMessage reply = m_connection.call(call, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qCDebug(lcMessageBus) << "post" << name << "to" << service
                              << "failed:" << reply.errorMessage();
        return false;
    }
    return true;
}

bool CMessageBus::CopyDataTo(const QString& service, unsigned dataId, const QByteArray& data,
                             int timeoutMs) {
    if (!m_connection.isConnected())
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, QString::fromUtf8(kObjectPath),
                                       QString::fromUtf8(kInterface), QStringLiteral("CopyData"));
    call << static_cast<uint>(dataId) << data;
    const QDBusMessage reply = m_connection.call(call, QDBus::Block, timeoutMs);
    // Any reply that is not an error, including a plain empty return, counts as success.
    return reply.type() != QDBusMessage::ErrorMessage;
}

void CMessageBus::Post(const QString& name, qulonglong wParam, qlonglong lParam) {
    Deliver(name, static_cast<quintptr>(wParam), static_cast<qintptr>(lParam));
}

void CMessageBus::CopyData(uint dataId, const QByteArray& data) {
    qCDebug(lcMessageBus) << "copy-data" << dataId << data.size() << "bytes";
    // Without a handler the block is dropped after being logged.
    if (m_onCopyData)
        m_onCopyData(dataId, data);
}

void CMessageBus::OnBroadcast(const QString& name, qulonglong wParam, qlonglong lParam) {
    // Own broadcasts arrive here as well, because the subscription in Open accepts every sender.
    Deliver(name, static_cast<quintptr>(wParam), static_cast<qintptr>(lParam));
}

void CMessageBus::Deliver(const QString& name, quintptr wParam, qintptr lParam) {
    // Find gives 0 for a name this process did not register; such a message is logged as ignored
    // and not delivered.
    const unsigned id = CRegisteredMessages::Instance().Find(name);
    qCDebug(lcMessageBus) << "message" << name << wParam << lParam << (id != 0 ? "" : "(ignored)");
    if (id != 0 && m_onMessage)
        m_onMessage(id, wParam, lParam);
}

}  // namespace ravo
