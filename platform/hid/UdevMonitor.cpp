#include "platform/hid/UdevMonitor.h"

#include "threads/WorkerThread.h"

#include <libudev.h>

#include <QLoggingCategory>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace ravo::platform {

namespace {

Q_LOGGING_CATEGORY(lcUdev, "ravo.platform.udev", QtWarningMsg)

constexpr auto kStopLimit = std::chrono::milliseconds(1000);
// The wait for an event is bounded; waking this rarely costs nothing.
constexpr int kPollLimitMs = 60000;

class Monitor final : public UdevMonitor {
public:
    Monitor(HidChangeListeners& listeners, udev* context, udev_monitor* monitor, int stopFd)
        : m_listeners(listeners), m_udev(context), m_monitor(monitor), m_stopFd(stopFd) {
        m_worker.Start([this](StopEvent& stop) { Run(stop); }, "ravo-udev");
    }

    ~Monitor() override {
        m_worker.Stop(kStopLimit, [this] {
            const uint64_t one = 1;
            // Breaks the poll; a full counter already does.
            (void)!write(m_stopFd, &one, sizeof(one));
        });
        udev_monitor_unref(m_monitor);
        udev_unref(m_udev);
        close(m_stopFd);
    }

private:
    void Run(StopEvent& stop) {
        pollfd fds[2] = {{udev_monitor_get_fd(m_monitor), POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        while (!stop.IsSet()) {
            const int ready = poll(fds, 2, kPollLimitMs);
            if (ready < 0 && errno != EINTR) {
                qCWarning(lcUdev) << "watching udev failed:" << errno;
                return;
            }
            if (stop.IsSet() || (fds[1].revents & POLLIN) != 0)
                return;
            if ((fds[0].revents & (POLLIN | POLLERR)) == 0)
                continue;
            // A full socket drops events (ENOBUFS, reported once): something may have come or
            // gone unseen, so the listeners look as for an event.
            bool changed = (fds[0].revents & POLLERR) != 0;
            errno = 0;
            while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
                changed = true;
                udev_device_unref(device);
                errno = 0;
            }
            if (changed || errno == ENOBUFS)
                m_listeners.NotifyAll();
        }
    }

    HidChangeListeners& m_listeners;
    udev* m_udev;
    udev_monitor* m_monitor;
    const int m_stopFd;
    WorkerThread m_worker;  // last: stopped before the rest goes
};

}  // namespace

std::unique_ptr<UdevMonitor> UdevMonitor::Start(HidChangeListeners& listeners) {
    udev* context = udev_new();
    if (context == nullptr)
        return nullptr;
    // Without a udev daemon its events never come; the kernel's do.
    const char* source = access("/run/udev/control", F_OK) == 0 ? "udev" : "kernel";
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, source);
    if (monitor == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        qCInfo(lcUdev) << "udev cannot be watched; devices are listed regularly";
        if (monitor != nullptr)
            udev_monitor_unref(monitor);
        udev_unref(context);
        return nullptr;
    }
    const int stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd < 0) {
        udev_monitor_unref(monitor);
        udev_unref(context);
        return nullptr;
    }
    return std::make_unique<Monitor>(listeners, context, monitor, stopFd);
}

}  // namespace ravo::platform
