/*
 * Translates between a key's three-byte function code and the panel form that shows it, and parses
 * function names typed on the command line. ShowKeyCode decodes a code into a KeyFunctionForm by
 * its type byte. BuildKeyCode clamps a copy of the form with ClampForm and encodes it back,
 * keeping the current code wherever the form selects nothing. Fixed-list kinds go through
 * FixedListCode and FixedListPosition over the constant tables below, and keyboard keys go through
 * the key code table rows. ParseKeyFunction turns text into a code, and KeyNumberOfName matches
 * that code against the factory codes.
 */
#include "devices/keyboard/model/KeyFunctionForm.h"

#include "devices/keyboard/model/KeyCodeTable.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <string>
#include <utility>

namespace ravo {
namespace {

// Each entry is a complete code, and a form's position indexes these arrays directly, so
// reordering entries changes which position shows a given code.
constexpr std::array<KeyCodeBytes, kMouseButtonCount> kMouseButtons = {
    {{0x10, 0x01, 0}, {0x10, 0x04, 0}, {0x10, 0x02, 0}, {0x10, 0x10, 0}, {0x10, 0x08, 0}}};
constexpr std::array<KeyCodeBytes, kDpiFunctionCount> kDpiFunctions = {
    {{0x13, 1, 0}, {0x13, 2, 0}, {0x13, 3, 0}}};
constexpr std::array<KeyCodeBytes, kSystemFunctionCount> kSystemFunctions = {
    {{0x40, 1, 0}, {0x40, 2, 0}, {0x40, 4, 0}}};
// Two-byte values that FixedListCode splits into p1 (low byte) and p2 (high byte): the first entry
// becomes 30 83 01.
constexpr std::array<uint16_t, kMediaKeyCount> kMediaUsages = {
    0x0183, 0x00CD, 0x00B7, 0x00B6, 0x00B5, 0x00EA, 0x00E9, 0x00E2, 0x0223,
    0x0227, 0x0226, 0x0224, 0x0225, 0x022A, 0x0221, 0x0194, 0x0192, 0x018A};
// One byte each, placed by FixedListCode in p2 of a 20 01 xx code.
constexpr std::array<uint8_t, kCombinationKeyCount> kCombinationUsages = {
    0x12, 0x11, 0x1D, 0x16, 0x06, 0x1B, 0x19, 0x09, 0x04, 0x2D, 0x2E};

// Zero for kinds without a fixed list, so FixedListCode rejects every position of such a kind and
// FixedListPosition returns -1 for it.
int ListSize(int kind) {
    switch (kind) {
        case keykind::kMouseButton:
            return kMouseButtonCount;
        case keykind::kDpi:
            return kDpiFunctionCount;
        case keykind::kMedia:
            return kMediaKeyCount;
        case keykind::kSystem:
            return kSystemFunctionCount;
        case keykind::kCombination:
            return kCombinationKeyCount;
        default:
            return 0;
    }
}

// Keeps the low 8 bits, so 0x1A5 becomes 0xA5; callers rely on this to truncate shifted or
// out-of-range ints.
uint8_t Byte(int value) {
    return static_cast<uint8_t>(value & 0xFF);
}

// Drops spaces as well as lowering case, so "Page Up" and "pageup" compare equal. tolower is given
// the unsigned value so bytes above 127 stay defined.
std::string Lower(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != ' ')
            out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

// Succeeds only when the whole text is a number in the given base; an empty text, trailing
// characters or overflow give nothing. A leading '-' is accepted, so callers check ranges
// themselves.
std::optional<int> Number(std::string_view text, int base = 10) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The table row of a key name, by the row's name without "keyboard_key_" or by an alias.
int RowOfName(const std::string& name) {
    // Alias targets are compared the way row names are, lower-case and without spaces; at most one
    // alias is applied, once.
    static const std::pair<const char*, const char*> kAliases[] = {
        {"ctrl", "lctrl"},       {"shift", "lshift"}, {"alt", "lalt"},
        {"win", "lwin"},         {"meta", "lwin"},    {"super", "lwin"},
        {"capslock", "caplk"},   {"escape", "esc"},   {"backslash", "xiegang"},
        {"minus", "-"},          {"equal", "="},      {"comma", "<"},
        {"period", "."},         {"slash", "/"},      {"semicolon", ";"},
        {"apostrophe", "'"},     {"grave", "`"},      {"leftbracket", "["},
        {"rightbracket", "]"},   {"return", "enter"}, {"printscreen", "printscr"},
        {"pageup", "pageup"},    {"menu", "app"},     {"scrolllock", "scrolllock"},
        {"volumeup", "volumeup"}};
    // The name is not lowered here; ParseKeyFunction passes parts of text already run through
    // Lower.
    std::string wanted = name;
    for (const auto& [alias, target] : kAliases) {
        if (wanted == alias) {
            wanted = target;
            break;
        }
    }
    // Rows are searched in table order and the first row whose suffix matches wins; rows whose
    // name lacks the prefix can never be named.
    for (int row = 0; row < kKeyCodeRowCount; ++row) {
        std::string_view rowName = KeyCodeTableRow(row).name;
        constexpr std::string_view prefix = "keyboard_key_";
        if (rowName.substr(0, prefix.size()) != prefix)
            continue;
        if (Lower(rowName.substr(prefix.size())) == wanted)
            return row;
    }
    return -1;
}

}  // namespace

// The range check comes first, so a position past a list's end, or any position of a kind without
// a list, gives nothing before any array is indexed.
std::optional<KeyCodeBytes> FixedListCode(int kind, int position) {
    if (position < 0 || position >= ListSize(kind))
        return std::nullopt;
    const auto p = static_cast<size_t>(position);
    switch (kind) {
        case keykind::kMouseButton:
            return kMouseButtons[p];
        case keykind::kDpi:
            return kDpiFunctions[p];
        case keykind::kSystem:
            return kSystemFunctions[p];
        case keykind::kMedia:
            return KeyCodeBytes{0x30, Byte(kMediaUsages[p]), Byte(kMediaUsages[p] >> 8)};
        case keykind::kCombination:
            return KeyCodeBytes{0x20, 0x01, kCombinationUsages[p]};
        default:
            return std::nullopt;
    }
}

// Builds each list code in turn and returns the position of the first equal one.
int FixedListPosition(int kind, const KeyCodeBytes& code) {
    for (int p = 0; p < ListSize(kind); ++p) {
        if (FixedListCode(kind, p) == code)
            return p;
    }
    return -1;
}

// Maps rows 0..7 to options 1, 2, 3, 4, 1, 2, 3, 4, so a left and a right modifier share an
// option: row 5 gives 6 % 5 + 6 / 5 = 2.
int ModifierOptionOfRow(int row) {
    return (row + 1) % 5 + (row + 1) / 5;
}

// Option 3 gives 1 << 2 = 0x04; option 0, negative options and options above 4 give no bits.
uint8_t ModifierBitsOfOption(int option) {
    return option <= 0 || option > 4 ? 0 : static_cast<uint8_t>(1u << (option - 1));
}

KeyFunctionForm ShowKeyCode(const KeyCodeBytes& current, const KeyCodeBytes& defaults,
                            int macroCount, KeyCodeBytes* adjusted) {
    KeyFunctionForm form;
    // `adjusted` starts as `current` and changes only for a keyboard key the table does not know.
    if (adjusted)
        *adjusted = current;
    // A code equal to the default half shows as the default page, whatever its type.
    if (current == defaults) {
        form.kind = keykind::kDefault;
        return form;
    }
    const uint8_t p1 = current.p1;
    const uint8_t p2 = current.p2;
    switch (current.type) {
        case 0x00:
            form.kind = keykind::kDefault;
            break;
        case 0x10:
            form.kind = keykind::kMouseButton;
            form.position = FixedListPosition(form.kind, current);
            break;
        case 0x11:
        case 0x12:
            form.kind = current.type == 0x11 ? keykind::kMouseSwing : keykind::kMouseWheel;
            // p1 packs the delay in its high nibble and the speed in its low one: 0x3A gives delay
            // 3 and speed 10.
            form.delay = p1 >> 4;
            form.speed = p1 & 15;
            // Bit 7 of p2 is direction 1. Wheel codes store 128 minus the count there, so 0x85
            // gives 128 - 5 = 123 and 0x80 gives 128; swing codes store the count itself.
            if (p2 & 0x80) {
                form.direction = 1;
                form.count = current.type == 0x11 ? (p2 & 127) : 128 - (p2 & 127);
            } else {
                form.direction = 0;
                form.count = p2;
            }
            break;
        case 0x13:
            form.kind = keykind::kDpi;
            form.position = FixedListPosition(form.kind, current);
            break;
        case 0x14:
            form.kind = keykind::kFire;
            form.interval = p1;
            form.count = p2;
            break;
        case 0x20:
            if (p1 > 128) {
                form.kind = keykind::kCombination;
                form.position = FixedListPosition(form.kind, current);
                break;
            }
            form.kind = keykind::kKeyboardKey;
            // With no modifier byte, the key must be a table row with p1 0. An unknown key leaves
            // keyRow and modifier unselected and, when asked, reports the code as 20 00 00.
            if (p1 == 0) {
                const int row = FindKeyCodeRow(0x20, 0, p2);
                if (row >= 0) {
                    form.modifier = 0;
                    form.keyRow = row;
                } else if (adjusted) {
                    *adjusted = KeyCodeBytes{0x20, 0, 0};
                }
            } else {
                // Only a single modifier bit matches a modifier row; several bits match none and
                // show as option 0, which BuildKeyCode then keeps. The key is searched from row
                // kModifierRowCount on, so a modifier row is never taken as the key.
                const int mod = FindKeyCodeRow(0x20, p1, 0, 0, kModifierRowCount - 1);
                form.modifier = mod >= 0 ? ModifierOptionOfRow(mod) : 0;
                form.keyRow = FindKeyCodeRow(0x20, 0, p2, kModifierRowCount);
            }
            break;
        case 0x30:
            form.kind = keykind::kMedia;
            form.position = FixedListPosition(form.kind, current);
            break;
        case 0x40:
            form.kind = keykind::kSystem;
            form.position = FixedListPosition(form.kind, current);
            break;
        case 0x70:
        case 0x71:
            form.kind = keykind::kMacro;
            // A macro number at or past the list's end names no macro.
            if (p1 < macroCount) {
                form.macro = p1;
                // Type 0x70 carries the play mode in p2; type 0x71 carries a repeat count and
                // shows as play mode kMacroRepeatCountMode.
                if (current.type == 0x70) {
                    form.playMode = p2;
                } else {
                    form.playMode = kMacroRepeatCountMode;
                    form.repeat = p2;
                    form.repeatRowShown = true;
                }
            }
            break;
        case 0x72:
            form.kind = keykind::kGunKey;
            // p1 is taken as the position without checking it against any list.
            form.position = p1;
            break;
        case 0xB0:
            form.kind = keykind::kCombination;
            break;
        // Unknown types leave kind at -1, and BuildKeyCode turns an unchanged form of that kind
        // into `defaults`.
        default:
            break;
    }
    return form;
}

int ClampField(int value, int minimum, int maximum) {
    return std::clamp(value, minimum, maximum);
}

// Only swing, wheel, fire and macro have numeric fields to clamp; every other kind passes through
// unchanged.
void ClampForm(KeyFunctionForm& form) {
    switch (form.kind) {
        case keykind::kMouseSwing:
        case keykind::kMouseWheel:
            form.delay = ClampField(form.delay, 0, kNibbleMax);
            form.speed = ClampField(form.speed, 0, kNibbleMax);
            // Wheel direction 1 allows 128 because BuildKeyCode stores 128 - count, which reaches
            // 0 only at 128. Every other count must fit in 7 bits.
            form.count = ClampField(form.count, 0,
                                    form.kind == keykind::kMouseWheel && form.direction == 1
                                        ? kWheelUpCountMax
                                        : kSwingCountMax);
            break;
        case keykind::kFire:
            form.interval = ClampField(form.interval, 0, kByteMax);
            form.count = ClampField(form.count, 0, kByteMax);
            break;
        case keykind::kMacro:
            form.repeat = ClampField(form.repeat, 0, kByteMax);
            break;
        default:
            break;
    }
}

KeyCodeBytes BuildKeyCode(const KeyFunctionForm& input, const KeyCodeBytes& current,
                          const KeyCodeBytes& defaults, int macroCount) {
    // Works on a clamped copy, so the caller's form is not changed even when its values are out of
    // range.
    KeyFunctionForm form = input;
    ClampForm(form);
    switch (form.kind) {
        case keykind::kMouseButton:
        case keykind::kDpi:
        case keykind::kMedia:
        case keykind::kSystem:
        case keykind::kCombination:
            // A missing or out-of-range position keeps the current code.
            return FixedListCode(form.kind, form.position).value_or(current);
        case keykind::kMouseSwing:
        case keykind::kMouseWheel: {
            // An unselected direction (-1) keeps the current code.
            if (form.direction != 0 && form.direction != 1)
                return current;
            const uint8_t type = form.kind == keykind::kMouseSwing ? 0x11 : 0x12;
            // Delay 3 and speed 10 give 0x3A; the clamp above keeps both within a nibble.
            const uint8_t p1 = Byte((form.delay << 4) | form.speed);
            uint8_t p2 = Byte(form.count & 127);
            if (form.direction == 1) {
                // Swing count 5 up gives 0x85, and wheel count 123 up gives (128 - 123) | 128 =
                // 0x85, the inverse of ShowKeyCode.
                p2 = form.kind == keykind::kMouseSwing ? Byte(form.count | 128)
                                                       : Byte((128 - form.count) | 128);
            }
            return {type, p1, p2};
        }
        case keykind::kFire:
            return {0x14, Byte(form.interval), Byte(form.count)};
        case keykind::kKeyboardKey: {
            uint8_t p1 = ModifierBitsOfOption(form.modifier);
            // Several modifiers held at capture show as option 0; keep them.
            if (form.modifier <= 0 && current.type == 0x20 && std::popcount(current.p1) > 1)
                p1 = current.p1;
            // keyRow only decides whether a key is set; the key byte itself is taken from
            // `current`, so a cleared key field gives 20 xx 00.
            const uint8_t p2 = form.keyRow < 0 ? 0 : current.p2;
            return {0x20, p1, p2};
        }
        case keykind::kMacro:
            // A macro outside the list, or an empty list, keeps the current code instead of naming
            // a missing macro.
            if (form.macro < 0 || macroCount <= 0 || form.macro >= macroCount)
                return current;
            if (form.playMode == kMacroRepeatCountMode)
                return {0x71, Byte(form.macro), Byte(form.repeat)};
            // Any other play mode is clamped to 0..3: 7 becomes 3 and -1 becomes 0.
            return {0x70, Byte(form.macro), Byte(std::clamp(form.playMode, 0, 3))};
        case keykind::kGunKey:
            if (form.position < 0)
                return current;
            return {0x72, Byte(form.position), 0};
        default:
            // Kind 0 and an unselected kind (-1) both give the default half.
            return defaults;
    }
}

std::optional<KeyCodeBytes> ParseKeyFunction(std::string_view text) {
    // Spaces are dropped and case is lowered once here, so every comparison below works on
    // lower-case names.
    const std::string s = Lower(text);
    if (s.empty())
        return std::nullopt;
    // These three names give the same code as a keyboard key with no modifier and no key.
    if (s == "disabled" || s == "off" || s == "none")
        return KeyCodeBytes{0x20, 0, 0};
    static const std::pair<const char*, KeyCodeBytes> kNamed[] = {
        {"mouse-left", {0x10, 0x01, 0}},
        {"mouse-right", {0x10, 0x02, 0}},
        {"mouse-middle", {0x10, 0x04, 0}},
        {"mouse-back", {0x10, 0x08, 0}},
        {"mouse-forward", {0x10, 0x10, 0}},
        {"power", {0x40, 1, 0}},
        {"sleep", {0x40, 2, 0}},
        {"wake", {0x40, 4, 0}},
    };
    for (const auto& [name, code] : kNamed) {
        if (s == name)
            return code;
    }
    // Needs exactly six hex digits after the prefix, read as type, p1 and p2: "hex:200104" gives
    // 20 01 04.
    if (s.rfind("hex:", 0) == 0) {
        const auto value =
            s.size() == 10 ? Number(std::string_view(s).substr(4), 16) : std::nullopt;
        if (!value)
            return std::nullopt;
        return KeyCodeBytes{Byte(*value >> 16), Byte(*value >> 8), Byte(*value)};
    }
    if (s.rfind("macro:", 0) == 0) {
        std::string_view rest = std::string_view(s).substr(6);
        int repeat = -1;
        int mode = 0;
        // A repeat suffix is looked for first: "macro:3x10" gives 71 03 0A, "macro:2:1" gives 70
        // 02 01, and "macro:5" gives play mode 0.
        if (const size_t x = rest.find('x'); x != std::string_view::npos) {
            const auto r = Number(rest.substr(x + 1));
            if (!r || *r < 0 || *r > kByteMax)
                return std::nullopt;
            repeat = *r;
            rest = rest.substr(0, x);
        } else if (const size_t c = rest.find(':'); c != std::string_view::npos) {
            const auto m = Number(rest.substr(c + 1));
            if (!m || *m < 0 || *m > 3)
                return std::nullopt;
            mode = *m;
            rest = rest.substr(0, c);
        }
        const auto n = Number(rest);
        if (!n || *n < 0 || *n > kByteMax)
            return std::nullopt;
        if (repeat >= 0)
            return KeyCodeBytes{0x71, Byte(*n), Byte(repeat)};
        return KeyCodeBytes{0x70, Byte(*n), Byte(mode)};
    }
    // Modifiers and at most one key, joined by '+'.
    uint8_t modifiers = 0;
    // Modifier rows only add bits to `modifiers`; the first non-modifier part becomes the key.
    std::optional<KeyCodeBytes> key;
    size_t start = 0;
    while (start <= s.size()) {
        const size_t plus = s.find('+', start);
        // For the last part, npos as the length takes the rest of the text.
        const std::string part = s.substr(start, plus == std::string::npos ? plus : plus - start);
        const int row = RowOfName(part);
        // Any unknown part fails the whole text.
        if (row < 0)
            return std::nullopt;
        const KeyCodeRow& r = KeyCodeTableRow(row);
        if (row < kModifierRowCount) {
            modifiers |= r.p1;
        } else if (key) {
            return std::nullopt;  // two keys
        } else {
            key = KeyCodeBytes{r.type, r.p1, r.p2};
        }
        if (plus == std::string::npos)
            break;
        start = plus + 1;
    }
    // Modifiers alone, such as "ctrl", give type 0x20 with the modifier bits and key byte 0.
    if (!key)
        return KeyCodeBytes{0x20, modifiers, 0};
    if (modifiers != 0 && key->type != 0x20)
        return std::nullopt;  // modifiers go only with keyboard keys
    // "ctrl+shift+a" ORs the left Ctrl and left Shift row bits into the p1 of the A row's code.
    key->p1 |= modifiers;
    return key;
}

int KeyNumberOfName(std::string_view name) {
    const auto code = ParseKeyFunction(name);
    // The empty keyboard code 20 00 00 names no key, so "disabled" gives -1.
    if (!code || *code == KeyCodeBytes{0x20, 0, 0})
        return -1;
    // The first key number whose factory code equals the parsed code wins.
    for (int key = 0; key < kKeyboardKeyNumbers; ++key) {
        if (KeyboardDefaultCode(key) == *code)
            return key;
    }
    return -1;
}

}  // namespace ravo
