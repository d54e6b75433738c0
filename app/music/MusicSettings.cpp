/*
 * Reads and writes the four music groups in an audio section's "AudioLightInfo" object, whose
 * member names are built from a colour letter and a group number. AudioFile keeps that section in
 * step with the user's JSON file. Load must run first; it seeds the user file from the default
 * file when needed. Save merges the section into whatever the user file holds, and Reset
 * overwrites the user file with the default.
 */
#include "app/music/MusicSettings.h"

#include "profile/JsonFiles.h"

#include <QLoggingCategory>

#include <algorithm>

namespace ravo {

Q_LOGGING_CATEGORY(lcMusicSettings, "ravo.music", QtWarningMsg)

namespace {

constexpr char kInfo[] = "AudioLightInfo";
constexpr char kColourLetters[] = "RGB";

// Groups are counted from 0 here but from 1 in names: LevelMember(0, 2) gives "nStyleR2", while
// NameMember(0) gives "nStyleName1".
std::string LevelMember(int colour, int group) {
    return std::string("nStyle") + kColourLetters[colour] + std::to_string(group);
}
std::string NameMember(int group) {
    return "nStyleName" + std::to_string(group + 1);
}

// Integers as the file holds them; only the low 8 bits count.
uint8_t LowByte(const Json::Value& v) {
    // Any integer kind is masked to its low byte, so 300 becomes 44 (300 & 0xFF). Any non-integer
    // value, including null for a missing member, becomes 0.
    if (v.isInt())
        return static_cast<uint8_t>(v.asInt() & 0xFF);
    if (v.isUInt())
        return static_cast<uint8_t>(v.asUInt() & 0xFF);
    if (v.isInt64())
        return static_cast<uint8_t>(v.asInt64() & 0xFF);
    if (v.isUInt64())
        return static_cast<uint8_t>(v.asUInt64() & 0xFF);
    return 0;
}

}  // namespace

MusicSet ReadMusicSet(const Json::Value& audioSection) {
    MusicSet set;
    // Returns the default set: group 0 active, empty names and all levels 0.
    if (!audioSection.isObject() || !audioSection[kInfo].isObject())
        return set;
    const Json::Value& info = audioSection[kInfo];
    // The low byte is capped at the last group: 7 becomes 3, and 260 (low byte 4) also becomes 3.
    // A missing "nAudioStyle" reads as 0.
    set.active = std::min<uint8_t>(LowByte(info["nAudioStyle"]), kMusicGroups - 1);
    for (int g = 0; g < kMusicGroups; ++g) {
        const Json::Value& name = info[NameMember(g)];
        // A name that is missing or not a string is stored as an empty QString.
        set.names[static_cast<size_t>(g)] =
            name.isString() ? QString::fromStdString(name.asString()) : QString();
        for (int c = 0; c < 3; ++c)
            set.levels[static_cast<size_t>(g)][static_cast<size_t>(c)] =
                LowByte(info[LevelMember(c, g)]);
    }
    return set;
}

void StoreMusicSet(Json::Value& audioSection, const MusicSet& set) {
    // A fresh object replaces the whole "AudioLightInfo", so any member it held besides these is
    // dropped.
    Json::Value info(Json::objectValue);
    info["nAudioStyle"] = static_cast<int>(set.active);
    for (int g = 0; g < kMusicGroups; ++g) {
        info[NameMember(g)] = set.names[static_cast<size_t>(g)].toStdString();
        for (int c = 0; c < 3; ++c)
            info[LevelMember(c, g)] =
                static_cast<int>(set.levels[static_cast<size_t>(g)][static_cast<size_t>(c)]);
    }
    // A null or non-object section is turned into an object before the member is set.
    if (!audioSection.isObject())
        audioSection = Json::Value(Json::objectValue);
    audioSection[kInfo] = info;
}

QString DefaultMusicGroupName(int group) {
    static const char16_t* const kNames[kMusicGroups] = {u"第一组", u"第二组", u"第三组",
                                                         u"第四组"};
    // Any group outside 0..3 gets an empty string.
    return group >= 0 && group < kMusicGroups ? QString::fromUtf16(kNames[group]) : QString();
}

AudioFile::AudioFile(QString userPath, QString defaultPath)
    : m_userPath(std::move(userPath)), m_defaultPath(std::move(defaultPath)) {}

void AudioFile::Load() {
    // A user file without "Device" gives null, which falls through to the default file.
    m_section = LoadJsonFile(m_userPath)["Device"];
    if (!m_section.isNull())
        return;
    const Json::Value doc = LoadJsonFile(m_defaultPath);
    // With no readable default, m_section stays null.
    if (doc.isNull()) {
        qCWarning(lcMusicSettings) << "no default music groups in" << m_defaultPath;
        return;
    }
    QString error;
    // A failed copy is only logged; the section still comes from the default, so the program runs
    // on defaults held in memory.
    if (!WriteJsonFile(doc, m_userPath, &error))
        qCWarning(lcMusicSettings) << "music groups not copied:" << error;
    m_section = doc["Device"];
}

bool AudioFile::Save(QString* error) {
    // The user file is re-read so its other top-level members survive; an unreadable or non-object
    // file starts again as an empty object.
    Json::Value doc = LoadJsonFile(m_userPath);
    if (!doc.isObject())
        doc = Json::Value(Json::objectValue);
    doc["Device"] = m_section;
    return WriteJsonFile(doc, m_userPath, error);
}

bool AudioFile::Reset(QString* error) {
    const Json::Value doc = LoadJsonFile(m_defaultPath);
    if (doc.isNull()) {
        if (error != nullptr)
            *error = QStringLiteral("cannot read %1").arg(m_defaultPath);
        return false;
    }
    // On a failed write, m_section keeps its old contents.
    if (!WriteJsonFile(doc, m_userPath, error))
        return false;
    m_section = doc["Device"];
    return true;
}

}  // namespace ravo
