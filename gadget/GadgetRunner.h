#pragma once

#include "gadget/GadgetDevice.h"

#include <memory>
#include <string>
#include <vector>

namespace ravo::gadget {

// Serves named virtual devices as USB gadgets (device i on controller dummy_udc.i) and takes
// commands on a control socket. Everything runs on the calling thread.
class GadgetRunner {
public:
    GadgetRunner() = default;
    ~GadgetRunner();
    GadgetRunner(const GadgetRunner&) = delete;
    GadgetRunner& operator=(const GadgetRunner&) = delete;

    // Makes and plugs the devices and opens the control socket; returns once the host has
    // taken every device. False with a reason.
    bool Start(const std::vector<std::string>& names, const std::string& socketPath,
               std::string* error);
    // Serves until the "stop" command or SIGINT / SIGTERM.
    void Run();

    // Carries out one control command; the reply line without its newline.
    std::string Execute(const std::string& line);

    static std::string Help();

private:
    std::string ExecuteForDevice(GadgetDevice& device, const std::vector<std::string>& words);
    void ServeControl();

    std::vector<std::shared_ptr<GadgetDevice>> m_devices;
    int m_control = -1;
    int m_signals = -1;
    std::string m_socketPath;
    bool m_stop = false;
};

}  // namespace ravo::gadget
