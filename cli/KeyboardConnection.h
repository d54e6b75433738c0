#pragma once

#include "device/discovery/DeviceCatalogue.h"
#include "device/protocol/CommandLink.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace ravo::cli {

// Exit codes of the keyboard commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitDeviceError = 1;  // no keyboard, no answer, a rejected command
inline constexpr int kExitUsage = 2;

// The first device of a family (the keyboard unless told otherwise) on the bus, real or
// virtual, its command interface opened on a command link by cable or through its receiver,
// as the device list would open it.
class KeyboardConnection {
public:
    explicit KeyboardConnection(ProductFamily family = ProductFamily::Keyboard)
        : m_family(family) {}
    ~KeyboardConnection();
    KeyboardConnection(const KeyboardConnection&) = delete;
    KeyboardConnection& operator=(const KeyboardConnection&) = delete;

    // False with a message when no such device is present or its interface does not open.
    bool Open(std::string* error);

    CommandLink& Link() { return m_link; }
    const std::string& Path() const { return m_path; }
    bool ThroughReceiver() const { return m_receiver; }
    ProductFamily Family() const { return m_family; }

private:
    const ProductFamily m_family;
    CommandLink m_link;
    std::string m_path;
    bool m_receiver = false;
};

// Takes "--device keyboard|mouse|pad|headset" out of `args` (the keyboard when absent). False,
// with the usage told on `err`, for an unknown or missing name.
bool TakeDeviceOption(std::vector<std::string>& args, ProductFamily& family, const char* command,
                      std::ostream& err);

// A command result as the user reads it.
std::string DescribeResult(int32_t result);

}  // namespace ravo::cli
