/*
 * Builds the HidBus backends from the environment. The hidraw backend always comes first; when the
 * list names any devices, a virtual bus carrying them is added after it. The result goes to the
 * process-wide HidBus and, if the caller asks, to the caller, who then holds the virtual devices.
 */
#include "virtualbus/HidBusSetup.h"

#include "device/hid/HidBus.h"
#include "platform/hid/HidrawBackend.h"
#include "virtualbus/VirtualDeviceRegistry.h"

#include <QString>

#include <cstdlib>

namespace ravo {

std::string VirtualDeviceListFromEnvironment() {
    return qEnvironmentVariable("RAVO_TKL_VIRTUAL").toStdString();
}

std::shared_ptr<HidBackend> HidrawBackendFromEnvironment() {
    // RAVO_TKL_HIDRAW_ROOT: a folder with sys/ and dev/ trees standing in for the system's.
    const char* root = std::getenv("RAVO_TKL_HIDRAW_ROOT");
    // An unset variable and an empty one both fall back to the system's own trees.
    if (root == nullptr || *root == '\0')
        return platform::CreateHidrawBackend();
    return platform::CreateHidrawBackend(std::string(root) + "/sys", std::string(root) + "/dev");
}

bool SetUpHidBus(std::string_view virtualList, HidBusSetup* setup, std::string* error) {
    std::vector<std::shared_ptr<HidBackend>> backends{HidrawBackendFromEnvironment()};
    HidBusSetup result;
    std::vector<std::string> names;
    const bool ok = virt::ParseVirtualDeviceList(virtualList, &names, error);
    if (ok && !names.empty()) {
        result.virtualBus = virt::VirtualHidBus::Create();
        // A device that fails to plug is left out, and the returned result does not change.
        for (const std::string& name : names)
            if (auto device = virt::PlugNamedVirtualDevice(*result.virtualBus, name, error))
                result.virtualDevices.push_back(std::move(device));
        backends.push_back(result.virtualBus);
    }
    HidBus::Instance().SetBackends(std::move(backends));
    if (setup)
        *setup = std::move(result);
    return ok;
}

}  // namespace ravo
