/*
 * Maps the fixed set of device names to their interface layouts and firmware, and plugs them onto
 * a virtual bus. A device name is checked against the static table. Its firmware comes from a
 * factory registered under that name, or from the built-in firmware when no factory is registered.
 * The registered factories live in one process-wide map guarded by one mutex. A registration only
 * affects devices made after it.
 */
#include "virtualbus/VirtualDeviceRegistry.h"

#include "virtualbus/KeyboardInterfaces.h"
#include "virtualbus/LinkTimeFirmware.h"
#include "virtualbus/VirtualHeadset.h"
#include "virtualbus/VirtualKeyboardFirmware.h"
#include "virtualbus/VirtualMouse.h"
#include "virtualbus/VirtualMousePad.h"

#include <map>
#include <mutex>

namespace ravo::virt {

namespace {

struct NamedDevice {
    const char* name;
    std::vector<VirtualInterfaceSpec> (*interfaces)();
};

// The order here is the order VirtualDeviceNames returns and UnknownNameMessage lists. A name is
// known only if it is in this table, whatever factories are registered.
constexpr NamedDevice kNamedDevices[] = {
    {"keyboard", &KeyboardCableInterfaces}, {"keyboard-receiver", &KeyboardReceiverInterfaces},
    {"pad", &MousePadInterfaces},           {"headset", &HeadsetInterfaces},
    {"mouse", &MouseCableInterfaces},       {"mouse-receiver", &MouseReceiverInterfaces},
};

std::mutex g_mutex;
// std::less<> lets find take the std::string_view name in MakeNamedVirtualDevice without building
// a std::string first.
std::map<std::string, VirtualFirmwareFactory, std::less<>> g_factories;  // guarded by g_mutex

const NamedDevice* FindNamed(std::string_view name) {
    for (const NamedDevice& device : kNamedDevices)
        if (name == device.name)
            return &device;
    return nullptr;
}

// Strips only spaces and tabs: " pad\t" gives "pad", and an all-blank or empty text gives an empty
// string.
std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// For "foo" this gives: unknown virtual device "foo" (known: keyboard keyboard-receiver pad
// headset mouse mouse-receiver).
std::string UnknownNameMessage(std::string_view name) {
    std::string message = "unknown virtual device \"" + std::string(name) + "\" (known:";
    for (const NamedDevice& device : kNamedDevices)
        message += std::string(" ") + device.name;
    return message + ")";
}

}  // namespace

// Any name is stored, but only names in kNamedDevices are ever looked up, because
// MakeNamedVirtualDevice rejects other names before it reads the map. Registering the same name
// again replaces the earlier factory.
void RegisterVirtualFirmwareFactory(const std::string& name, VirtualFirmwareFactory factory) {
    std::lock_guard lock(g_mutex);
    g_factories[name] = std::move(factory);
}

std::vector<std::string> VirtualDeviceNames() {
    std::vector<std::string> names;
    for (const NamedDevice& device : kNamedDevices)
        names.emplace_back(device.name);
    return names;
}

bool ParseVirtualDeviceList(std::string_view list, std::vector<std::string>* names,
                            std::string* error) {
    std::vector<std::string> parsed;
    size_t start = 0;
    // The loop runs once past the last comma, so every item is read. For "pad,": "pad" is read
    // (end 3), then start 4 finds no comma and takes the empty tail, and start 5 ends the loop. An
    // empty list yields one empty item and no names.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string_view::npos)
            end = list.size();
        std::string name = Trim(list.substr(start, end - start));
        if (!name.empty()) {
            if (!FindNamed(name)) {
                if (error)
                    *error = UnknownNameMessage(name);
                return false;
            }
            // Duplicates are kept, so "pad,pad" yields two names.
            parsed.push_back(std::move(name));
        }
        start = end + 1;
    }
    // On failure `names` is left unchanged, because it is assigned only after the whole list has
    // parsed.
    if (names)
        *names = std::move(parsed);
    return true;
}

bool MakeNamedVirtualDevice(std::string_view name, std::vector<VirtualInterfaceSpec>* interfaces,
                            std::shared_ptr<VirtualFirmware>* firmware, std::string* error) {
    const NamedDevice* named = FindNamed(name);
    if (!named) {
        if (error)
            *error = UnknownNameMessage(name);
        return false;
    }
    VirtualFirmwareFactory factory;
    {
        std::lock_guard lock(g_mutex);
        if (auto it = g_factories.find(name); it != g_factories.end())
            factory = it->second;
    }
    if (interfaces)
        *interfaces = named->interfaces();
    if (firmware)
        *firmware = factory ? factory() : BuiltInVirtualFirmware(name);
    return true;
}

std::shared_ptr<VirtualDevice> PlugNamedVirtualDevice(VirtualHidBus& bus, std::string_view name,
                                                      std::string* error) {
    std::vector<VirtualInterfaceSpec> interfaces;
    std::shared_ptr<VirtualFirmware> firmware;
    // MakeNamedVirtualDevice has already filled `error`.
    if (!MakeNamedVirtualDevice(name, &interfaces, &firmware, error))
        return nullptr;
    return bus.Plug(std::move(interfaces),
                    WithLinkTime(std::move(firmware), LinkTimeFromEnvironment(name)));
}

}  // namespace ravo::virt
