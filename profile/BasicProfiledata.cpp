/*
 * Keeps one device's settings in JSON profile files, where a "Device" array holds one element per
 * device and m_deviceIndex picks the element. LoadSectionInto reads a file's element into
 * m_section or m_secondSection; if it is missing, it fills the element from the defaults file and
 * writes the file back. Before replacing a file it could not use, it keeps a copy, and it never
 * writes over the defaults. SaveSectionTo puts a section back into its file and keeps the file's
 * other members. The Get and Set methods translate between a section's members and the settings
 * structs. GetLightSteps needs LoadLightList and a prior GetLightInfo, because it uses the mode
 * cached there.
 */
#include "profile/BasicProfiledata.h"

#include "profile/JsonAccess.h"
#include "profile/JsonFiles.h"
#include "profile/JsonShape.h"
#include "profile/ProfileLog.h"
#include "profile/TextRoutines.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace ravo {

using json::Assign;
using json::Element;
using json::Member;
using json::ReadByteMember;
using json::ReadFlagMember;
using json::ReadIntegerMember;

namespace {

// Wraps a number as a JSON integer of type Json::Int.
Json::Value Int(int64_t value) {
    return Json::Value(static_cast<Json::Int>(value));
}

// A profile file that is about to be replaced because it could not be used is kept beside it
// under a name of its own, so that a damaged file never silently takes the user's settings
// with it and a later damaged file never takes the copy of an earlier one. The copy is made
// from the bytes that were judged and is on disk before the caller may replace the file.
bool KeepUnusableFile(const QString& path, const std::string& bytes, QString* errorText) {
    // The copy name is path + ".unreadable-" + the UTC time to the second. If that name is taken,
    // "-2", "-3" and so on up to "-1000" are tried.
    const QString stem =
        path + QStringLiteral(".unreadable-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    constexpr int kMaxNameTries = 1000;
    for (int attempt = 1; attempt <= kMaxNameTries; ++attempt) {
        const QString copy =
            attempt == 1 ? stem : stem + QLatin1Char('-') + QString::number(attempt);
        QFile file(copy);
        // NewOnly: never overwrite an earlier copy, also one made in the same second.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            // Only a name that is already taken moves on to the next try. Any other open failure
            // stops and fails.
            if (file.exists())
                continue;
            *errorText = QStringLiteral("cannot keep a copy of %1 as %2: %3")
                             .arg(path, copy, file.errorString());
            return false;
        }
        const auto size = static_cast<qint64>(bytes.size());
        // fsync puts the copy on disk before the caller rewrites the original. The error text is
        // taken before close, which may change it.
        const bool written = file.write(bytes.data(), size) == size && ::fsync(file.handle()) == 0;
        const QString why = file.errorString();
        file.close();
        if (!written || file.error() != QFileDevice::NoError) {
            // A partial copy is removed, so only complete copies remain.
            file.remove();
            *errorText = QStringLiteral("cannot keep a copy of %1 as %2: %3").arg(path, copy, why);
            return false;
        }
        qCWarning(lcProfile) << "kept unusable" << path << "as" << copy;
        return true;
    }
    *errorText = QStringLiteral("cannot keep a copy of %1: too many earlier copies").arg(path);
    return false;
}

// Whether two paths name the same file (also when it does not exist yet).
bool SameFile(const QString& a, const QString& b) {
    // An empty path never matches, not even another empty one.
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    // When both paths exist, canonical paths resolve links. Otherwise cleaned absolute paths are
    // compared, so "a/../b" matches "b".
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

// A light step file name taken from the light list must not lead out of its folder.
bool IsPlainFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0));
}

}  // namespace

// An empty path is ignored, and the previous one stays.
void CBasicProfiledata::SetProfilePath(const QString& path) {
    if (!path.isEmpty())
        m_profilePath = path;
}

void CBasicProfiledata::SetDefaultPath(const QString& path) {
    if (!path.isEmpty())
        m_defaultPath = path;
}

// A missing section (null) passes. Otherwise each listed member must pass json::IsRecord or
// IsRecordList with those member names.
bool CBasicProfiledata::SectionShapeOk(const Json::Value& section) const {
    if (section.isNull())
        return true;
    if (!section.isObject())
        return false;
    auto member = [&section](const char* name) -> const Json::Value& {
        static const Json::Value absent;
        const Json::Value* found = json::Find(section, name);
        return found ? *found : absent;
    };
    return json::IsRecord(member("LightInfo"),
                          {"SelectItem", "Light", "Speed", "Fx", "MultiColor", "Red", "Green",
                           "Blue", "ZZCCLedMode", "CustomGroup", "OldLedmode"}) &&
           json::IsRecord(member("AudioLightInfo"),
                          {"AudioMode", "BkColorR", "BkColorG", "BkColorB", "FgColorR", "FgColorG",
                           "FgColorB", "7ColorFlags", "ColorTypeFlags"}) &&
           json::IsRecordList(member("LightList"),
                              {"LEDREGMode", "LEDBrightness", "LEDSpeed", "LEDDirection",
                               "LEDMultiColor", "red", "green", "blue"}) &&
           json::IsRecordList(member("KeyList"), {"Assignment", "DefaultAssignment"});
}

// A document without "Device" (or with a null one) is usable as it stays. Only the selected
// element is shape-checked, so a damaged element of another device does not make the file
// unusable.
bool CBasicProfiledata::DocumentUsable(const Json::Value& doc) const {
    if (!doc.isObject())
        return false;
    const Json::Value* devices = json::Find(doc, "Device");
    if (!devices || devices->isNull())
        return true;
    if (!devices->isArray())
        return false;
    return SectionShapeOk(ElementOf(doc));
}

// Returns a copy, or null when there is no array or the index is negative or past its end.
Json::Value CBasicProfiledata::ElementOf(const Json::Value& doc) const {
    const Json::Value* devices = json::Find(doc, "Device");
    if (!devices || !devices->isArray() || m_deviceIndex < 0 ||
        static_cast<uint32_t>(m_deviceIndex) >= devices->size())
        return Json::Value();
    return (*devices)[static_cast<Json::ArrayIndex>(m_deviceIndex)];
}

// Returns the section it stored. When the file lacks this device's element, the defaults' element
// is used and written into the file. The guards run in this order: a file that failed to read is
// never rewritten, the defaults file is never rewritten, and an unusable non-empty file is kept as
// a copy before it is replaced.
Json::Value CBasicProfiledata::LoadSectionInto(const QString& path, Json::Value& section) {
    m_lastError.clear();
    std::string bytes;
    QString readError;
    const FileReadResult read = ReadFileBytes(path, bytes, &readError);
    Json::Value doc = read == FileReadResult::Ok ? ParseJsonText(bytes) : Json::Value();
    const bool usable = DocumentUsable(doc);
    // An unusable document is dropped whole, so the rewrite starts from an empty document.
    if (!usable)
        doc = Json::Value();
    section = ElementOf(doc);
    // The file already has this device's section, so nothing is written.
    if (!section.isNull())
        return section;

    Json::Value defaults = LoadJsonFile(m_defaultPath);
    // With unusable defaults, the section stays null and a null element is written.
    if (DocumentUsable(defaults))
        section = ElementOf(defaults);
    Json::Value* element = Element(Member(&doc, "Device"), m_deviceIndex);
    if (!element) {
        m_lastError = QStringLiteral("device index %1 is out of range").arg(m_deviceIndex);
        return section;
    }
    *element = section;
    if (read == FileReadResult::Failed) {
        // Never replace a file that exists but could not be read: it may be fine tomorrow.
        m_lastError = readError;
        qCWarning(lcProfile) << "not rewriting" << path << readError;
        return section;
    }
    if (SameFile(path, m_defaultPath)) {
        // The defaults are shipped with the program and are only ever read.
        m_lastError = QStringLiteral("%1 holds no usable defaults").arg(path);
        qCWarning(lcProfile) << m_lastError;
        return section;
    }
    // A copy is needed only when actual bytes were thrown away. A usable document that merely
    // lacked this element keeps all its content.
    if (read == FileReadResult::Ok && !bytes.empty() && !usable &&
        !KeepUnusableFile(path, bytes, &m_lastError)) {
        qCWarning(lcProfile) << "not rewriting" << path << m_lastError;
        return section;
    }
    if (!WriteJsonFile(doc, path, &m_lastError))
        qCWarning(lcProfile) << m_lastError;
    return section;
}

Json::Value CBasicProfiledata::LoadSection(const QString& path) {
    return LoadSectionInto(path, m_section);
}

Json::Value CBasicProfiledata::LoadSecondSection(const QString& path) {
    return LoadSectionInto(path, m_secondSection);
}

// Succeeds only when the defaults hold an object element at m_deviceIndex. On failure m_section is
// left unchanged.
bool CBasicProfiledata::LoadDefaultSection() {
    m_lastError.clear();
    std::string bytes;
    if (ReadFileBytes(m_defaultPath, bytes, &m_lastError) != FileReadResult::Ok)
        return false;
    const Json::Value doc = ParseJsonText(bytes);
    const Json::Value section = DocumentUsable(doc) ? ElementOf(doc) : Json::Value();
    if (!section.isObject()) {
        m_lastError = QStringLiteral("%1 holds no usable defaults").arg(m_defaultPath);
        return false;
    }
    m_section = section;
    return true;
}

Json::Value CBasicProfiledata::LoadLightList(const QString& path) {
    // Kept for GetLightSteps, which picks the step file from it.
    m_lightList = LoadJsonFile(path);
    return m_lightList;
}

bool CBasicProfiledata::SaveProfile() {
    return SaveSectionTo(Json::Value(m_section), m_profilePath);
}

// Refuses the defaults file and any existing file that could not be read. Any other member of the
// document and any other device's element are kept. This check is lighter than DocumentUsable: the
// shapes of the sections are not checked.
bool CBasicProfiledata::SaveSectionTo(const Json::Value& section, const QString& path) {
    m_lastError.clear();
    if (SameFile(path, m_defaultPath)) {
        m_lastError = QStringLiteral("not saving over the defaults in %1").arg(path);
        qCWarning(lcProfile) << m_lastError;
        return false;
    }
    std::string bytes;
    const FileReadResult read = ReadFileBytes(path, bytes, &m_lastError);
    if (read == FileReadResult::Failed) {
        qCWarning(lcProfile) << "not saving over" << path << m_lastError;
        return false;
    }
    // ReadFileBytes may have set a message even when the result is not Failed, and that is not an
    // error for saving.
    m_lastError.clear();
    Json::Value doc = read == FileReadResult::Ok ? ParseJsonText(bytes) : Json::Value();
    const Json::Value* devices = json::Find(doc, "Device");
    const bool usable = doc.isObject() && (!devices || devices->isNull() || devices->isArray());
    if (!usable) {
        // An unusable document is replaced by a fresh one, after a copy is kept when it had bytes.
        if (read == FileReadResult::Ok && !bytes.empty() &&
            !KeepUnusableFile(path, bytes, &m_lastError)) {
            qCWarning(lcProfile) << "not saving over" << path << m_lastError;
            return false;
        }
        doc = Json::Value();
    }
    Json::Value* element = Element(Member(&doc, "Device"), m_deviceIndex);
    if (!element) {
        m_lastError = QStringLiteral("device index %1 is out of range").arg(m_deviceIndex);
        return false;
    }
    *element = section;
    return WriteJsonFile(doc, path, &m_lastError);
}

bool CBasicProfiledata::SaveSecondSectionTo(const QString& path) {
    return SaveSectionTo(Json::Value(m_secondSection), path);
}

// Unlike SaveSectionTo, this has no guard against the defaults file.
bool CBasicProfiledata::WriteWholeFile(const Json::Value& value, const QString& path) {
    m_lastError.clear();
    return WriteJsonFile(value, path, &m_lastError);
}

// Falls back to m_fallbackLightSettings when there is no LightInfo object. Either way the result
// is cached in m_lightSettings, whose mode GetLightSteps uses.
LightSettings CBasicProfiledata::GetLightInfo() {
    Json::Value* info = m_section.isNull() ? nullptr : Member(&m_section, "LightInfo");
    if (!info || !info->isObject()) {
        m_lightSettings = m_fallbackLightSettings;
        return m_lightSettings;
    }
    LightSettings s;
    s.mode = ReadByteMember(info, "SelectItem");
    s.brightness = ReadByteMember(info, "Light");
    s.speed = ReadByteMember(info, "Speed");
    s.direction = ReadByteMember(info, "Fx");
    s.multiColor = ReadFlagMember(info, "MultiColor") ? 1 : 0;
    s.red = ReadByteMember(info, "Red");
    s.green = ReadByteMember(info, "Green");
    s.blue = ReadByteMember(info, "Blue");
    s.zzccLedMode = ReadByteMember(info, "ZZCCLedMode");
    s.customGroup = ReadByteMember(info, "CustomGroup");
    s.oldLedMode = ReadByteMember(info, "OldLedmode");
    m_lightSettings = s;
    return s;
}

void CBasicProfiledata::SetLightInfo(const LightSettings& s) {
    m_lightSettings = s;
    Json::Value info(Json::objectValue);
    info["SelectItem"] = Int(s.mode);
    info["Light"] = Int(s.brightness);
    info["Speed"] = Int(s.speed);
    // Any nonzero multiColor is stored as 1.
    info["MultiColor"] = Int(s.multiColor != 0 ? 1 : 0);
    info["Red"] = Int(s.red);
    info["Green"] = Int(s.green);
    info["Blue"] = Int(s.blue);
    info["Fx"] = Int(s.direction);
    info["ZZCCLedMode"] = Int(s.zzccLedMode);
    info["CustomGroup"] = Int(s.customGroup);
    info["OldLedmode"] = Int(s.oldLedMode);
    // The whole LightInfo member is replaced, so members not written here are dropped.
    Assign(&m_section, "LightInfo", info);
}

void CBasicProfiledata::SetLightInfo(uint32_t word0, uint32_t word1, uint32_t word2,
                                     uint16_t word3) {
    SetLightInfo(LightSettingsFromWords(LightWords{word0, word1, word2, word3}));
}

// Without an AudioLightInfo object, a default-constructed struct is cached and returned.
AudioLightSettings CBasicProfiledata::GetAudioLightInfo() {
    Json::Value* info = m_section.isNull() ? nullptr : Member(&m_section, "AudioLightInfo");
    AudioLightSettings a;
    if (info && info->isObject()) {
        a.audioMode = ReadByteMember(info, "AudioMode");
        a.bkRed = ReadByteMember(info, "BkColorR");
        a.bkGreen = ReadByteMember(info, "BkColorG");
        a.bkBlue = ReadByteMember(info, "BkColorB");
        a.fgRed = ReadByteMember(info, "FgColorR");
        a.fgGreen = ReadByteMember(info, "FgColorG");
        a.fgBlue = ReadByteMember(info, "FgColorB");
        a.sevenColor = ReadFlagMember(info, "7ColorFlags") ? 1 : 0;
        a.colorType = ReadFlagMember(info, "ColorTypeFlags") ? 1 : 0;
    }
    m_audioLightSettings = a;
    return a;
}

void CBasicProfiledata::SetAudioLightInfo(const AudioLightSettings& a) {
    m_audioLightSettings = a;
    Json::Value info(Json::objectValue);
    info["AudioMode"] = Int(a.audioMode);
    info["BkColorR"] = Int(a.bkRed);
    info["BkColorG"] = Int(a.bkGreen);
    info["BkColorB"] = Int(a.bkBlue);
    info["FgColorR"] = Int(a.fgRed);
    info["FgColorG"] = Int(a.fgGreen);
    info["FgColorB"] = Int(a.fgBlue);
    info["7ColorFlags"] = Int(a.sevenColor);
    info["ColorTypeFlags"] = Int(a.colorType);
    Assign(&m_section, "AudioLightInfo", info);
}

void CBasicProfiledata::SetAudioLightInfo(uint32_t word0, uint32_t word1, uint32_t byte8) {
    SetAudioLightInfo(AudioLightSettingsFromWords(AudioLightWords{word0, word1, byte8}));
}

// There is one entry per list element. Only object elements are filled and marked present = 1, and
// the others stay default-constructed.
std::vector<LightListEntry> CBasicProfiledata::GetLightList() {
    m_lightOverrides.clear();
    Json::Value* list = m_section.isNull() ? nullptr : Member(&m_section, "LightList");
    const uint32_t count = json::ArraySize(list);
    m_lightOverrides.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        Json::Value* element = &(*list)[i];
        if (!element->isObject())
            continue;
        LightListEntry& e = m_lightOverrides[i];
        e.present = 1;
        e.mode = ReadByteMember(element, "LEDREGMode");
        e.brightness = ReadByteMember(element, "LEDBrightness");
        e.speed = ReadByteMember(element, "LEDSpeed");
        e.direction = ReadFlagMember(element, "LEDDirection") ? 1 : 0;
        e.multiColor = ReadFlagMember(element, "LEDMultiColor") ? 1 : 0;
        e.red = ReadByteMember(element, "red");
        e.green = ReadByteMember(element, "green");
        e.blue = ReadByteMember(element, "blue");
    }
    return m_lightOverrides;
}

std::vector<LightStep> CBasicProfiledata::GetLightSteps() {
    m_lightSteps.clear();
    if (m_lightList.isNull())
        return m_lightSteps;
    // The entry is chosen by the mode's offset from m_firstListMode. For example, mode 12 with a
    // first list mode of 10 selects entry 2 of this device's list.
    const int64_t position = int64_t(m_lightSettings.mode) - m_firstListMode;
    Json::Value* entry =
        Element(Element(Member(&m_lightList, "LightInfo"), m_deviceIndex), position);
    const QString guid = Utf8ToWide(json::ReadText(Member(entry, "Guid")));
    // The Guid becomes a file name, so it must not hold separators, NUL, "." or "..". An empty
    // Guid returns no steps without a warning.
    if (!IsPlainFileName(guid)) {
        if (!guid.isEmpty())
            qCWarning(lcProfile) << "refusing light file name" << guid;
        return m_lightSteps;
    }
    if (m_lightListPath.isEmpty())
        return m_lightSteps;
    // The step file sits beside the light list, e.g. "<folder of light list>/<Guid>.light".
    const QString stepFile =
        QFileInfo(m_lightListPath).absolutePath() + QLatin1Char('/') + guid + ".light";
    Json::Value doc = LoadJsonFile(stepFile);
    if (!doc.isObject())
        return m_lightSteps;
    Json::Value* list = Member(&doc, "LEDEffectList");
    const uint32_t count = json::ArraySize(list);
    // Elements that are not objects leave default-constructed steps in their place.
    m_lightSteps.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        Json::Value* element = &(*list)[i];
        if (!element->isObject())
            continue;
        LightStep& s = m_lightSteps[i];
        s.mode = ReadByteMember(element, "LEDREGMode");
        s.brightness = ReadByteMember(element, "LEDBrightness");
        s.speed = ReadByteMember(element, "LEDSpeed");
        s.direction = ReadByteMember(element, "LEDDirection");
        s.multiColor = ReadByteMember(element, "LEDMultiColor");
        s.red = ReadByteMember(element, "red");
        s.green = ReadByteMember(element, "green");
        s.blue = ReadByteMember(element, "blue");
        s.time = static_cast<int32_t>(ReadIntegerMember(element, "Time"));
        s.cycle = static_cast<int32_t>(ReadIntegerMember(element, "Cyle"));
    }
    return m_lightSteps;
}

// Each entry's keyNumber is its index in the list. Both codes go through KeyCodeFromInt, from
// Assignment and from DefaultAssignment.
std::vector<KeyListEntry> CBasicProfiledata::ReadKeyList(Json::Value& section) {
    std::vector<KeyListEntry> result;
    Json::Value* list = section.isNull() ? nullptr : Member(&section, "KeyList");
    const uint32_t count = json::ArraySize(list);
    result.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        Json::Value* element = &(*list)[i];
        const auto a = static_cast<uint32_t>(ReadIntegerMember(element, "Assignment"));
        const auto d = static_cast<uint32_t>(ReadIntegerMember(element, "DefaultAssignment"));
        KeyListEntry& e = result[i];
        e.current.keyNumber = static_cast<uint16_t>(i);
        e.current.code = KeyCodeFromInt(a);
        e.defaults.keyNumber = static_cast<uint16_t>(i);
        e.defaults.code = KeyCodeFromInt(d);
    }
    return result;
}

// Only Assignment is written, and DefaultAssignment in the section is left as it was.
void CBasicProfiledata::WriteKeyList(Json::Value& section, const std::vector<KeyListEntry>& list) {
    Json::Value* keys = Member(&section, "KeyList");
    for (size_t i = 0; i < list.size(); ++i) {
        Json::Value* element = Element(keys, static_cast<int64_t>(i));
        Assign(element, "Assignment", Int(KeyCodeToInt(list[i].current.code)));
    }
}

std::vector<KeyListEntry> CBasicProfiledata::GetKeyList() {
    m_keyList = ReadKeyList(m_section);
    return m_keyList;
}

// The cached list and the section are updated together. The change reaches the file only through
// SaveProfile.
void CBasicProfiledata::SetKeyList(const std::vector<KeyListEntry>& list) {
    m_keyList = list;
    WriteKeyList(m_section, list);
}

std::vector<KeyListEntry> CBasicProfiledata::GetSecondKeyList() {
    m_secondKeyList = ReadKeyList(m_secondSection);
    return m_secondKeyList;
}

void CBasicProfiledata::SetSecondKeyList(const std::vector<KeyListEntry>& list) {
    m_secondKeyList = list;
    WriteKeyList(m_secondSection, list);
}

}  // namespace ravo
