#pragma once

// One reader for the collections of a HID node that this process opens for reading.
//
// A hidraw node serves every top-level collection of its USB interface and wakes every file
// open on it for every report. Opened one file per collection, the keyboard's listener would
// wake for each answer its command link reads on the same node: about 200 times a second
// while frames stream. So the collections share one file: whoever waits for a report reads
// the node and puts the reports of the others into their queues, waking only those whose
// report came.
//
// A read with a deadline (a command waiting for its answer) reads the node at once. A read
// without one (a listener) leaves the node to those and takes it over only once no such read
// has used it for the hand-over time; until then its reports reach it through the others'
// reads. The listener sleeps on a timer that the commands push further out as they go
// (rearming a timer wakes nobody), so a stream of commands does not wake it at all.
//
// A listener holding the node wakes for the first answer of the next command: with commands
// at regular intervals longer than the hand-over (a keep-alive each second) that would be two
// wake-ups per interval. So each hold that commands end soon after it began doubles the
// hand-over time, up to kLongestHandOver, beyond such intervals; a long hold sets it back to
// kIdleHandOver. A listener's report thus waits at most until the next command, or one and a
// half hand-over times once commands stop.
//
// Threads: every operation is safe from any thread; a member's Read runs on one thread at a
// time (HidDevice's contract). Cancel breaks a member's read at once, also while that member
// is the one reading the node: the node is then opened anew for the others.

#include "device/hid/HidBackend.h"

#include <array>
#include <bitset>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ravo {

class HidNodeReader : public std::enable_shared_from_this<HidNodeReader> {
public:
    using Clock = std::chrono::steady_clock;
    // Opens the node so that its reads deliver the reports of every collection.
    using NodeOpener = std::function<std::unique_ptr<HidConnection>()>;

    static constexpr std::chrono::milliseconds kIdleHandOver{100};
    static constexpr std::chrono::milliseconds kLongestHandOver{2000};
    // A hidraw file holds 63 unread reports and drops the next; each member's queue does too.
    static constexpr size_t kQueueSlots = 64;
    static constexpr size_t kMaxReportBytes = 4096;

    class Member;

    // Null when the node cannot be opened.
    static std::shared_ptr<HidNodeReader> Open(NodeOpener open);
    ~HidNodeReader();
    HidNodeReader(const HidNodeReader&) = delete;
    HidNodeReader& operator=(const HidNodeReader&) = delete;

    // A collection's share of the node: the reports whose first byte is one of `reportIds`,
    // or every report with `everyReport`. The member leaves when the last reference goes.
    std::shared_ptr<Member> Join(const std::bitset<256>& reportIds, bool everyReport);

    // As HidConnection::Read, for the member's reports.
    HidTransferStatus Read(Member& member, uint8_t* buffer, size_t length, size_t* bytesRead,
                           uint32_t timeoutMs);
    // Makes the member's reads return Cancelled, now and from then on.
    void Cancel(Member& member);
    // True once the node failed (gone): every member's reads fail.
    bool Failed() const;

    // How often the member's reads woke up: one node read or one wait that ended (for
    // measurements and tests).
    static uint64_t WakeUps(const Member& member);

private:
    explicit HidNodeReader(NodeOpener open, std::unique_ptr<HidConnection> node);
    void Leave(Member* member);
    // Called with m_mutex held. True when a command's reader took the report.
    bool Route(size_t bytes);
    // A listener's hold on the node of `held` ended with an answer for a command.
    void AdaptHandOver(Clock::duration held);
    void WakeWaitingCommandReader();
    void FailAll();
    void Wake(Member& member);
    // A read with a deadline used the node now: the hand-over moves out (a sleeping
    // listener's timer is rearmed only when it would go off less than half a hand-over later).
    void NoteCommandRead(Clock::time_point now);
    static bool ArmHandOver(Member& member, Clock::time_point at);
    // A listener's sleep until `handOver`, a report or a cancel; `lock` is released meanwhile.
    void SleepUntilHandOver(Member& member, std::unique_lock<std::mutex>& lock,
                            Clock::time_point handOver);

    const NodeOpener m_open;
    mutable std::mutex m_mutex;
    // Guarded by m_mutex:
    std::shared_ptr<HidConnection> m_node;  // the reader keeps its own reference while reading
    std::vector<Member*> m_members;
    Member* m_reading = nullptr;  // the member reading the node now
    // When a read with a deadline last read the node or was handed its report.
    Clock::time_point m_lastCommandRead{};
    size_t m_timerSleepers = 0;  // listeners asleep on their hand-over timers
    Clock::duration m_handOver = kIdleHandOver;
    bool m_failed = false;
    // Written only by the member reading the node, and read by it under m_mutex.
    std::array<uint8_t, kMaxReportBytes> m_report{};
};

}  // namespace ravo
