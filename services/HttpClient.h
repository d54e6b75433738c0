#pragma once

// A small synchronous HTTPS client for the update check: one request per call, the whole
// answer in memory (bounded), certificates always verified, the standard proxy variables
// honoured. A request blocks its thread; another thread ends it early through HttpCancel.

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace ravo {

// Ends a running request from another thread within a few milliseconds. Once cancelled it
// stays cancelled, so a request started afterwards ends at once.
class HttpCancel {
public:
    void Cancel();
    bool IsCancelled() const;

private:
    friend class HttpTransfer;  // registers the running transfer, which Cancel wakes

    mutable std::mutex m_mutex;
    bool m_cancelled = false;  // guarded by m_mutex
    void* m_multi = nullptr;   // guarded by m_mutex: the running transfer, or null
};

enum class HttpFailure {
    None,
    BadRequest,   // bad verb, empty or non-HTTPS URL
    Unreachable,  // name, connection, proxy or transfer failure
    Certificate,  // the server's certificate was not trusted
    Status,       // the server answered with a status other than 2xx
    TooLarge,     // the answer is longer than the caller's limit
    TimedOut,
    Cancelled,
};

struct HttpAnswer {
    HttpFailure failure = HttpFailure::None;
    long status = 0;    // the HTTP status code, 0 when no answer arrived
    std::string body;   // the answer body (never longer than the limit)
    std::string error;  // why the request failed, for the user; empty on success

    bool Ok() const { return failure == HttpFailure::None; }
};

struct HttpOptions {
    size_t answerLimit = 102400;  // longer answers fail with TooLarge
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    // A certificate bundle to trust instead of the system's; empty: $CURL_CA_BUNDLE, else
    // the system's store.
    std::string caFile;
};

inline constexpr char kFormContentType[] = "application/x-www-form-urlencoded";
inline constexpr char kUpdateAccept[] = "application/prs.Veldo.v1+json";

// Sends one request: verb "GET" or "POST" (any case), an absolute https:// URL, the body as
// given (a form body for POST). Never throws.
HttpAnswer HttpRequest(std::string_view verb, const std::string& url, std::string_view body,
                       HttpCancel& cancel, const HttpOptions& options = {});

}  // namespace ravo
