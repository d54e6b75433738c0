/*
 * Tests the conversion between three-byte key codes and the form the key-assignment panel edits.
 * ShowKeyCode turns a code into a kind plus that kind's fields, judged against the key's default
 * code and the length of the macro list. BuildKeyCode turns a form back into bytes, and returns
 * the current code or the default where the form makes no choice. The tests also check clamping of
 * out-of-range fields, the fixed option lists, how modifier rows map to options, and the parsing
 * of function names typed on the command line.
 */
#include "devices/keyboard/model/KeyCodeTable.h"
#include "devices/keyboard/model/KeyFunctionForm.h"

#include <gtest/gtest.h>

#include <string>

namespace ravo {
namespace {

constexpr KeyCodeBytes kEscDefault{0x20, 0x00, 0x29};

// Formats a code as three upper-case hex bytes, e.g. {0x20, 0x00, 0x29} gives "20 00 29", so
// failures print readable codes and codes can be compared as strings.
std::string Hex(const KeyCodeBytes& c) {
    // Eight characters plus the terminator fit easily in 16 bytes.
    char text[16];
    std::snprintf(text, sizeof(text), "%02X %02X %02X", c.type, c.p1, c.p2);
    return text;
}

// What the panel shows for a code, and what it builds back from that view.
TEST(KeyFunctionForm, ShowThenBuildGivesTheCodeBack) {
    // code is what the panel is shown, kind is what it should pick, and rebuilt is what an
    // unchanged form builds back; rebuilt differs from code only where the form cannot hold the
    // exact bytes.
    struct Case {
        KeyCodeBytes code;
        int kind;
        KeyCodeBytes rebuilt;
    };
    const Case cases[] = {
        {{0x10, 0x04, 0x00}, keykind::kMouseButton, {0x10, 0x04, 0x00}},
        {{0x11, 0x35, 0x83}, keykind::kMouseSwing, {0x11, 0x35, 0x83}},
        {{0x12, 0x21, 0xFD}, keykind::kMouseWheel, {0x12, 0x21, 0xFD}},
        {{0x12, 0x00, 0x05}, keykind::kMouseWheel, {0x12, 0x00, 0x05}},
        {{0x13, 0x02, 0x00}, keykind::kDpi, {0x13, 0x02, 0x00}},
        {{0x14, 0x30, 0x07}, keykind::kFire, {0x14, 0x30, 0x07}},
        {{0x20, 0x00, 0x04}, keykind::kKeyboardKey, {0x20, 0x00, 0x04}},
        // Right Ctrl + A shows the Ctrl option and is built back with left Ctrl.
        {{0x20, 0x10, 0x04}, keykind::kKeyboardKey, {0x20, 0x01, 0x04}},
        // Two modifiers show option 0 and are kept.
        {{0x20, 0x03, 0x04}, keykind::kKeyboardKey, {0x20, 0x03, 0x04}},
        {{0x20, 0x00, 0x00}, keykind::kKeyboardKey, {0x20, 0x00, 0x00}},
        {{0x30, 0xE9, 0x00}, keykind::kMedia, {0x30, 0xE9, 0x00}},
        {{0x40, 0x02, 0x00}, keykind::kSystem, {0x40, 0x02, 0x00}},
        {{0x70, 0x02, 0x01}, keykind::kMacro, {0x70, 0x02, 0x01}},
        {{0x71, 0x02, 0x05}, keykind::kMacro, {0x71, 0x02, 0x05}},
        {{0x72, 0x01, 0x00}, keykind::kGunKey, {0x72, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.code));
        // Macro list length 3 makes macro numbers 1 and 2 in the macro rows valid.
        const KeyFunctionForm form = ShowKeyCode(c.code, kEscDefault, 3);
        EXPECT_EQ(form.kind, c.kind);
        // The shown code is also passed as the current code, so the rebuild is compared against
        // the very bytes the form came from.
        EXPECT_EQ(Hex(BuildKeyCode(form, c.code, kEscDefault, 3)), Hex(c.rebuilt));
    }
}

TEST(KeyFunctionForm, ShowFillsTheFieldsOfTheKind) {
    // Here the default is A's code rather than Esc's, so the Esc code shows as a keyboard key and
    // not as the default kind.
    KeyFunctionForm f = ShowKeyCode({0x20, 0x00, 0x29}, {0x20, 0x00, 0x04}, 0);
    EXPECT_EQ(f.kind, keykind::kKeyboardKey);
    EXPECT_EQ(f.modifier, 0);
    EXPECT_STREQ(KeyCodeTableRow(f.keyRow).name, "keyboard_key_Esc");

    // Modifier byte 0x10 shows option 1, the same option 0x01 gives; the round-trip case above
    // rebuilds it as 0x01.
    f = ShowKeyCode({0x20, 0x10, 0x04}, kEscDefault, 0);
    EXPECT_EQ(f.modifier, 1);
    EXPECT_STREQ(KeyCodeTableRow(f.keyRow).name, "keyboard_key_A");
    // Two modifier bits (0x03) match no single option, so option 0 is shown.
    EXPECT_EQ(ShowKeyCode({0x20, 0x03, 0x04}, kEscDefault, 0).modifier, 0);

    // Wheel p1 0x21 splits into delay 2 (high nibble) and speed 1 (low nibble). p2 0xFD is -3 as a
    // signed byte, giving direction 1 and count 3.
    f = ShowKeyCode({0x12, 0x21, 0xFD}, kEscDefault, 0);
    EXPECT_EQ(f.delay, 2);
    EXPECT_EQ(f.speed, 1);
    EXPECT_EQ(f.direction, 1);
    EXPECT_EQ(f.count, 3);
    // 0x80 is -128 as a signed byte, so the wheel count is 128.
    EXPECT_EQ(ShowKeyCode({0x12, 0x00, 0x80}, kEscDefault, 0).count, 128);
    // Swing uses a sign bit and a magnitude instead: in 0x83 the top bit gives direction 1 and the
    // low seven bits give count 3.
    EXPECT_EQ(ShowKeyCode({0x11, 0x00, 0x83}, kEscDefault, 0).count, 3);

    // Type 0x71 carries the macro number in p1 (2) and the repeat count in p2 (5). The repeat row
    // shows because macro 2 lies inside the list of 3.
    f = ShowKeyCode({0x71, 0x02, 0x05}, kEscDefault, 3);
    EXPECT_EQ(f.macro, 2);
    EXPECT_EQ(f.playMode, kMacroRepeatCountMode);
    EXPECT_EQ(f.repeat, 5);
    EXPECT_TRUE(f.repeatRowShown);

    // An entry equal to its default shows the default kind, whatever its type.
    EXPECT_EQ(ShowKeyCode({0x30, 0xE9, 0x00}, {0x30, 0xE9, 0x00}, 0).kind, keykind::kDefault);
    // A combination key is shown as a keyboard key with Ctrl.
    EXPECT_EQ(ShowKeyCode({0x20, 0x01, 0x12}, kEscDefault, 0).kind, keykind::kKeyboardKey);
    // Type 0xB0 shows the combination kind.
    EXPECT_EQ(ShowKeyCode({0xB0, 0, 0}, kEscDefault, 0).kind, keykind::kCombination);
    // A type byte that matches no kind gives kind -1.
    EXPECT_EQ(ShowKeyCode({0x55, 0, 0}, kEscDefault, 0).kind, -1);

    KeyCodeBytes adjusted;
    // The optional out-parameter receives the code as the panel holds it. Key byte 0xEE matches no
    // key row, so key and modifier show -1 and the adjusted code has key byte 00.
    f = ShowKeyCode({0x20, 0x00, 0xEE}, kEscDefault, 0, &adjusted);
    EXPECT_EQ(f.modifier, -1);
    EXPECT_EQ(f.keyRow, -1);
    EXPECT_EQ(Hex(adjusted), "20 00 00");
}

// A macro number equal to the list length names no macro.
TEST(KeyFunctionForm, MacroNumbersPastTheListSelectNothing) {
    for (uint8_t type : {uint8_t{0x70}, uint8_t{0x71}}) {
        // Macro 3 equals the list length 3, so it selects nothing and hides the repeat row; macro
        // 2 is the last valid number.
        const KeyFunctionForm atEnd = ShowKeyCode({type, 3, 1}, kEscDefault, 3);
        EXPECT_EQ(atEnd.kind, keykind::kMacro);
        EXPECT_EQ(atEnd.macro, -1);
        EXPECT_FALSE(atEnd.repeatRowShown);
        EXPECT_EQ(ShowKeyCode({type, 2, 1}, kEscDefault, 3).macro, 2);
    }
    KeyFunctionForm form;
    form.kind = keykind::kMacro;
    form.macro = 3;
    form.playMode = 1;
    const KeyCodeBytes current{0x30, 0xE9, 0x00};
    // A form naming macro 3 against a list of 3 builds nothing new, so the current media code
    // comes back unchanged.
    EXPECT_EQ(Hex(BuildKeyCode(form, current, kEscDefault, 3)), Hex(current));
}

// Out-of-range fields are limited to their range, not cut to their bit width.
TEST(KeyFunctionForm, BuildClampsFieldsInsteadOfMaskingThem) {
    struct Case {
        const char* what;
        KeyFunctionForm form;
        KeyCodeBytes built;
    };
    auto swing = [](int delay, int speed, int count, int direction) {
        KeyFunctionForm f;
        f.kind = keykind::kMouseSwing;
        f.delay = delay;
        f.speed = speed;
        f.count = count;
        f.direction = direction;
        return f;
    };
    // Uses the same field setup as swing; only the kind differs.
    auto wheel = [&](int delay, int speed, int count, int direction) {
        KeyFunctionForm f = swing(delay, speed, count, direction);
        f.kind = keykind::kMouseWheel;
        return f;
    };
    // Interval 300 clamps to 255 and count -4 clamps to 0, giving 14 FF 00.
    KeyFunctionForm fire;
    fire.kind = keykind::kFire;
    fire.interval = 300;
    fire.count = -4;
    KeyFunctionForm repeat;
    repeat.kind = keykind::kMacro;
    repeat.macro = 1;
    repeat.playMode = kMacroRepeatCountMode;
    // 999 clamps to one byte, 255.
    repeat.repeat = 999;
    const Case cases[] = {
        {"delay 20 is 15, not 4", swing(20, 2, 3, 0), {0x11, 0xF2, 0x03}},
        {"swing direction 1, count 3", swing(0, 0, 3, 1), {0x11, 0x00, 0x83}},
        {"swing count 200 is 127", swing(0, 0, 200, 0), {0x11, 0x00, 0x7F}},
        {"negative speed is 0", swing(1, -5, 1, 0), {0x11, 0x10, 0x01}},
        {"wheel direction 1, count 3", wheel(0, 0, 3, 1), {0x12, 0x00, 0xFD}},
        {"wheel direction 1, count 0", wheel(0, 0, 0, 1), {0x12, 0x00, 0x80}},
        {"wheel direction 1, count 500 is 128", wheel(0, 0, 500, 1), {0x12, 0x00, 0x80}},
        {"wheel direction 0, count 130 is 127", wheel(15, 15, 130, 0), {0x12, 0xFF, 0x7F}},
        {"fire fields to a byte", fire, {0x14, 0xFF, 0x00}},
        {"repeat count to a byte", repeat, {0x71, 0x01, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Hex(BuildKeyCode(c.form, kEscDefault, kEscDefault, 3)), Hex(c.built));
    }
    KeyFunctionForm clamped = swing(20, 2, 300, 0);
    // ClampForm applies the same limits to the form in place: delay 20 becomes 15 and count 300
    // becomes 127.
    ClampForm(clamped);
    EXPECT_EQ(clamped.delay, 15);
    EXPECT_EQ(clamped.count, 127);
}

// A fresh form of each of these kinds has no decided choice, so building it returns the current
// code.
TEST(KeyFunctionForm, UndecidedChoicesKeepTheCurrentCode) {
    const KeyCodeBytes current{0x30, 0xE9, 0x00};
    for (int kind : {keykind::kMouseButton, keykind::kDpi, keykind::kMedia, keykind::kSystem,
                     keykind::kCombination, keykind::kGunKey, keykind::kMouseSwing}) {
        KeyFunctionForm form;
        form.kind = kind;
        EXPECT_EQ(Hex(BuildKeyCode(form, current, kEscDefault, 3)), Hex(current)) << kind;
    }
    KeyFunctionForm defaults;
    defaults.kind = keykind::kDefault;
    // The default kind builds the default code, not the current one.
    EXPECT_EQ(Hex(BuildKeyCode(defaults, current, kEscDefault, 3)), Hex(kEscDefault));
}

TEST(KeyFunctionForm, FixedListsHoldTheirCodes) {
    // FixedListCode gives the code at an index of a kind's fixed option list. Media index 17
    // exists and 18 is past the end; the macro kind has no fixed list, so it gives no value.
    EXPECT_EQ(Hex(*FixedListCode(keykind::kMouseButton, 3)), "10 10 00");
    EXPECT_EQ(Hex(*FixedListCode(keykind::kMedia, 0)), "30 83 01");
    EXPECT_EQ(Hex(*FixedListCode(keykind::kMedia, 17)), "30 8A 01");
    EXPECT_EQ(Hex(*FixedListCode(keykind::kCombination, 10)), "20 01 2E");
    EXPECT_FALSE(FixedListCode(keykind::kMedia, 18).has_value());
    EXPECT_FALSE(FixedListCode(keykind::kMacro, 0).has_value());
    // Left and right modifiers share an option, which builds the left one.
    for (int r = 0; r < kModifierRowCount; ++r) {
        const int p1 = KeyCodeTableRow(r).p1;
        // (p1 | p1 >> 4) & 0x0F folds the high-nibble bits onto the low ones, e.g. p1 0x10 gives
        // 0x01. So the option a row maps to builds the low-nibble (left) modifier bits.
        EXPECT_EQ(ModifierBitsOfOption(ModifierOptionOfRow(r)), (p1 | p1 >> 4) & 0x0F) << r;
    }
}

TEST(KeyFunctionForm, FunctionNamesForTheCommandLine) {
    struct Case {
        const char* text;
        const char* code;  // nullptr: refused
    };
    // The accepted cases show case-insensitive names, '+' joining modifiers to a key, alternative
    // spellings, "macro:NxR" for a repeat count, "macro:N:M" for a play mode, and "hex:" followed
    // by six digits. Two plain keys, a modifier on a media code, play mode 9, short hex, empty
    // text and unknown names are refused.
    const Case cases[] = {
        {"ctrl", "20 01 00"},
        {"Ctrl+Shift+A", "20 03 04"},
        {"esc", "20 00 29"},
        {"CapsLock", "20 00 39"},
        {"Caplk", "20 00 39"},
        {"volume up", "30 E9 00"},
        {"fn", "A0 01 00"},
        {"disabled", "20 00 00"},
        {"mouse-left", "10 01 00"},
        {"macro:2x5", "71 02 05"},
        {"macro:2:1", "70 02 01"},
        {"hex:123456", "12 34 56"},
        {"a+b", nullptr},
        {"ctrl+volumeup", nullptr},
        {"macro:2:9", nullptr},
        {"hex:12", nullptr},
        {"", nullptr},
        {"nosuchkey", nullptr},
    };
    for (const Case& c : cases) {
        const auto code = ParseKeyFunction(c.text);
        if (c.code == nullptr) {
            EXPECT_FALSE(code.has_value()) << c.text;
        } else {
            // ASSERT stops this case before *code is read from an empty optional.
            ASSERT_TRUE(code.has_value()) << c.text;
            EXPECT_EQ(Hex(*code), c.code) << c.text;
        }
    }
    // Only keys of the keyboard have numbers: these agree with KeyboardDefaultCode, where key 110
    // is A0 01 00, the same code as "fn". A media name and "disabled" give -1.
    EXPECT_EQ(KeyNumberOfName("CapsLock"), 63);
    EXPECT_EQ(KeyNumberOfName("esc"), 0);
    EXPECT_EQ(KeyNumberOfName("fn"), 110);
    EXPECT_EQ(KeyNumberOfName("volumeup"), -1);
    EXPECT_EQ(KeyNumberOfName("disabled"), -1);
}

}  // namespace
}  // namespace ravo
