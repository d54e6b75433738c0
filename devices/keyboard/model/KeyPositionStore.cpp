/*
 * Saves and loads the list that gives each key's key-table position, stored as a JSON object
 * holding one "Positions" array. BuildKeyMapWithStore first builds the map from key codes, then
 * replaces it with the stored positions only when Adopt accepts them.
 */
#include "devices/keyboard/model/KeyPositionStore.h"

#include "profile/JsonFiles.h"

namespace ravo {

std::optional<std::array<uint8_t, kKeyboardKeyNumbers>> LoadKeyPositions(const QString& path) {
    const Json::Value doc = LoadJsonFile(path);
    // A document that is not an object, a missing array and an array of the wrong length all give
    // nothing.
    const Json::Value& list = doc.isObject() ? doc["Positions"] : Json::Value::nullSingleton();
    if (!list.isArray() || list.size() != kKeyboardKeyNumbers)
        return std::nullopt;
    std::array<uint8_t, kKeyboardKeyNumbers> positions{};
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        // Any entry that is not an int in 0..kNoKeyMapEntry rejects the whole list, so no partly
        // read list is returned.
        if (!list[i].isInt() || list[i].asInt() < 0 || list[i].asInt() > kNoKeyMapEntry)
            return std::nullopt;
        positions[i] = static_cast<uint8_t>(list[i].asInt());
    }
    return positions;
}

bool SaveKeyPositions(const KeyboardKeyMap& map, const QString& path, QString* error) {
    Json::Value doc;
    Json::Value& list = doc["Positions"];
    list = Json::Value(Json::arrayValue);
    for (uint8_t p : map.Positions())
        list.append(int{p});
    return WriteJsonFile(doc, path, error);
}

void BuildKeyMapWithStore(KeyboardKeyMap& map, const KeyTableImage& keyTable,
                          const KeyTableImage& ledMap, int keyCount,
                          const std::vector<KeyCodeBytes>& assigned, const QString& path) {
    map.Build(keyTable, ledMap, keyCount, assigned);
    if (const auto stored = LoadKeyPositions(path))
        map.Adopt(*stored, keyTable, ledMap, keyCount, assigned);
}

}  // namespace ravo
