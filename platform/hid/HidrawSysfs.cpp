/*
 * Gathers one hidraw node's report descriptor, vendor and product ID, and device version from a
 * sysfs tree rooted at sysfsRoot. Descriptor and identity are required, and a missing version is
 * tolerated as 0.
 */
#include "platform/hid/HidrawSysfs.h"

#include "device/hid/HidReportDescriptor.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace ravo::platform {

namespace {

// Reads in 1 KiB chunks and fails once more than limit bytes have come. An empty file succeeds
// with empty content. On failure content may hold a partial read.
bool ReadFile(const std::string& path, std::string* content, size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    content->clear();
    char buffer[1024];
    // The last short chunk makes read() fail but sets gcount, so its bytes are still appended.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        content->append(buffer, static_cast<size_t>(in.gcount()));
        if (content->size() > limit)
            return false;
    }
    return true;
}

}  // namespace

// error may be null. On failure, info may already hold the descriptor.
bool ReadHidrawNodeInfo(const std::string& sysfsRoot, const std::string& node, HidrawNodeInfo* info,
                        std::string* error) {
    const std::string device = sysfsRoot + "/class/hidraw/" + node + "/device";
    std::string text;
    // An empty descriptor counts as unreadable.
    if (!ReadFile(device + "/report_descriptor", &text, HidReportDescriptor::kMaxDescriptorBytes) ||
        text.empty()) {
        if (error)
            *error = "cannot read the report descriptor of " + node;
        return false;
    }
    info->reportDescriptor.assign(text.begin(), text.end());

    // HID_ID=<bus>:<vendor>:<product>, each in hexadecimal.
    if (!ReadFile(device + "/uevent", &text, 64 * 1024)) {
        if (error)
            *error = "cannot read the identity of " + node;
        return false;
    }
    std::istringstream lines(text);
    std::string line;
    bool found = false;
    while (std::getline(lines, line)) {
        unsigned bus = 0, vendor = 0, product = 0;
        // The first HID_ID line wins, and each value is truncated to 16 bits. For example,
        // "HID_ID=0003:00001234:00005678" gives vendor 0x1234 and product 0x5678.
        if (std::sscanf(line.c_str(), "HID_ID=%x:%x:%x", &bus, &vendor, &product) == 3) {
            info->vendorId = static_cast<uint16_t>(vendor);
            info->productId = static_cast<uint16_t>(product);
            found = true;
            break;
        }
    }
    if (!found) {
        if (error)
            *error = "no HID_ID for " + node;
        return false;
    }
    // The USB device sits two levels above the HID device (past the USB interface).
    unsigned version = 0;
    // Missing or unparsable bcdDevice is not an error: the version becomes 0.
    if (ReadFile(device + "/../../bcdDevice", &text, 64) &&
        std::sscanf(text.c_str(), "%x", &version) == 1)
        info->version = static_cast<uint16_t>(version);
    else
        info->version = 0;
    return true;
}

}  // namespace ravo::platform
