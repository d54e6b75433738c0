/*
 * Reads and writes the mouse's own parts of a profile section: the DPI stages and active stage,
 * the pointer settings packed as three 32-bit words, and the correction list. Each getter
 * refreshes a held copy from the JSON section and returns it. When the section is null, the
 * getters return the held copy, or zeros for the system words. The setters update the held copy
 * and write the matching JSON members. SectionShapeOk extends the base class's check so that any
 * of these members, when present, must have the expected fields.
 */
#include "devices/mouse/model/MouseProfiledata.h"

#include "profile/JsonAccess.h"
#include "profile/JsonShape.h"
#include "profile/TextRoutines.h"

namespace ravo {

using json::Assign;
using json::Element;
using json::Member;
using json::ReadByteMember;
using json::ReadHalfMember;
using json::ReadIntegerMember;

namespace {}  // namespace

bool CMouseProfiledata::SectionShapeOk(const Json::Value& section) const {
    // The base class's shape rules come first. A null section then passes, and each mouse member
    // is optional: it is checked only when Find locates it.
    if (!CBasicProfiledata::SectionShapeOk(section))
        return false;
    if (section.isNull())
        return true;
    if (const Json::Value* dpi = json::Find(section, "DPIStages")) {
        // "StageDPIs" is checked only inside a "DPIStages" that is present. Each of its elements
        // must carry the seven stage fields.
        if (!json::IsRecord(*dpi, {"StageActive"}))
            return false;
        const Json::Value* stages = json::Find(*dpi, "StageDPIs");
        if (stages &&
            !json::IsRecordList(*stages, {"StageActive", "StageColorB", "StageColorG",
                                          "StageColorR", "StageXY", "StageDPIX", "StageDPIY"}))
            return false;
    }
    const Json::Value* system = json::Find(section, "SystemStages");
    if (system && !json::IsRecord(*system, {"DoubleClickTime", "MouseSpeed", "PointerPrecision",
                                            "ScorllPage", "WheelScorlllinse"}))
        return false;
    const Json::Value* report = json::Find(section, "ReportStages");
    if (report && !json::IsRecord(*report, {"StageActive"}))
        return false;
    const Json::Value* correct = json::Find(section, "CorrectInfo");
    // The correction entries pass "CorrectName" as a list of its own, apart from the three numeric
    // fields.
    return !correct ||
           json::IsRecordList(*correct, {"CorrectPixThresh", "CorrectMinSq", "CorrectSelect"},
                              {"CorrectName"});
}

std::vector<DpiStage> CMouseProfiledata::GetDpiStages() {
    // Without a section, the held stages come back unchanged and the active stage is not re-read.
    if (m_section.isNull())
        return m_dpiStages;
    Json::Value* dpi = Member(&m_section, "DPIStages");
    m_activeStage = static_cast<int32_t>(ReadIntegerMember(dpi, "StageActive"));
    Json::Value* list = Member(dpi, "StageDPIs");
    const uint32_t count = json::ArraySize(list);
    for (uint32_t i = 0; i < count; ++i) {
        Json::Value* element = &(*list)[i];
        DpiStage s;
        s.active = ReadByteMember(element, "StageActive");
        s.xy = ReadByteMember(element, "StageXY");
        s.dpiX = static_cast<uint16_t>(ReadIntegerMember(element, "StageDPIX"));
        s.dpiY = static_cast<uint16_t>(ReadIntegerMember(element, "StageDPIY"));
        s.red = ReadByteMember(element, "StageColorR");
        s.green = ReadByteMember(element, "StageColorG");
        s.blue = ReadByteMember(element, "StageColorB");
        // With 5 stages held and 3 read, stages 0–2 are replaced and stages 3–4 stay as they were.
        if (i < m_dpiStages.size())
            m_dpiStages[i] = s;
        else
            m_dpiStages.push_back(s);
    }
    return m_dpiStages;
}

void CMouseProfiledata::SetDpiStages(const std::vector<DpiStage>& stages) {
    // The held list is replaced as a whole, but only JSON elements 0 to stages.size() − 1 are
    // written. Any later elements in the section keep their values.
    m_dpiStages = stages;
    Json::Value* list = Member(Member(&m_section, "DPIStages"), "StageDPIs");
    for (size_t i = 0; i < stages.size(); ++i) {
        Json::Value* element = Element(list, static_cast<int64_t>(i));
        const DpiStage& s = stages[i];
        Assign(element, "StageActive", Json::Value(s.active));
        Assign(element, "StageColorB", Json::Value(s.blue));
        Assign(element, "StageColorG", Json::Value(s.green));
        Assign(element, "StageColorR", Json::Value(s.red));
        Assign(element, "StageXY", Json::Value(s.xy));
        Assign(element, "StageDPIX", Json::Value(s.dpiX));
        Assign(element, "StageDPIY", Json::Value(s.dpiY));
    }
}

int32_t CMouseProfiledata::GetActiveStage() {
    // Re-read on each call while a section exists. Otherwise the last set or read value is
    // returned.
    if (!m_section.isNull())
        m_activeStage =
            static_cast<int32_t>(ReadIntegerMember(Member(&m_section, "DPIStages"), "StageActive"));
    return m_activeStage;
}

void CMouseProfiledata::SetActiveStage(int32_t stage) {
    m_activeStage = stage;
    Assign(Member(&m_section, "DPIStages"), "StageActive", Json::Value(stage));
}

SystemWords CMouseProfiledata::GetMouseSystemWords() {
    // Zeroed first, so a missing section or a non-object "SystemStages" returns all zeros.
    m_systemWords = {0, 0, 0};
    Json::Value* system = m_section.isNull() ? nullptr : Member(&m_section, "SystemStages");
    if (!system || !system->isObject())
        return m_systemWords;
    // The low half holds the first field and the high half the second: DoubleClickTime 500 and
    // MouseSpeed 10 give 500 | 10 << 16 = 655860.
    m_systemWords[0] =
        ReadHalfMember(system, "DoubleClickTime") | ReadHalfMember(system, "MouseSpeed") << 16;
    m_systemWords[1] =
        ReadHalfMember(system, "PointerPrecision") | ReadHalfMember(system, "ScorllPage") << 16;
    m_systemWords[2] = ReadHalfMember(system, "WheelScorlllinse");
    Json::Value* report = Member(&m_section, "ReportStages");
    // The report stage enters the high half of word 2 only when "ReportStages" is an object.
    // Otherwise that half stays 0.
    if (report && report->isObject())
        m_systemWords[2] |= ReadHalfMember(report, "StageActive") << 16;
    return m_systemWords;
}

void CMouseProfiledata::SetMouseSystemWords(const SystemWords& words) {
    m_systemWords = words;
    Json::Value* system = Member(&m_section, "SystemStages");
    // The reverse of GetMouseSystemWords: each word is split into its low and high 16 bits, so
    // 655860 writes DoubleClickTime 500 and MouseSpeed 10.
    Assign(system, "DoubleClickTime", Json::Value(words[0] & 0xFFFF));
    Assign(system, "MouseSpeed", Json::Value(words[0] >> 16));
    Assign(system, "PointerPrecision", Json::Value(words[1] & 0xFFFF));
    Assign(system, "ScorllPage", Json::Value(words[1] >> 16));
    Assign(system, "WheelScorlllinse", Json::Value(words[2] & 0xFFFF));
    Assign(Member(&m_section, "ReportStages"), "StageActive", Json::Value(words[2] >> 16));
}

std::vector<CorrectEntry> CMouseProfiledata::GetCorrectList() {
    // Rebuilt from scratch on each call, so entries removed from the section do not linger.
    m_correctList.clear();
    Json::Value* list = m_section.isNull() ? nullptr : Member(&m_section, "CorrectInfo");
    const uint32_t count = json::ArraySize(list);
    m_correctList.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        Json::Value* element = &(*list)[i];
        CorrectEntry& e = m_correctList[i];
        e.pixThresh = ReadByteMember(element, "CorrectPixThresh");
        e.minSq = ReadByteMember(element, "CorrectMinSq");
        e.select = ReadByteMember(element, "CorrectSelect");
        // The name is stored as UTF-8 text in the JSON and converted to a wide string here.
        e.name = Utf8ToWide(json::ReadText(Member(element, "CorrectName")));
    }
    return m_correctList;
}

}  // namespace ravo
