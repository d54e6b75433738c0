#pragma once

// The in-memory build of the headset's audio library (SDK/osConfLib-memory.so beside the test
// programs): the path to load it from and its test hooks, reached in the copy the program
// loaded.

#include "profile/DataFolders.h"

#include <QString>
#include <QStringList>

#include <dlfcn.h>

#include <string>

namespace ravo::test {

class MemoryAudioLibrary {
public:
    static QString Path() {
        return ProgramFilesFolder() + QStringLiteral("SDK/osConfLib-memory.so");
    }

    // Loads it (or finds the copy already loaded) for the hooks.
    MemoryAudioLibrary() {
        m_handle = dlopen(Path().toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (m_handle != nullptr) {
            m_log = reinterpret_cast<int (*)(char*, int)>(dlsym(m_handle, "OsConfMemoryLog"));
            m_reset = reinterpret_cast<void (*)()>(dlsym(m_handle, "OsConfMemoryReset"));
            m_failing = reinterpret_cast<void (*)(int)>(dlsym(m_handle, "OsConfMemorySetFailing"));
        }
    }
    ~MemoryAudioLibrary() {
        if (m_handle != nullptr)
            dlclose(m_handle);
    }
    MemoryAudioLibrary(const MemoryAudioLibrary&) = delete;
    MemoryAudioLibrary& operator=(const MemoryAudioLibrary&) = delete;

    bool Ready() const { return m_log && m_reset && m_failing; }
    // The writes so far, one "flow name value" line each.
    QStringList Writes() const {
        std::string text(static_cast<size_t>(m_log(nullptr, 0)) + 1, '\0');
        m_log(text.data(), static_cast<int>(text.size()));
        text.resize(text.size() - 1);
        return QString::fromStdString(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void Reset() { m_reset(); }
    void SetFailing(bool failing) { m_failing(failing ? 1 : 0); }

private:
    void* m_handle = nullptr;
    int (*m_log)(char*, int) = nullptr;
    void (*m_reset)() = nullptr;
    void (*m_failing)(int) = nullptr;
};

}  // namespace ravo::test
