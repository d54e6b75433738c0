/*
 * Reads and writes a headset's audio part of a JSON profile section. It holds eight integer
 * settings under SystemSetStages, equaliser presets as lists of band values, and user equalisers
 * as two parallel lists, one of names and one of band values. SectionShapeOk checks each list only
 * when it is present. Getters refresh the cached settings and names from the section; setters
 * update the cache and write through to the section. RemoveCustomEq deletes one index from both
 * user lists and reloads the names.
 */
#include "devices/headset/model/Va6533Profiledata.h"

#include "profile/JsonAccess.h"
#include "profile/JsonShape.h"
#include "profile/TextRoutines.h"

#include <algorithm>

namespace ravo {

using json::Assign;
using json::Element;
using json::Member;
using json::ReadIntegerMember;

namespace {

// The eight members in the order of HeadsetAudioSettings.
constexpr const char* kSettingNames[8] = {"MagicEnable",        "MagicType",      "EqType",
                                          "CustomEqSeletIndex", "MicInSelect",    "MicInValue",
                                          "MicMoniterSelect",   "MicMoniterValue"};

// Field pointers in the same order as kSettingNames, so index i pairs a JSON name with its field;
// i must be 0..7.
int32_t* SettingFields(HeadsetAudioSettings& s, int i) {
    int32_t* const fields[8] = {&s.magicEnable,         &s.magicType,      &s.eqType,
                                &s.customEqSelectIndex, &s.micInSelect,    &s.micInValue,
                                &s.micMonitorSelect,    &s.micMonitorValue};
    return fields[i];
}

// Position in "EQHzValueInfo" of an equaliser type, -1 for the user preset type.
int32_t EqEntry(int32_t type) {
    if (type == CVa6533Profiledata::kCustomEqType)
        return -1;
    if (type >= 1 && type <= 12)
        return type;
    return 1;
}

}  // namespace

// The base shape must pass first. A null section passes, and any present list of the wrong shape
// rejects the whole section.
bool CVa6533Profiledata::SectionShapeOk(const Json::Value& section) const {
    if (!CBasicProfiledata::SectionShapeOk(section))
        return false;
    if (section.isNull())
        return true;
    const Json::Value* stages = json::Find(section, "SystemSetStages");
    if (stages && !json::IsRecord(*stages, {kSettingNames[0], kSettingNames[1], kSettingNames[2],
                                            kSettingNames[3], kSettingNames[4], kSettingNames[5],
                                            kSettingNames[6], kSettingNames[7]}))
        return false;
    const Json::Value* presets = json::Find(section, "EQHzValueInfo");
    if (presets && !json::IsRecordListList(*presets, {"value"}))
        return false;
    const Json::Value* names = json::Find(section, "CustomEQNameInfo");
    if (names && !json::IsRecordList(*names, {}, {"Name"}))
        return false;
    const Json::Value* custom = json::Find(section, "CustomEQHzValueInfo");
    return !custom || json::IsRecordListList(*custom, {"value"});
}

// Starts from defaults, so a null section or a SystemSetStages that is not an object returns
// default settings. Each member is narrowed to 32 bits.
HeadsetAudioSettings CVa6533Profiledata::GetSystemSetStages() {
    m_audioSettings = HeadsetAudioSettings{};
    Json::Value* stages = m_section.isNull() ? nullptr : Member(&m_section, "SystemSetStages");
    if (stages && stages->isObject()) {
        for (int i = 0; i < 8; ++i)
            *SettingFields(m_audioSettings, i) =
                static_cast<int32_t>(ReadIntegerMember(stages, kSettingNames[i]));
    }
    return m_audioSettings;
}

// Caches the settings and writes all eight members, whatever changed.
void CVa6533Profiledata::SetSystemSetStages(const HeadsetAudioSettings& settings) {
    m_audioSettings = settings;
    Json::Value* stages = Member(&m_section, "SystemSetStages");
    for (int i = 0; i < 8; ++i)
        Assign(stages, kSettingNames[i], Json::Value(*SettingFields(m_audioSettings, i)));
}

// Always returns kBandCount values, all 0 for a null section. A null value member is written back
// into the section as 0 while reading.
std::vector<int32_t> CVa6533Profiledata::ReadBands(const char* listName, int32_t entry) {
    std::vector<int32_t> values(kBandCount, 0);
    if (m_section.isNull())
        return values;
    Json::Value* bands = Element(Member(&m_section, listName), entry);
    for (int i = 0; i < kBandCount; ++i) {
        Json::Value* value = Member(Element(bands, i), "value");
        if (value && value->isNull())
            *value = Json::Value(0);
        values[static_cast<size_t>(i)] = static_cast<int32_t>(json::ReadInteger(value));
    }
    return values;
}

// Values beyond kBandCount are dropped, and a shorter vector leaves the remaining bands as they
// were.
void CVa6533Profiledata::WriteBands(const char* listName, int32_t entry,
                                    const std::vector<int32_t>& values) {
    Json::Value* bands = Element(Member(&m_section, listName), entry);
    const size_t count = std::min<size_t>(values.size(), kBandCount);
    for (size_t i = 0; i < count; ++i)
        Assign(Element(bands, static_cast<int64_t>(i)), "value", Json::Value(values[i]));
}

// The user preset type has no entry in this list, so it gives an empty vector; SetEqValues ignores
// it the same way.
std::vector<int32_t> CVa6533Profiledata::GetEqValues(int32_t type) {
    const int32_t entry = EqEntry(type);
    if (entry < 0)
        return {};
    return ReadBands("EQHzValueInfo", entry);
}

void CVa6533Profiledata::SetEqValues(int32_t type, const std::vector<int32_t>& values) {
    const int32_t entry = EqEntry(type);
    if (entry >= 0)
        WriteBands("EQHzValueInfo", entry, values);
}

// Rebuilds the cached names from the section, converting each one from UTF-8.
std::vector<QString> CVa6533Profiledata::GetCustomEqNames() {
    m_customEqNames.clear();
    Json::Value* list = m_section.isNull() ? nullptr : Member(&m_section, "CustomEQNameInfo");
    const uint32_t count = json::ArraySize(list);
    for (uint32_t i = 0; i < count; ++i)
        m_customEqNames.push_back(Utf8ToWide(json::ReadText(Member(&(*list)[i], "Name"))));
    return m_customEqNames;
}

// Replaces the whole name list but leaves the band list untouched, so the caller must keep the two
// lists aligned.
void CVa6533Profiledata::SetCustomEqNames(const std::vector<QString>& names) {
    m_customEqNames = names;
    Json::Value list(Json::arrayValue);
    for (const QString& name : names) {
        Json::Value element(Json::objectValue);
        element["Name"] = WideToUtf8(name);
        list.append(element);
    }
    Assign(&m_section, "CustomEQNameInfo", list);
}

std::vector<int32_t> CVa6533Profiledata::GetCustomEqValues(int32_t index) {
    return ReadBands("CustomEQHzValueInfo", index);
}

void CVa6533Profiledata::SetCustomEqValues(int32_t index, const std::vector<int32_t>& values) {
    WriteBands("CustomEQHzValueInfo", index, values);
}

// A list is skipped when it is missing, not an array, or too short. So one list can lose an entry
// while the other keeps its count. The cached names are reloaded afterwards.
void CVa6533Profiledata::RemoveCustomEq(int32_t index) {
    if (m_section.isNull() || index < 0)
        return;
    for (const char* listName : {"CustomEQNameInfo", "CustomEQHzValueInfo"}) {
        Json::Value* list = Member(&m_section, listName);
        if (list == nullptr || !list->isArray() || static_cast<uint32_t>(index) >= list->size())
            continue;
        Json::Value removed;
        list->removeIndex(static_cast<Json::ArrayIndex>(index), &removed);
    }
    GetCustomEqNames();
}

}  // namespace ravo
