#pragma once

// The keyboard's frame writer: one thread that sends the latest live frame to the keyboard.
//
// Why a thread of its own: a report takes the link about 1 ms (a frame by cable is several
// reports), so writing frames from the UI thread would stall the window for most of every
// frame; the light thread must keep its pace whatever the link does.
//
// A frame is sent when the published frame changed (the light thread calls FrameChanged), at
// most one per minimum frame interval from the start of the last send (what the link can
// carry), always the newest one: frames
// published while a write was under way or the writer paced itself are skipped, and do not wake
// it. An unchanged frame is sent again
// only as a keep-alive, a keep-alive period after the last one (each frame is several blocking
// reports, so a still effect costs wake-ups in proportion). While the host wants no output
// (link closed, lighting control off, a mode the keyboard draws itself) it checks back every
// kOutputCheck and sends nothing; after a failed write it pauses kFailedWritePause.
//
// Threads: Start/Stop/FrameChanged from any one owning thread (FrameChanged from any thread);
// the host's calls run on the writer thread. The host must outlive the thread.

#include "threads/WorkerThread.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace ravo {

class FrameWriterHost {
public:
    virtual ~FrameWriterHost() = default;
    // Cheap (atomics): whether frames should go to the keyboard now.
    virtual bool FrameOutputWanted() const = 0;
    // The generation of the frame SendFrame would send now.
    virtual uint64_t CurrentFrameGeneration() const = 0;
    // Builds the current frame and writes it; `generation` receives the generation it was
    // built from. False when the write failed.
    virtual bool SendFrame(uint64_t& generation) = 0;
};

class FrameWriter {
public:
    using Clock = StopEvent::Clock;
    static constexpr std::chrono::milliseconds kKeepAlive{1000};
    static constexpr std::chrono::milliseconds kOutputCheck{100};
    static constexpr std::chrono::milliseconds kFailedWritePause{200};
    static constexpr std::chrono::milliseconds kStopLimit{1000};

    // `minFrameInterval`: between the starts of two sends; the time the link needs for one
    // frame, at least.
    FrameWriter(FrameWriterHost& host, std::chrono::microseconds minFrameInterval,
                std::chrono::milliseconds keepAlive = kKeepAlive);
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // Stops a running writer first.
    void Start();
    StopResult Stop();
    bool IsRunning() const { return m_worker.IsRunning(); }
    // A new frame was published, or what FrameOutputWanted answers changed.
    void FrameChanged();

    // Counters for tests and measurements.
    uint64_t FramesSent() const { return m_sent.load(std::memory_order_relaxed); }
    uint64_t KeepAlivesSent() const { return m_keepAlives.load(std::memory_order_relaxed); }

private:
    void Run(StopEvent& stop);
    // Marks the writer as waiting for a change; false when one came already.
    bool WaitForChange(uint64_t sentGeneration, bool sentAny);

    FrameWriterHost& m_host;
    const std::chrono::microseconds m_minFrameInterval;
    const std::chrono::milliseconds m_keepAlive;
    WorkerThread m_worker;
    std::atomic<uint64_t> m_sent{0};
    std::atomic<uint64_t> m_keepAlives{0};
    // True while the writer waits for a new frame (not while it paces itself to the link).
    std::atomic<bool> m_waitingForChange{false};
};

}  // namespace ravo
