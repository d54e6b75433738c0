#pragma once

#include <string>
#include <vector>

namespace ravo::platform {

// A supported interface that is present but cannot be opened.
struct BlockedInterface {
    std::string path;
    std::string node;       // its device file ("/dev/hidraw3"); empty when it has none
    std::string reason;     // the system's word for the failure ("Permission denied")
    bool noAccess = false;  // the system refused this user access to the node
};

// Tells why each of `paths` (interfaces that would not open) refuses: tries to open its device
// file for reading and writing once. Paths that open now are left out.
std::vector<BlockedInterface> DescribeBlockedInterfaces(const std::vector<std::string>& paths);

inline constexpr char kDeviceRuleFileName[] = "60-ravo-tkl-rgb.rules";

// Where the udev rule is looked for.
struct DeviceRuleLocations {
    // Folders udev reads its rules from.
    std::vector<std::string> activeFolders = {"/etc/udev/rules.d", "/run/udev/rules.d",
                                              "/usr/lib/udev/rules.d", "/lib/udev/rules.d"};
    // The running program's folder; empty: the folder of /proc/self/exe. The rule is shipped
    // beside the program in a build tree, in <prefix>/lib/udev/rules.d when installed.
    std::string programFolder;
};

// The one command line that gives the user at the seat access to the devices: re-applying the
// rules when ours is installed already, otherwise installing the shipped rule file first.
std::string DeviceRuleFixCommand(const DeviceRuleLocations& where = {});

// The text for the user about `blocked` (a device named `deviceName`), with `fixCommand` on a
// line of its own.
std::string BlockedInterfaceMessage(const BlockedInterface& blocked, const std::string& deviceName,
                                    const std::string& fixCommand);

}  // namespace ravo::platform
