/*
 * Holds, for each of the 126 key numbers, its entry in the keyboard's key table and the LED byte
 * of that entry, with kNoKeyMapEntry for keys not found. Build derives both from the codes in the
 * table. Adopt replaces them with stored positions after checking those against the table.
 * Position and Led read them with range checks, and PositionMap and LedMap copy them into maps.
 */
#include "devices/keyboard/model/KeyboardKeyMap.h"

#include <algorithm>

namespace ravo {

void KeyboardKeyMap::Clear() {
    m_position.fill(kNoKeyMapEntry);
    m_led.fill(kNoKeyMapEntry);
}

void KeyboardKeyMap::Build(const KeyTableImage& keyTable, const KeyTableImage& ledMap, int keyCount,
                           const std::vector<KeyCodeBytes>& assigned) {
    Clear();
    // The scan covers only the reported entries, clamped to what the arrays can hold.
    const int entries = std::clamp(keyCount, 0, kMaxKeyTableEntries);
    std::array<bool, kMaxKeyTableEntries> claimed{};
    // Takes the first matching entry, records the LED byte at the same index of ledMap and marks
    // the entry claimed; with unclaimedOnly set, entries taken earlier are passed over.
    auto find = [&](int key, const KeyCodeBytes& code, bool unclaimedOnly) {
        for (int e = 0; e < entries; ++e) {
            const size_t at = static_cast<size_t>(e) * 3;
            if (unclaimedOnly && claimed[static_cast<size_t>(e)])
                continue;
            if (keyTable[at] == code.type && keyTable[at + 1] == code.p1 &&
                keyTable[at + 2] == code.p2) {
                m_position[static_cast<size_t>(key)] = static_cast<uint8_t>(e);
                m_led[static_cast<size_t>(key)] = ledMap[static_cast<size_t>(e)];
                claimed[static_cast<size_t>(e)] = true;
                return;
            }
        }
    };
    // First pass: every key looks for its factory code among all entries, so keys with equal
    // factory codes land on the same entry.
    for (int key = 0; key < kKeyboardKeyNumbers; ++key)
        find(key, KeyboardDefaultCode(key), false);
    // Second pass: a key whose factory code was not found and whose assigned code differs from it
    // looks for that code among unclaimed entries only. This way it does not take the entry of the
    // key whose code it was given.
    for (int key = 0; key < kKeyboardKeyNumbers && static_cast<size_t>(key) < assigned.size();
         ++key) {
        const KeyCodeBytes& code = assigned[static_cast<size_t>(key)];
        if (m_position[static_cast<size_t>(key)] == kNoKeyMapEntry &&
            !(code == KeyboardDefaultCode(key)))
            find(key, code, true);
    }
}

bool KeyboardKeyMap::Adopt(const std::array<uint8_t, kKeyboardKeyNumbers>& positions,
                           const KeyTableImage& keyTable, const KeyTableImage& ledMap, int keyCount,
                           const std::vector<KeyCodeBytes>& assigned) {
    const int entries = std::clamp(keyCount, 0, kMaxKeyTableEntries);
    std::array<int, kMaxKeyTableEntries> owner{};
    owner.fill(-1);
    for (int key = 0; key < kKeyboardKeyNumbers; ++key) {
        const uint8_t p = positions[static_cast<size_t>(key)];
        if (p == kNoKeyMapEntry)
            continue;
        // Every check returns before any member is written, so a rejected list leaves the map
        // untouched.
        if (p >= entries)
            return false;
        // Keys beyond the end of `assigned` are expected to hold their factory code.
        const KeyCodeBytes expected = static_cast<size_t>(key) < assigned.size()
                                          ? assigned[static_cast<size_t>(key)]
                                          : KeyboardDefaultCode(key);
        const size_t at = size_t{p} * 3;
        if (keyTable[at] != expected.type || keyTable[at + 1] != expected.p1 ||
            keyTable[at + 2] != expected.p2)
            return false;
        // Keys share an entry only when they are the same key to the keyboard.
        int& first = owner[p];
        if (first >= 0 && !(KeyboardDefaultCode(first) == KeyboardDefaultCode(key)))
            return false;
        // owner keeps the first key found on each entry for the shared-entry check.
        if (first < 0)
            first = key;
    }
    for (size_t key = 0; key < m_position.size(); ++key) {
        m_position[key] = positions[key];
        // LEDs are read from ledMap at each accepted position.
        m_led[key] = positions[key] == kNoKeyMapEntry ? kNoKeyMapEntry : ledMap[positions[key]];
    }
    return true;
}

uint8_t KeyboardKeyMap::Position(int key) const {
    if (key < 0 || key >= kKeyboardKeyNumbers) {
        // Out-of-range key numbers read as unmapped instead of indexing the arrays.
        return kNoKeyMapEntry;
    }
    return m_position[static_cast<size_t>(key)];
}

uint8_t KeyboardKeyMap::Led(int key) const {
    if (key < 0 || key >= kKeyboardKeyNumbers) {
        return kNoKeyMapEntry;
    }
    return m_led[static_cast<size_t>(key)];
}

std::map<int, int> KeyboardKeyMap::PositionMap() const {
    std::map<int, int> map;
    for (int key = 0; key < kKeyboardKeyNumbers; ++key) {
        // All 126 keys appear in the map, unmapped ones with kNoKeyMapEntry as an int.
        map[key] = m_position[static_cast<size_t>(key)];
    }
    return map;
}

std::map<int, int> KeyboardKeyMap::LedMap() const {
    std::map<int, int> map;
    for (int key = 0; key < kKeyboardKeyNumbers; ++key) {
        map[key] = m_led[static_cast<size_t>(key)];
    }
    return map;
}

}  // namespace ravo
