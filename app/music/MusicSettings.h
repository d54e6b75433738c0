#pragma once

#include <QString>

#include <json/value.h>

#include <array>
#include <cstdint>

// The music groups: four named sets of red, green and blue levels (0..9), one of them active,
// kept program-wide in "AudioFile.json" under "Device" / "AudioLightInfo".
namespace ravo {

inline constexpr int kMusicGroups = 4;

struct MusicSet {
    uint8_t active = 0;  // 0..3
    std::array<QString, kMusicGroups> names;
    std::array<std::array<uint8_t, 3>, kMusicGroups> levels{};  // red, green, blue per group

    friend bool operator==(const MusicSet&, const MusicSet&) = default;
};

// The groups in an audio section ("Device"); all zero when it or its "AudioLightInfo" is null.
// An active group outside 0..3 becomes 3, the last group.
MusicSet ReadMusicSet(const Json::Value& audioSection);
// Replaces the section's "AudioLightInfo" with the groups.
void StoreMusicSet(Json::Value& audioSection, const MusicSet& set);
// The group names a cleared name field gets back.
QString DefaultMusicGroupName(int group);

// "AudioFile.json": the user's copy and the default beside the program.
class AudioFile {
public:
    AudioFile(QString userPath, QString defaultPath);

    // The user file's section; a missing, unreadable or "Device"-less user file is replaced by
    // a copy of the default file (left alone when the default cannot be read either).
    void Load();
    const Json::Value& Section() const { return m_section; }
    Json::Value& Section() { return m_section; }
    // Writes the section into the user file, keeping the file's other members.
    [[nodiscard]] bool Save(QString* error = nullptr);
    // The user file becomes a copy of the default file. Without a readable default the user's
    // file and the section stay as they are and false is returned.
    [[nodiscard]] bool Reset(QString* error = nullptr);

    const QString& UserPath() const { return m_userPath; }

private:
    QString m_userPath;
    QString m_defaultPath;
    Json::Value m_section;
};

}  // namespace ravo
