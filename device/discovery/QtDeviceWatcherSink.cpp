/*
 * Forwards each watcher report to its handler on the target object's thread and drops reports
 * whose handler is empty. Arrivals and removals go through CallOnObjectThread with the shared stop
 * signal, while scan completion and refused interfaces are posted.
 */
#include "device/discovery/QtDeviceWatcherSink.h"

#include "threads/ObjectThread.h"

namespace ravo {

QtDeviceWatcherSink::QtDeviceWatcherSink(QObject* target, Handlers handlers,
                                         std::shared_ptr<StopEvent> stop)
    : m_target(target), m_handlers(std::move(handlers)), m_stop(std::move(stop)) {}

void QtDeviceWatcherSink::OnDeviceArrived(int slot) {
    if (m_handlers.arrived)
        CallOnObjectThread(
            m_target, [h = m_handlers.arrived, slot] { h(slot); }, m_stop);
}

void QtDeviceWatcherSink::OnDeviceRemoved(int slot) {
    if (m_handlers.removed)
        CallOnObjectThread(
            m_target, [h = m_handlers.removed, slot] { h(slot); }, m_stop);
}

void QtDeviceWatcherSink::OnFirstScanDone() {
    if (m_handlers.firstScanDone)
        PostToObjectThread(m_target, m_handlers.firstScanDone);
}

// The lambda copies `paths`, so the posted call keeps its own list after the caller's vector is
// gone.
void QtDeviceWatcherSink::OnRefusedInterfacesChanged(const std::vector<std::string>& paths) {
    if (m_handlers.refused)
        PostToObjectThread(m_target, [h = m_handlers.refused, paths] { h(paths); });
}

}  // namespace ravo
