/*
 * Reads the keyboard's vendor input reports on a worker thread, turns each into the first usage of
 * the first input field, and hands nonzero codes to the host. The blocking read runs without
 * m_lock, while opening, closing and decoding take it. StopThread breaks the read by closing the
 * handle, so a restarted thread reads nothing until Open or Reopen opens the handle again.
 */
#include "devices/workers/ListenerThread.h"

#include "threads/ThreadLog.h"

#include <algorithm>
#include <array>

namespace ravo {

namespace {

constexpr uint16_t kCodeResync = 0x401;
constexpr uint16_t kCodeProfilesChanged = 0x402;

// Written only by listener A's Dispatch; read through LastListenerCode from any thread.
std::atomic<uint16_t> lastCodeA{0};

}  // namespace

uint16_t LastListenerCode() {
    return lastCodeA.load();
}

ListenerThread::ListenerThread(int kind, ListenerHost& host) : m_kind(kind), m_host(host) {}

ListenerThread::~ListenerThread() {
    StopThread();
    std::scoped_lock lock(m_lock);
    m_hid.Close();
}

bool ListenerThread::OpenHandle(const std::string& path) {
    std::scoped_lock lock(m_lock);
    m_hid.Close();
    // m_open follows the result, so after a failed open the thread finds no handle and waits.
    const bool ok = m_hid.Open(path, true, true, true, false);
    m_open = ok;
    return ok;
}

bool ListenerThread::Open(const std::string& path) {
    // A running thread reads on the old handle: stop it before the handle changes.
    StopThread();
    const bool ok = OpenHandle(path);
    StartThread();
    return ok;
}

void ListenerThread::Close() {
    if (!m_open) {
        return;
    }
    StopThread();
    std::scoped_lock lock(m_lock);
    m_open = false;
    m_hid.Close();
}

bool ListenerThread::Reopen(const std::string& path) {
    Close();
    // Close returns early when the handle is not open, so the thread is also stopped here.
    StopThread();
    const bool ok = OpenHandle(path);
    StartThread();
    return ok;
}

void ListenerThread::StartThread() {
    // Other kinds get no thread.
    if (m_kind != kListenerKindA && m_kind != kListenerKindB) {
        return;
    }
    m_worker.Start([this](StopEvent& stop) { Run(stop); },
                   m_kind == kListenerKindA ? "ravo-listen-a" : "ravo-listen-b");
}

StopResult ListenerThread::StopThread() {
    // Closing the handle breaks a read that waits without limit. The handle is reopened by
    // whoever starts the thread again (Open, Reopen).
    return m_worker.Stop(kStopLimit, [this] {
        // Taking the lock also waits out a decode in progress before the handle goes.
        std::scoped_lock lock(m_lock);
        m_hid.Close();
    });
}

uint16_t ListenerThread::CodeOf(HidDevice& hid, const uint8_t* report, uint32_t length) {
    ReportField* fields = hid.Fields(HidReportType::Input);
    const size_t count = hid.FieldCount(HidReportType::Input);
    // Zero means no code. It is returned when there are no input fields, when the fields do not
    // decode the report, or when the first field is unset, not a button or has no usages.
    if (count == 0 || !hid.ExtractUsages(report, length, HidReportType::Input, fields, count)) {
        return 0;
    }
    const ReportField& first = fields[0];
    if (!first.isSet || !first.isButton || first.usages.empty()) {
        return 0;
    }
    return first.usages[0];
}

void ListenerThread::Run(StopEvent& stop) {
    std::array<uint8_t, 64> report{};
    std::chrono::milliseconds wait{0};
    bool handleless = false;
    for (;;) {
        // Without a handle nothing is read until Open or Reopen, which start the thread anew.
        if (handleless ? stop.WaitForWake() : stop.WaitFor(wait)) {
            ThreadDebugLine("MS 设备同步线程设定退出");
            return;
        }
        uint32_t length = 0;
        {
            std::scoped_lock lock(m_lock);
            if (m_open && m_hid.IsOpen()) {
                // Reads are capped at the 64-byte buffer. A length of 0, from a closed handle or
                // no input report, makes the loop wait for a wake.
                length = std::min<uint32_t>(m_hid.ReportBufferLength(HidReportType::Input),
                                            static_cast<uint32_t>(report.size()));
            }
        }
        handleless = length == 0;
        if (handleless) {
            continue;
        }
        uint32_t bytes = 0;
        m_readAttempts.fetch_add(1, std::memory_order_relaxed);
        // A failed or empty read backs off kRetryWait, so a gone device does not spin the loop.
        if (!m_hid.ReadReport(report.data(), length, &bytes, kInfiniteTimeout) || bytes == 0) {
            wait = kRetryWait;
            continue;
        }
        wait = std::chrono::milliseconds(0);
        uint16_t code = 0;
        {
            std::scoped_lock lock(m_lock);
            // The handle may have been closed during the read.
            if (m_hid.IsOpen()) {
                code = CodeOf(m_hid, report.data(), bytes);
            }
        }
        if (code != 0) {
            Dispatch(code);
        }
    }
}

void ListenerThread::Dispatch(uint16_t code) {
    if (m_kind == kListenerKindA) {
        lastCodeA = code;
    }
    ThreadDebugLine("接收到自动添加设备的同步信息要求  TEST");
    // 0x401 asks for a resync on both kinds, 0x402 only on A. On B, 0x402 goes to HandleSyncCode,
    // and codes up to 0x400 are dropped on both kinds.
    const bool resync =
        code == kCodeResync || (m_kind == kListenerKindA && code == kCodeProfilesChanged);
    if (resync) {
        ThreadDebugLine("接收到自动添加设备的同步信息要求");
        m_host.RequestResync();
    } else if (code > kCodeResync) {
        m_host.HandleSyncCode(code);
    }
}

}  // namespace ravo
