#pragma once

#include "device/discovery/DeviceWatcher.h"
#include "threads/StopEvent.h"

class QObject;

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ravo {

// Delivers the watcher's reports to handlers on the thread of a QObject (the main window):
// arrivals and removals synchronously (the watcher waits until the handler returned, or gives
// up when its stop signal is set), the activation as a posted call.
class QtDeviceWatcherSink : public DeviceWatcherSink {
public:
    struct Handlers {
        std::function<void(int slot)> arrived;  // message 3090
        std::function<void(int slot)> removed;  // message 3091
        std::function<void()> firstScanDone;    // the activation message
        // Present interfaces that would not open (posted).
        std::function<void(const std::vector<std::string>& paths)> refused;
    };

    // `stop` is the stop signal the watcher is given.
    QtDeviceWatcherSink(QObject* target, Handlers handlers, std::shared_ptr<StopEvent> stop);

    void OnDeviceArrived(int slot) override;
    void OnDeviceRemoved(int slot) override;
    void OnFirstScanDone() override;
    void OnRefusedInterfacesChanged(const std::vector<std::string>& paths) override;

private:
    QObject* const m_target;  // outlives the watcher
    const Handlers m_handlers;
    const std::shared_ptr<StopEvent> m_stop;
};

}  // namespace ravo
