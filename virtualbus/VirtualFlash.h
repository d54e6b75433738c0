#pragma once

#include "virtualbus/VirtualStateFile.h"

#include <QLoggingCategory>
#include <QString>

#include <functional>
#include <mutex>
#include <utility>

namespace ravo::virt {

// The memory of one virtual device, shared by all links to it. With a state file it behaves
// like flash: written (atomically) whenever the device has taken a change, and on destruction
// whatever was not saved yet, so the next process finds it.
template <class State>
class VirtualFlash {
public:
    VirtualFlash(State state, QString stateFile, const QLoggingCategory& log)
        : m_stateFile(std::move(stateFile)), m_log(log), m_state(std::move(state)) {}
    ~VirtualFlash() {
        (void)Flush();  // a failure is logged; there is no one left to tell
    }
    VirtualFlash(const VirtualFlash&) = delete;
    VirtualFlash& operator=(const VirtualFlash&) = delete;

    State Snapshot() const {
        std::lock_guard lock(m_mutex);
        return m_state;
    }
    // Changes the state under the lock and saves it like the device's own change. False when
    // it could not be saved (the change stays in memory and is saved later).
    bool Edit(const std::function<void(State&)>& change) {
        std::lock_guard lock(m_mutex);
        change(m_state);
        m_dirty = true;
        return SaveLocked(nullptr);
    }
    // For the firmware: runs `access` under the lock; `changed` marks unsaved changes.
    void Access(const std::function<void(State&, bool& changed)>& access) {
        std::lock_guard lock(m_mutex);
        bool changed = false;
        access(m_state, changed);
        if (changed)
            m_dirty = true;
    }
    QString StateFile() const { return m_stateFile; }
    // Writes unsaved changes (no-op without a state file). False with a reason when the file
    // could not be written.
    [[nodiscard]] bool Flush(QString* error = nullptr) {
        std::lock_guard lock(m_mutex);
        return SaveLocked(error);
    }

private:
    bool SaveLocked(QString* error) {
        if (m_stateFile.isEmpty() || !m_dirty)
            return true;
        if (!WriteVirtualStateFile(m_stateFile, m_state.Serialize(), m_log, error))
            return false;
        m_dirty = false;
        return true;
    }

    const QString m_stateFile;  // fixed at construction
    const QLoggingCategory& m_log;
    mutable std::mutex m_mutex;
    State m_state;         // guarded by m_mutex
    bool m_dirty = false;  // guarded by m_mutex
};

}  // namespace ravo::virt
