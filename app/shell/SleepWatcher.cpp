/*
 * Forwards logind's PrepareForSleep signal (true before suspend, false after resume) to the
 * handler given at construction; an empty handler ignores it.
 */
#include "app/shell/SleepWatcher.h"

namespace ravo {

CSleepWatcher::CSleepWatcher(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)) {}

bool CSleepWatcher::Start(QDBusConnection connection) {
    if (!connection.isConnected())
        return false;
    // Returns the result of connect, so this is also false when the subscription itself fails.
    return connection.connect(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(OnPrepareForSleep(bool)));
}

void CSleepWatcher::OnPrepareForSleep(bool start) {
    if (m_handler)
        m_handler(start);
}

}  // namespace ravo
