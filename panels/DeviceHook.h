#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>

class QKeyEvent;
class QMouseEvent;

namespace ravo {

// Hook modes: which message each keyboard event becomes while the hook is installed.
namespace hookmode {
inline constexpr int kSingleKey = 1;      // key capture of the key panel
inline constexpr int kHitKey = 2;         // sent, but nobody acts on it
inline constexpr int kMacro = 4;          // macro recording: append
inline constexpr int kMacroPrevious = 8;  // insert before the selected action
inline constexpr int kMacroLater = 16;    // insert after the selected action
inline constexpr int kMacroSingle = 32;   // replace the selected action
inline constexpr int kMouseSingleKey = 256;
inline constexpr int kMouseHitKey = 512;
inline constexpr int kMouseMacro = 1024;
}  // namespace hookmode

// Where the macro panel puts a recorded event: appended, before, after or in place of the
// selected action.
enum class HookPlace { Append, Before, After, Replace };

// Keyboard messages (the wParam of a key hook message). 256 and 260 are presses.
inline constexpr unsigned kHookKeyDown = 256;
inline constexpr unsigned kHookKeyUp = 257;
inline constexpr unsigned kHookSysKeyDown = 260;
inline constexpr unsigned kHookSysKeyUp = 261;
inline bool IsHookKeyPress(unsigned keyMessage) {
    return keyMessage == kHookKeyDown || keyMessage == kHookSysKeyDown;
}

// Mouse messages (the wParam of a mouse hook message).
inline constexpr unsigned kHookLeftDown = 0x201;
inline constexpr unsigned kHookLeftUp = 0x202;
inline constexpr unsigned kHookRightDown = 0x204;
inline constexpr unsigned kHookRightUp = 0x205;
inline constexpr unsigned kHookMiddleDown = 0x207;
inline constexpr unsigned kHookMiddleUp = 0x208;
inline constexpr unsigned kHookExtraDown = 0x20B;
inline constexpr unsigned kHookExtraUp = 0x20C;

// One keyboard event as the receivers see it: Windows virtual-key code, keyboard scan code
// (set 1) and flags (bit 0: extended key). Passed by value: a receiver may keep it.
struct HookKeyRecord {
    static constexpr uint32_t kExtended = 1;
    uint32_t vkCode = 0;
    uint32_t scanCode = 0;
    uint32_t flags = 0;
    uint32_t time = 0;
    uintptr_t extraInfo = 0;
    bool Extended() const { return (flags & kExtended) != 0; }
};

// One mouse event: cursor position on the screen and the data word, whose high 16 bits name
// the extra button (1 back, 2 forward).
struct HookMouseRecord {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t mouseData = 0;
    uint32_t time = 0;
    int ExtraButton() const { return static_cast<int>(mouseData >> 16); }
};

// Receives the hook messages, on the UI thread, while the hook is installed, synchronously
// from inside the event's delivery. `message` is the message's registered name.
class IHookWindow {
public:
    virtual ~IHookWindow() = default;
    virtual void OnHookKeyMessage(const QString& message, unsigned keyMessage,
                                  HookKeyRecord key) = 0;
    virtual void OnHookMouseMessage(const QString& message, unsigned mouseMessage,
                                    HookMouseRecord mouse) = 0;
};

// The message name a hook mode sends for keyboard events, or "" for none.
QString KeyMessageNameOfMode(int mode);
// The message name a hook mode sends for mouse events, or "" for none (modes 4, 8, 16, 32).
QString MouseMessageNameOfMode(int mode);

// Translates a key event of this program's windows into the record a receiver gets: from the
// Linux key code when the platform gives one, else from the Qt key. False for keys it cannot
// name (the record then stays empty).
bool TranslateKeyEvent(const QKeyEvent& event, HookKeyRecord& record);
// The record for a Linux input key code (the code of linux/input-event-codes.h); false for
// codes without a set-1 scan code.
bool TranslateLinuxKeyCode(unsigned linuxCode, HookKeyRecord& record);
// The message and record of a mouse button event; false for buttons that are not reported.
bool TranslateMouseEvent(const QMouseEvent& event, unsigned& mouseMessage, HookMouseRecord& record);

// Use: the main window owns the one CDeviceHook and is its IHookWindow. Key capture installs it
// in mode 1 while "keyset_keyboard_text_edit" has the focus; macro recording calls
// CMainWnd::SetInputHook(mode 4/8/16/32, on, true, true). The main window routes each message by
// name (app/shell/HookRouting.h) on the current device page: key capture to the page's
// CKeySetControlUI, recording to CNorvexUSBDevice::OnMacroKeyEvent(place, keyMessage, key) and
// OnMacroMouseEvent(place, mouseMessage, mouse).
//
// The input hook: while installed, an application-wide event filter turns the key events of
// this program's windows into the key message of the current mode, sent synchronously to the
// target window, and swallows them so no widget sees them (Tab and Esc included), except Caps
// Lock, Num Lock and Scroll Lock, which are reported and then delivered as usual. With the
// mouse part installed (modes 4, 8, 16, 32), mouse button events are reported too and still
// delivered.
//
// One hook per process, like the system's hooks: every CDeviceHook object works on the same
// state. Used on the UI thread only.
class CDeviceHook {
public:
    virtual ~CDeviceHook();

    // Installs the key hook (when `ownHook`) and the mouse part (when `library`) for `window`.
    // Returns 0 when the key hook cannot be installed (no application, not on the UI thread,
    // or refused): nothing changes then. Else 1.
    int InstallInputHooks(int mode, IHookWindow* window, bool ownHook, bool library);
    // Removes both parts; 1 when a key hook was installed, else 0.
    int RemoveInputHooks();

    static bool KeyHookInstalled();
    static bool MouseHookInstalled();
    static int CurrentMode();

    // Makes the next installs fail, as a system that refuses the hook would.
    static void RefuseInstallForTesting(bool refuse);
};

}  // namespace ravo
