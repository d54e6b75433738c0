#pragma once

// Deleting a macro: the list loses its entry, every later macro moves down by one, so every
// key assignment that refers to a macro is repaired in every profile (the deleted macro's keys
// get their defaults back, later macros' numbers go down by one). Everything is prepared in
// memory first and then written together, so each file is either fully repaired or unchanged.

#include "profile/FileTransaction.h"
#include "profile/MacroLibrary.h"
#include "profile/ProfileRecords.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace ravo {

// Key types that play a macro; parameter 1 is the macro's index.
inline constexpr uint8_t kMacroKeyType = 0x70;
inline constexpr uint8_t kMacroRepeatKeyType = 0x71;

// Whether any current assignment refers to macro `index`.
bool KeyListUsesMacro(const std::vector<KeyListEntry>& list, int index);
// Repairs the list for the deletion of macro `index`; true when any entry changed.
bool RepairKeyListForDeletedMacro(std::vector<KeyListEntry>& list, int index);

// The profile files of a device's profile list ("ProfileList.ini" in `userFolder`), in list
// order, as paths.
QStringList ProfileFilesOfList(const QString& userFolder);

struct MacroDeletionPlan {
    int index = -1;
    FileTransaction files;
    QStringList repairedProfiles;  // profile files whose assignments change
};

// Prepares deleting macro `index` of `library` (loaded): the new list file, and for each of
// `profilePaths` whose device section (element `deviceIndex` of "Device") has a "KeyList" that
// refers to a macro at or after `index`, its repaired content. Missing profile files and files
// that are no profile are left alone (they are not read as profiles either); a file that
// exists but cannot be read stops the deletion with the reason.
bool PrepareMacroDeletion(const MacroLibrary& library, int index, const QStringList& profilePaths,
                          int deviceIndex, MacroDeletionPlan& plan, QString* error);

}  // namespace ravo
