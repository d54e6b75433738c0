#pragma once

// The device's list of profiles ("ProfileList.ini" in its user folder, a JSON document): which
// profiles exist, in which order, under which names, and which one is selected. Each profile's
// file is the user folder + its identifier + ".Json"; the identifier never changes, display
// names live only here and in the file's own "profilename".
//
// Every change reads the list again first and writes it whole afterwards; a profile file is
// written before the list names it and removed only after the list no longer does, so a failed
// step never leaves an entry without its file. Used on one thread at a time.

#include <QString>

#include <json/value.h>

#include <vector>

namespace ravo {

// A new identifier for a profile or a macro: the local time to the millisecond followed by a
// sequence number, digits only.
QString MakeTimeStampId();

// True for identifiers of the form MakeTimeStampId makes; anything else (a hand-edited "../x",
// a name with a separator) never becomes a file path.
bool IsProfileId(const QString& id);

struct ProfileEntry {
    QString name;  // "profilename"
    QString id;    // "profileUUID"
};

class ProfileList {
public:
    static constexpr int kAddLimit = 50;
    static constexpr char kListFileName[] = "ProfileList.ini";

    // `userFolder` ends with "/"; `defaultProfilePath` is the shipped profile new ones are made
    // from.
    ProfileList(QString userFolder, QString defaultProfilePath);

    // Reads the list. A missing, damaged or empty list is rebuilt from the profile files in the
    // folder (none: one profile "profile_1" from the defaults, or from a nameless ".Json" that
    // earlier versions left); entries with a bad identifier, a missing file or a repeated
    // identifier are dropped, files of the folder that no entry names are taken back, and a
    // selection outside the list becomes 0. A repaired list is written back. False, with
    // LastError, when no usable list could be made.
    bool Load();
    bool WasRepaired() const { return m_repaired; }

    const std::vector<ProfileEntry>& Entries() const { return m_entries; }
    int Count() const { return static_cast<int>(m_entries.size()); }
    int Selected() const { return m_selected; }
    // -1 when no entry has the name (compared without regard to case).
    int IndexOfName(const QString& name, int except = -1) const;
    QString FilePath(int index) const;
    QString ListPath() const { return m_folder + kListFileName; }
    const QString& LastError() const { return m_error; }

    // Each of these reads the list again first; false with LastError when a file could not be
    // read or written (the list and the files are then as they were).
    bool Select(int index);
    // "profile_N" with the lowest N no name uses; the new entry is recorded as selected (it
    // becomes current at the next start). Refused at kAddLimit profiles. Returns its index.
    int Add();
    // Removes entry `index` and its file; refused for the last profile. Returns the index of the
    // entry now selected: the neighbour that took its place, or the one before the last.
    int Remove(int index);
    // A copy of entry `index`'s saved file named "<name> copy" (" copy" again while taken).
    int Copy(int index);
    // 1 renamed; 2 blank name; 0 another profile has the name; -1 a file could not be written.
    int Rename(int index, const QString& name);
    // A profile from a file the user chose: it must be a JSON object with "profilename" and
    // "profileUUID". Named after the file ("Game", then "Game(1)", ...). Returns its index.
    int Import(const QString& path);
    // Writes entry `index`'s saved file to `path`.
    bool Export(int index, const QString& path);
    // Entry `index`'s file becomes the defaults again under its name and identifier; for a
    // headset (`deviceKind` 7) the custom equalisers survive.
    bool Reset(int index, int deviceKind);

private:
    bool Fail(const QString& error);
    bool WriteList();
    Json::Value ListDocument() const;
    QString UnusedId() const;
    QString UniqueName(QString name, const QString& suffixFormat) const;
    int AddEntryWithFile(const QString& name, Json::Value profile, bool select);
    void AdoptOrphanFiles();
    bool MakeFirstProfile();

    QString m_folder;
    QString m_defaultPath;
    std::vector<ProfileEntry> m_entries;
    int m_selected = 0;
    bool m_repaired = false;
    QString m_error;
};

struct CurrentProfile {
    bool ok = false;
    QString id;         // "profileUUID" of the selected entry
    QString errorText;  // why there is none, when !ok
};

// The selected profile of the list in `userFolder`, repairing or making the list as Load does.
CurrentProfile EnsureCurrentProfile(const QString& userFolder, const QString& seedProfilePath);

}  // namespace ravo
