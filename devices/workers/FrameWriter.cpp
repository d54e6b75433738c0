#include "devices/workers/FrameWriter.h"

namespace ravo {

FrameWriter::FrameWriter(FrameWriterHost& host, std::chrono::microseconds minFrameInterval,
                         std::chrono::milliseconds keepAlive)
    : m_host(host), m_minFrameInterval(minFrameInterval), m_keepAlive(keepAlive) {}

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

void FrameWriter::FrameChanged() {
    // A writer pacing itself to the link is not woken: it takes the newest frame when it can.
    if (m_waitingForChange.load()) {
        m_worker.Wake();
    }
}

bool FrameWriter::WaitForChange(uint64_t sentGeneration, bool sentAny) {
    m_waitingForChange.store(true);
    // A frame published before the flag was seen would not wake us: look once more.
    if (sentAny && m_host.FrameOutputWanted() &&
        m_host.CurrentFrameGeneration() != sentGeneration) {
        m_waitingForChange.store(false);
        return false;
    }
    return true;
}

void FrameWriter::Run(StopEvent& stop) {
    bool sentAny = false;
    uint64_t sentGeneration = 0;
    Clock::time_point lastSend = Clock::now();
    Clock::time_point deadline = lastSend;
    for (;;) {
        const bool stopped = stop.WaitUntil(deadline);
        m_waitingForChange.store(false);
        if (stopped) {
            return;
        }
        const Clock::time_point now = Clock::now();
        if (!m_host.FrameOutputWanted()) {
            // The next frame after a pause is sent whatever it holds.
            sentAny = false;
            deadline = now + kOutputCheck;
            m_waitingForChange.store(true);
            continue;
        }
        const bool changed = !sentAny || m_host.CurrentFrameGeneration() != sentGeneration;
        if (!changed && now - lastSend < m_keepAlive) {
            deadline = lastSend + m_keepAlive;
            if (!WaitForChange(sentGeneration, sentAny)) {
                deadline = now;
            }
            continue;
        }
        if (now - lastSend < m_minFrameInterval) {
            deadline = lastSend + m_minFrameInterval;
            continue;
        }
        uint64_t generation = 0;
        // Paced from the start of a send: counted from its end, a frame interval would grow
        // by the link's time, and frames published at the interval would wait or be skipped.
        lastSend = Clock::now();
        const bool ok = m_host.SendFrame(generation);
        if (!ok) {
            sentAny = false;
            deadline = Clock::now() + kFailedWritePause;
            continue;
        }
        m_sent.fetch_add(1, std::memory_order_relaxed);
        if (!changed) {
            m_keepAlives.fetch_add(1, std::memory_order_relaxed);
        }
        sentAny = true;
        sentGeneration = generation;
        if (m_host.CurrentFrameGeneration() != sentGeneration) {
            // A frame published during the write goes next, once the link is free again.
            deadline = lastSend + m_minFrameInterval;
        } else {
            deadline = lastSend + m_keepAlive;
            if (!WaitForChange(sentGeneration, sentAny)) {
                deadline = lastSend + m_minFrameInterval;
            }
        }
    }
}

}  // namespace ravo
