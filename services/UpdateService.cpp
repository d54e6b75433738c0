/*
 * Holds the update logic apart from the transport. It builds one UpdateTarget per catalogue row
 * with its current version, forms the POST body for each, parses the JSON answer into an
 * UpdateInfo, and sums the results. It also maps statuses to text keys and English, and keeps the
 * last check date in a JSON file in the user data folder. Versions come in two forms: hexVersion
 * targets compare plain hexadecimal numbers, while the others compare dotted decimal texts part by
 * part.
 */
#include "services/UpdateService.h"

#include "profile/DataFolders.h"
#include "profile/JsonFiles.h"
#include "services/UpdateServer.h"

#include <QDate>

#include <charconv>
#include <cstdio>

namespace ravo {

namespace {

constexpr char kUpdateTimeFile[] = "updatetime.config";

// Width 0 gives no padding. Width 4 pads with zeros, so 0x1a becomes "001a". Sixteen bytes hold
// any 32-bit value in hex.
std::string HexText(uint32_t value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*x", width, static_cast<unsigned>(value));
    return text;
}

// Parses the whole text as an unsigned number in `base`; false for anything else.
bool ParseWhole(const std::string& text, int base, uint32_t& value) {
    // from_chars accepts no sign, blank or prefix. The stop == end test rejects trailing text, and
    // an out-of-range number sets an error, so both give false.
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    return error == std::errc() && stop == end;
}

// "1.2.3" gives {1, 2, 3}. An empty part, as in "", "1." or "1..2", fails the whole text.
bool SplitDotted(const std::string& text, std::vector<uint32_t>& parts) {
    parts.clear();
    size_t start = 0;
    while (true) {
        const size_t dot = text.find('.', start);
        uint32_t part = 0;
        if (!ParseWhole(
                text.substr(start, dot == std::string::npos ? std::string::npos : dot - start), 10,
                part))
            return false;
        parts.push_back(part);
        if (dot == std::string::npos)
            return true;
        start = dot + 1;
    }
}

std::string StringMember(const Json::Value& answer, const char* name) {
    // A missing or non-string member reads as empty text.
    const Json::Value& value = answer[name];
    return value.isString() ? value.asString() : std::string();
}

bool IsHttps(const std::string& address) {
    return address.size() > 8 &&
           QString::fromStdString(address.substr(0, 8))
                   .compare(QStringLiteral("https://"), Qt::CaseInsensitive) == 0;
}

UpdateInfo Failed(const UpdateTarget& target, std::string detail) {
    UpdateInfo info = PendingUpdateInfo(target);
    info.status = kUpdateCheckFailed;
    info.detail = std::move(detail);
    return info;
}

}  // namespace

// Unknown statuses give an empty key; both update-available statuses share one text.
const char* UpdateStatusTextKey(int status) {
    switch (status) {
        case kUpdateOlder:
            return "LessUpdateText";
        case kUpdateAvailable:
        case kUpdateAvailableToo:
            return "NeedUpdateText";
        case kUpdateDownloadWait:
            return "DownloadWaitText";
        case kUpdateDownloading:
            return "DownloadIngText";
        case kUpdateDownloaded:
            return "DownloadOkText";
        case kUpdateInstalling:
            return "UpdateIngText";
        case kUpdateUpToDate:
            return "UpdateOkText";
        case kUpdateFailed:
            return "UpdateFailText";
        case kUpdateCheckFailed:
            return "UpdateCheckFailText";
        case kUpdateChecking:
            return "UpdateCheckingText";
        default:
            return "";
    }
}

const char* UpdateStatusEnglish(int status) {
    switch (status) {
        case kUpdateOlder:
            return "newer than the server's";
        case kUpdateAvailable:
        case kUpdateAvailableToo:
            return "update available";
        case kUpdateDownloadWait:
            return "waiting for download";
        case kUpdateDownloading:
            return "downloading";
        case kUpdateDownloaded:
            return "downloaded";
        case kUpdateInstalling:
            return "installing";
        case kUpdateUpToDate:
            return "up to date";
        case kUpdateFailed:
            return "update failed";
        case kUpdateCheckFailed:
            return "could not check";
        case kUpdateChecking:
            return "checking";
        default:
            return "?";
    }
}

bool UpdateStatusOffersUpdate(int status) {
    return status == kUpdateAvailable || status == kUpdateAvailableToo;
}

const char* UpdateSummaryTextKey(int summary) {
    switch (summary) {
        case kSummaryChecking:
            return "GetUpdateInfoText";
        case kSummaryHaveUpdate:
            return "HaveUpdateInfoText";
        case kSummaryNoneChecked:
            return "NoUpdateInfoText";
        case kSummaryInstalling:
            return "ISUpdateINGText";
        case kSummaryLatest:
            return "UpdateIsLastText";
        default:
            return "";
    }
}

std::string ProgramVersionText() {
    return RAVO_PROGRAM_VERSION;
}

// Drops the dots and reads the rest as decimal, so "1.2.3" becomes 123 and "1.10.0" becomes 1100.
// Any other character, or a value too large, gives 0.
uint32_t VersionNumberWithoutDots(const std::string& dotted) {
    std::string digits;
    for (char c : dotted)
        if (c != '.')
            digits += c;
    uint32_t value = 0;
    return ParseWhole(digits, 10, value) ? value : 0;
}

// Targets follow catalogue order, so a row index matches FirmwareByRow. The program row takes the
// program's own version. Device rows take their firmware number; rows past the array's end keep
// their default currentVersion.
std::vector<UpdateTarget> BuildUpdateTargets(const std::array<uint32_t, 3>& firmwareByRow) {
    std::vector<UpdateTarget> targets;
    const auto& catalogue = UpdateCatalogue();
    for (size_t row = 0; row < catalogue.size(); ++row) {
        const UpdateCatalogueRow& entry = catalogue[row];
        UpdateTarget target;
        target.hexVersion = entry.hexVersion;
        target.productNumber = entry.productNumber;
        target.brand = entry.brand;
        target.projectCode = entry.projectCode;
        target.modelCode = entry.modelCode;
        target.displayName = entry.displayName;
        if (target.IsProgram()) {
            target.versionText = ProgramVersionText();
            target.currentVersion = VersionNumberWithoutDots(target.versionText);
        } else if (row < firmwareByRow.size()) {
            target.currentVersion = firmwareByRow[row];
        }
        targets.push_back(std::move(target));
    }
    return targets;
}

// A currentVersion of 0 marks no connected device, or a program version that did not parse, and
// such targets are not asked.
std::vector<UpdateTarget> CheckableTargets(const std::vector<UpdateTarget>& targets) {
    std::vector<UpdateTarget> checkable;
    for (const UpdateTarget& target : targets)
        if (target.currentVersion != 0)
            checkable.push_back(target);
    return checkable;
}

// Joins the catalogue fields with underscores, writing hexVersion and the product number as
// decimal numbers.
std::string BuildAppKey(const UpdateTarget& target) {
    return target.brand + "_" + std::to_string(target.hexVersion) + "_" + target.projectCode + "_" +
           target.modelCode + "_" + std::to_string(target.productNumber);
}

std::string UpdateRequestBody(const UpdateTarget& target) {
    // Hex targets send lowercase hex without padding (0x0105 as "105"); the others send the
    // decimal number.
    const std::string version = target.hexVersion ? HexText(target.currentVersion, 0)
                                                  : std::to_string(target.currentVersion);
    return "app_key=" + BuildAppKey(target) + "&version=" + version;
}

// Hex targets show four padded digits (0x105 as "V0105"); the others show their version text.
std::string CurrentVersionText(const UpdateTarget& target) {
    if (target.hexVersion)
        return "V" + HexText(target.currentVersion, 4);
    return "V" + target.versionText;
}

int CompareDottedVersions(const std::string& a, const std::string& b, bool* valid) {
    std::vector<uint32_t> left;
    std::vector<uint32_t> right;
    const bool ok = SplitDotted(a, left) && SplitDotted(b, right);
    if (valid)
        *valid = ok;
    if (!ok)
        return 0;
    // A missing part counts as 0, so "1.2" equals "1.2.0", and "1.2" is below "1.10" because parts
    // compare as numbers.
    for (size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        const uint32_t l = i < left.size() ? left[i] : 0;
        const uint32_t r = i < right.size() ? right[i] : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

UpdateInfo PendingUpdateInfo(const UpdateTarget& target) {
    UpdateInfo info;
    info.status = kUpdateChecking;
    // The program's row is named "AP".
    info.name = target.IsProgram() ? "AP" : target.displayName;
    info.currentVersionText = CurrentVersionText(target);
    return info;
}

UpdateInfo ReadUpdateAnswer(const UpdateTarget& target, const std::string& body) {
    const Json::Value answer = ParseJsonText(body);
    // An answer that is not a JSON object is a failed check with answered left unset, so it does
    // not count as a server answer.
    if (!answer.isObject())
        return Failed(target, "the server's answer is not a JSON object");
    UpdateInfo info = PendingUpdateInfo(target);
    info.answered = true;
    info.status = kUpdateUpToDate;
    // An answer without a name carries nothing for this target: nothing newer exists.
    if (StringMember(answer, "name").empty())
        return info;

    info.versionName = StringMember(answer, "version_name");
    if (answer["device_id"].isInt())
        info.deviceId = answer["device_id"].asInt();
    const std::string version = StringMember(answer, "version");
    bool newer = false;
    if (target.hexVersion) {
        uint32_t number = 0;
        // An empty version reads as 0 and is never newer; only a non-empty, non-hex version is an
        // error.
        if (!version.empty() && !ParseWhole(version, 16, number))
            return Failed(target, "the server's version \"" + version + "\" is not a number");
        newer = target.currentVersion < number;
        // The same form as the current version, so the two read alike side by side.
        info.newVersionText = "V" + HexText(number, 4);
    } else {
        bool valid = true;
        // An empty version leaves newer false; valid is also false when the target's own version
        // text does not parse.
        if (!version.empty())
            newer = CompareDottedVersions(target.versionText, version, &valid) < 0;
        if (!valid)
            return Failed(target, "the server's version \"" + version + "\" is not a version");
        info.newVersionText = info.versionName.empty() ? "V" + version : info.versionName;
    }
    // The new version is shown only when it is newer than the current one.
    if (!newer) {
        info.newVersionText.clear();
        return info;
    }
    info.status = kUpdateAvailable;
    // The program always points at its release page. A device offers only an HTTPS path from the
    // answer; any other non-empty path is dropped with a note.
    if (target.IsProgram()) {
        info.downloadAddress = kReleasePageUrl;
    } else {
        const std::string path = StringMember(answer, "path");
        if (IsHttps(path))
            info.downloadAddress = path;
        else if (!path.empty())
            info.detail =
                "the server's download address is not an HTTPS address; it is not offered";
    }
    return info;
}

UpdateInfo CheckForUpdate(const UpdateTarget& target, const std::string& serverBase,
                          HttpCancel& cancel, const HttpOptions& options) {
    if (serverBase.empty())
        return Failed(target, "no update server address");
    const HttpAnswer reply =
        HttpRequest("POST", serverBase + "updates", UpdateRequestBody(target), cancel, options);
    if (!reply.Ok())
        return Failed(target, reply.error);
    return ReadUpdateAnswer(target, reply.body);
}

// Any offered update wins. Otherwise the result is "none checked" only when every item failed; an
// empty list counts as latest.
int SummaryOf(const std::vector<UpdateInfo>& items) {
    bool anyUpdate = false;
    bool allFailed = !items.empty();
    for (const UpdateInfo& item : items) {
        anyUpdate |= UpdateStatusOffersUpdate(item.status);
        allFailed &= item.status == kUpdateCheckFailed;
    }
    if (anyUpdate)
        return kSummaryHaveUpdate;
    return allFailed ? kSummaryNoneChecked : kSummaryLatest;
}

QString UpdateTimeFilePath() {
    return UserDataFolder() + QLatin1String(kUpdateTimeFile);
}

std::string TodayDateText() {
    // Month and day are not zero-padded, so a single-digit month or day is written as one digit.
    const QDate today = QDate::currentDate();
    return std::to_string(today.year()) + "-" + std::to_string(today.month()) + "-" +
           std::to_string(today.day());
}

std::string ReadLastCheckDate() {
    const Json::Value document = LoadJsonFile(UpdateTimeFilePath());
    // A missing or malformed file gives an empty date.
    if (!document.isObject() || !document["updatelasttime"].isObject())
        return {};
    return StringMember(document["updatelasttime"], "value");
}

bool WriteLastCheckDate(const std::string& date, QString* error) {
    // Other members of the file are kept; a file of the wrong shape is replaced by an object
    // holding only the date.
    Json::Value document = LoadJsonFile(UpdateTimeFilePath());
    if (!document.isObject())
        document = Json::Value(Json::objectValue);
    if (!document["updatelasttime"].isObject())
        document["updatelasttime"] = Json::Value(Json::objectValue);
    document["updatelasttime"]["value"] = date;
    return WriteJsonFile(document, UpdateTimeFilePath(), error);
}

}  // namespace ravo
