#pragma once
// What the firmware-model tests share: command reports made by hand and a recording stand-in
// for a device on the bus.
#include "virtualbus/VirtualHidBus.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ravo::virt::test_support {

using Report = std::array<uint8_t, 64>;

// A well-formed command report (ID 4) with its checksum.
inline Report Request(uint8_t code, uint8_t length = 0, uint16_t offset = 0,
                      std::vector<uint8_t> payload = {}) {
    Report r{};
    r[0] = 4;
    r[3] = code;
    r[4] = length;
    r[5] = static_cast<uint8_t>(offset & 0xFF);
    r[6] = static_cast<uint8_t>(offset >> 8);
    std::copy(payload.begin(), payload.end(), r.begin() + 8);
    uint32_t sum = 0;
    for (size_t i = 3; i < 64; ++i)
        sum += r[i];
    r[1] = static_cast<uint8_t>(sum & 0xFF);
    r[2] = static_cast<uint8_t>(sum >> 8);
    return r;
}

// Two collections as the keyboard's interface 1 shows them: commands first, events second.
// Keeps every input report the firmware queues.
class RecordingDevice : public VirtualDevice {
public:
    RecordingDevice() {
        m_specs[0].collectionNumber = 4;
        m_specs[1].collectionNumber = 3;
    }
    size_t InterfaceCount() const override { return 2; }
    std::string Path(size_t index) const override { return "virtual#" + std::to_string(index); }
    const VirtualInterfaceSpec& Spec(size_t index) const override { return m_specs[index]; }
    void QueueInput(size_t index, std::span<const uint8_t> report) override {
        input.push_back({index, std::vector<uint8_t>(report.begin(), report.end())});
    }
    void SetFault(size_t, InterfaceFault) override {}
    InterfaceFault Fault(size_t) const override { return InterfaceFault::None; }
    bool IsPlugged(size_t) const override { return true; }
    size_t OpenCount(size_t) const override { return 1; }

    std::vector<std::pair<size_t, std::vector<uint8_t>>> input;

private:
    VirtualInterfaceSpec m_specs[2];
};

}  // namespace ravo::virt::test_support
