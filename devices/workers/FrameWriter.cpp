#include "devices/workers/FrameWriter.h"

namespace ravo {

FrameWriter::FrameWriter(FrameWriterHost& host, std::chrono::microseconds minFrameInterval)
    : m_host(host), m_minFrameInterval(minFrameInterval) {}

FrameWriter::~FrameWriter() {
    Stop();
}

void FrameWriter::Start() {
    Stop();
    m_worker.Start([this](StopEvent& stop) { Run(stop); }, "ravo-frames");
}

StopResult FrameWriter::Stop() {
    return m_worker.Stop(kStopLimit);
}

void FrameWriter::Run(StopEvent& stop) {
    bool sentAny = false;
    uint64_t sentGeneration = 0;
    Clock::time_point lastSend = Clock::now();
    Clock::time_point deadline = lastSend;
    for (;;) {
        if (stop.WaitUntil(deadline)) {
            return;
        }
        const Clock::time_point now = Clock::now();
        if (!m_host.FrameOutputWanted()) {
            // The next frame after a pause is sent whatever it holds.
            sentAny = false;
            deadline = now + kKeepAlive;
            continue;
        }
        const bool changed = !sentAny || m_host.CurrentFrameGeneration() != sentGeneration;
        if (!changed && now - lastSend < kKeepAlive) {
            deadline = lastSend + kKeepAlive;
            continue;
        }
        if (now - lastSend < m_minFrameInterval) {
            deadline = lastSend + m_minFrameInterval;
            continue;
        }
        uint64_t generation = 0;
        const bool ok = m_host.SendFrame(generation);
        lastSend = Clock::now();
        if (!ok) {
            sentAny = false;
            deadline = lastSend + kFailedWritePause;
            continue;
        }
        m_sent.fetch_add(1, std::memory_order_relaxed);
        if (!changed) {
            m_keepAlives.fetch_add(1, std::memory_order_relaxed);
        }
        sentAny = true;
        sentGeneration = generation;
        // A frame published during the write goes next, once the link is free again.
        deadline = m_host.CurrentFrameGeneration() != sentGeneration ? lastSend + m_minFrameInterval
                                                                     : lastSend + kKeepAlive;
    }
}

}  // namespace ravo
