#include "device/hid/HidNodeReader.h"

#include "device/hid/HidDevice.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

namespace ravo {

class HidNodeReader::Member {
public:
    Member(std::shared_ptr<HidNodeReader> owner, const std::bitset<256>& ids, bool every)
        : reader(std::move(owner)),
          reportIds(ids),
          everyReport(every),
          wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
          handOverTimer(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {}
    ~Member() {
        reader->Leave(this);
        if (wakeFd >= 0)
            close(wakeFd);
        if (handOverTimer >= 0)
            close(handOverTimer);
    }
    Member(const Member&) = delete;
    Member& operator=(const Member&) = delete;

    bool Accepts(uint8_t id) const { return everyReport || reportIds.test(id); }

    const std::shared_ptr<HidNodeReader> reader;
    const std::bitset<256> reportIds;
    const bool everyReport;
    // Guarded by the reader's m_mutex:
    std::array<std::vector<uint8_t>, kQueueSlots> ring;  // slots keep their capacity
    size_t head = 0;
    size_t count = 0;
    bool cancelled = false;
    bool waiting = false;
    bool waitsForCommand = false;  // waiting with a deadline: reads the node once it is free
    bool readsCommands = false;    // its last read had a deadline
    uint64_t wakeUps = 0;
    std::condition_variable wake;
    // A listener sleeps on its hand-over timer, which commands push out as they go, and is
    // woken through wakeFd (either -1: it sleeps on `wake` with a deadline instead).
    const int wakeFd;
    const int handOverTimer;
    bool sleepsOnTimer = false;            // guarded by the reader's m_mutex
    Clock::time_point handOverArmed = {};  // guarded by the reader's m_mutex
};

std::shared_ptr<HidNodeReader> HidNodeReader::Open(NodeOpener open) {
    std::unique_ptr<HidConnection> node = open ? open() : nullptr;
    if (!node)
        return nullptr;
    return std::shared_ptr<HidNodeReader>(new HidNodeReader(std::move(open), std::move(node)));
}

HidNodeReader::HidNodeReader(NodeOpener open, std::unique_ptr<HidConnection> node)
    : m_open(std::move(open)), m_node(std::move(node)) {}

HidNodeReader::~HidNodeReader() {
    if (m_node)
        m_node->Cancel();
}

std::shared_ptr<HidNodeReader::Member> HidNodeReader::Join(const std::bitset<256>& reportIds,
                                                           bool everyReport) {
    auto member = std::make_shared<Member>(shared_from_this(), reportIds, everyReport);
    std::scoped_lock lock(m_mutex);
    m_members.push_back(member.get());
    return member;
}

void HidNodeReader::Leave(Member* member) {
    std::scoped_lock lock(m_mutex);
    std::erase(m_members, member);
}

bool HidNodeReader::Failed() const {
    std::scoped_lock lock(m_mutex);
    return m_failed;
}

uint64_t HidNodeReader::WakeUps(const Member& member) {
    std::scoped_lock lock(member.reader->m_mutex);
    return member.wakeUps;
}

bool HidNodeReader::Route(size_t bytes) {
    bool forCommands = false;
    if (bytes == 0)
        return forCommands;
    const std::span<const uint8_t> report(m_report.data(), bytes);
    for (Member* member : m_members) {
        if (!member->Accepts(report[0]) || member->count == kQueueSlots - 1)
            continue;  // another collection's report, or a full queue drops it
        member->ring[(member->head + member->count) % kQueueSlots].assign(report.begin(),
                                                                          report.end());
        ++member->count;
        // An answer for a command, even one read before its reader asked: commands are on.
        if (member->readsCommands) {
            forCommands = true;
            NoteCommandRead(Clock::now());
        }
        if (member->waiting)
            Wake(*member);
    }
    return forCommands;
}

void HidNodeReader::Wake(Member& member) {
    if (member.sleepsOnTimer) {
        const uint64_t one = 1;
        (void)!write(member.wakeFd, &one, sizeof one);
    } else {
        member.wake.notify_one();
    }
}

namespace {

// steady_clock is CLOCK_MONOTONIC, the timer's clock.
itimerspec AbsoluteTime(std::chrono::steady_clock::time_point at) {
    const auto since = at.time_since_epoch();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
    itimerspec spec{};
    spec.it_value.tv_sec = static_cast<time_t>(seconds.count());
    spec.it_value.tv_nsec = static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
    // Zero would disarm the timer.
    if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0)
        spec.it_value.tv_nsec = 1;
    return spec;
}

}  // namespace

bool HidNodeReader::ArmHandOver(Member& member, Clock::time_point at) {
    member.handOverArmed = at;
    const itimerspec spec = AbsoluteTime(at);
    return timerfd_settime(member.handOverTimer, TFD_TIMER_ABSTIME, &spec, nullptr) == 0;
}

void HidNodeReader::NoteCommandRead(Clock::time_point now) {
    m_lastCommandRead = now;
    if (m_timerSleepers == 0)
        return;
    // Going off at least a hand-over after the last command, at most one and a half.
    for (Member* member : m_members)
        if (member->sleepsOnTimer && member->handOverArmed - now < m_handOver)
            ArmHandOver(*member, now + m_handOver + m_handOver / 2);
}

void HidNodeReader::AdaptHandOver(Clock::duration held) {
    // Commands ended a listener's hold on the node soon after it took over: they come
    // regularly (a keep-alive), so it waits longer before the next take-over, up to where it
    // no longer takes the node between them. After a long hold, the short hand-over again.
    m_handOver = held < kLongestHandOver
                     ? std::min<Clock::duration>(2 * m_handOver, kLongestHandOver)
                     : Clock::duration(kIdleHandOver);
}

void HidNodeReader::SleepUntilHandOver(Member& member, std::unique_lock<std::mutex>& lock,
                                       Clock::time_point handOver) {
    if (member.wakeFd < 0 || member.handOverTimer < 0 || !ArmHandOver(member, handOver)) {
        member.wake.wait_until(lock, handOver);
        return;
    }
    member.sleepsOnTimer = true;
    ++m_timerSleepers;
    lock.unlock();
    pollfd fds[2] = {{member.handOverTimer, POLLIN, 0}, {member.wakeFd, POLLIN, 0}};
    int ready = 0;
    do {
        ready = poll(fds, 2, -1);
    } while (ready < 0 && errno == EINTR);
    lock.lock();
    member.sleepsOnTimer = false;
    --m_timerSleepers;
    // Nobody writes the wake or rearms the timer while the lock is held: what either holds
    // now is spent (the timer is rearmed before the next sleep).
    uint64_t count = 0;
    (void)!read(member.wakeFd, &count, sizeof count);
    (void)!read(member.handOverTimer, &count, sizeof count);
    if (ready < 0)
        member.wake.wait_until(lock, handOver);  // the poll failed: no faster than the timer
}

void HidNodeReader::WakeWaitingCommandReader() {
    for (Member* member : m_members)
        if (member->waiting && member->waitsForCommand) {
            member->wake.notify_one();
            return;
        }
}

void HidNodeReader::FailAll() {
    m_failed = true;
    for (Member* member : m_members)
        if (member->waiting)
            Wake(*member);
}

void HidNodeReader::Cancel(Member& member) {
    std::shared_ptr<HidConnection> broken;
    {
        std::scoped_lock lock(m_mutex);
        member.cancelled = true;
        if (member.waiting)
            Wake(member);
        if (m_reading != &member || !m_node)
            return;
        // Its read of the node can only be broken for good: the others go on with a new file.
        broken = std::move(m_node);
        std::unique_ptr<HidConnection> fresh = m_failed ? nullptr : m_open();
        if (fresh)
            m_node = std::move(fresh);
        else
            FailAll();
    }
    broken->Cancel();
}

HidTransferStatus HidNodeReader::Read(Member& member, uint8_t* buffer, size_t length,
                                      size_t* bytesRead, uint32_t timeoutMs) {
    if (bytesRead)
        *bytesRead = 0;
    if (!buffer)
        return HidTransferStatus::Failed;
    const bool patient = timeoutMs == kInfiniteTimeout;
    const Clock::time_point deadline =
        patient ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool triedOnce = false;
    std::unique_lock lock(m_mutex);
    member.readsCommands = !patient;
    if (!patient)
        NoteCommandRead(Clock::now());
    for (;;) {
        if (member.cancelled)
            return HidTransferStatus::Cancelled;
        if (member.count > 0) {
            const std::vector<uint8_t>& report = member.ring[member.head];
            const size_t n = std::min(length, report.size());
            std::memcpy(buffer, report.data(), n);
            member.head = (member.head + 1) % kQueueSlots;
            --member.count;
            if (bytesRead)
                *bytesRead = n;
            return HidTransferStatus::Ok;
        }
        if (m_failed || !m_node)
            return HidTransferStatus::Failed;
        const Clock::time_point now = Clock::now();
        if (!patient && triedOnce && now >= deadline)
            return HidTransferStatus::TimedOut;
        const bool free = m_reading == nullptr;
        if (free && (!patient || now - m_lastCommandRead >= m_handOver)) {
            // The node is free: read it for everybody.
            m_reading = &member;
            const std::shared_ptr<HidConnection> node = m_node;
            const uint32_t wait =
                patient
                    ? kInfiniteTimeout
                    : static_cast<uint32_t>(std::max<int64_t>(
                          0, std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count()));
            lock.unlock();
            size_t bytes = 0;
            const HidTransferStatus status =
                node->Read(m_report.data(), m_report.size(), &bytes, wait);
            lock.lock();
            m_reading = nullptr;
            if (!patient)
                NoteCommandRead(Clock::now());
            ++member.wakeUps;
            triedOnce = true;
            if (status == HidTransferStatus::Ok) {
                const bool forCommands = Route(bytes);
                if (patient && forCommands && member.count == 0)
                    AdaptHandOver(Clock::now() - now);
            } else if (status == HidTransferStatus::Failed && node == m_node)
                FailAll();
            WakeWaitingCommandReader();
            continue;
        }
        // Somebody else reads the node, or, for a listener, read it a moment ago.
        if (timeoutMs == 0)
            return HidTransferStatus::TimedOut;
        Clock::time_point wake = deadline;
        if (patient)
            wake = (free ? m_lastCommandRead : now) + m_handOver;
        member.waiting = true;
        member.waitsForCommand = !patient;
        if (patient)
            SleepUntilHandOver(member, lock, wake);
        else
            member.wake.wait_until(lock, wake);
        member.waiting = false;
        ++member.wakeUps;
        triedOnce = true;
    }
}

}  // namespace ravo
