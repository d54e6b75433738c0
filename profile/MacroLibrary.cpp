/*
 * Keeps a user folder's macro list file and its per-macro files, and checks and normalises the
 * macro events read from them. The free functions validate Guids, clamp delays and read macro
 * files. MacroLibrary mirrors the list in m_entries, and m_otherMembers carries the list file's
 * other members through each rewrite. Create, Rename, Save and Import reread the list first; the
 * three that change it write a changed copy of the entries through WriteList. Read, Export and
 * ListWithout use the entries as last loaded, so Load must come first.
 */
#include "profile/MacroLibrary.h"

#include "profile/JsonFiles.h"
#include "profile/TextRoutines.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace ravo {

namespace {

// QSaveFile replaces the target only on a successful commit, so a failed open, short write or
// commit leaves any earlier file at path as it was; error gets the path and Qt's reason.
bool WriteBytes(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// A value above 65535 gives 65535 and sets *clamped, while a negative value gives 0 without
// setting it: 70000 gives 65535 (clamped), and -5 gives 0.
uint32_t ClampedDelay(long long value, bool* clamped) {
    if (value > static_cast<long long>(kMaxMacroDelay)) {
        if (clamped)
            *clamped = true;
        return kMaxMacroDelay;
    }
    return value < 0 ? 0 : static_cast<uint32_t>(value);
}

// The delay of a file event: a string of digits or an integer; anything else counts as 0.
uint32_t ReadDelay(const Json::Value& v, bool* clamped) {
    // Leading spaces are skipped and digits are read up to the first other character, so " 120ms"
    // gives 120 and "abc" gives 0.
    if (v.isString()) {
        const std::string s = v.asString();
        size_t i = 0;
        while (i < s.size() && s[i] == ' ')
            ++i;
        long long value = 0;
        bool any = false;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            any = true;
            // Capping the running value at 2^40 keeps a long digit string from overflowing; the
            // cap is still far above 65535, so such a delay clamps.
            value = std::min<long long>(value * 10 + (s[i] - '0'), 1LL << 40);
        }
        return any ? ClampedDelay(value, clamped) : 0;
    }
    if (v.isInt64())
        return ClampedDelay(v.asInt64(), clamped);
    // Reached only by integers too large for a signed 64-bit value; they are passed on as the
    // largest one so that they clamp to 65535.
    if (v.isUInt64())
        return ClampedDelay(std::numeric_limits<long long>::max(), clamped);
    return 0;
}

void Fail(QString* error, const QString& text) {
    if (error)
        *error = text;
}

}  // namespace

// The pattern is anchored, so the whole string must match and only digits and underscores pass;
// the expression is built once.
bool IsMacroGuid(const QString& guid) {
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9]{4}_[0-9]{2}_[0-9]{2}_[0-9]{2}_[0-9]{2}_[0-9]{2}_[0-9]{3}")));
    return form.match(guid).hasMatch();
}

// An invalid now, which the callers' default argument gives, means the current time; the loop ends
// because taken is finite and each step tries the next millisecond.
QString MakeMacroGuid(const QDateTime& now, const QStringList& taken) {
    QDateTime t = now.isValid() ? now : QDateTime::currentDateTime();
    for (;;) {
        const QDate d = t.date();
        const QTime c = t.time();
        const QString guid =
            QString::asprintf("%d_%02d_%02d_%02d_%02d_%02d_%03d", d.year(), d.month(), d.day(),
                              c.hour(), c.minute(), c.second(), c.msec());
        if (!taken.contains(guid))
            return guid;
        t = t.addMSecs(1);
    }
}

// On failure out is left untouched. Type and Button must fit in an int, and any Action other than
// exactly "down" becomes "up"; the event is rebuilt by MakeMacroEvent, so other members are
// dropped.
MacroEventCheck NormalizeMacroEvent(const Json::Value& in, Json::Value& out) {
    MacroEventCheck check;
    if (!in.isObject())
        return check;
    const Json::Value& type = in["Type"];
    const Json::Value& button = in["Button"];
    if (!type.isInt() || !button.isInt())
        return check;
    const Json::Value& action = in["Action"];
    const bool down = action.isString() && action.asString() == "down";
    const uint32_t delay = ReadDelay(in["Delay"], &check.delayClamped);
    out = MakeMacroEvent(down, button.asInt(), type.asInt(), delay);
    check.ok = true;
    return check;
}

// A non-object event gives 0, and clamping is not reported here.
uint32_t MacroEventDelay(const Json::Value& event) {
    return event.isObject() ? ReadDelay(event["Delay"], nullptr) : 0;
}

Json::Value MakeMacroEvent(bool down, int button, int type, uint32_t delay) {
    Json::Value e(Json::objectValue);
    e["Action"] = down ? "down" : "up";
    e["Button"] = button;
    // Clamped again so that direct callers also store 0 ... 65535, always as a decimal string.
    e["Delay"] = std::to_string(std::min(delay, kMaxMacroDelay));
    e["Type"] = type;
    return e;
}

// An empty path (no valid Guid) and a file that is no JSON object both leave fileFound false; an
// object without an "Events" array counts as found but empty.
MacroContent ReadMacroContent(const QString& path) {
    MacroContent content;
    if (path.isEmpty())
        return content;
    const Json::Value doc = LoadJsonFile(path);
    if (!doc.isObject())
        return content;
    content.fileFound = true;
    const Json::Value& events = doc["Events"];
    if (!events.isArray())
        return content;
    for (const Json::Value& e : events) {
        // The limit counts accepted events only and is checked before each element, so exactly
        // 4000 valid events are not truncated and invalid elements never use up the limit.
        if (static_cast<int>(content.events.size()) >= kMaxMacroEvents) {
            content.truncated = true;
            break;
        }
        Json::Value normal;
        const MacroEventCheck check = NormalizeMacroEvent(e, normal);
        if (!check.ok) {
            ++content.skipped;
            continue;
        }
        if (check.delayClamped)
            ++content.delaysClamped;
        content.events.push_back(std::move(normal));
    }
    return content;
}

// A list that cannot be read or parsed gives no names, because Load empties the library before it
// fails.
QStringList LoadMacroNames(const QString& userFolder) {
    MacroLibrary library(userFolder);
    library.Load();
    return library.Names();
}

bool MacroLibrary::Load(QString* error) {
    m_entries.clear();
    m_otherMembers = Json::Value(Json::objectValue);
    std::string bytes;
    QString readError;
    const FileReadResult read = ReadFileBytes(m_folder + kMacroListFile, bytes, &readError);
    if (read == FileReadResult::Missing)
        return true;
    if (read == FileReadResult::Failed) {
        Fail(error, readError);
        return false;
    }
    const Json::Value doc = ParseJsonText(bytes);
    if (!doc.isObject()) {
        Fail(error, m_folder + kMacroListFile + QStringLiteral(" is not a JSON object"));
        return false;
    }
    for (const std::string& member : doc.getMemberNames()) {
        if (member != "MacroInfo")
            m_otherMembers[member] = doc[member];
    }
    const Json::Value& list = doc["MacroInfo"];
    if (!list.isArray())
        return true;
    // Every element becomes an entry, even one that is no object or lacks its strings, so
    // positions keep matching the macro numbers in key assignments.
    for (const Json::Value& m : list) {
        MacroEntry entry;
        if (m.isObject()) {
            if (m["MacroName"].isString())
                entry.name = Utf8ToWide(m["MacroName"].asString());
            if (m["Guid"].isString())
                entry.guid = Utf8ToWide(m["Guid"].asString());
        }
        m_entries.push_back(std::move(entry));
    }
    return true;
}

QStringList MacroLibrary::Names() const {
    QStringList names;
    for (const MacroEntry& e : m_entries)
        names.push_back(e.name);
    return names;
}

// The entry's own name is not excluded, so renaming "macro_1" to "Macro_1" gives Duplicate.
int MacroLibrary::IndexOfName(const QString& name) const {
    for (int i = 0; i < Count(); ++i) {
        if (m_entries[static_cast<size_t>(i)].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// With "macro_1" and "Macro_2" taken, this gives "macro_3"; the loop ends because the list is
// finite.
QString MacroLibrary::NextNewName() const {
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("macro_%1").arg(n);
        if (IndexOfName(name) < 0)
            return name;
    }
}

QString MacroLibrary::MacroFilePath(int index) const {
    if (index < 0 || index >= Count())
        return {};
    const QString& guid = m_entries[static_cast<size_t>(index)].guid;
    // The Guid becomes a file name, so only the accepted form is joined to the folder.
    return IsMacroGuid(guid) ? m_folder + guid + ".mac" : QString();
}

Json::Value MacroLibrary::ListDocument() const {
    // The kept members are copied first and "MacroInfo" is rebuilt from m_entries, each entry with
    // both strings even when they are empty.
    Json::Value doc = m_otherMembers.isObject() ? m_otherMembers : Json::Value(Json::objectValue);
    Json::Value list(Json::arrayValue);
    for (const MacroEntry& e : m_entries) {
        Json::Value item(Json::objectValue);
        item["MacroName"] = WideToUtf8(e.name);
        item["Guid"] = WideToUtf8(e.guid);
        list.append(item);
    }
    doc["MacroInfo"] = list;
    return doc;
}

Json::Value MacroLibrary::ListWithout(int index) const {
    Json::Value doc = ListDocument();
    Json::Value removed;
    // removeIndex needs a place for the removed element, which is then discarded; an index out of
    // range leaves the list unchanged.
    doc["MacroInfo"].removeIndex(static_cast<Json::ArrayIndex>(index), &removed);
    return doc;
}

bool MacroLibrary::WriteList(const std::vector<MacroEntry>& entries, QString* error) {
    // ListDocument reads m_entries, so the new entries are put in place for the write and the old
    // ones are restored on failure, keeping memory and file alike.
    std::vector<MacroEntry> previous = std::move(m_entries);
    m_entries = entries;
    if (!WriteJsonFile(ListDocument(), m_folder + kMacroListFile, error)) {
        m_entries = std::move(previous);
        return false;
    }
    return true;
}

bool MacroLibrary::LoadForAdding(QString* error) {
    QString loadError;
    // Only a list that exists and can be read but does not parse is set aside; when even reading
    // fails, the first error is returned.
    if (Load(&loadError))
        return true;
    // A damaged list is an empty library, as it was never readable; it is kept beside.
    const QString path = m_folder + kMacroListFile;
    std::string bytes;
    if (ReadFileBytes(path, bytes) != FileReadResult::Ok) {
        Fail(error, loadError);
        return false;
    }
    // The suffix is the local time to the millisecond; QFile::rename does not replace an existing
    // file, so a name already taken makes this fail.
    const QString kept =
        path + ".unreadable-" + QDateTime::currentDateTime().toString("yyyyMMddHHmmsszzz");
    if (!QFile::rename(path, kept)) {
        Fail(error, QStringLiteral("%1 is damaged and cannot be set aside").arg(path));
        return false;
    }
    // The list is now missing, so this Load gives an empty library and true.
    return Load(error);
}

MacroLibrary::Result MacroLibrary::Create(QString* name, QString* error, const QDateTime& now,
                                          const QString& wanted) {
    if (name)
        name->clear();
    if (!LoadForAdding(error))
        return Result::Failed;
    // The checks come in this order, so a full library gives Full even for a blank or duplicate
    // wanted name.
    if (Count() >= kMaxMacros)
        return Result::Full;
    // A null wanted (the default) takes NextNewName(); an empty or blank string given explicitly
    // gives Blank.
    if (!wanted.isNull() && wanted.trimmed().isEmpty())
        return Result::Blank;
    if (!wanted.isNull() && IndexOfName(wanted) >= 0)
        return Result::Duplicate;
    QStringList guids;
    for (const MacroEntry& e : m_entries)
        guids.push_back(e.guid);
    MacroEntry entry{wanted.isNull() ? NextNewName() : wanted, MakeMacroGuid(now, guids)};
    // A stray file of that name must not become the new macro's content.
    while (QFile::exists(m_folder + entry.guid + ".mac")) {
        guids.push_back(entry.guid);
        entry.guid = MakeMacroGuid(now, guids);
    }
    // Only the list changes and no .mac file is made, so the new macro reads as never saved until
    // Save writes its file.
    std::vector<MacroEntry> entries = m_entries;
    entries.push_back(entry);
    if (!WriteList(entries, error))
        return Result::Failed;
    if (name)
        *name = entry.name;
    return Result::Done;
}

MacroLibrary::Result MacroLibrary::Rename(int index, const QString& newName, QString* error) {
    if (!Load(error))
        return Result::Failed;
    if (index < 0 || index >= Count())
        return Result::NoSuchMacro;
    if (newName.trimmed().isEmpty())
        return Result::Blank;
    if (IndexOfName(newName) >= 0)
        return Result::Duplicate;
    std::vector<MacroEntry> entries = m_entries;
    entries[static_cast<size_t>(index)].name = newName;
    return WriteList(entries, error) ? Result::Done : Result::Failed;
}

MacroLibrary::Result MacroLibrary::Save(int index, const std::vector<Json::Value>& events,
                                        QString* error) {
    if (!Load(error))
        return Result::Failed;
    const QString path = MacroFilePath(index);
    if (path.isEmpty())
        return Result::NoSuchMacro;
    // The limit applies to the events as given, before the loop below drops the invalid ones.
    if (static_cast<int>(events.size()) > kMaxMacroEvents) {
        Fail(error, QStringLiteral("a macro holds at most %1 actions").arg(kMaxMacroEvents));
        return Result::Invalid;
    }
    const MacroEntry& entry = m_entries[static_cast<size_t>(index)];
    Json::Value doc(Json::objectValue);
    doc["MacroName"] = WideToUtf8(entry.name);
    doc["Guid"] = WideToUtf8(entry.guid);
    // With no valid event the document has no "Events" member at all, which ReadMacroContent reads
    // as a found file with no events.
    for (const Json::Value& e : events) {
        Json::Value normal;
        if (NormalizeMacroEvent(e, normal).ok)
            doc["Events"].append(normal);
    }
    doc["Version"] = kMacroFileVersion;
    return WriteJsonFile(doc, path, error) ? Result::Done : Result::Failed;
}

MacroContent MacroLibrary::Read(int index) const {
    return ReadMacroContent(MacroFilePath(index));
}

MacroLibrary::Result MacroLibrary::Import(const QString& path, QString* name, QString* error,
                                          const QDateTime& now) {
    if (name)
        name->clear();
    if (path.isEmpty()) {
        Fail(error, QStringLiteral("no file given"));
        return Result::Invalid;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return Result::Invalid;
    }
    // Everything about the source is checked before the library is touched, so Invalid changes
    // nothing.
    if (file.size() > kMaxMacroFileBytes) {
        Fail(error, QStringLiteral("%1 is larger than a macro file can be").arg(path));
        return Result::Invalid;
    }
    // Reading one byte past the limit catches a file that grew after the size check.
    const QByteArray bytes = file.read(kMaxMacroFileBytes + 1);
    if (bytes.size() > kMaxMacroFileBytes || file.error() != QFileDevice::NoError) {
        Fail(error, QStringLiteral("%1 cannot be read completely").arg(path));
        return Result::Invalid;
    }
    const Json::Value doc =
        ParseJsonText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (!doc.isObject()) {
        Fail(error, QStringLiteral("%1 is not a macro file (no JSON object)").arg(path));
        return Result::Invalid;
    }
    // Only the shape of "Events" is checked, not its elements; ReadMacroContent later skips the
    // invalid ones.
    const Json::Value& events = doc["Events"];
    if (!events.isNull() && !events.isArray()) {
        Fail(error, QStringLiteral("%1: \"Events\" is not a list").arg(path));
        return Result::Invalid;
    }
    if (events.isArray() && events.size() > static_cast<Json::ArrayIndex>(kMaxMacroEvents)) {
        Fail(error, QStringLiteral("%1 holds %2 actions; a macro holds at most %3")
                        .arg(path)
                        .arg(events.size())
                        .arg(kMaxMacroEvents));
        return Result::Invalid;
    }

    if (!LoadForAdding(error))
        return Result::Failed;
    if (Count() >= kMaxMacros)
        return Result::Full;
    QStringList guids;
    for (const MacroEntry& e : m_entries)
        guids.push_back(e.guid);
    // An imported macro always gets NextNewName(); the name inside the file survives only in the
    // copied bytes.
    MacroEntry entry{NextNewName(), MakeMacroGuid(now, guids)};
    while (QFile::exists(m_folder + entry.guid + ".mac")) {
        guids.push_back(entry.guid);
        entry.guid = MakeMacroGuid(now, guids);
    }
    const QString target = m_folder + entry.guid + ".mac";
    // The file first: a list entry never names a file that is not there.
    if (!WriteBytes(target, bytes, error))
        return Result::Failed;
    std::vector<MacroEntry> entries = m_entries;
    entries.push_back(entry);
    // Removing the copied file keeps a failed import from leaving a .mac file that no entry names.
    if (!WriteList(entries, error)) {
        QFile::remove(target);
        return Result::Failed;
    }
    if (name)
        *name = entry.name;
    return Result::Done;
}

MacroLibrary::Result MacroLibrary::Export(int index, const QString& path, QString* error) const {
    // index refers to the entries as last loaded; an invalid index, an invalid Guid or an empty
    // target gives NoSuchMacro.
    const QString source = MacroFilePath(index);
    if (source.isEmpty() || path.isEmpty())
        return Result::NoSuchMacro;
    std::string bytes;
    QString readError;
    switch (ReadFileBytes(source, bytes, &readError)) {
        case FileReadResult::Ok:
            break;
        case FileReadResult::Missing: {
            // Never saved: a valid macro file without events.
            const MacroEntry& entry = m_entries[static_cast<size_t>(index)];
            Json::Value doc(Json::objectValue);
            doc["MacroName"] = WideToUtf8(entry.name);
            doc["Guid"] = WideToUtf8(entry.guid);
            doc["Version"] = kMacroFileVersion;
            bytes = StyledJsonText(doc);
            break;
        }
        case FileReadResult::Failed:
            Fail(error, readError);
            return Result::Failed;
    }
    return WriteBytes(path, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), error)
               ? Result::Done
               : Result::Failed;
}

}  // namespace ravo
