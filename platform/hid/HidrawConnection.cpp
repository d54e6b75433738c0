/*
 * Reads and writes reports on one opened hidraw node for one top-level collection. A read waits in
 * WaitFor, reads one report, puts a 0 in front of it when the descriptor has no report IDs, and
 * skips reports whose first byte the HidCollectionFilter rejects. A write tries first and waits
 * only when the node would block. Cancel sets an atomic flag and signals an eventfd that every
 * WaitFor polls next to the node, so a transfer that is waiting or about to wait returns
 * Cancelled.
 */
#include "platform/hid/HidrawConnection.h"

#include "device/hid/HidDevice.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace ravo::platform {

namespace {

// m_buffer holds one byte more than this for the prepended 0.
constexpr size_t kMaxReportBytes = 4096;  // a hidraw node's largest report

// Steady clock, so deadlines do not move when the wall clock is set.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// An index outside the collections leaves the id set empty. Such a filter then accepts nothing,
// unless m_prependZero makes it accept everything.
HidCollectionFilter::HidCollectionFilter(const HidReportDescriptor& descriptor,
                                         size_t collectionIndex) {
    m_prependZero = !descriptor.UsesReportIds();
    if (collectionIndex < descriptor.Collections().size())
        for (uint8_t id : descriptor.Collections()[collectionIndex].reportIds)
            m_ids.set(id);
}

HidCollectionFilter HidCollectionFilter::Every(const HidReportDescriptor& descriptor) {
    HidCollectionFilter filter;
    filter.m_prependZero = !descriptor.UsesReportIds();
    // All 256 ids are set, so every first byte passes.
    filter.m_ids.set();
    return filter;
}

HidrawConnection::HidrawConnection(int fd, HidOpenOptions options, HidAttributes attributes,
                                   std::vector<uint8_t> descriptor, HidCollectionFilter filter)
    : m_fd(fd),
      m_options(options),
      m_attributes(attributes),
      m_descriptor(std::move(descriptor)),
      m_filter(filter),
      m_buffer(kMaxReportBytes + 1) {
    // On failure m_cancelFd stays -1, Valid() reports false, and Read and Write fail at once.
    m_cancelFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

HidrawConnection::~HidrawConnection() {
    if (m_fd >= 0)
        close(m_fd);
    if (m_cancelFd >= 0)
        close(m_cancelFd);
}

void HidrawConnection::Cancel() {
    // The flag is set before the signal, so loops see the cancel even if the eventfd write fails.
    m_cancelled = true;
    const uint64_t one = 1;
    if (m_cancelFd >= 0) {
        // The counter is never read back: once signalled, every later wait ends at once.
        [[maybe_unused]] ssize_t n = write(m_cancelFd, &one, sizeof one);
    }
}

// The timeout is the time left, clamped to 0..INT32_MAX. A deadline that has already passed gives
// 0, so poll returns at once and the result is TimedOut. Signals restart the wait with the
// remaining time. Readiness that neither matches events nor reports an error loops again.
HidTransferStatus HidrawConnection::WaitFor(short events, int64_t deadlineMs, bool infinite) {
    for (;;) {
        int timeout = -1;
        if (!infinite)
            timeout = static_cast<int>(std::clamp<int64_t>(deadlineMs - NowMs(), 0, INT32_MAX));
        pollfd fds[2] = {{m_fd, events, 0}, {m_cancelFd, POLLIN, 0}};
        const int ready = poll(fds, 2, timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return HidTransferStatus::Failed;
        }
        // Cancel is checked before timeout and readiness, so a cancelled wait never reports Ok.
        if (fds[1].revents || m_cancelled)
            return HidTransferStatus::Cancelled;
        if (ready == 0)
            return HidTransferStatus::TimedOut;
        if (fds[0].revents & events)
            return HidTransferStatus::Ok;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
            return HidTransferStatus::Failed;  // the device went away
    }
}

HidTransferStatus HidrawConnection::Read(uint8_t* buffer, size_t length, size_t* bytesRead,
                                         uint32_t timeoutMs) {
    if (bytesRead)
        *bytesRead = 0;
    // Also fails for a presence-only connection (fd -1) and one opened without read access.
    if (m_fd < 0 || m_cancelFd < 0 || !buffer || !m_options.read)
        return HidTransferStatus::Failed;
    const bool infinite = timeoutMs == kInfiniteTimeout;
    // The deadline is computed even when infinite, and WaitFor ignores it then.
    const int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        if (m_cancelled)
            return HidTransferStatus::Cancelled;
        const HidTransferStatus status = WaitFor(POLLIN, deadline, infinite);
        if (status != HidTransferStatus::Ok)
            return status;
        // Room for the 0 we put in front of reports that come without an ID.
        uint8_t* const into = m_buffer.data() + 1;
        const ssize_t n = read(m_fd, into, kMaxReportBytes);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return HidTransferStatus::Failed;
        }
        if (n == 0)
            return HidTransferStatus::Failed;  // end of file: the node is gone
        const uint8_t* report = into;
        size_t size = static_cast<size_t>(n);
        // For example, without report IDs an 8-byte read becomes 9 bytes: 0 followed by the 8
        // bytes read.
        if (m_filter.PrependsZero()) {
            m_buffer[0] = 0;
            report = m_buffer.data();
            ++size;
        }
        // A skipped report goes back to waiting with the same deadline, so other collections'
        // traffic uses up this read's timeout.
        if (!m_filter.Accepts(report[0]))
            continue;  // another collection's report
        // A report longer than length is cut short without notice, and bytesRead gives the bytes
        // actually copied.
        const size_t copied = std::min(size, length);
        std::memcpy(buffer, report, copied);
        if (bytesRead)
            *bytesRead = copied;
        return HidTransferStatus::Ok;
    }
}

// Fails at once on an empty buffer. Only when the first write would block does it wait for POLLOUT
// and retry.
HidTransferStatus HidrawConnection::Write(const uint8_t* buffer, size_t length,
                                          size_t* bytesWritten, uint32_t timeoutMs) {
    if (bytesWritten)
        *bytesWritten = 0;
    if (m_fd < 0 || m_cancelFd < 0 || !buffer || length == 0 || !m_options.write)
        return HidTransferStatus::Failed;
    const bool infinite = timeoutMs == kInfiniteTimeout;
    const int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        if (m_cancelled)
            return HidTransferStatus::Cancelled;
        // The report goes as given, ID first; the kernel drops a leading 0 for devices
        // without report IDs.
        const ssize_t n = write(m_fd, buffer, length);
        // A short write still returns Ok, and bytesWritten tells the caller how much went.
        if (n >= 0) {
            if (bytesWritten)
                *bytesWritten = static_cast<size_t>(n);
            return HidTransferStatus::Ok;
        }
        if (errno != EAGAIN && errno != EINTR)
            return HidTransferStatus::Failed;
        const HidTransferStatus status = WaitFor(POLLOUT, deadline, infinite);
        if (status != HidTransferStatus::Ok)
            return status;
    }
}

}  // namespace ravo::platform
