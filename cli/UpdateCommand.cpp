/*
 * Implements `update check`. It builds the list of targets from the firmware versions found on the
 * bus and gets the server address from the settings. It asks the server about each target, prints
 * one fixed-width row per result and then a one-line summary. When any target got an answer, it
 * stores today's date. A settings error is printed, and it is also passed to CheckAllTargets
 * together with the base address, so the check still runs.
 */
#include "cli/CliCommands.h"
#include "cli/KeyboardConnection.h"
#include "services/FirmwareVersions.h"
#include "services/UpdateCheck.h"
#include "services/UpdateServer.h"

#include <cstdio>
#include <ostream>

namespace ravo::cli {

namespace {

// The columns are formatted into a 160-byte buffer, and snprintf cuts a longer row rather than
// overflowing. Trailing spaces are trimmed, so a row with no new version and no address ends at
// its last filled column. A detail goes on its own line, indented past the name column.
void PrintItem(const UpdateInfo& info, std::ostream& out) {
    char line[160];
    std::snprintf(line, sizeof line, "%-6s %-9s %-17s %-12s", info.name.c_str(),
                  info.currentVersionText.c_str(), UpdateStatusEnglish(info.status),
                  info.newVersionText.c_str());
    std::string text = line;
    if (!info.downloadAddress.empty())
        text += " " + info.downloadAddress;
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    out << text << "\n";
    if (!info.detail.empty())
        out << "       " << info.detail << "\n";
}

}  // namespace

const char* UpdateUsage() {
    return "usage: ravo-tkl-cli update check\n\n"
           "Asks the update server whether newer firmware exists for each connected device and\n"
           "whether a newer version of this program exists, and prints one line per target.\n"
           "The server is $RAVO_TKL_UPDATE_URL, else \"UpdateServer\" in the settings file,\n"
           "else the maker's; only HTTPS is used. $CURL_CA_BUNDLE names other certificates\n"
           "to trust. Nothing is downloaded: open the printed address in a browser.\n\n"
           "Exit code: 0 when every target was checked, 1 when one could not be, 2 for usage.\n";
}

int RunUpdate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1 || args[0] != "check") {
        err << UpdateUsage();
        return kExitUsage;
    }
    const std::vector<UpdateTarget> targets =
        CheckableTargets(BuildUpdateTargets(FirmwareVersionsOnBus()));
    const UpdateServerAddress server = ConfiguredUpdateServer();
    // A settings problem is reported but does not stop the check.
    if (!server.error.empty())
        err << "update: " << server.error << "\n";
    HttpCancel cancel;
    const std::vector<UpdateInfo> results =
        CheckAllTargets(targets, server.base, server.error, cancel);

    out << "target current   status            new version  download\n";
    // `answered` means at least one target got a reply from the server. `failed` means at least
    // one ended as kUpdateCheckFailed, and only that makes the exit code nonzero.
    bool answered = false;
    bool failed = false;
    for (const UpdateInfo& info : results) {
        PrintItem(info, out);
        answered |= info.answered;
        failed |= info.status == kUpdateCheckFailed;
    }
    // The date shown is the stored one unless a check answered now and today's date was written.
    // If writing fails, the older date is shown and the failure goes to err.
    std::string date = ReadLastCheckDate();
    if (answered) {
        QString error;
        if (WriteLastCheckDate(TodayDateText(), &error))
            date = TodayDateText();
        else
            err << "update: the date of the check was not stored: " << error.toStdString() << "\n";
    }
    switch (SummaryOf(results)) {
        case kSummaryHaveUpdate:
            out << "An update is available.\n";
            break;
        case kSummaryNoneChecked:
            out << "No target could be checked.\n";
            break;
        default:
            out << "Everything checked is up to date";
            if (!date.empty())
                out << " (last check " << date << ")";
            out << ".\n";
            break;
    }
    // A target that could not be checked gives kExitDeviceError, even when other targets answered
    // and an update was announced.
    return failed ? kExitDeviceError : kExitOk;
}

}  // namespace ravo::cli
