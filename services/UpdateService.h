#pragma once

// The update check: one request per target (a connected device's firmware or the program),
// the answer turned into a list item's status and texts, the summary over all items, and the
// date of the last check in "updatetime.config".

#include "device/discovery/DeviceCatalogue.h"
#include "services/HttpClient.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ravo {

// List item statuses. 0-8 are the list's own; the last two are ours: a target whose check
// failed must not read "up to date", and one still being asked reads "checking".
enum UpdateStatus : int {
    kUpdateOlder = 0,
    kUpdateAvailable = 1,
    kUpdateAvailableToo = 2,
    kUpdateDownloadWait = 3,
    kUpdateDownloading = 4,
    kUpdateDownloaded = 5,
    kUpdateInstalling = 6,
    kUpdateUpToDate = 7,
    kUpdateFailed = 8,
    kUpdateCheckFailed = 9,
    kUpdateChecking = 10,
};

// The language key of a status's text ("NeedUpdateText" ...); empty for an unknown status.
const char* UpdateStatusTextKey(int status);
// The same in plain English, for the command line.
const char* UpdateStatusEnglish(int status);
bool UpdateStatusOffersUpdate(int status);

// Summary values of the update page.
enum UpdateSummary : int {
    kSummaryChecking = 0,
    kSummaryHaveUpdate = 1,
    kSummaryNoneChecked = 2,
    kSummaryInstalling = 3,
    kSummaryLatest = 4,
};
const char* UpdateSummaryTextKey(int summary);

struct UpdateTarget {
    uint32_t hexVersion = 0;
    uint32_t productNumber = 1;
    uint32_t currentVersion = 0;
    std::string brand;
    std::string projectCode;  // "ALL": the program itself
    std::string modelCode;
    std::string displayName;
    std::string versionText;  // the program's dotted version ("1.0.0"); empty for firmware

    bool IsProgram() const { return projectCode == "ALL"; }
};

// The program's own version, from the build ("1.0.0").
std::string ProgramVersionText();
// Dots removed, read as a decimal number ("1.2.3" -> 123); 0 when not a number.
uint32_t VersionNumberWithoutDots(const std::string& dotted);

// One target per catalogue row, in row order. Row k takes firmwareByRow[k] (the firmware
// version of the connected device of that row's family, 0 when none is connected); the
// program's row takes the program's version.
std::vector<UpdateTarget> BuildUpdateTargets(const std::array<uint32_t, 3>& firmwareByRow);
// The targets whose current version is known (non-zero), in order.
std::vector<UpdateTarget> CheckableTargets(const std::vector<UpdateTarget>& targets);

std::string BuildAppKey(const UpdateTarget& target);
// The form body of the target's request ("app_key=...&version=...").
std::string UpdateRequestBody(const UpdateTarget& target);
// "V0102" (firmware, hexadecimal) or "V1.0.0" (the program).
std::string CurrentVersionText(const UpdateTarget& target);

// Compares dotted versions part by part ("1.2.10" < "1.3.0"; missing parts are 0). False in
// `valid` when either is not a dotted number.
int CompareDottedVersions(const std::string& a, const std::string& b, bool* valid);

struct UpdateInfo {
    int status = kUpdateChecking;
    int deviceId = 0;
    bool answered = false;  // the server gave a usable answer
    std::string name;       // the target's display name
    std::string currentVersionText;
    std::string versionName;
    std::string newVersionText;   // shown only with an update
    std::string downloadAddress;  // an https:// address to open in the browser, or empty
    std::string detail;           // why the check failed, or a note on the answer
};

// The item a target shows before its answer arrives.
UpdateInfo PendingUpdateInfo(const UpdateTarget& target);

// Reads a server answer (the body of a 2xx reply) for the target.
UpdateInfo ReadUpdateAnswer(const UpdateTarget& target, const std::string& body);

// Asks the server (base address ending in "/") about one target.
UpdateInfo CheckForUpdate(const UpdateTarget& target, const std::string& serverBase,
                          HttpCancel& cancel, const HttpOptions& options = {});

// 1 when an item offers an update; else 2 when no item could be checked; else 4.
int SummaryOf(const std::vector<UpdateInfo>& items);

// "updatetime.config" in the user folder.
QString UpdateTimeFilePath();
// "year-month-day" of the local date, without zero padding.
std::string TodayDateText();
// The stored date of the last check, empty when none is stored or the file is unreadable.
std::string ReadLastCheckDate();
// Stores the date, keeping whatever else the file holds. False with a reason on failure.
bool WriteLastCheckDate(const std::string& date, QString* error = nullptr);

}  // namespace ravo
