#pragma once

#include "devices/effects/LightOverrides.h"
#include "devices/effects/LightSequencePlayer.h"
#include "devices/effects/MousePadEffects.h"
#include "devices/objects/NorvexUSBDevice.h"
#include "devices/workers/ListenerThread.h"
#include "profile/BasicProfiledata.h"
#include "threads/WorkerThread.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace ravo {

// The device object of the lit mouse pad: 15 lights streamed like the keyboard's, a 21-byte
// lighting record kept on the pad, its own light thread with the pad's effects, one listener
// on its event interface and a profile list. No keys, macros or system settings.
//
// Threads: everything runs on the UI thread except the light thread (steps the effects into
// the light buffer) and the listener (hands a resync request to the UI thread). Lock order:
// m_padLock, then m_overrideLock or m_sequenceLock, then the base's m_lightLock.
class CNorvexMousePadDevice : public CNorvexUSBDevice, private ListenerHost {
public:
    static constexpr int kPadLights = 15;
    static constexpr size_t kRecordLength = 21;
    static constexpr size_t kReadLength = 26;
    // Record p lives at kRecordStride * p; it is read and written there.
    static constexpr uint32_t kRecordStride = 64;
    // The pad keeps four records.
    static constexpr int kProfileCount = 4;
    static constexpr int kResyncTimer = 1002;
    static constexpr int kResyncDelayMs = 500;
    static constexpr std::chrono::milliseconds kTick{2};
    static constexpr std::chrono::milliseconds kSuspendedWait{50};
    static constexpr std::chrono::milliseconds kStopLimit{1000};

    using PadRecord = std::array<uint8_t, kRecordLength>;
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

    explicit CNorvexMousePadDevice(QWidget* parent = nullptr);
    ~CNorvexMousePadDevice() override;

    CDuiString GetClass() const override { return "NorvexMousePadDevice"; }

    int BuildPage() override;
    int BuildDevicePage() override;
    int ApplyProfile() override;
    void OnAttached() override;
    void OnResync() override;
    void ReapplyAfterResume() override;
    int ReloadProfile() override;
    void RefreshPage() override;
    void ReloadPageTexts() override { RefreshPage(); }
    bool RestoreDefaultProfile() override;
    // 1 when the pad took the record, else the failed command's result (the user is told).
    int WriteLightRecord(int profileNumber, int indexByte, int a, int b, int c) override;
    void ReloadNameLists() override;
    void SetProfilePaths() override;
    CDuiString GetProfilePath() override;
    bool SaveProfile() override;
    void SetLightSettings(const LightSettings& settings) override;
    // The pad has one event interface; the kind is not needed.
    bool OpenListener(const std::string& path, int kind) override;
    void CloseListener(int kind) override;

    void ReadInfo();
    // Reads the active record from the pad; a failed read keeps the record as it was. Returns
    // the pad's profile number.
    int ReadRecord();
    void StartLightThread();
    StopResult StopLightThread();

    PadRecord Record() const;
    // Whether the record has been read from the pad since it was attached.
    bool RecordRead() const;
    CBasicProfiledata& ProfileData() { return m_profile; }
    const std::vector<int>& ModeValues() const { return m_modeValues; }
    bool ListenerOpen() const { return m_listener.IsOpen(); }
    // Light-thread steps run so far (tests and measurements).
    uint64_t Steps() const { return m_steps.load(std::memory_order_relaxed); }

private:
    // The active record as the pad has it (mode number, speed level); false when not read.
    bool ReadRecordBytes(PadRecord& record);
    void RunLightThread(StopEvent& stop);
    void BindProfilePanel();
    // ListenerHost
    void RequestResync() override;
    void HandleSyncCode(uint16_t code) override { (void)code; }

    CBasicProfiledata m_profile;
    // Guarded by m_padLock: the record and the effects the light thread steps.
    mutable std::mutex m_padLock;
    PadRecord m_record{};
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
