#pragma once

#include "virtualbus/VirtualFlash.h"
#include "virtualbus/VirtualKeyboardState.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>

namespace ravo::virt {

// The memory of one virtual keyboard, shared by its cable and receiver links. With a state
// file it behaves like flash: it is read when the keyboard is made and written (atomically)
// whenever the keyboard has taken a change, so the next process finds it.
class VirtualKeyboardMemory : public VirtualFlash<VirtualKeyboardState> {
public:
    explicit VirtualKeyboardMemory(VirtualKeyboardState state = VirtualKeyboardState::Defaults());

    // The memory kept in `path`: its state when the file holds a valid one, else the factory
    // state (a malformed file is left alone until the keyboard first saves over it).
    static std::shared_ptr<VirtualKeyboardMemory> FromStateFile(const QString& path);

    // RAVO_TKL_VIRTUAL_STATE when set, else $XDG_STATE_HOME (or ~/.local/state) +
    // "/RAVO TKL RGB/virtual-keyboard.json".
    static QString DefaultStateFilePath();

private:
    VirtualKeyboardMemory(VirtualKeyboardState state, QString stateFile);
};

}  // namespace ravo::virt
