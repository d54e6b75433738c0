#pragma once

#include "virtualbus/VirtualHidBus.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ravo::virt {

inline constexpr uint16_t kMousePadVendorId = 0x320F;
inline constexpr uint16_t kMousePadProductId = 0x1004;
inline constexpr uint16_t kMousePadFirmwareVersion = 0x0102;

// The pad's interface 1: the keyboard's descriptor, of which the pad serves the command
// collection (4) and the event collection (3).
std::vector<VirtualInterfaceSpec> MousePadInterfaces();

// What the virtual pad keeps. Its light memory holds kRecordCount lighting records of
// kRecordLength bytes, record p at kRecordStride * p; address 0 is both the active record
// number and byte 0 of record 0. The program reads and writes a record at the same address.
struct VirtualMousePadState {
    static constexpr size_t kInfoLength = 34;
    static constexpr size_t kRecordCount = 4;
    static constexpr size_t kRecordStride = 64;
    static constexpr size_t kRecordLength = 26;
    static constexpr size_t kLightMemoryLength = kRecordCount * kRecordStride;
    static constexpr size_t kLightCount = 15;
    static constexpr size_t kLiveFrameLength = kLightCount * 3;

    std::array<uint8_t, kInfoLength> info{};
    std::array<uint8_t, kLightMemoryLength> lightMemory{};
    std::array<uint8_t, kLiveFrameLength> liveFrame{};  // RAM: not kept in the state file

    uint8_t* Record(size_t n) { return lightMemory.data() + n * kRecordStride; }
    const uint8_t* Record(size_t n) const { return lightMemory.data() + n * kRecordStride; }

    // Fresh from the factory: every record mode value 0 at full brightness, record 0 active.
    static VirtualMousePadState Defaults();
    // Parse refuses (false, state untouched) anything that is not a complete state.
    QByteArray Serialize() const;
    bool Parse(const QByteArray& bytes);
};

// The pad's firmware: answers the vendor command reports, announces changes made on the pad
// on its event collection, keeps its flash in a state file (written atomically when a settings
// sequence ends, or at once for a write outside one) and misbehaves on request.
class VirtualMousePad : public VirtualFirmware {
public:
    static constexpr uint8_t kStatusOk = 0x00;
    static constexpr uint8_t kStatusRejected = 0xFF;
    static constexpr uint8_t kStatusFailed = 0xFE;
    static constexpr uint16_t kCodeResync = 0x401;
    // The pad's link carries at most this many payload bytes per report.
    static constexpr size_t kMaxPayload = 56;

    explicit VirtualMousePad(VirtualMousePadState state = VirtualMousePadState::Defaults(),
                             QString stateFile = {});
    ~VirtualMousePad() override;

    // The state kept in `path` when it holds a valid one, else the factory state (a malformed
    // file is left alone until the pad first saves over it).
    static std::shared_ptr<VirtualMousePad> FromStateFile(const QString& path);
    // RAVO_TKL_VIRTUAL_PAD_STATE when set, else $XDG_STATE_HOME (or ~/.local/state) +
    // "/RAVO TKL RGB/virtual-mousepad.json".
    static QString DefaultStateFilePath();

    bool OnOutputReport(VirtualDevice& device, size_t index,
                        std::span<const uint8_t> report) override;
    void OnAttached(const std::weak_ptr<VirtualDevice>& device) override;

    VirtualMousePadState Snapshot() const;
    // Live frames received (command 0x12) and the frame bytes each carried.
    size_t FrameCount() const;
    std::vector<size_t> FrameLengths() const;

    // Faults on request, for the requests that arrive after they are set.
    void DropAnswers(int count);  // the next `count` requests (-1: all) go unanswered
    // The chunkIndex-th request (from 0) with this command code gets `status` and is not
    // carried out.
    void FailCommand(uint8_t command, int chunkIndex, uint8_t status);
    void ClearFaults();

    // A change made on the pad itself: applied, saved, then 0x401 announced. False when the pad
    // is not attached or the change could not be saved.
    bool ChangeOnPad(const std::function<void(VirtualMousePadState&)>& change);
    bool Announce(uint16_t code);

    struct Request {
        std::array<uint8_t, 64> report{};
        bool answered = false;
        uint8_t status = 0;
    };
    // Every request but the live frames, which would flood the log.
    std::vector<Request> Requests() const;
    void ClearRequests();

protected:
    // A command the pad does not know, for firmware built on the pad's (m_mutex held): true
    // when it was carried out, with the answer's status and data.
    virtual bool ExecuteOtherLocked(uint8_t code, const uint8_t* request, uint8_t* data,
                                    uint8_t& status) {
        (void)code, (void)request, (void)data, (void)status;
        return false;
    }

private:
    // m_mutex held; the answer's status and data.
    uint8_t ExecuteLocked(const uint8_t* request, uint8_t* data);
    bool SaveLocked();

    const QString m_stateFile;
    mutable std::mutex m_mutex;
    VirtualMousePadState m_state;           // guarded by m_mutex
    bool m_dirty = false;                   // guarded by m_mutex
    bool m_inSettings = false;              // guarded by m_mutex
    std::weak_ptr<VirtualDevice> m_device;  // guarded by m_mutex
    int m_dropAnswers = 0;                  // guarded by m_mutex
    struct CommandFault {
        bool armed = false;
        uint8_t command = 0;
        int remaining = 0;
        uint8_t status = 0;
    } m_fault;                           // guarded by m_mutex
    std::vector<Request> m_requests;     // guarded by m_mutex
    std::vector<size_t> m_frameLengths;  // guarded by m_mutex
};

}  // namespace ravo::virt
