/*
 * Loads a virtual keyboard's memory from its state file, falling back to factory defaults, and
 * gives VirtualFlash the path and log category used for saving.
 */
#include "virtualbus/VirtualKeyboardMemory.h"

#include "virtualbus/VirtualStateFile.h"

#include <QLoggingCategory>

namespace ravo::virt {

namespace {
Q_LOGGING_CATEGORY(lcVirtualKeyboard, "ravo.virtual.keyboard", QtWarningMsg)
constexpr qint64 kMaxStateFileBytes = 1 << 20;
}  // namespace

VirtualKeyboardMemory::VirtualKeyboardMemory(VirtualKeyboardState state)
    : VirtualKeyboardMemory(std::move(state), QString()) {}

VirtualKeyboardMemory::VirtualKeyboardMemory(VirtualKeyboardState state, QString stateFile)
    : VirtualFlash(std::move(state), std::move(stateFile), lcVirtualKeyboard()) {}

std::shared_ptr<VirtualKeyboardMemory> VirtualKeyboardMemory::FromStateFile(const QString& path) {
    VirtualKeyboardState state = VirtualKeyboardState::Defaults();
    // A file that cannot be read or parsed resets the state to defaults, discarding anything Parse
    // may have filled in partway.
    if (!ReadVirtualStateFile(path, kMaxStateFileBytes, "keyboard", lcVirtualKeyboard(),
                              [&](const QByteArray& bytes) { return state.Parse(bytes); }))
        state = VirtualKeyboardState::Defaults();
    // The path constructor is private, so make_shared cannot reach it and the object is made with
    // new.
    return std::shared_ptr<VirtualKeyboardMemory>(new VirtualKeyboardMemory(state, path));
}

QString VirtualKeyboardMemory::DefaultStateFilePath() {
    return VirtualStateFilePath("RAVO_TKL_VIRTUAL_STATE", QStringLiteral("virtual-keyboard.json"));
}

}  // namespace ravo::virt
