#pragma once

#include "virtualbus/VirtualFlash.h"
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

inline constexpr uint16_t kMouseVendorId = 0x320F;
inline constexpr uint16_t kMouseCableProductId = 0x221C;
inline constexpr uint16_t kMouseReceiverProductId = 0x221D;
inline constexpr uint16_t kMouseFirmwareVersion = 0x0105;

// The mouse's interface 1 by cable (0x221C) or through its receiver (0x221D): the command
// collection (4) and the event collection (3).
std::vector<VirtualInterfaceSpec> MouseCableInterfaces();
std::vector<VirtualInterfaceSpec> MouseReceiverInterfaces();

// What the virtual mouse keeps: its information block (sensor, DPI base and step), key table,
// settings records (record p at kRecordStride * p; address 0 is both the active profile and
// byte 0 of record 0), macro memory and shooting memory.
struct VirtualMouseState {
    static constexpr size_t kInfoLength = 34;
    static constexpr size_t kTableLength = 512;
    static constexpr size_t kProfileCount = 4;
    static constexpr size_t kRecordStride = 128;
    static constexpr size_t kRecordLength = 71;
    static constexpr size_t kRecordMemoryLength = kProfileCount * kRecordStride;
    static constexpr size_t kMacroUnitBytes = 128;
    static constexpr size_t kMacroMemoryLength = 255 * kMacroUnitBytes;
    static constexpr size_t kShootMemoryLength = 4096;
    static constexpr uint8_t kDefaultKeyCount = 16;
    static constexpr uint8_t kDefaultMacroUnits = 16;

    std::array<uint8_t, kInfoLength> info{};
    std::array<uint8_t, kTableLength> keyTable{};
    std::array<uint8_t, kRecordMemoryLength> records{};
    std::array<uint8_t, kMacroMemoryLength> macroMemory{};
    std::array<uint8_t, kShootMemoryLength> shootMemory{};

    uint8_t* Record(size_t p) { return records.data() + p * kRecordStride; }
    const uint8_t* Record(size_t p) const { return records.data() + p * kRecordStride; }
    uint8_t KeyCount() const { return info[5]; }
    size_t MacroCapacity() const { return size_t{info[6]} * kMacroUnitBytes; }
    void SetSensor(uint16_t sensor, uint8_t step, uint16_t positions, uint16_t base);

    // Fresh from the factory: sensor 0x3325 (DPI base 100, step 100, 73 positions), the 11
    // buttons in the mouse's own order among 16 key-table entries, every profile the same.
    static VirtualMouseState Defaults();
    // Entry of the key table holding this code, or -1.
    int PositionOfCode(uint8_t type, uint8_t p1, uint8_t p2) const;
    // Parse refuses (false, state untouched) anything that is not a complete state.
    QByteArray Serialize() const;
    bool Parse(const QByteArray& bytes);
};

// The memory of one virtual mouse, shared by its cable and receiver links.
class VirtualMouseMemory : public VirtualFlash<VirtualMouseState> {
public:
    explicit VirtualMouseMemory(VirtualMouseState state = VirtualMouseState::Defaults(),
                                QString stateFile = {});

    // The state kept in `path` when it holds a valid one, else the factory state (a malformed
    // file is left alone until the mouse first saves over it).
    static std::shared_ptr<VirtualMouseMemory> FromStateFile(const QString& path);
    // RAVO_TKL_VIRTUAL_MOUSE_STATE when set, else $XDG_STATE_HOME (or ~/.local/state) +
    // "/RAVO TKL RGB/virtual-mouse.json".
    static QString DefaultStateFilePath();
};

// The mouse's firmware as one link sees it. It speaks the keyboard's command set with the
// mouse's memories, keeps the link's limits (24 payload bytes a report through the receiver,
// 56 by cable; through the receiver, while the mouse is off line, every command is answered
// with 0xAA) and misbehaves on request.
class VirtualMouse : public VirtualFirmware {
public:
    enum class Link { Cable, Receiver };
    static constexpr uint8_t kStatusOk = 0x00;
    static constexpr uint8_t kStatusRejected = 0xFF;
    static constexpr uint8_t kStatusFailed = 0xFE;
    static constexpr uint8_t kOfflineCode = 0xAA;
    static constexpr size_t kMaxCablePayload = 56;
    static constexpr size_t kMaxReceiverPayload = 24;
    static constexpr uint16_t kCodeResync = 0x401;
    static constexpr uint16_t kCodeReactAll = 0x403;
    static constexpr size_t kMaxLoggedRequests = 8192;

    explicit VirtualMouse(Link link, std::shared_ptr<VirtualMouseMemory> memory =
                                         std::make_shared<VirtualMouseMemory>());

    bool OnOutputReport(VirtualDevice& device, size_t index,
                        std::span<const uint8_t> report) override;
    void OnAttached(const std::weak_ptr<VirtualDevice>& device) override;

    Link LinkKind() const { return m_link; }
    VirtualMouseMemory& Memory() { return *m_memory; }
    const std::shared_ptr<VirtualMouseMemory>& SharedMemory() const { return m_memory; }

    // Through the receiver: whether the mouse is reachable. Cable links are always on line.
    void SetOnline(bool online);
    // Faults for the requests that arrive after they are set.
    void DropAnswers(int count);  // the next `count` requests (-1: all) go unanswered
    // The chunkIndex-th request (from 0) with this code gets `status` and is not carried out.
    void FailCommand(uint8_t command, int chunkIndex, uint8_t status);
    void ClearFaults();

    // A code on the event collection (false when not attached).
    bool Announce(uint16_t code);
    // The mouse's own profile button: record `profile` becomes active and 0x10nn is announced.
    bool SwitchProfile(uint8_t profile);

    struct Request {
        std::array<uint8_t, 64> report{};
        bool answered = false;
        uint8_t status = 0;
        uint8_t answerCode = 0;
    };
    std::vector<Request> Requests() const;
    void ClearRequests();

private:
    // m_mutex held; the status of the command with its answer data.
    uint8_t Execute(const uint8_t* request, uint8_t* data);

    const Link m_link;
    const std::shared_ptr<VirtualMouseMemory> m_memory;
    mutable std::mutex m_mutex;
    std::weak_ptr<VirtualDevice> m_device;  // guarded by m_mutex
    bool m_online = true;                   // guarded by m_mutex
    bool m_inSettings = false;              // guarded by m_mutex
    int m_dropAnswers = 0;                  // guarded by m_mutex
    struct CommandFault {
        bool armed = false;
        uint8_t command = 0;
        int remaining = 0;
        uint8_t status = 0;
    } m_fault;                        // guarded by m_mutex
    std::vector<Request> m_requests;  // guarded by m_mutex
};

}  // namespace ravo::virt
