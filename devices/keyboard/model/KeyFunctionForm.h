#pragma once

#include "devices/keyboard/model/KeyboardDefaultCodes.h"

#include <optional>
#include <string_view>

namespace ravo {

// Function kinds of the key panel: page k of its function pages.
namespace keykind {
inline constexpr int kDefault = 0;
inline constexpr int kMouseButton = 1;
inline constexpr int kMouseSwing = 2;
inline constexpr int kMouseWheel = 3;
inline constexpr int kDpi = 4;
inline constexpr int kFire = 5;
inline constexpr int kKeyboardKey = 6;
inline constexpr int kMedia = 7;
inline constexpr int kSystem = 8;
inline constexpr int kMacro = 9;
inline constexpr int kGunKey = 10;
inline constexpr int kCombination = 11;
inline constexpr int kCount = 12;
}  // namespace keykind

// Play mode position that means "repeat count".
inline constexpr int kMacroRepeatCountMode = 4;

// What the key panel's controls show for one KeyCode: the selected kind and, per kind, the
// selected list position, the numeric fields and the options. -1 means nothing selected.
struct KeyFunctionForm {
    int kind = -1;
    int position = -1;   // kinds 1, 4, 7, 8, 10, 11: position in the fixed list
    int direction = -1;  // kinds 2, 3
    int count = 0;       // kinds 2, 3, 5 (fire count)
    int delay = 0;       // kinds 2, 3
    int speed = 0;       // kinds 2, 3
    int interval = 0;    // kind 5
    int modifier = -1;   // kind 6: modifier option 0..4
    int keyRow = -1;     // kind 6: key code table row named in the key field, -1: empty
    int macro = -1;      // kind 9
    int playMode = -1;   // kind 9: 0..3, or 4 with `repeat`
    int repeat = 0;      // kind 9
    bool repeatRowShown = false;
};

// Sizes of the fixed lists.
inline constexpr int kMouseButtonCount = 5;
inline constexpr int kDpiFunctionCount = 3;
inline constexpr int kSystemFunctionCount = 3;
inline constexpr int kMediaKeyCount = 18;
inline constexpr int kCombinationKeyCount = 11;

// The KeyCode at position `position` of a kind's fixed list (kinds 1, 4, 7, 8, 11).
std::optional<KeyCodeBytes> FixedListCode(int kind, int position);
// The position of `code` in a kind's fixed list, or -1.
int FixedListPosition(int kind, const KeyCodeBytes& code);

// Modifier option (1 Ctrl, 2 Shift, 3 Alt, 4 Windows) of modifier row r (0..7).
int ModifierOptionOfRow(int row);
// Modifier bits of an option: 0 for none and option 0, else 1 << (option - 1).
uint8_t ModifierBitsOfOption(int option);

// The form that shows `current` (Show). `macroCount` is the length of the macro list. When
// `current` names a keyboard key the table does not know, `adjusted` receives 20 00 00.
KeyFunctionForm ShowKeyCode(const KeyCodeBytes& current, const KeyCodeBytes& defaults,
                            int macroCount, KeyCodeBytes* adjusted = nullptr);

// Field ranges: a value outside is clamped, and the panel shows the clamped value.
int ClampField(int value, int minimum, int maximum);
inline constexpr int kNibbleMax = 15;         // delay, speed
inline constexpr int kSwingCountMax = 127;    // swing count, wheel count direction 0
inline constexpr int kWheelUpCountMax = 128;  // wheel count, direction 1
inline constexpr int kByteMax = 255;          // fire interval and count, macro repeat

// Clamps the numeric fields of `form` to the ranges of its kind.
void ClampForm(KeyFunctionForm& form);

// The KeyCode the controls give (Build); `current` is the current half, `defaults` the default
// half. Undecided cases (no selection) keep `current`.
KeyCodeBytes BuildKeyCode(const KeyFunctionForm& form, const KeyCodeBytes& current,
                          const KeyCodeBytes& defaults, int macroCount);

// Parses a KeyCode written as a function name for the command line: a key name of the table
// without its "keyboard_key_" prefix ("A", "Esc", "CapsLock" also as "Caplk"), modifiers joined
// with '+' ("ctrl+shift+a"), "ctrl", "disabled", "fn", "mouse-left" ... "mouse-forward",
// "macro:N[:mode|xCOUNT]", or "hex:TTP1P2". Case is ignored. Nothing on failure.
std::optional<KeyCodeBytes> ParseKeyFunction(std::string_view text);
// The key number of a key named like ParseKeyFunction's key names, by its factory code; -1.
int KeyNumberOfName(std::string_view name);

}  // namespace ravo
