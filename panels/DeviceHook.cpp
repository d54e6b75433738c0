/*
 * Turns the key and mouse button events delivered to this program's windows into Windows-style
 * hook records and passes them synchronously to one IHookWindow, using an application-wide Qt
 * event filter in place of system hooks. A key is mapped from the native X11/Wayland code (Linux
 * key code plus 8) or, when there is none, from its Qt key through a Linux-code table. The
 * exceptions table and the key code table then give its virtual-key code, scan code and extended
 * flag. One process-wide HookState, written by CDeviceHook and read by the filter, holds the
 * installed parts, the mode that picks each message name, and the target window. Install must run
 * on the UI thread before anything is reported; Remove detaches the filter but keeps the filter
 * object.
 */
#include "panels/DeviceHook.h"

#include "devices/keyboard/model/KeyCodeTable.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>

#include <array>
#include <unordered_map>

namespace ravo {
namespace {

// Windows virtual-key codes of the three lock keys; IsLockKey compares them with the vkCode that
// TranslateLinuxKeyCode produced.
constexpr uint32_t kVkCapsLock = 0x14;
constexpr uint32_t kVkNumLock = 0x90;
constexpr uint32_t kVkScrollLock = 0x91;

// A Linux key code's set-1 scan code, extended flag and, for keys the key code table does not
// name by scan code, the Windows virtual-key code.
struct LinuxKey {
    uint16_t scan;
    // Becomes HookKeyRecord::kExtended, and together with scan it selects the key code table row.
    bool extended;
    uint16_t vk;  // 0: taken from the key code table
};

// Codes 1..88 are the set-1 scan codes themselves; these are the exceptions and the codes above.
const std::unordered_map<unsigned, LinuxKey>& LinuxKeyExceptions() {
    // Built once on first use and keyed by Linux key code. An entry overrides the identity mapping
    // even inside 1..88: Linux 54 gives 0x36 flagged extended, and keypad Enter 96 gives 0x1C
    // extended while main Enter 28 gives 0x1C plain. Entries with a nonzero vk skip the table
    // lookup.
    static const std::unordered_map<unsigned, LinuxKey> table = {
        {54, {0x36, true, 0}},      // right Shift: reported as extended
        {69, {0x45, true, 0}},      // Num Lock
        {89, {0x73, false, 0}},     // RO
        {92, {0x79, false, 0}},     // Henkan
        {93, {0x70, false, 0}},     // Katakana / Hiragana
        {94, {0x7B, false, 0}},     // Muhenkan
        {96, {0x1C, true, 0}},      // keypad Enter
        {97, {0x1D, true, 0}},      // right Ctrl
        {98, {0x35, true, 0}},      // keypad /
        {99, {0x37, true, 0}},      // Print Screen
        {100, {0x38, true, 0}},     // right Alt
        {102, {0x47, true, 0}},     // Home
        {103, {0x48, true, 0}},     // Up
        {104, {0x49, true, 0}},     // Page Up
        {105, {0x4B, true, 0}},     // Left
        {106, {0x4D, true, 0}},     // Right
        {107, {0x4F, true, 0}},     // End
        {108, {0x50, true, 0}},     // Down
        {109, {0x51, true, 0}},     // Page Down
        {110, {0x52, true, 0}},     // Insert
        {111, {0x53, true, 0}},     // Delete
        {113, {0x20, true, 0xAD}},  // Mute
        {114, {0x2E, true, 0xAE}},  // Volume Down
        {115, {0x30, true, 0xAF}},  // Volume Up
        {119, {0x45, false, 0}},    // Pause
        {121, {0x7E, false, 0}},    // keypad comma
        {122, {0x72, false, 0}},    // Hangeul
        {123, {0x71, false, 0}},    // Hanja
        {124, {0x7D, false, 0}},    // Yen
        {125, {0x5B, true, 0}},     // left Windows
        {126, {0x5C, true, 0}},     // right Windows
        {127, {0x5D, true, 0}},     // menu
        {163, {0x19, true, 0xB0}},  // next track
        {164, {0x22, true, 0xB3}},  // play / pause
        {165, {0x10, true, 0xB1}},  // previous track
        {166, {0x24, true, 0xB2}},  // stop
    };
    return table;
}

// The Linux key code of a Qt key, for platforms that give no native code (offscreen).
unsigned LinuxCodeOfQtKey(int key, bool keypad) {
    // The keypad table is tried first, so a digit with KeypadModifier maps to its keypad code. For
    // example, Qt::Key_7 gives 71 on the keypad and 7-1+2 = 8 without the modifier. Keypad keys
    // missing from this table fall through to the main-keyboard mapping.
    if (keypad) {
        static const std::unordered_map<int, unsigned> pad = {
            {Qt::Key_0, 82},        {Qt::Key_1, 79},     {Qt::Key_2, 80},
            {Qt::Key_3, 81},        {Qt::Key_4, 75},     {Qt::Key_5, 76},
            {Qt::Key_6, 77},        {Qt::Key_7, 71},     {Qt::Key_8, 72},
            {Qt::Key_9, 73},        {Qt::Key_Slash, 98}, {Qt::Key_Asterisk, 55},
            {Qt::Key_Minus, 74},    {Qt::Key_Plus, 78},  {Qt::Key_Period, 83},
            {Qt::Key_Enter, 96},    {Qt::Key_Comma, 83}, {Qt::Key_Insert, 82},
            {Qt::Key_Delete, 83},   {Qt::Key_End, 79},   {Qt::Key_Down, 80},
            {Qt::Key_PageDown, 81}, {Qt::Key_Left, 75},  {Qt::Key_Clear, 76},
            {Qt::Key_Right, 77},    {Qt::Key_Home, 71},  {Qt::Key_Up, 72},
            {Qt::Key_PageUp, 73},
        };
        const auto it = pad.find(key);
        if (it != pad.end())
            return it->second;
    }
    // Indexed by key - Qt::Key_A in alphabetical order, because letters are not contiguous in
    // scan-code order: Key_A is index 0 and gives 30, Key_Q is index 16 and gives 16.
    static constexpr std::array<unsigned, 26> letters = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                         36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                         31, 20, 22, 47, 17, 45, 21, 44};
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return letters[static_cast<size_t>(key - Qt::Key_A)];
    // Digits 1..9 are consecutive codes 2..10, so Key_5 gives 5-1+2 = 6. Key_0 precedes Key_1 in
    // Qt, so it sits in the map below as 11.
    if (key >= Qt::Key_1 && key <= Qt::Key_9)
        return static_cast<unsigned>(key - Qt::Key_1 + 2);
    // F1..F10 are the consecutive codes 59..68. F11 and F12 (87, 88) are not consecutive and are
    // listed in the map.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F10)
        return static_cast<unsigned>(key - Qt::Key_F1 + 59);
    // Shifted symbols share the code of their unshifted key, e.g. Key_Exclam and Key_1 both give
    // 2. A key found nowhere yields 0, which TranslateKeyEvent treats as unknown.
    static const std::unordered_map<int, unsigned> keys = {
        {Qt::Key_0, 11},
        {Qt::Key_F11, 87},
        {Qt::Key_F12, 88},
        {Qt::Key_Escape, 1},
        {Qt::Key_Backspace, 14},
        {Qt::Key_Tab, 15},
        {Qt::Key_Backtab, 15},
        {Qt::Key_Return, 28},
        {Qt::Key_Enter, 28},
        {Qt::Key_Space, 57},
        {Qt::Key_Minus, 12},
        {Qt::Key_Underscore, 12},
        {Qt::Key_Equal, 13},
        {Qt::Key_Plus, 13},
        {Qt::Key_BracketLeft, 26},
        {Qt::Key_BraceLeft, 26},
        {Qt::Key_BracketRight, 27},
        {Qt::Key_BraceRight, 27},
        {Qt::Key_Backslash, 43},
        {Qt::Key_Bar, 43},
        {Qt::Key_Semicolon, 39},
        {Qt::Key_Colon, 39},
        {Qt::Key_Apostrophe, 40},
        {Qt::Key_QuoteDbl, 40},
        {Qt::Key_QuoteLeft, 41},
        {Qt::Key_AsciiTilde, 41},
        {Qt::Key_Comma, 51},
        {Qt::Key_Less, 51},
        {Qt::Key_Period, 52},
        {Qt::Key_Greater, 52},
        {Qt::Key_Slash, 53},
        {Qt::Key_Question, 53},
        {Qt::Key_Exclam, 2},
        {Qt::Key_At, 3},
        {Qt::Key_NumberSign, 4},
        {Qt::Key_Dollar, 5},
        {Qt::Key_Percent, 6},
        {Qt::Key_AsciiCircum, 7},
        {Qt::Key_Ampersand, 8},
        {Qt::Key_Asterisk, 9},
        {Qt::Key_ParenLeft, 10},
        {Qt::Key_ParenRight, 11},
        {Qt::Key_CapsLock, 58},
        {Qt::Key_Shift, 42},
        {Qt::Key_Control, 29},
        {Qt::Key_Alt, 56},
        {Qt::Key_AltGr, 100},
        {Qt::Key_Meta, 125},
        {Qt::Key_Super_L, 125},
        {Qt::Key_Super_R, 126},
        {Qt::Key_Menu, 127},
        {Qt::Key_Print, 99},
        {Qt::Key_SysReq, 99},
        {Qt::Key_ScrollLock, 70},
        {Qt::Key_Pause, 119},
        {Qt::Key_Insert, 110},
        {Qt::Key_Home, 102},
        {Qt::Key_PageUp, 104},
        {Qt::Key_Delete, 111},
        {Qt::Key_End, 107},
        {Qt::Key_PageDown, 109},
        {Qt::Key_Right, 106},
        {Qt::Key_Left, 105},
        {Qt::Key_Down, 108},
        {Qt::Key_Up, 103},
        {Qt::Key_NumLock, 69},
        {Qt::Key_VolumeMute, 113},
        {Qt::Key_VolumeDown, 114},
        {Qt::Key_VolumeUp, 115},
        {Qt::Key_MediaNext, 163},
        {Qt::Key_MediaTogglePlayPause, 164},
        {Qt::Key_MediaPlay, 164},
        {Qt::Key_MediaPrevious, 165},
        {Qt::Key_MediaStop, 166},
    };
    const auto it = keys.find(key);
    return it == keys.end() ? 0 : it->second;
}

bool IsLockKey(uint32_t vk) {
    return vk == kVkCapsLock || vk == kVkNumLock || vk == kVkScrollLock;
}

// The process-wide hook state. UI thread only.
struct HookState {
    bool keyInstalled = false;
    bool mouseInstalled = false;
    // One of the hookmode constants. It selects the message names, and an unlisted value makes
    // both names empty, so nothing is reported.
    int mode = 0;
    IHookWindow* window = nullptr;
    // Set by RefuseInstallForTesting; it fails only installs that ask for the key part.
    bool refuse = false;
    QObject* filter = nullptr;  // owned by the application object
};

// A function-local static, so every CDeviceHook and the filter share this one instance.
HookState& State() {
    static HookState state;
    return state;
}

class HookFilter : public QObject {
public:
    explicit HookFilter(QObject* parent) : QObject(parent) {}
    // State is cleared only if this object is the registered filter. When the application object,
    // its parent, deletes it, the flags drop and the state holds no dangling pointer.
    ~HookFilter() override {
        if (State().filter == this) {
            State().filter = nullptr;
            State().keyInstalled = false;
            State().mouseInstalled = false;
        }
    }

protected:
    // Returning true swallows the event. Key events can be swallowed, but mouse button events
    // always continue to their widget.
    bool eventFilter(QObject* receiver, QEvent* event) override {
        switch (event->type()) {
            case QEvent::ShortcutOverride:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
                // Short-circuits: with the key part off, OnKey never runs and keys are delivered
                // as usual.
                return State().keyInstalled && OnKey(receiver, static_cast<QKeyEvent*>(event));
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseButtonRelease:
                if (State().mouseInstalled)
                    OnMouse(static_cast<QMouseEvent*>(event));
                return false;
            default:
                return false;
        }
    }

private:
    // ShortcutOverride is accepted for every key except a lock key, so no shortcut fires for a
    // captured key. Unknown keys are not reported but are still swallowed.
    static bool OnKey(QObject* receiver, QKeyEvent* event) {
        HookKeyRecord record;
        const bool known = TranslateKeyEvent(*event, record);
        const bool lockKey = known && IsLockKey(record.vkCode);
        if (event->type() == QEvent::ShortcutOverride) {
            if (lockKey)
                return false;
            event->accept();  // no shortcut fires for a captured key
            return true;
        }
        // A key that is delivered passes the filter again on its way (window, focus widget,
        // parents that it propagates to): report it at the first widget that gets it.
        if (known && (!lockKey || IsFirstWidgetOfKey(receiver)))
            Report(*event, record);
        // A swallowed key stops at its first pass, so it is reported once. Lock keys go on to
        // further receivers, which is why IsFirstWidgetOfKey limits their report.
        return !lockKey;
    }

    // The first widget is the focus widget, or the top-level window when nothing has focus. A
    // receiver that is not a widget never counts.
    static bool IsFirstWidgetOfKey(QObject* receiver) {
        if (!receiver->isWidgetType())
            return false;
        QWidget* focus = QApplication::focusWidget();
        auto* widget = static_cast<QWidget*>(receiver);
        return focus ? widget == focus : widget->isWindow();
    }

    static void Report(const QKeyEvent& event, const HookKeyRecord& record) {
        HookState& state = State();
        // An empty name (mode 0 or a mode without a key message) or no target window drops the
        // report.
        const QString name = KeyMessageNameOfMode(state.mode);
        if (name.isEmpty() || !state.window)
            return;
        const bool press = event.type() == QEvent::KeyPress;
        // Alt held without Ctrl makes a system message: Alt+Tab pressed gives kHookSysKeyDown,
        // while Ctrl+Alt+Tab gives kHookKeyDown. The codes named by altKey, and 0x79, are system
        // messages in any case.
        const bool altHeld =
            (event.modifiers() & Qt::AltModifier) && !(event.modifiers() & Qt::ControlModifier);
        const bool altKey = record.vkCode == 0xA4 || record.vkCode == 0xA5;
        const bool system = altHeld || altKey || record.vkCode == 0x79;  // F10 too
        unsigned message = press ? kHookKeyDown : kHookKeyUp;
        if (system)
            message = press ? kHookSysKeyDown : kHookSysKeyUp;
        state.window->OnHookKeyMessage(name, message, record);
    }

    // A mouse event reaches the filter once for the window and again, as copies, for the widget
    // and each parent it propagates to; copies keep type, time, button and screen position.
    struct MouseSeen {
        QEvent::Type type = QEvent::None;
        quint64 time = 0;
        Qt::MouseButton button = Qt::NoButton;
        QPointF at;
        // Defaulted equality compares all four fields, so only an exact copy matches.
        bool operator==(const MouseSeen&) const = default;
    };

    static void OnMouse(QMouseEvent* event) {
        // Persists across calls. A new event equal in type, timestamp, button and global position
        // to the last one is taken as a propagation copy and not reported.
        static MouseSeen last;
        const MouseSeen seen{event->type(), event->timestamp(), event->button(),
                             event->globalPosition()};
        if (seen == last)
            return;
        last = seen;
        HookState& state = State();
        const QString name = MouseMessageNameOfMode(state.mode);
        unsigned message = 0;
        HookMouseRecord record;
        // The name is empty outside the four macro modes, and buttons other than left, right,
        // middle, back and forward make the translation fail, so neither is reported.
        if (name.isEmpty() || !state.window || !TranslateMouseEvent(*event, message, record))
            return;
        state.window->OnHookMouseMessage(name, message, record);
    }
};

// False when no application exists yet or the caller is on another thread, so install and remove
// return 0 before touching state.
bool OnUiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

}  // namespace

// Each mode is matched whole, not as bit flags, so a combined value such as 4|8 gets no name.
QString KeyMessageNameOfMode(int mode) {
    switch (mode) {
        case hookmode::kSingleKey:
            return QStringLiteral("WM_HOOK_KEY_SINGLEKEY_MSG");
        case hookmode::kHitKey:
            return QStringLiteral("WM_HOOK_KEY_HITKEY_MSG");
        case hookmode::kMacro:
            return QStringLiteral("WM_HOOK_KEY_KBMACRO_MSG");
        case hookmode::kMacroPrevious:
            return QStringLiteral("WM_HOOK_KEY_KBMACROPREVIOUS_MSG");
        case hookmode::kMacroLater:
            return QStringLiteral("WM_HOOK_KEY_KBMACROLATER_MSG");
        case hookmode::kMacroSingle:
            return QStringLiteral("WM_HOOK_KEY_KBMACROSINGLE_MSG");
        case hookmode::kMouseSingleKey:
            return QStringLiteral("WM_HOOK_MOU_SINGLEKEY_MSG");
        case hookmode::kMouseHitKey:
            return QStringLiteral("WM_HOOK_MOU_HITKEY_MSG");
        case hookmode::kMouseMacro:
            return QStringLiteral("WM_HOOK_MOU_KBMACRO_MSG");
        default:
            return {};
    }
}

// Only the four macro modes have mouse names; the kMouse* modes get none here.
QString MouseMessageNameOfMode(int mode) {
    switch (mode) {
        case hookmode::kMacro:
            return QStringLiteral("WM_HOOK_KEY_MSMACRO_MSG");
        case hookmode::kMacroPrevious:
            return QStringLiteral("WM_HOOK_KEY_MSMACROPREVIOUS_MSG");
        case hookmode::kMacroLater:
            return QStringLiteral("WM_HOOK_KEY_MSMACROLATER_MSG");
        case hookmode::kMacroSingle:
            return QStringLiteral("WM_HOOK_KEY_MSMACROSINGLE_MSG");
        default:
            return {};
    }
}

// Exceptions are checked before the 1..88 identity range. A code outside both returns false and
// leaves the record untouched. For example, Linux 113 gives scan 0x20, extended, vk 0xAD straight
// from its entry, while Linux 30 gives scan 30 with vk from its table row.
bool TranslateLinuxKeyCode(unsigned linuxCode, HookKeyRecord& record) {
    uint16_t scan = 0;
    bool extended = false;
    uint16_t vk = 0;
    const auto& exceptions = LinuxKeyExceptions();
    const auto it = exceptions.find(linuxCode);
    if (it != exceptions.end()) {
        scan = it->second.scan;
        extended = it->second.extended;
        vk = it->second.vk;
    } else if (linuxCode >= 1 && linuxCode <= 88) {
        scan = static_cast<uint16_t>(linuxCode);
    } else {
        return false;
    }
    // A scan code with no table row keeps vk 0 and still returns true.
    if (vk == 0) {
        const int row = FindScanCodeRow(scan, extended);
        if (row >= 0)
            vk = KeyCodeTableRow(row).virtualKey;
    }
    // Reset so fields from an earlier use (time, extraInfo) do not leak. The time is filled in
    // afterwards by TranslateKeyEvent.
    record = HookKeyRecord{};
    record.vkCode = vk;
    record.scanCode = scan;
    record.flags = extended ? HookKeyRecord::kExtended : 0;
    return true;
}

bool TranslateKeyEvent(const QKeyEvent& event, HookKeyRecord& record) {
    // X11 and Wayland give the Linux key code plus 8.
    const quint32 native = event.nativeScanCode();
    // A native code of 8 or less means the platform gave none; offscreen gives 0. Otherwise native
    // 38 becomes Linux code 30.
    bool known = native > 8 && TranslateLinuxKeyCode(native - 8, record);
    if (!known) {
        // Fallback path: KeypadModifier chooses the keypad table in LinuxCodeOfQtKey.
        const unsigned code =
            LinuxCodeOfQtKey(event.key(), (event.modifiers() & Qt::KeypadModifier) != 0);
        known = code != 0 && TranslateLinuxKeyCode(code, record);
    }
    if (!known) {
        record = HookKeyRecord{};
        return false;
    }
    // Keeps the low 32 bits of the millisecond timestamp, so the value wraps.
    record.time = static_cast<uint32_t>(event.timestamp());
    return true;
}

bool TranslateMouseEvent(const QMouseEvent& event, unsigned& mouseMessage,
                         HookMouseRecord& record) {
    // Double-click counts as a press, because only MouseButtonRelease is treated as an up message.
    const bool press = event.type() != QEvent::MouseButtonRelease;
    uint32_t extra = 0;
    switch (event.button()) {
        case Qt::LeftButton:
            mouseMessage = press ? kHookLeftDown : kHookLeftUp;
            break;
        case Qt::RightButton:
            mouseMessage = press ? kHookRightDown : kHookRightUp;
            break;
        case Qt::MiddleButton:
            mouseMessage = press ? kHookMiddleDown : kHookMiddleUp;
            break;
        case Qt::BackButton:
            mouseMessage = press ? kHookExtraDown : kHookExtraUp;
            // Stored in the high 16 bits of mouseData: back gives 0x10000 and forward gives
            // 0x20000, which HookMouseRecord::ExtraButton reads back.
            extra = 1;
            break;
        case Qt::ForwardButton:
            mouseMessage = press ? kHookExtraDown : kHookExtraUp;
            extra = 2;
            break;
        default:
            return false;
    }
    // The global position in device-independent pixels, rounded to whole pixels.
    const QPoint at = event.globalPosition().toPoint();
    record = HookMouseRecord{};
    record.x = at.x();
    record.y = at.y();
    record.mouseData = extra << 16;
    record.time = static_cast<uint32_t>(event.timestamp());
    return true;
}

CDeviceHook::~CDeviceHook() {
    // The hook state is shared, so destroying any CDeviceHook removes the hook for every object.
    RemoveInputHooks();
}

int CDeviceHook::InstallInputHooks(int mode, IHookWindow* window, bool ownHook, bool library) {
    HookState& state = State();
    if (!OnUiThread())
        return 0;
    // Cleared first, so a refused install below leaves the key part off while the mouse part,
    // window and mode keep their earlier values.
    state.keyInstalled = false;
    if (ownHook && state.refuse)
        return 0;
    if (ownHook || library) {
        // Kept for the application's life: a receiver may remove the hook from inside the
        // filter's own call.
        if (!state.filter)
            state.filter = new HookFilter(QCoreApplication::instance());
        // Removing before installing keeps a single registration. Because Qt runs the most
        // recently installed filter first, this one then precedes the others.
        QCoreApplication::instance()->removeEventFilter(state.filter);
        QCoreApplication::instance()->installEventFilter(state.filter);
    }
    state.keyInstalled = ownHook;
    // The mouse part is only ever set here. An install with library false keeps an earlier mouse
    // part, and only RemoveInputHooks clears it. With neither flag set, no filter is attached, but
    // mode and window still change and 1 is returned.
    if (library)
        state.mouseInstalled = true;
    state.window = window;
    state.mode = mode;
    return 1;
}

int CDeviceHook::RemoveInputHooks() {
    HookState& state = State();
    if (!OnUiThread())
        return 0;
    // The result reflects only the key part; the filter object stays alive for the next install.
    const int removed = state.keyInstalled ? 1 : 0;
    state.keyInstalled = false;
    state.mouseInstalled = false;
    if (state.filter)
        QCoreApplication::instance()->removeEventFilter(state.filter);
    return removed;
}

// Reads the shared state directly, without the UI-thread check that install and remove make.
bool CDeviceHook::KeyHookInstalled() {
    return State().keyInstalled;
}

bool CDeviceHook::MouseHookInstalled() {
    return State().mouseInstalled;
}

int CDeviceHook::CurrentMode() {
    return State().mode;
}

void CDeviceHook::RefuseInstallForTesting(bool refuse) {
    // Read on the next install; installs without ownHook are unaffected.
    State().refuse = refuse;
}

}  // namespace ravo
