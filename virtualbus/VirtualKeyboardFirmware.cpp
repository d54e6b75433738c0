/*
 * Creates the firmware for named virtual devices from memories loaded lazily from state files.
 * Both keyboard names get the same process-wide memory, and both mouse names get another, each
 * read from its file on the first request under g_mutex. A write made over the cable is therefore
 * seen through the receiver. Each call makes a new firmware object.
 */
#include "virtualbus/VirtualKeyboardFirmware.h"

#include "virtualbus/VirtualMouse.h"
#include "virtualbus/VirtualMousePad.h"

#include <mutex>

namespace ravo::virt {

namespace {
std::mutex g_mutex;
std::shared_ptr<VirtualKeyboardMemory> g_memory;    // guarded by g_mutex
std::shared_ptr<VirtualMouseMemory> g_mouseMemory;  // guarded by g_mutex
}  // namespace

std::shared_ptr<VirtualKeyboardMemory> BuiltInKeyboardMemory() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_memory)
        g_memory =
            VirtualKeyboardMemory::FromStateFile(VirtualKeyboardMemory::DefaultStateFilePath());
    return g_memory;
}

std::shared_ptr<VirtualMouseMemory> BuiltInMouseMemory() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_mouseMemory)
        g_mouseMemory =
            VirtualMouseMemory::FromStateFile(VirtualMouseMemory::DefaultStateFilePath());
    return g_mouseMemory;
}

// Unknown names give null. "pad" reads its state file again on every call rather than sharing
// memory.
std::shared_ptr<VirtualFirmware> BuiltInVirtualFirmware(std::string_view name) {
    if (name == "keyboard")
        return std::make_shared<VirtualKeyboard>(VirtualKeyboard::Link::Cable,
                                                 BuiltInKeyboardMemory());
    if (name == "keyboard-receiver")
        return std::make_shared<VirtualKeyboard>(VirtualKeyboard::Link::Receiver,
                                                 BuiltInKeyboardMemory());
    if (name == "mouse")
        return std::make_shared<VirtualMouse>(VirtualMouse::Link::Cable, BuiltInMouseMemory());
    if (name == "mouse-receiver")
        return std::make_shared<VirtualMouse>(VirtualMouse::Link::Receiver, BuiltInMouseMemory());
    if (name == "pad")
        return VirtualMousePad::FromStateFile(VirtualMousePad::DefaultStateFilePath());
    return nullptr;
}

}  // namespace ravo::virt
