/*
 * Prepares the deletion of a macro, after which every later macro moves down one position, by
 * repairing each key assignment that plays the deleted macro or a later one. The same rule runs on
 * in-memory KeyListEntry lists and, through RepairCode and RepairSection, on the "KeyList" of
 * profile JSON. PrepareMacroDeletion takes the paths that ProfileFilesOfList yields and writes
 * nothing itself: it records each changed file's new text with its previous bytes, the new list
 * file and the macro file to remove in the plan's FileTransaction.
 */
#include "profile/MacroDeletion.h"

#include "profile/JsonFiles.h"

#include <algorithm>

namespace ravo {

namespace {

bool IsMacroKey(const KeyCode& code) {
    return code.type == kMacroKeyType || code.type == kMacroRepeatKeyType;
}

// The repaired current assignment, or false when it stays.
bool RepairCode(KeyCode& current, const KeyCode& defaults, int index) {
    // Deleting macro 2: a key playing macro 1 stays, one playing 2 gets its default assignment
    // back, and one playing 5 now plays 4.
    if (!IsMacroKey(current) || current.param1 < index)
        return false;
    if (current.param1 == index)
        current = defaults;
    else
        --current.param1;
    return true;
}

// Repairs "KeyList" of a device section in place; true when an entry changed.
bool RepairSection(Json::Value& section, int index) {
    if (!section.isObject() || !section["KeyList"].isArray())
        return false;
    bool changed = false;
    for (Json::Value& element : section["KeyList"]) {
        // Elements without an integral "Assignment" are skipped; a "DefaultAssignment" that is not
        // integral restores an empty KeyCode.
        if (!element.isObject() || !element["Assignment"].isIntegral())
            continue;
        KeyCode current =
            KeyCodeFromInt(static_cast<uint32_t>(element["Assignment"].asLargestInt()));
        const Json::Value& d = element["DefaultAssignment"];
        const KeyCode defaults =
            d.isIntegral() ? KeyCodeFromInt(static_cast<uint32_t>(d.asLargestInt())) : KeyCode{};
        if (RepairCode(current, defaults, index)) {
            element["Assignment"] = static_cast<Json::Int>(KeyCodeToInt(current));
            changed = true;
        }
    }
    return changed;
}

}  // namespace

bool KeyListUsesMacro(const std::vector<KeyListEntry>& list, int index) {
    for (const KeyListEntry& e : list) {
        // Only an exact index match counts; keys playing later macros are only renumbered by the
        // repair.
        if (IsMacroKey(e.current.code) && e.current.code.param1 == index)
            return true;
    }
    return false;
}

bool RepairKeyListForDeletedMacro(std::vector<KeyListEntry>& list, int index) {
    bool changed = false;
    for (KeyListEntry& e : list) {
        if (!IsMacroKey(e.current.code) || e.current.code.param1 < index)
            continue;
        if (e.current.code.param1 == index)
            e.current = e.defaults;
        else
            --e.current.code.param1;
        changed = true;
    }
    return changed;
}

// Ids that are empty or hold a slash or backslash are skipped, so each path is a file directly in
// userFolder; for example, id abc gives userFolder + "abc.Json".
QStringList ProfileFilesOfList(const QString& userFolder) {
    QStringList paths;
    const Json::Value list = LoadJsonFile(userFolder + "ProfileList.ini");
    if (!list.isObject() || !list["profilelist"].isArray())
        return paths;
    for (const Json::Value& entry : list["profilelist"]) {
        const Json::Value& id =
            entry.isObject() ? entry["profileUUID"] : Json::Value::nullSingleton();
        if (!id.isString() || id.asString().empty() ||
            id.asString().find_first_of("/\\") != std::string::npos)
            continue;
        paths.push_back(userFolder + QString::fromStdString(id.asString()) + ".Json");
    }
    return paths;
}

bool PrepareMacroDeletion(const MacroLibrary& library, int index, const QStringList& profilePaths,
                          int deviceIndex, MacroDeletionPlan& plan, QString* error) {
    // The plan is reset on every call; on a false return it may already hold work for the files
    // handled so far.
    plan = MacroDeletionPlan{};
    if (index < 0 || index >= library.Count()) {
        if (error)
            *error = QStringLiteral("no macro %1").arg(index);
        return false;
    }
    plan.index = index;
    for (const QString& path : profilePaths) {
        // A path given twice is handled once.
        if (plan.files.ReplacedPaths().end() !=
            std::find(plan.files.ReplacedPaths().begin(), plan.files.ReplacedPaths().end(), path))
            continue;
        std::string bytes;
        // error receives the reason from ReadFileBytes; a single existing profile that cannot be
        // read stops the whole deletion.
        switch (ReadFileBytes(path, bytes, error)) {
            case FileReadResult::Missing:
                continue;
            case FileReadResult::Failed:
                return false;
            case FileReadResult::Ok:
                break;
        }
        Json::Value doc = ParseJsonText(bytes);
        if (!doc.isObject() || !doc["Device"].isArray() || deviceIndex < 0 ||
            static_cast<Json::ArrayIndex>(deviceIndex) >= doc["Device"].size())
            continue;
        if (!RepairSection(doc["Device"][static_cast<Json::ArrayIndex>(deviceIndex)], index))
            continue;
        plan.files.Replace(path, StyledJsonText(doc), std::move(bytes));
        plan.repairedProfiles.push_back(path);
    }

    // Unlike the profiles, the list file must exist: a missing list also stops the deletion.
    const QString listPath = library.Folder() + kMacroListFile;
    std::string previousList;
    if (ReadFileBytes(listPath, previousList, error) != FileReadResult::Ok)
        return false;
    plan.files.Replace(listPath, StyledJsonText(library.ListWithout(index)),
                       std::move(previousList));
    const QString macroFile = library.MacroFilePath(index);
    // An entry without a valid Guid has no file path, so nothing is queued for removal.
    if (!macroFile.isEmpty())
        plan.files.RemoveAfterwards(macroFile);
    return true;
}

}  // namespace ravo
