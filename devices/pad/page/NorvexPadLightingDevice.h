#pragma once

#include "devices/common/page/NorvexUSBDevice.h"
#include "devices/effects/LightOverrides.h"
#include "devices/effects/LightSequencePlayer.h"
#include "devices/pad/model/MousePadEffects.h"
#include "devices/workers/ListenerThread.h"
#include "profile/BasicProfiledata.h"
#include "threads/WorkerThread.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace ravo {

// The lighting the mouse pad and the headset share: a 21-byte lighting record kept on the
// device, the pad's effects stepped by an own light thread, the profile's per-light overrides
// and light sequence, one listener on the event interface and a profile list. Each device gives
// its lights (through the wave's shape), its page and its names.
//
// Threads: everything runs on the UI thread except the light thread (steps the effects into
// the light buffer) and the listener (hands a resync request to the UI thread). Lock order:
// m_recordLock, then m_overrideLock or m_sequenceLock, then the base's m_lightLock.
class CNorvexPadLightingDevice : public CNorvexUSBDevice, private ListenerHost {
public:
    static constexpr size_t kRecordLength = 21;
    static constexpr size_t kReadLength = 26;
    // Record p lives at kRecordStride * p; it is read and written there.
    static constexpr uint32_t kRecordStride = 64;
    // The device keeps four records.
    static constexpr int kProfileCount = 4;
    static constexpr int kResyncTimer = 1002;
    static constexpr int kResyncDelayMs = 500;
    static constexpr std::chrono::milliseconds kTick{2};
    static constexpr std::chrono::milliseconds kSuspendedWait{50};
    static constexpr std::chrono::milliseconds kStopLimit{1000};

    using LightRecord = std::array<uint8_t, kRecordLength>;
    enum RecordByte : size_t {
        kProfileByte = 0,
        kModeByte = 1,
        kBrightnessByte = 2,
        kSpeedByte = 3,
        kDirectionByte = 4,
        kMultiColourByte = 5,
        kRedByte = 6,
        kGreenByte = 7,
        kBlueByte = 8,
    };

    // What tells the devices apart; the texts outlive the device.
    struct Traits {
        int deviceKind;
        const char* pageContainer;  // holds the light buttons
        const char* recordName;     // names the device in messages
        const char* threadName;
        effects::MousePadEffects::WaveShape wave;
    };

    CNorvexPadLightingDevice(QWidget* parent, const Traits& traits);
    ~CNorvexPadLightingDevice() override;

    int BuildPage() override;
    int BuildDevicePage() override;
    int ApplyProfile() override;
    void OnResync() override;
    void ReapplyAfterResume() override;
    int ReloadProfile() override;
    void RefreshPage() override;
    void ReloadPageTexts() override { RefreshPage(); }
    bool RestoreDefaultProfile() override;
    // 1 when the device took the record, else the failed command's result (the user is told).
    int WriteLightRecord(int profileNumber, int indexByte, int a, int b, int c) override;
    void ReloadNameLists() override;
    void SetProfilePaths() override;
    CDuiString GetProfilePath() override;
    bool SaveProfile() override;
    void SetLightSettings(const LightSettings& settings) override;
    // One event interface; the kind is not needed.
    bool OpenListener(const std::string& path, int kind) override;
    void CloseListener(int kind) override;

    // Reads the active record from the device; a failed read keeps the record as it was.
    // Returns the device's profile number.
    int ReadRecord();
    void StartLightThread();
    StopResult StopLightThread();

    LightRecord CurrentRecord() const;
    // Whether the record has been read from the device since it was attached.
    bool RecordRead() const;
    const std::vector<int>& ModeValues() const { return m_modeValues; }
    bool ListenerOpen() const { return m_listener.IsOpen(); }
    // Light-thread steps run so far (tests and measurements).
    uint64_t Steps() const { return m_steps.load(std::memory_order_relaxed); }

protected:
    // The device's profile, which holds the light settings, overrides and sequence.
    virtual CBasicProfiledata& LightingProfile() = 0;
    // After the defaults were saved: what the page and the device take from them.
    virtual void ApplyRestoredDefaults() { ApplyProfile(); }

private:
    // The active record as the device has it (mode number, speed level); false when not read.
    bool ReadRecordBytes(LightRecord& record);
    void RunLightThread(StopEvent& stop);
    // ListenerHost
    void RequestResync() override;
    void HandleSyncCode(uint16_t code) override { (void)code; }

    const Traits m_traits;
    // Guarded by m_recordLock: the record and the effects the light thread steps.
    mutable std::mutex m_recordLock;
    LightRecord m_record{};
    bool m_recordRead = false;
    // The per-light lock: the profile's per-light overrides ("LightList").
    std::mutex m_overrideLock;
    std::vector<effects::LightOverride> m_overrides;  // guarded by m_overrideLock
    // The sequence lock: the profile's light sequence and its cursor (modes 5 and 9 or more).
    std::mutex m_sequenceLock;
    std::vector<effects::SequenceStep> m_sequence;  // guarded by m_sequenceLock
    int32_t m_sequenceCursor = 0;                   // guarded by m_sequenceLock
    effects::MousePadEffects m_effects;
    std::atomic<uint64_t> m_steps{0};
    ListenerThread m_listener{kListenerKindB, *this};
    // Last member: stopped before anything it uses goes away.
    WorkerThread m_lightThread;
};

}  // namespace ravo
