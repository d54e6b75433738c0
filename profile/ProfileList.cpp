/*
 * Keeps the device's profile list file and the per-profile JSON files of the user folder in step.
 * Load reads the list, drops unusable entries, takes back unlisted files and, when nothing is
 * left, makes a first profile; it writes the list back when anything changed. Every public change
 * calls Load first, edits m_entries and m_selected in memory, then writes the whole list through
 * WriteList, putting the in-memory state back when that write fails. New profiles all pass through
 * AddEntryWithFile, which takes an identifier from UnusedId and writes the profile file before the
 * list. Errors are kept in m_error through Fail.
 */
#include "profile/ProfileList.h"

#include "profile/JsonFiles.h"
#include "profile/ProfileLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <mutex>
#include <set>

namespace ravo {

namespace {

// Joined to the folder, this gives a file named by the suffix alone; MakeFirstProfile takes it
// over when it holds a JSON object.
constexpr char kNamelessProfile[] = ".Json";
constexpr char kProfileSuffix[] = ".Json";
constexpr char kFirstProfileName[] = "profile_1";
// Identifiers are digits only; the length leaves room for the forms earlier versions made.
constexpr int kMinIdLength = 14;
constexpr int kMaxIdLength = 32;

std::string Utf8(const QString& text) {
    return text.toStdString();
}

QString StringMember(const Json::Value& object, const char* name) {
    if (!object.isObject())
        return {};
    const Json::Value& member = object[name];
    return member.isString() ? QString::fromStdString(member.asString()) : QString();
}

bool IsBlank(const QString& name) {
    return name.trimmed().isEmpty();
}

}  // namespace

QString MakeTimeStampId() {
    // Within the run every identifier takes a millisecond of its own, borrowing the next one
    // when the clock has not moved on or stepped back; the process number keeps two programs
    // of the same millisecond apart.
    static std::mutex lock;
    // Shared by every caller in the process, so identifiers keep increasing across all ProfileList
    // objects, not just within one.
    static qint64 last = 0;
    qint64 ms = QDateTime::currentMSecsSinceEpoch();
    {
        std::lock_guard guard(lock);
        if (ms <= last)
            ms = last + 1;
        last = ms;
    }
    // Seventeen digits of local time plus three of the process number modulo 1000, twenty digits
    // in all, inside the 14..32 that IsProfileId accepts; process 12345 adds "345", process 7 adds
    // "007".
    const QString stamp = QDateTime::fromMSecsSinceEpoch(ms).toString("yyyyMMddHHmmsszzz");
    return stamp +
           QString::number(QCoreApplication::applicationPid() % 1000).rightJustified(3, '0');
}

// An empty string, or one holding a letter, sign, dot or separator, fails; a twenty-digit
// MakeTimeStampId result passes.
bool IsProfileId(const QString& id) {
    if (id.size() < kMinIdLength || id.size() > kMaxIdLength)
        return false;
    return std::all_of(id.begin(), id.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

ProfileList::ProfileList(QString userFolder, QString defaultProfilePath)
    : m_folder(std::move(userFolder)), m_defaultPath(std::move(defaultProfilePath)) {}

// Always returns false, so boolean callers can return it directly; callers returning an index call
// it and then return -1.
bool ProfileList::Fail(const QString& error) {
    m_error = error;
    qCWarning(lcProfile) << "profile list:" << error;
    return false;
}

// `except` skips one index, which lets Rename accept a name that differs from the entry's own only
// in case.
int ProfileList::IndexOfName(const QString& name, int except) const {
    for (int i = 0; i < Count(); ++i) {
        if (i != except && m_entries[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString ProfileList::FilePath(int index) const {
    // Empty for an index out of range; otherwise the folder, the identifier and the suffix, the
    // same path Load checks.
    if (index < 0 || index >= Count())
        return {};
    return m_folder + m_entries[index].id + kProfileSuffix;
}

Json::Value ProfileList::ListDocument() const {
    Json::Value document(Json::objectValue);
    Json::Value& list = document["profilelist"] = Json::Value(Json::arrayValue);
    for (const ProfileEntry& entry : m_entries) {
        Json::Value element;
        element["profilename"] = Utf8(entry.name);
        element["profileUUID"] = Utf8(entry.id);
        // Every element gets these link fields as 0 and an empty string; Load reads back only the
        // name and the identifier.
        element["profileislink"] = 0;
        element["profilelinkmame"] = "";
        list.append(element);
    }
    document["profileselect"] = m_selected;
    return document;
}

bool ProfileList::WriteList() {
    QString error;
    if (!WriteJsonFile(ListDocument(), ListPath(), &error))
        return Fail(error);
    return true;
}

QString ProfileList::UnusedId() const {
    // Two identifiers of the same millisecond, or after the clock stepped back, may repeat one
    // in use; the sequence number moves on with every try.
    for (;;) {
        const QString id = MakeTimeStampId();
        const bool listed = std::any_of(m_entries.begin(), m_entries.end(),
                                        [&](const ProfileEntry& e) { return e.id == id; });
        // Checked against both the entries and the disk, so a file that no entry names yet is
        // never overwritten.
        if (!listed && !QFileInfo::exists(m_folder + id + kProfileSuffix))
            return id;
    }
}

bool ProfileList::Load() {
    // Cleared first, so a Load that fails leaves an empty list with selection 0 rather than stale
    // entries.
    m_entries.clear();
    m_selected = 0;
    m_repaired = false;
    m_error.clear();
    std::string bytes;
    QString readError;
    const FileReadResult read = ReadFileBytes(ListPath(), bytes, &readError);
    // Any read result other than Ok, such as a missing file, gives a null document, so the list
    // counts as missing and is rebuilt; only Failed stops here.
    const Json::Value document = read == FileReadResult::Ok ? ParseJsonText(bytes) : Json::Value();
    const Json::Value& list =
        document.isObject() ? document["profilelist"] : Json::Value::nullSingleton();
    if (read == FileReadResult::Failed)
        return Fail(readError);
    if (!list.isArray() || list.empty())
        m_repaired = true;

    std::set<QString> ids;
    if (list.isArray()) {
        const Json::Value& select = document["profileselect"];
        // A missing or non-integer selection becomes -1, which matches no position, so m_selected
        // stays 0.
        const Json::LargestInt selected = select.isIntegral() ? select.asLargestInt() : -1;
        if (selected < 0 || selected >= static_cast<Json::LargestInt>(list.size()))
            m_repaired = true;  // the first profile is taken instead
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            const Json::Value& element = list[i];
            const QString id = StringMember(element, "profileUUID");
            if (!IsProfileId(id) || ids.count(id) != 0 ||
                !QFileInfo::exists(m_folder + id + kProfileSuffix)) {
                qCWarning(lcProfile) << "profile list: dropped the entry" << id;
                m_repaired = true;
                continue;
            }
            ids.insert(id);
            QString name = StringMember(element, "profilename");
            // A blank name is taken from the profile's own file; if that is blank too, the loop
            // after adoption gives it a profile_N name.
            if (IsBlank(name)) {
                name = StringMember(LoadJsonFile(m_folder + id + kProfileSuffix), "profilename");
                m_repaired = true;
            }
            if (static_cast<Json::LargestInt>(i) == selected)
                m_selected = Count();
            m_entries.push_back({name, id});
        }
    }
    // The folder is scanned only when something was already wrong, so an intact list costs no
    // directory listing.
    if (m_repaired)
        AdoptOrphanFiles();
    for (ProfileEntry& entry : m_entries) {
        if (IsBlank(entry.name))
            entry.name = UniqueName(kFirstProfileName, QString());
    }
    // Reached only when neither the list nor the folder gave a usable entry.
    if (m_entries.empty())
        return MakeFirstProfile();
    if (m_repaired) {
        qCWarning(lcProfile) << "profile list repaired:" << ListPath();
        return WriteList();
    }
    return true;
}

// Profile files of the folder that no entry names, in the order they were made.
void ProfileList::AdoptOrphanFiles() {
    QStringList files = QDir(m_folder).entryList({QString("*") + kProfileSuffix}, QDir::Files);
    files.sort();
    for (const QString& file : files) {
        // Strips the suffix; a remainder that is not a valid identifier, including the empty one
        // of the nameless file, is skipped.
        const QString id = file.chopped(static_cast<int>(qstrlen(kProfileSuffix)));
        if (!IsProfileId(id))
            continue;
        const bool listed = std::any_of(m_entries.begin(), m_entries.end(),
                                        [&](const ProfileEntry& e) { return e.id == id; });
        if (listed)
            continue;
        QString name = StringMember(LoadJsonFile(m_folder + file), "profilename");
        // Blank names stay blank here and receive profile_N in Load; other names are made unique
        // as "Game", "Game(1)", "Game(1)(2)".
        if (!IsBlank(name))
            name = UniqueName(name, "(%1)");
        m_entries.push_back({name, id});
        qCWarning(lcProfile) << "profile list: took back" << file;
    }
}

bool ProfileList::MakeFirstProfile() {
    const QString nameless = m_folder + kNamelessProfile;
    // A nameless file that does not parse as an object is ignored and left in place, and the
    // defaults are used instead.
    const bool takeOver = QFile::exists(nameless) && LoadJsonFile(nameless).isObject();
    Json::Value profile = LoadJsonFile(takeOver ? nameless : m_defaultPath);
    if (!profile.isObject())
        return Fail("the default profile cannot be read: " + m_defaultPath);
    m_selected = 0;
    if (AddEntryWithFile(kFirstProfileName, std::move(profile), true) < 0)
        return false;
    // Removed only after AddEntryWithFile has written its copy and the list, so any failure keeps
    // the original.
    if (takeOver)
        QFile::remove(nameless);
    return true;
}

// "profile_N" numbering when `suffixFormat` is empty; otherwise `name`, then name + "(1)",
// name + "(1)(2)", ... for suffixFormat "(%1)".
QString ProfileList::UniqueName(QString name, const QString& suffixFormat) const {
    if (suffixFormat.isEmpty()) {
        for (int n = 1;; ++n) {
            // The given name is ignored in this branch; with profile_1 and profile_3 taken, the
            // result is profile_2.
            const QString numbered = QString("profile_%1").arg(n);
            if (IndexOfName(numbered) < 0)
                return numbered;
        }
    }
    for (int n = 1; IndexOfName(name) >= 0; ++n)
        name += suffixFormat.arg(n);
    return name;
}

// Writes the profile file first, then the list naming it; on failure neither stays.
int ProfileList::AddEntryWithFile(const QString& name, Json::Value profile, bool select) {
    const QString id = UnusedId();
    // The file's own name and identifier are overwritten, so a copied or imported profile never
    // keeps another file's identifier.
    profile["profilename"] = Utf8(name);
    profile["profileUUID"] = Utf8(id);
    const QString path = m_folder + id + kProfileSuffix;
    QString error;
    if (!WriteJsonFile(profile, path, &error)) {
        Fail(error);
        return -1;
    }
    const int previous = m_selected;
    m_entries.push_back({name, id});
    if (select)
        m_selected = Count() - 1;
    // When the list cannot be written, the entry, the selection and the new file are all undone.
    if (!WriteList()) {
        m_entries.pop_back();
        m_selected = previous;
        QFile::remove(path);
        return -1;
    }
    return Count() - 1;
}

bool ProfileList::Select(int index) {
    if (!Load())
        return false;
    if (index < 0 || index >= Count())
        return Fail(QString("there is no profile %1").arg(index));
    m_selected = index;
    return WriteList();
}

int ProfileList::Add() {
    if (!Load())
        return -1;
    if (Count() >= kAddLimit) {
        Fail(QString("there are already %1 profiles").arg(kAddLimit));
        return -1;
    }
    Json::Value profile = LoadJsonFile(m_defaultPath);
    if (!profile.isObject()) {
        Fail("the default profile cannot be read: " + m_defaultPath);
        return -1;
    }
    return AddEntryWithFile(UniqueName(kFirstProfileName, QString()), std::move(profile), true);
}

int ProfileList::Remove(int index) {
    if (!Load())
        return -1;
    if (index < 0 || index >= Count()) {
        Fail(QString("there is no profile %1").arg(index));
        return -1;
    }
    if (Count() < 2) {
        Fail("the last profile cannot be deleted");
        return -1;
    }
    const std::vector<ProfileEntry> before = m_entries;
    const int previous = m_selected;
    // Taken before the erase, because FilePath looks the index up in m_entries.
    const QString path = FilePath(index);
    m_entries.erase(m_entries.begin() + index);
    // The selection moves to the removed position whatever was selected before: removing 0 of
    // three selects the new 0, removing 2 of three selects 1.
    m_selected = std::min(index, Count() - 1);
    if (!WriteList()) {
        m_entries = before;
        m_selected = previous;
        return -1;
    }
    // The list no longer names the file: a file that stays behind is only an orphan.
    if (!QFile::remove(path) && QFile::exists(path))
        qCWarning(lcProfile) << "profile list: could not remove" << path;
    return m_selected;
}

int ProfileList::Copy(int index) {
    if (!Load())
        return -1;
    if (index < 0 || index >= Count()) {
        Fail(QString("there is no profile %1").arg(index));
        return -1;
    }
    Json::Value profile = LoadJsonFile(FilePath(index));
    if (!profile.isObject()) {
        Fail("the profile file cannot be read: " + FilePath(index));
        return -1;
    }
    // With "Work" and "Work copy" present, the result is "Work copy copy"; the comparison ignores
    // case and the copy is not selected.
    QString name = m_entries[index].name + " copy";
    while (IndexOfName(name) >= 0)
        name += " copy";
    return AddEntryWithFile(name, std::move(profile), false);
}

int ProfileList::Rename(int index, const QString& name) {
    // Checked before Load, so a blank name reads and writes nothing.
    if (IsBlank(name))
        return 2;
    if (!Load())
        return -1;
    if (index < 0 || index >= Count()) {
        Fail(QString("there is no profile %1").arg(index));
        return -1;
    }
    // The entry's own index is excluded, so changing only the case of its name is allowed.
    if (IndexOfName(name, index) >= 0)
        return 0;
    const QString old = m_entries[index].name;
    m_entries[index].name = name;
    if (!WriteList()) {
        m_entries[index].name = old;
        return -1;
    }
    // The file's own copy of the name; the list is what names the profile.
    Json::Value profile = LoadJsonFile(FilePath(index));
    if (profile.isObject()) {
        profile["profilename"] = Utf8(name);
        QString error;
        // A failed file write only warns; the call still returns 1, since the list already holds
        // the new name.
        if (!WriteJsonFile(profile, FilePath(index), &error))
            qCWarning(lcProfile) << "profile list: renamed, but" << error;
    }
    return 1;
}

int ProfileList::Import(const QString& path) {
    std::string bytes;
    QString error;
    // Any result other than Ok fails, with a generic message when the reader gave none.
    if (ReadFileBytes(path, bytes, &error) != FileReadResult::Ok) {
        Fail(error.isEmpty() ? "cannot read " + path : error);
        return -1;
    }
    Json::Value profile = ParseJsonText(bytes);
    if (!profile.isObject()) {
        Fail(path + " is not a JSON profile");
        return -1;
    }
    if (profile["profilename"].isNull() || profile["profileUUID"].isNull()) {
        Fail(path + " has no \"profilename\" or \"profileUUID\": it is not a profile");
        return -1;
    }
    // The list is loaded only after the file has passed its checks, so a rejected import leaves
    // the list untouched.
    if (!Load())
        return -1;
    // For "C:/x/Game.v2.json" the name is "Game.v2", made unique with "(1)"; the file's own
    // identifier is replaced by AddEntryWithFile.
    const QString name = UniqueName(QFileInfo(path).completeBaseName(), "(%1)");
    return AddEntryWithFile(name, std::move(profile), false);
}

bool ProfileList::Export(int index, const QString& path) {
    if (!Load())
        return false;
    if (index < 0 || index >= Count())
        return Fail(QString("there is no profile %1").arg(index));
    // Exports the saved file on disk, not any settings held in memory.
    const Json::Value profile = LoadJsonFile(FilePath(index));
    if (!profile.isObject())
        return Fail("the profile file cannot be read: " + FilePath(index));
    QString error;
    if (!WriteJsonFile(profile, path, &error))
        return Fail(error);
    return true;
}

bool ProfileList::Reset(int index, int deviceKind) {
    if (!Load())
        return false;
    if (index < 0 || index >= Count())
        return Fail(QString("there is no profile %1").arg(index));
    Json::Value profile = LoadJsonFile(m_defaultPath);
    if (!profile.isObject())
        return Fail("the default profile cannot be read: " + m_defaultPath);
    const ProfileEntry& entry = m_entries[index];
    profile["profilename"] = Utf8(entry.name);
    profile["profileUUID"] = Utf8(entry.id);
    // Only the first element of each "Device" array is used, and only when both are objects;
    // otherwise the defaults are written whole.
    if (deviceKind == 7) {
        const Json::Value current = LoadJsonFile(FilePath(index));
        const Json::Value& device =
            current.isObject() && current["Device"].isArray() && !current["Device"].empty()
                ? current["Device"][0]
                : Json::Value::nullSingleton();
        if (device.isObject() && profile["Device"].isArray() && !profile["Device"].empty() &&
            profile["Device"][0].isObject()) {
            for (const char* member : {"CustomEQNameInfo", "CustomEQHzValueInfo"}) {
                if (device.isMember(member))
                    profile["Device"][0][member] = device[member];
            }
        }
    }
    QString error;
    if (!WriteJsonFile(profile, FilePath(index), &error))
        return Fail(error);
    return true;
}

CurrentProfile EnsureCurrentProfile(const QString& userFolder, const QString& seedProfilePath) {
    CurrentProfile result;
    ProfileList list(userFolder, seedProfilePath);
    if (!list.Load()) {
        result.errorText = list.LastError();
        return result;
    }
    result.ok = true;
    // A successful Load leaves at least one entry and a selection inside the list, so this index
    // is valid.
    result.id = list.Entries()[list.Selected()].id;
    return result;
}

}  // namespace ravo
