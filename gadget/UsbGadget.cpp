/*
 * Builds a HID-only USB gadget in configfs, plugs it into a dummy_hcd controller, and tracks the
 * hidraw nodes that the same kernel's host side makes for it. Create checks the spec and opens a
 * nonblocking netlink uevent socket. It then makes the gadget's folders, attributes and
 * configuration links, recording each path it made in m_made so that Remove can undo them in
 * reverse. Bind and Unbind write the UDC attribute, then call WaitForHostNodes. That function
 * drains uevents and rescans /sys/class/hidraw through HostNodes until the count matches. The
 * destructor unbinds, removes the entries and closes the socket.
 */
#include "gadget/UsbGadget.h"

#include <linux/netlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ravo::gadget {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kConfigfsRoot = "/sys/kernel/config/usb_gadget";

// Pads to at least four lowercase hex digits, so 0x12 becomes "0x0012"; any 16-bit value fits the
// buffer.
std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

// The stream is checked only after the flush, so both a failed open and a write the kernel refuses
// on flush return false; the message uses errno as that failure left it.
bool WriteAttribute(const std::string& path, const std::string& value, std::string* error) {
    std::ofstream out(path, std::ios::binary);
    out << value;
    out.flush();
    if (!out) {
        if (error)
            *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// sysfs values end in a newline, so "250:0\n" comes back as "250:0"; a file that cannot be read
// gives an empty string.
std::string ReadAttribute(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string value = text.str();
    while (!value.empty() && (value.back() == '\n' || value.back() == ' '))
        value.pop_back();
    return value;
}

}  // namespace

UsbGadget::UsbGadget(std::string root, std::string udc, size_t functionCount)
    : m_root(std::move(root)), m_udc(std::move(udc)), m_functionCount(functionCount) {}

std::unique_ptr<UsbGadget> UsbGadget::Create(const UsbGadgetSpec& spec, std::string udc,
                                             std::string* error) {
    // The name becomes a single folder under the configfs root, so it may not contain a slash; a
    // gadget without functions would have an empty configuration.
    if (spec.name.empty() || spec.name.find('/') != std::string::npos || spec.functions.empty()) {
        if (error)
            *error = "a gadget needs a plain name and at least one function";
        return nullptr;
    }
    // Checked before anything is made, so a missing controller leaves configfs untouched.
    if (!fs::exists(fs::path("/sys/class/udc") / udc)) {
        if (error)
            *error = "no USB device controller " + udc + " (is dummy_hcd loaded?)";
        return nullptr;
    }
    // The constructor is private, hence the plain new. From here on, each nullptr return destroys
    // the gadget, and its destructor runs Remove, undoing whatever m_made already holds.
    std::unique_ptr<UsbGadget> gadget(new UsbGadget(std::string(kConfigfsRoot) + "/" + spec.name,
                                                    std::move(udc), spec.functions.size()));

    // Before the first bind, so no uevent of the host side is missed.
    gadget->m_uevents =
        socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_KOBJECT_UEVENT);
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = 1;  // the kernel's own uevents
    // On a failed bind the socket is already open; the destructor closes it. errno comes from
    // whichever call failed.
    if (gadget->m_uevents < 0 ||
        bind(gadget->m_uevents, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (error)
            *error = std::string("cannot listen to kernel uevents: ") + std::strerror(errno);
        return nullptr;
    }

    const std::string& root = gadget->m_root;
    // Only folders this call created are recorded. An existing gadget folder makes mkdir fail with
    // EEXIST, so Create fails rather than adopt or later delete it.
    auto make = [&](const std::string& path) {
        if (mkdir(path.c_str(), 0755) != 0) {
            if (error)
                *error = "cannot make " + path + ": " + std::strerror(errno);
            return false;
        }
        gadget->m_made.push_back(path);
        return true;
    };
    auto set = [&](const std::string& name, const std::string& value) {
        return WriteAttribute(root + "/" + name, value, error);
    };
    // The order matters: configfs makes the attribute files when their folder is made, so each
    // make must come before its sets. 0x409 is the US English language ID, and MaxPower is in mA.
    if (!make(root) || !set("idVendor", Hex(spec.vendorId)) ||
        !set("idProduct", Hex(spec.productId)) || !set("bcdDevice", Hex(spec.bcdDevice)) ||
        !set("bcdUSB", "0x0200") || !make(root + "/strings/0x409") ||
        !set("strings/0x409/product", spec.product) || !set("strings/0x409/manufacturer", "RAVO") ||
        !make(root + "/configs/c.1") || !set("configs/c.1/MaxPower", "100"))
        return nullptr;
    for (size_t i = 0; i < spec.functions.size(); ++i) {
        const UsbHidFunctionSpec& function = spec.functions[i];
        // Index 2 gives folder "functions/hid.if2"; FunctionNode relies on this same naming.
        const std::string name = "hid.if" + std::to_string(i);
        const std::string folder = root + "/functions/" + name;
        // report_desc receives the descriptor's raw bytes.
        if (!make(folder) ||
            !set("functions/" + name + "/subclass", std::to_string(function.subclass)) ||
            !set("functions/" + name + "/protocol", std::to_string(function.protocol)) ||
            !set("functions/" + name + "/report_length", std::to_string(function.reportLength)) ||
            !set("functions/" + name + "/report_desc",
                 std::string(function.reportDescriptor.begin(), function.reportDescriptor.end())))
            return nullptr;
        // Interfaces are numbered in the order the functions join the configuration.
        const std::string link = root + "/configs/c.1/" + name;
        // The link adds the function to configuration c.1. It is recorded after its target folder,
        // so the reverse removal unlinks it before rmdir of that folder.
        if (symlink(folder.c_str(), link.c_str()) != 0) {
            if (error)
                *error = "cannot add " + name + " to the configuration: " + std::strerror(errno);
            return nullptr;
        }
        gadget->m_made.push_back(link);
    }
    return gadget;
}

UsbGadget::~UsbGadget() {
    Remove();
    if (m_uevents >= 0)
        close(m_uevents);
}

// A failed unbind here is ignored, and removal goes on regardless.
void UsbGadget::Remove() {
    if (m_bound)
        Unbind(std::chrono::seconds(10), nullptr);
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) {
        // Links go with unlink, folders with rmdir; configfs keeps the attributes.
        if (unlink(it->c_str()) != 0 && rmdir(it->c_str()) != 0)
            std::fprintf(stderr, "ravo-gadget: cannot remove %s: %s\n", it->c_str(),
                         std::strerror(errno));
    }
    // Cleared so nothing is removed twice.
    m_made.clear();
}

// Writing the controller's name to UDC plugs the device.
bool UsbGadget::Bind(std::chrono::milliseconds limit, std::string* error) {
    if (m_bound)
        return true;
    if (!WriteAttribute(m_root + "/UDC", m_udc, error))
        return false;
    // Set before waiting, so a bind that times out is still unplugged by Unbind or Remove.
    m_bound = true;
    if (!WaitForHostNodes(m_functionCount, limit)) {
        if (error)
            *error = "the host did not take the device within " + std::to_string(limit.count()) +
                     " ms (" + std::to_string(HostNodes().size()) + " hidraw nodes)";
        return false;
    }
    return true;
}

// Writing an empty line to UDC unplugs the device; if that write fails, m_bound stays true.
bool UsbGadget::Unbind(std::chrono::milliseconds limit, std::string* error) {
    if (!m_bound)
        return true;
    if (!WriteAttribute(m_root + "/UDC", "\n", error))
        return false;
    m_bound = false;
    if (!WaitForHostNodes(0, limit)) {
        if (error)
            *error = "the host kept the device's hidraw nodes for " +
                     std::to_string(limit.count()) + " ms";
        return false;
    }
    return true;
}

// The function's dev attribute holds "major:minor", which names the device under /sys/dev/char. An
// empty attribute or a uevent without DEVNAME gives an empty string and an error.
std::string UsbGadget::FunctionNode(size_t interfaceNumber, std::string* error) const {
    const std::string dev =
        ReadAttribute(m_root + "/functions/hid.if" + std::to_string(interfaceNumber) + "/dev");
    std::ifstream uevent("/sys/dev/char/" + dev + "/uevent");
    std::string line;
    while (std::getline(uevent, line))
        if (line.rfind("DEVNAME=", 0) == 0)
            return "/dev/" + line.substr(8);
    if (error)
        *error = "no device node for interface " + std::to_string(interfaceNumber) + " (dev " +
                 dev + ")";
    return {};
}

std::vector<std::string> UsbGadget::HostNodes() const {
    // dummy_udc.N is the device side of dummy_hcd.N: our device hangs below that controller,
    // each interface in a folder "<port>:1.<interface>" (configuration 1).
    const std::string controller = "/dummy_hcd." + m_udc.substr(m_udc.rfind('.') + 1) + "/";
    std::vector<std::pair<unsigned, std::string>> nodes;
    std::error_code failed;
    // With the error_code overload, an unreadable folder gives no entries instead of throwing.
    for (const auto& entry : fs::directory_iterator("/sys/class/hidraw", failed)) {
        // Resolves the class symlink to the device path; on success the call clears failed, so
        // each entry is judged on its own.
        const std::string target = fs::canonical(entry.path(), failed).string();
        const std::string name = entry.path().filename().string();
        const size_t at = target.find(":1.");
        unsigned interfaceNumber = 0;
        // In a path segment such as "3-1:1.2/", the number after ":1." is the interface, here 2. A
        // node whose /dev file is not there yet is not counted.
        if (!failed && target.find(controller) != std::string::npos && at != std::string::npos &&
            std::sscanf(target.c_str() + at, ":1.%u/", &interfaceNumber) == 1 &&
            access(("/dev/" + name).c_str(), F_OK) == 0)
            nodes.emplace_back(interfaceNumber, name);
    }
    // Pairs sort by interface number first, which gives interface order.
    std::sort(nodes.begin(), nodes.end());
    std::vector<std::string> names;
    for (auto& node : nodes)
        names.push_back(std::move(node.second));
    return names;
}

// Uevents serve only as wake-ups; the state itself always comes from rescanning. The count must
// match exactly, so extra nodes keep it waiting until the limit.
bool UsbGadget::WaitForHostNodes(size_t wanted, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    char discard[8192];
    for (;;) {
        // Read what has come so far first, so a wake-up is always for a later event.
        while (recv(m_uevents, discard, sizeof discard, 0) > 0) {
        }
        if (HostNodes().size() == wanted)
            return true;
        // duration_cast truncates, so less than 1 ms left counts as 0 and ends the wait.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd wait{m_uevents, POLLIN, 0};
        // A uevent, a timeout or EINTR all loop back to rescan; any other poll error gives up.
        if (poll(&wait, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
            return false;
    }
}

}  // namespace ravo::gadget
