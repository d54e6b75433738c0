/*
 * Reads the mode list of one light set from the default light name file into LightMode records,
 * numbering each entry by its position in the list.
 */
#include "profile/LightModeList.h"

#include "profile/JsonAccess.h"
#include "profile/JsonFiles.h"
#include "profile/JsonShape.h"

namespace ravo {

std::vector<LightMode> LoadLightModes(const QString& path, int lightSetIndex) {
    std::vector<LightMode> modes;
    const Json::Value doc = LoadJsonFile(path);
    const Json::Value* sets = json::Find(doc, "DefaultLightName");
    // A missing file, a "DefaultLightName" that is no array, or an index out of range gives an
    // empty list; the negative check comes before the unsigned cast.
    if (!sets || !sets->isArray() || lightSetIndex < 0 ||
        static_cast<uint32_t>(lightSetIndex) >= sets->size())
        return modes;
    const Json::Value& list = (*sets)[static_cast<Json::ArrayIndex>(lightSetIndex)];
    if (!list.isArray())
        return modes;
    for (const Json::Value& entry : list) {
        LightMode mode;
        mode.number = static_cast<int>(modes.size());
        // An entry that is no object still gets a record, with an empty name, not visible and
        // value 0, so later entries keep their numbers.
        if (entry.isObject()) {
            mode.name = json::ReadText(json::Find(entry, "LightName"));
            mode.visible = json::ReadFlag(json::Find(entry, "visible"));
            const Json::Value* value = json::Find(entry, "value");
            mode.value = value && value->isInt() ? value->asInt() : 0;
        }
        modes.push_back(std::move(mode));
    }
    return modes;
}

}  // namespace ravo
