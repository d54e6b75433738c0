#pragma once

// The update check on its own thread: every target asked in turn, each result and then the
// summary handed to the owner's callbacks (on the check thread; the owner moves them to its
// own thread). Stopping cancels the request in flight, so the thread ends within its limit.

#include "services/HttpClient.h"
#include "services/UpdateService.h"
#include "threads/WorkerThread.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ravo {

class UpdateCheck {
public:
    struct Callbacks {
        std::function<void(size_t index, const UpdateInfo& info)> itemChecked;
        // The summary and the date of the last check (today's when any target answered).
        std::function<void(int summary, const std::string& lastCheckDate)> finished;
    };

    UpdateCheck() = default;
    ~UpdateCheck() { Stop(); }
    UpdateCheck(const UpdateCheck&) = delete;
    UpdateCheck& operator=(const UpdateCheck&) = delete;

    // Starts checking `targets` against `serverBase` (refused address: `serverError` says why,
    // and every target fails with it). Start and Stop belong to the owner's thread.
    void Start(std::vector<UpdateTarget> targets, std::string serverBase, std::string serverError,
               Callbacks callbacks, HttpOptions options = {});
    // Cancels the request in flight and waits for the thread (500 ms, then waited for).
    StopResult Stop();
    bool IsBusy() const { return m_thread.IsBusy(); }

    static constexpr std::chrono::milliseconds kStopLimit{500};

private:
    WorkerThread m_thread;
    std::shared_ptr<HttpCancel> m_cancel;  // the running check's; replaced by Start
};

// The whole check on the calling thread (for the command line): results in target order.
std::vector<UpdateInfo> CheckAllTargets(const std::vector<UpdateTarget>& targets,
                                        const std::string& serverBase,
                                        const std::string& serverError, HttpCancel& cancel,
                                        const HttpOptions& options = {});

}  // namespace ravo
