/*
 * Explains on Linux why supported HID interfaces cannot be opened and what the user can run about
 * it. DescribeBlockedInterfaces maps each interface path to its device node through HidBus and
 * tries one open to capture the system's error. DeviceRuleFixCommand builds a shell command that
 * installs or re-applies the udev rule. BlockedInterfaceMessage combines the two into the user's
 * text, adding the command only when access was refused.
 */
#include "platform/hid/DeviceAccess.h"

#include "device/hid/HidBus.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace ravo::platform {

namespace {

// Wraps the text in single quotes for the shell, turning each embedded quote into '\'' so that
// it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string ExecutableFolder() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // Any error gives an empty string, which DeviceRuleFixCommand then treats as having no program
    // folder.
    return error ? std::string() : exe.parent_path().string();
}

bool IsFile(const std::string& path) {
    std::error_code error;
    // The error_code overload reports failures as false instead of throwing.
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::vector<BlockedInterface> DescribeBlockedInterfaces(const std::vector<std::string>& paths) {
    std::vector<BlockedInterface> blocked;
    for (const std::string& path : paths) {
        BlockedInterface b;
        b.path = path;
        b.node = HidBus::Instance().DeviceNode(path);
        // Without a device node there is nothing to open, and this case never counts as refused
        // access.
        if (b.node.empty()) {
            b.reason = "the device refuses to be opened";
            blocked.push_back(std::move(b));
            continue;
        }
        // The open is non-blocking so the test cannot wait on the device, and the descriptor is
        // closed at once because only the outcome matters.
        const int fd = open(b.node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            close(fd);
            continue;
        }
        // errno is read right after the failed open, before any other call can change it.
        const int code = errno;
        b.reason = std::strerror(code);
        b.noAccess = code == EACCES || code == EPERM;
        blocked.push_back(std::move(b));
    }
    return blocked;
}

std::string DeviceRuleFixCommand(const DeviceRuleLocations& where) {
    const std::string apply = "sudo udevadm trigger --action=add --subsystem-match=hidraw";
    for (const std::string& folder : where.activeFolders)
        if (IsFile(folder + "/" + kDeviceRuleFileName))
            return apply;
    const std::string program =
        where.programFolder.empty() ? ExecutableFolder() : where.programFolder;
    // Used as given when neither candidate below exists or the program folder is unknown.
    std::string shipped = "packaging/" + std::string(kDeviceRuleFileName);  // the source tree's
    for (const std::string& candidate : {program + "/" + kDeviceRuleFileName,
                                         program + "/../lib/udev/rules.d/" + kDeviceRuleFileName}) {
        // The copy beside the program wins over the installed one. For example, program /opt/r/bin
        // yields /opt/r/bin/../lib/udev/rules.d/60-ravo-tkl-rgb.rules, normalised to
        // /opt/r/lib/udev/rules.d/60-ravo-tkl-rgb.rules.
        if (!program.empty() && IsFile(candidate)) {
            shipped = std::filesystem::path(candidate).lexically_normal().string();
            break;
        }
    }
    // Only the rule file's path is quoted; the rest of the command is fixed text.
    return "sudo install -m 644 " + ShellQuoted(shipped) +
           " /etc/udev/rules.d/ && sudo udevadm control --reload-rules && " + apply;
}

std::string BlockedInterfaceMessage(const BlockedInterface& blocked, const std::string& deviceName,
                                    const std::string& fixCommand) {
    // The device node is named when known, otherwise the interface path.
    const std::string what = blocked.node.empty() ? blocked.path : blocked.node;
    std::string text = "The " + deviceName + " is plugged in, but " + what +
                       " cannot be opened: " + blocked.reason + ".\n";
    // Failures other than refused access get no fix command.
    if (!blocked.noAccess)
        return text;
    text += "Give your user access to it with:\n    " + fixCommand +
            "\nthen unplug the device and plug it in again.\n";
    return text;
}

}  // namespace ravo::platform
