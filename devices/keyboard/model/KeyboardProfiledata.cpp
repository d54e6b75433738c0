/*
 * Reads and writes the keyboard's settings and custom colour groups in the profile's JSON section,
 * and keeps each value it last returned or set in a member. SectionShapeOk checks the section:
 * "SystemStages" and "CustomLightMode" are optional, but when present they must have the expected
 * shape. The settings travel as three 32-bit words, each packing two 16-bit fields. Colour groups
 * are reached through Member and Element. GetCustomColours writes zero records into null elements,
 * so reading colours can add to the section.
 */
#include "devices/keyboard/model/KeyboardProfiledata.h"

#include "profile/JsonAccess.h"
#include "profile/JsonShape.h"

#include <algorithm>

namespace ravo {

using json::Assign;
using json::Element;
using json::Member;
using json::ReadByteMember;
using json::ReadHalfMember;
using json::ReadIntegerMember;

namespace {

void WriteColour(Json::Value* element, const CustomKeyColour& c) {
    Assign(element, "Red", Json::Value(c.red));
    Assign(element, "Green", Json::Value(c.green));
    Assign(element, "Blue", Json::Value(c.blue));
    Assign(element, "Alpha", Json::Value(c.alpha));
}

}  // namespace

// The base check runs first. A null section passes. Each optional member is checked only when it
// is present, so a section that lacks them is accepted.
bool CKeyboardProfiledata::SectionShapeOk(const Json::Value& section) const {
    if (!CBasicProfiledata::SectionShapeOk(section))
        return false;
    if (section.isNull())
        return true;
    const Json::Value* stages = json::Find(section, "SystemStages");
    if (stages && !json::IsRecord(*stages, {"Repeat", "RepeatDelay", "Key6Flag", "PollingRate",
                                            "WFlag", "WinFlag"}))
        return false;
    const Json::Value* custom = json::Find(section, "CustomLightMode");
    if (!custom)
        return true;
    if (!json::IsRecord(*custom, {"CustomLightModeGroupIndex"}))
        return false;
    // "LightColorInfo" must be a list of groups, each group a list of colour records.
    const Json::Value* colours = json::Find(*custom, "LightColorInfo");
    return !colours || json::IsRecordListList(*colours, {"Red", "Green", "Blue", "Alpha"});
}

SystemWords CKeyboardProfiledata::GetSystemStages() {
    m_systemWords = {0, 0, 0};
    // On a null section no member is reached, so reading adds nothing to the profile and all three
    // words stay zero.
    Json::Value* stages = m_section.isNull() ? nullptr : Member(&m_section, "SystemStages");
    if (stages && stages->isObject()) {
        // The << binds tighter than |, so only the second field is shifted. For example, Repeat 30
        // and RepeatDelay 500 give 30 | 500 << 16 = 0x01F4001E.
        m_systemWords[0] = ReadHalfMember(stages, "Repeat") | ReadHalfMember(stages, "RepeatDelay")
                                                                  << 16;
        m_systemWords[1] =
            ReadHalfMember(stages, "Key6Flag") | ReadHalfMember(stages, "PollingRate") << 16;
        m_systemWords[2] = ReadHalfMember(stages, "WFlag") | ReadHalfMember(stages, "WinFlag")
                                                                 << 16;
    }
    return m_systemWords;
}

void CKeyboardProfiledata::SetSystemStages(const SystemWords& words) {
    m_systemWords = words;
    // Unlike the getter, this reaches the member without a null check, so setting adds
    // "SystemStages" to an empty section.
    Json::Value* stages = Member(&m_section, "SystemStages");
    const char* const names[3][2] = {
        {"Repeat", "RepeatDelay"}, {"Key6Flag", "PollingRate"}, {"WFlag", "WinFlag"}};
    for (int i = 0; i < 3; ++i) {
        // This reverses GetSystemStages: the low 16 bits go to the first name and the high 16 bits
        // to the second.
        Assign(stages, names[i][0], Json::Value(words[i] & 0xFFFF));
        Assign(stages, names[i][1], Json::Value(words[i] >> 16));
    }
}

int32_t CKeyboardProfiledata::GetCustomGroupIndex() {
    Json::Value* custom = m_section.isNull() ? nullptr : Member(&m_section, "CustomLightMode");
    m_customGroupIndex =
        static_cast<int32_t>(ReadIntegerMember(custom, "CustomLightModeGroupIndex"));
    return m_customGroupIndex;
}

void CKeyboardProfiledata::SetCustomGroupIndex(int32_t index) {
    m_customGroupIndex = index;
    Assign(Member(&m_section, "CustomLightMode"), "CustomLightModeGroupIndex", Json::Value(index));
}

std::vector<CustomKeyColour> CKeyboardProfiledata::GetCustomColours(int32_t group,
                                                                    int32_t lightCount) {
    // The count is clamped to 0..kMaxCreatedIndex + 1, so a negative lightCount gives an empty
    // result.
    const int32_t count = std::max(0, std::min<int32_t>(lightCount, json::kMaxCreatedIndex + 1));
    // Every colour starts at zero, so lights that the loop skips or cannot reach stay zero.
    m_customColours.assign(static_cast<size_t>(count), CustomKeyColour{});
    Json::Value* list =
        Element(Member(Member(&m_section, "CustomLightMode"), "LightColorInfo"), group);
    // A group that is neither null nor a list is left untouched, and the result is all zeros.
    if (!list || !(list->isNull() || list->isArray()))
        return m_customColours;
    for (int32_t j = 0; j < count; ++j) {
        Json::Value* element = Element(list, j);
        // A null from Element ends the loop; the remaining colours stay zero.
        if (!element)
            break;
        // A null element gets a zero record, so the section ends up with one record per light
        // read.
        if (element->isNull()) {
            WriteColour(element, CustomKeyColour{});
            continue;
        }
        // Entries that are not records are skipped and not overwritten; their colour stays zero.
        if (!element->isObject())
            continue;
        CustomKeyColour& c = m_customColours[static_cast<size_t>(j)];
        c.red = ReadByteMember(element, "Red");
        c.green = ReadByteMember(element, "Green");
        c.blue = ReadByteMember(element, "Blue");
        c.alpha = ReadByteMember(element, "Alpha");
    }
    return m_customColours;
}

void CKeyboardProfiledata::SetCustomColours(const std::vector<CustomKeyColour>& colours,
                                            int32_t group) {
    Json::Value* list =
        Element(Member(Member(&m_section, "CustomLightMode"), "LightColorInfo"), group);
    // Writes elements from index 0 upward. Elements beyond colours.size() keep what they held.
    for (size_t j = 0; j < colours.size(); ++j)
        WriteColour(Element(list, static_cast<int64_t>(j)), colours[j]);
}

}  // namespace ravo
