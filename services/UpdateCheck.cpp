/*
 * Runs the update check over a list of targets, either on the calling thread (CheckAllTargets) or
 * on an UpdateCheck's worker thread. Each target is asked in order through CheckOne. The threaded
 * version reports every result through itemChecked and finally the summary through finished, and
 * records today's date when any server answer arrived. Stop cancels the shared HttpCancel so a
 * blocked request ends quickly.
 */
#include "services/UpdateCheck.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUpdate, "ravo.update", QtWarningMsg)

namespace ravo {

namespace {

// An empty base means the configured address was refused, so every target fails with the reason
// from serverError instead of sending a request.
UpdateInfo CheckOne(const UpdateTarget& target, const std::string& serverBase,
                    const std::string& serverError, HttpCancel& cancel,
                    const HttpOptions& options) {
    if (serverBase.empty()) {
        UpdateInfo info = PendingUpdateInfo(target);
        info.status = kUpdateCheckFailed;
        info.detail = serverError.empty() ? "no update server address" : serverError;
        return info;
    }
    return CheckForUpdate(target, serverBase, cancel, options);
}

}  // namespace

std::vector<UpdateInfo> CheckAllTargets(const std::vector<UpdateTarget>& targets,
                                        const std::string& serverBase,
                                        const std::string& serverError, HttpCancel& cancel,
                                        const HttpOptions& options) {
    std::vector<UpdateInfo> results;
    for (const UpdateTarget& target : targets)
        results.push_back(CheckOne(target, serverBase, serverError, cancel, options));
    return results;
}

void UpdateCheck::Start(std::vector<UpdateTarget> targets, std::string serverBase,
                        std::string serverError, Callbacks callbacks, HttpOptions options) {
    // Stop runs first, and a fresh HttpCancel is made for each check because a cancelled one stays
    // cancelled and would end the new check's requests at once.
    Stop();
    m_cancel = std::make_shared<HttpCancel>();
    // The local date is read here: the C library's time zone state is not the check thread's.
    std::string today = TodayDateText();
    m_thread.Start(
        [targets = std::move(targets), serverBase = std::move(serverBase),
         serverError = std::move(serverError), callbacks = std::move(callbacks),
         options = std::move(options), cancel = m_cancel,
         today = std::move(today)](StopEvent& stop) {
            std::vector<UpdateInfo> results;
            bool answered = false;
            // Stop is checked before each target and again after each request, so a stopped check
            // reports nothing more, not even a summary.
            for (size_t i = 0; i < targets.size() && !stop.IsSet(); ++i) {
                results.push_back(CheckOne(targets[i], serverBase, serverError, *cancel, options));
                answered |= results.back().answered;
                if (stop.IsSet())
                    return;  // a cancelled request is no result to show
                if (callbacks.itemChecked)
                    callbacks.itemChecked(i, results.back());
            }
            if (stop.IsSet())
                return;
            // The stored date is reported unchanged when no target got a server answer, or when
            // writing today's date fails.
            std::string date = ReadLastCheckDate();
            if (answered) {
                QString error;
                if (WriteLastCheckDate(today, &error))
                    date = today;
                else
                    qCWarning(lcUpdate) << "the date of the check was not stored:" << error;
            }
            if (callbacks.finished)
                callbacks.finished(SummaryOf(results), date);
        },
        "update-check");
}

StopResult UpdateCheck::Stop() {
    // The copy keeps the HttpCancel alive inside the cancel function even if Start replaces
    // m_cancel. Before the first Start it is null, hence the check.
    const std::shared_ptr<HttpCancel> cancel = m_cancel;
    return m_thread.Stop(kStopLimit, [cancel] {
        if (cancel)
            cancel->Cancel();
    });
}

}  // namespace ravo
