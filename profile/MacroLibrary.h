#pragma once

// The macro library of a device's user folder: the list file "macro.config" naming the macros
// in order, and one "<Guid>.mac" file per saved macro. Key assignments refer to a macro by its
// position in the list. Every operation reads the list file afresh and writes it whole.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <json/value.h>

#include <cstdint>
#include <vector>

namespace ravo {

inline constexpr int kMaxMacros = 50;
inline constexpr int kMaxMacroEvents = 4000;
inline constexpr uint32_t kMaxMacroDelay = 65535;
inline constexpr int kMaxMoveDistance = 255;
// A macro file of 4000 events is well below this; larger files are not macro files.
inline constexpr qint64 kMaxMacroFileBytes = 2 * 1024 * 1024;
inline constexpr int kMacroFileVersion = 64;
inline constexpr char kMacroListFile[] = "macro.config";

// Event types of a macro event ("Type").
inline constexpr int kMacroTypeMouseButton = 1;
inline constexpr int kMacroTypeMoveX = 4;
inline constexpr int kMacroTypeMoveY = 5;
inline constexpr int kMacroTypeModifier = 9;
inline constexpr int kMacroTypeKey = 10;

struct MacroEntry {
    QString name;
    QString guid;
};

// A macro's identifier: "YYYY_MM_DD_hh_mm_ss_mmm" of the local time it was made. Only this
// form is accepted from files, since it names a file in the user folder.
bool IsMacroGuid(const QString& guid);
// The identifier for `now`, moved on by a millisecond at a time while `taken` holds it.
QString MakeMacroGuid(const QDateTime& now, const QStringList& taken);

// One event as the library keeps it: "Action" ("down" or "up"), "Button", "Type" integers and
// "Delay" as a string of decimal digits, 0 ... 65535.
struct MacroEventCheck {
    bool ok = false;
    bool delayClamped = false;  // the file's delay was above 65535
};
// Checks and normalises an event read from a file: an object with integer "Type" and "Button";
// "Delay" as a string or an integer (a text that is no number counts as 0). Values above 65535
// become 65535.
MacroEventCheck NormalizeMacroEvent(const Json::Value& in, Json::Value& out);
uint32_t MacroEventDelay(const Json::Value& event);
Json::Value MakeMacroEvent(bool down, int button, int type, uint32_t delay);

// What a macro file holds for the editor and the device.
struct MacroContent {
    bool fileFound = false;  // false: never saved (or unreadable); no events
    std::vector<Json::Value> events;
    int skipped = 0;         // elements that are no valid event
    int delaysClamped = 0;   // delays above 65535 shown as 65535
    bool truncated = false;  // more than 4000 events; the rest are left out
};
MacroContent ReadMacroContent(const QString& path);

// The names of the library in `userFolder`, in order (empty when it has none). The key panel's
// macro choice lists these.
QStringList LoadMacroNames(const QString& userFolder);

class MacroLibrary {
public:
    enum class Result { Done, Full, Blank, Duplicate, NoSuchMacro, Invalid, Failed };

    // `folder` ends with "/".
    explicit MacroLibrary(QString folder) : m_folder(std::move(folder)) {}

    const QString& Folder() const { return m_folder; }
    // Rereads "macro.config". A missing file is an empty library (true); a file that exists but
    // cannot be read or parsed gives false with the reason, and the library is empty.
    bool Load(QString* error = nullptr);
    const std::vector<MacroEntry>& Entries() const { return m_entries; }
    int Count() const { return static_cast<int>(m_entries.size()); }
    QStringList Names() const;
    // The position of the macro called `name` (letter case ignored), or -1.
    int IndexOfName(const QString& name) const;
    // "macro_" + the smallest n from 1 whose name is free (letter case ignored).
    QString NextNewName() const;
    // The macro file of entry `index`; empty when the index or its Guid is not valid.
    QString MacroFilePath(int index) const;

    // Appends a macro under NextNewName(), or under `wanted` when given (Blank and Duplicate as
    // for Rename); Full at 50 macros (nothing changes).
    Result Create(QString* name, QString* error = nullptr, const QDateTime& now = {},
                  const QString& wanted = {});
    // Blank for a name of white space only; Duplicate when any macro, its own included, already
    // has the name (letter case ignored). The name is kept as typed.
    Result Rename(int index, const QString& newName, QString* error = nullptr);
    // Writes the macro's file from these events, in order (delays clamped to 65535).
    Result Save(int index, const std::vector<Json::Value>& events, QString* error = nullptr);
    MacroContent Read(int index) const;
    // Checks the file (JSON object of at most kMaxMacroFileBytes, "Events" absent or an array of
    // at most 4000 elements) and appends it as a new macro whose file is a byte-for-byte copy.
    // Invalid leaves everything as it was; Full at 50 macros.
    Result Import(const QString& path, QString* name, QString* error = nullptr,
                  const QDateTime& now = {});
    // Copies the macro's file to `path` byte for byte; a macro never saved is written as a
    // document without events.
    Result Export(int index, const QString& path, QString* error = nullptr) const;

    // The list document with entry `index` removed (for the deletion, which writes it together
    // with the repaired profiles).
    Json::Value ListWithout(int index) const;

private:
    Json::Value ListDocument() const;
    // Load for Create and Import: a list file that is no JSON object is moved aside to
    // "macro.config.unreadable-<time>" and the library starts empty.
    bool LoadForAdding(QString* error);
    bool WriteList(const std::vector<MacroEntry>& entries, QString* error);

    QString m_folder;
    std::vector<MacroEntry> m_entries;
    Json::Value m_otherMembers;  // members of the list file besides "MacroInfo", kept as read
};

}  // namespace ravo
