#pragma once

#include "virtualbus/VirtualMousePad.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace ravo::virt {

inline constexpr uint16_t kHeadsetVendorId = 0x0C76;
inline constexpr uint16_t kHeadsetProductId = 0x1630;
inline constexpr uint16_t kHeadsetFirmwareVersion = 0x0100;

// The headset's interface 3: one consumer-control collection carrying the 64-byte command
// reports (ID 4) and the 17-byte light reports (ID 0xFF).
std::vector<VirtualInterfaceSpec> HeadsetInterfaces();

// The headset's firmware: the pad's lighting record memory and commands, the status command
// (0x1A) and its 13 lights taken as twelve light reports per frame. A light report that is not
// 17 bytes, names an unknown address or register, or carries a value above 247 is refused (the
// write fails), as the headset's controller does.
class VirtualHeadset : public VirtualMousePad {
public:
    static constexpr size_t kLightCount = 13;
    static constexpr size_t kReportsPerFrame = 12;
    static constexpr size_t kLightReportLength = 17;
    static constexpr uint8_t kLightReportId = 0xFF;
    static constexpr uint8_t kComponentLimit = 247;
    static constexpr std::array<uint8_t, 6> kStatus = {0x64, 0x01, 0x00, 0x00, 0x00, 0x00};

    using LightReport = std::array<uint8_t, kLightReportLength>;
    using Frame = std::array<LightReport, kReportsPerFrame>;

    static VirtualMousePadState Defaults();
    explicit VirtualHeadset(VirtualMousePadState state = Defaults(), QString stateFile = {});

    // The state kept in `path` when it holds a valid one, else the factory state.
    static std::shared_ptr<VirtualHeadset> FromStateFile(const QString& path);
    // RAVO_TKL_VIRTUAL_HEADSET_STATE when set, else $XDG_STATE_HOME (or ~/.local/state) +
    // "/RAVO TKL RGB/virtual-headset.json".
    static QString DefaultStateFilePath();

    bool OnOutputReport(VirtualDevice& device, size_t index,
                        std::span<const uint8_t> report) override;

    // Every light report taken, in arrival order (the last 1200 are kept).
    std::vector<LightReport> LightReports() const;
    size_t RefusedLightReports() const;
    // The lights as the last complete frame set them: red, green, blue of each.
    std::array<std::array<uint8_t, 3>, kLightCount> Lights() const;
    size_t StatusReads() const;
    void ClearLightReports();

protected:
    bool ExecuteOtherLocked(uint8_t code, const uint8_t* request, uint8_t* data,
                            uint8_t& status) override;

private:
    mutable std::mutex m_lightMutex;
    std::vector<LightReport> m_reports;                          // guarded by m_lightMutex
    size_t m_refused = 0;                                        // guarded by m_lightMutex
    std::array<std::array<uint8_t, 3>, kLightCount> m_lights{};  // guarded by m_lightMutex
    mutable std::mutex m_statusMutex;
    size_t m_statusReads = 0;  // guarded by m_statusMutex
};

}  // namespace ravo::virt
